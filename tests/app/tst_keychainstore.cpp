// The Club Log password in a real credential store: QtKeychain against a Secret Service. The
// test command provides one (scripts/with-secret-service: the GNOME keyring in a private D-Bus
// session); entries are made under a service name of the test's own, so a developer's own
// keyring entry is never touched.
#include "Controls.h"
#include "SeamGuard.h"
#include "TestProfile.h"
#include "app/ErrorBox.h"
#include "app/MainWindow.h"
#include "services/CredentialStore.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QUuid>
#include <memory>

using namespace qslsync;

namespace {

const QString passwordCredential = QStringLiteral("Club Log password");

} // namespace

class TestKeychainStore : public QObject {
    Q_OBJECT

    const QString service_ =
        QStringLiteral("qslsync-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    KeychainCredentialStore store_{service_};
    QStringList shown_;
    SeamGuards seams_;

    QString iniFile(const TestProfile& profile) const {
        return profile.programFolder() + QStringLiteral("lotw.ini");
    }
    QByteArray iniBytes(const TestProfile& profile) const {
        QFile file(iniFile(profile));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    CredentialStore::ReadResult stored() { return store_.read(passwordCredential); }

private Q_SLOTS:
    void initTestCase() {
        const QString wanted = qEnvironmentVariable("QSLSYNC_SECRET_SERVICE");
        const bool reachable =
            store_.read(passwordCredential).status != CredentialStore::Status::Unavailable;
        if (wanted == QLatin1String("starting"))
            QFAIL("The test command could not start the Secret Service (gnome-keyring-daemon in a "
                  "private D-Bus session); see scripts/with-secret-service.");
        if (!reachable && wanted.isEmpty())
            QSKIP("No Secret Service is reachable; ./scripts/test runs this test with one.");
        QVERIFY2(reachable, "The Secret Service was started but QtKeychain cannot reach it.");
    }

    void init() {
        shown_.clear();
        seams_.replace(SetMessageBoxPresenter,
                       [this](MessageIcon, const QString& text) { shown_ << text; });
    }

    void cleanup() {
        store_.remove(passwordCredential);
        seams_.restore();
    }

    void storeReadReplaceDelete() {
        QCOMPARE(stored().status, CredentialStore::Status::NotFound);
        const QString first = QStringLiteral("p&ss w%rd #1 \u00fc");
        QVERIFY(store_.write(passwordCredential, first));
        QCOMPARE(stored().status, CredentialStore::Status::Found);
        QCOMPARE(stored().secret, first);

        QVERIFY(store_.write(passwordCredential, QStringLiteral("second")));
        QCOMPARE(stored().secret, QStringLiteral("second"));
        // Another store object, as the next run of the program makes it, finds it too.
        QCOMPARE(KeychainCredentialStore(service_).read(passwordCredential).secret,
                 QStringLiteral("second"));

        QVERIFY(store_.remove(passwordCredential));
        QCOMPARE(stored().status, CredentialStore::Status::NotFound);
        QVERIFY(stored().secret.isEmpty());
        // Removing what is not there is no failure.
        QVERIFY(store_.remove(passwordCredential));
    }

    // The password as the main window keeps it: moved out of lotw.ini into the store, changed,
    // read back at the next start, and removed when cleared; never in the file.
    void windowKeepsThePasswordInTheStore() {
        TestProfile profile(10);
        const SeamGuard keychain(CredentialStore::setCurrent, &store_);
        {
            QFile file(iniFile(profile));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[TfrmMain]\ncallsign.Text=N0CALL\npassword.Text=plain from file\n");
        }
        HostConfig config;
        {
            auto window = std::make_unique<MainWindow>(config);
            window->show();
            QCOMPARE(Control<QLineEdit>(*window, "password")->text(),
                     QStringLiteral("plain from file"));
            QCOMPARE(stored().secret, QStringLiteral("plain from file"));
            QVERIFY(!iniBytes(profile).contains("plain from file"));
            Control<QLineEdit>(*window, "password")->setText(QStringLiteral("typed s3cret"));
            window->close();
        }
        QCOMPARE(stored().secret, QStringLiteral("typed s3cret"));
        {
            auto window = std::make_unique<MainWindow>(config);
            window->show();
            QCOMPARE(Control<QLineEdit>(*window, "password")->text(),
                     QStringLiteral("typed s3cret"));
            Control<QLineEdit>(*window, "password")->clear();
            window->close();
        }
        QCOMPARE(stored().status, CredentialStore::Status::NotFound);

        const QByteArray ini = iniBytes(profile);
        QVERIFY(ini.contains("callsign.Text=N0CALL"));
        for (const char* secret : {"plain from file", "typed s3cret"})
            QVERIFY2(!ini.contains(secret), ini.constData());
        QVERIFY(!ini.contains("password"));
        QVERIFY2(shown_.isEmpty(), qPrintable(shown_.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestKeychainStore)
#include "tst_keychainstore.moc"
