#include "CredentialStore.h"

#ifndef Q_OS_WIN
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <qt6keychain/keychain.h>
#endif
#include <utility>

namespace qslsync {

namespace {

CredentialStore*& replacement() {
    static CredentialStore* store = nullptr;
    return store;
}

#ifndef Q_OS_WIN
// A store that does not answer (a locked or hanging keyring daemon) must not freeze the window
// for ever; after this long it counts as unavailable.
constexpr int answerTimeoutMs = 15000;

// Runs the job to its end in a local event loop and gives its error, or OtherError when the
// store gave no answer in time. onFinished sees the job only while the caller still waits.
QKeychain::Error runJob(QKeychain::Job* job,
                        const std::function<void(QKeychain::Job*)>& onFinished = {}) {
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QKeychain::Error error = QKeychain::OtherError;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* finished) {
        error = finished->error();
        if (onFinished)
            onFinished(finished);
        loop.quit();
    });
    QTimer::singleShot(answerTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return error;
}
#endif

} // namespace

CredentialStore& CredentialStore::current() {
#ifdef Q_OS_WIN
    static WindowsCredentialStore system;
#else
    static KeychainCredentialStore system;
#endif
    return replacement() ? *replacement() : system;
}

CredentialStore* CredentialStore::setCurrent(CredentialStore* store) {
    return std::exchange(replacement(), store);
}

// QtKeychain is not built for Windows; WindowsCredentialStore.cpp serves the store there.
#ifndef Q_OS_WIN
KeychainCredentialStore::KeychainCredentialStore(const QString& service) : service_(service) {}

CredentialStore::ReadResult KeychainCredentialStore::read(const QString& key) {
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    ReadResult result;
    const auto takeSecret = [&result, job](QKeychain::Job*) { result.secret = job->textData(); };
    switch (runJob(job, takeSecret)) {
    case QKeychain::NoError:
        result.status = Status::Found;
        break;
    case QKeychain::EntryNotFound:
        result.status = Status::NotFound;
        break;
    default:
        result.status = Status::Unavailable;
        result.secret.clear();
        break;
    }
    return result;
}

bool KeychainCredentialStore::write(const QString& key, const QString& secret) {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(secret);
    return runJob(job) == QKeychain::NoError;
}

bool KeychainCredentialStore::remove(const QString& key) {
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    const QKeychain::Error error = runJob(job);
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

#endif

} // namespace qslsync
