#include "CredentialStore.h"

// Compiled on Windows only: elsewhere QtKeychain serves the store.
#ifdef Q_OS_WIN

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <wincred.h>

#include <memory>
#include <string>

namespace qslsync {

namespace {

// Frees what CredReadW handed out, the secret's bytes wiped first.
struct CredentialDeleter {
    void operator()(CREDENTIALW* credential) const {
        if (credential->CredentialBlob)
            SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
        CredFree(credential);
    }
};

} // namespace

WindowsCredentialStore::WindowsCredentialStore(const QString& service) : service_(service) {}

QString WindowsCredentialStore::targetName(const QString& key) const {
    return service_ + QLatin1Char('/') + key;
}

CredentialStore::ReadResult WindowsCredentialStore::read(const QString& key) {
    const std::wstring target = targetName(key).toStdWString();
    CREDENTIALW* found = nullptr;
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &found))
        return {GetLastError() == ERROR_NOT_FOUND ? Status::NotFound : Status::Unavailable, {}};
    const std::unique_ptr<CREDENTIALW, CredentialDeleter> credential(found);
    // The secret is kept as UTF-16 without a terminator, as Windows' own tools keep passwords.
    const auto* text = reinterpret_cast<const char16_t*>(credential->CredentialBlob);
    return {Status::Found,
            QString::fromUtf16(text, credential->CredentialBlobSize / sizeof(char16_t))};
}

bool WindowsCredentialStore::write(const QString& key, const QString& secret) {
    std::wstring target = targetName(key).toStdWString();
    std::wstring userName = service_.toStdWString();
    CREDENTIALW credential = {};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.UserName = userName.data();
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    credential.CredentialBlobSize = static_cast<DWORD>(secret.size() * sizeof(char16_t));
    credential.CredentialBlob = reinterpret_cast<BYTE*>(const_cast<ushort*>(secret.utf16()));
    // Writing over an existing credential of the same name replaces it.
    return CredWriteW(&credential, 0);
}

bool WindowsCredentialStore::remove(const QString& key) {
    const std::wstring target = targetName(key).toStdWString();
    return CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0) || GetLastError() == ERROR_NOT_FOUND;
}

} // namespace qslsync

#endif // Q_OS_WIN
