#pragma once

#include <QString>

namespace qslsync {

// Secrets the program keeps between runs (the Club Log password), held by the operating system's
// credential store rather than in a file next to the program.
class CredentialStore {
public:
    enum class Status { Found, NotFound, Unavailable };
    struct ReadResult {
        Status status = Status::Unavailable;
        QString secret;
    };

    virtual ~CredentialStore() = default;
    virtual ReadResult read(const QString& key) = 0;
    // False when the store cannot be reached; the secret then lives only for the run.
    virtual bool write(const QString& key, const QString& secret) = 0;
    virtual bool remove(const QString& key) = 0;

    // The operating system's store; tests put a store of their own in place, null puts the
    // system's back. setCurrent returns the store replaced, null for the system's.
    static CredentialStore& current();
    static CredentialStore* setCurrent(CredentialStore* store);
};

// The system's store through QtKeychain: macOS Keychain, the Secret Service on Linux. Never falls
// back to a plain file.
class KeychainCredentialStore : public CredentialStore {
public:
    explicit KeychainCredentialStore(const QString& service = QStringLiteral("qslsync"));

    ReadResult read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    bool remove(const QString& key) override;

private:
    QString service_;
};

// The Windows Credential Manager: one generic credential per key, named "<service>/<key>",
// kept for the user on this computer. Built on Windows only.
class WindowsCredentialStore : public CredentialStore {
public:
    explicit WindowsCredentialStore(const QString& service = QStringLiteral("qslsync"));

    ReadResult read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    bool remove(const QString& key) override;

private:
    QString targetName(const QString& key) const;

    QString service_;
};

} // namespace qslsync
