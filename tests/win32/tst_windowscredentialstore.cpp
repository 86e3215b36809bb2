// The credential store on Windows against the real Credential Manager (Wine's, in the test's
// own prefix): what is written is read back by a store made anew, replaced, and removed.

#include "services/CredentialStore.h"

#include <QTest>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <wincred.h>

#include <optional>

using namespace qslsync;

namespace {

// A service name of the test's own, so that running it on a real Windows leaves the program's
// own credentials alone.
const QString service = QStringLiteral("qslsync-test");

// The secret the Credential Manager holds under a target name, read past the store; none when
// there is no such credential.
std::optional<QString> rawCredential(const QString& target) {
    CREDENTIALW* credential = nullptr;
    if (!CredReadW(target.toStdWString().c_str(), CRED_TYPE_GENERIC, 0, &credential))
        return std::nullopt;
    const QString secret =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(credential->CredentialBlob),
                           credential->CredentialBlobSize / sizeof(char16_t));
    CredFree(credential);
    return secret;
}

} // namespace

class TestWindowsCredentialStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        WindowsCredentialStore store(service);
        for (const QString& key : {QStringLiteral("ClubLogPassword"), QStringLiteral("Other")})
            QVERIFY(store.remove(key));
    }
    void cleanup() { init(); }

    void theSystemStoreIsTheCredentialManager() {
        QVERIFY(dynamic_cast<WindowsCredentialStore*>(&CredentialStore::current()));
    }

    void aMissingSecretIsNotFound() {
        const auto result = WindowsCredentialStore(service).read(QStringLiteral("ClubLogPassword"));
        QCOMPARE(result.status, CredentialStore::Status::NotFound);
        QVERIFY(result.secret.isEmpty());
    }

    void writtenSecretsAreReadBack_data() {
        QTest::addColumn<QString>("secret");
        QTest::newRow("plain") << QStringLiteral("s3cret pass");
        QTest::newRow("outside ASCII") << QStringLiteral("p\u00E4ss\u20AC\u00DF\U0001F4E1");
        QTest::newRow("characters of file and query syntax")
            << QStringLiteral("a;b=c&d\"e'f\\g/h%00");
        QTest::newRow("empty") << QString();
    }
    void writtenSecretsAreReadBack() {
        QFETCH(QString, secret);
        QVERIFY(WindowsCredentialStore(service).write(QStringLiteral("ClubLogPassword"), secret));

        // A store made anew finds it: it lives in the Credential Manager, not in the object.
        const auto result = WindowsCredentialStore(service).read(QStringLiteral("ClubLogPassword"));
        QCOMPARE(result.status, CredentialStore::Status::Found);
        QCOMPARE(result.secret, secret);
        // Under the program's name for it, as the Credential Manager lists it.
        const auto raw = rawCredential(service + QStringLiteral("/ClubLogPassword"));
        QVERIFY(raw.has_value());
        QCOMPARE(*raw, secret);
    }

    void writingAgainReplacesTheSecret() {
        WindowsCredentialStore store(service);
        QVERIFY(
            store.write(QStringLiteral("ClubLogPassword"), QStringLiteral("a much longer first")));
        QVERIFY(store.write(QStringLiteral("ClubLogPassword"), QStringLiteral("short")));
        QCOMPARE(store.read(QStringLiteral("ClubLogPassword")).secret, QStringLiteral("short"));
    }

    void keysAndServicesAreKeptApart() {
        WindowsCredentialStore store(service);
        QVERIFY(store.write(QStringLiteral("ClubLogPassword"), QStringLiteral("one")));
        QVERIFY(store.write(QStringLiteral("Other"), QStringLiteral("two")));
        QCOMPARE(store.read(QStringLiteral("ClubLogPassword")).secret, QStringLiteral("one"));
        QCOMPARE(store.read(QStringLiteral("Other")).secret, QStringLiteral("two"));
        QCOMPARE(WindowsCredentialStore(service + QStringLiteral("-elsewhere"))
                     .read(QStringLiteral("ClubLogPassword"))
                     .status,
                 CredentialStore::Status::NotFound);
    }

    void removingDeletesOnlyThatKey() {
        WindowsCredentialStore store(service);
        QVERIFY(store.write(QStringLiteral("ClubLogPassword"), QStringLiteral("one")));
        QVERIFY(store.write(QStringLiteral("Other"), QStringLiteral("two")));
        QVERIFY(store.remove(QStringLiteral("ClubLogPassword")));

        QCOMPARE(store.read(QStringLiteral("ClubLogPassword")).status,
                 CredentialStore::Status::NotFound);
        QVERIFY(!rawCredential(service + QStringLiteral("/ClubLogPassword")).has_value());
        QCOMPARE(store.read(QStringLiteral("Other")).secret, QStringLiteral("two"));
        // Removing what is not there is no failure: the secret is gone either way.
        QVERIFY(store.remove(QStringLiteral("ClubLogPassword")));
    }
};

QTEST_GUILESS_MAIN(TestWindowsCredentialStore)
#include "tst_windowscredentialstore.moc"
