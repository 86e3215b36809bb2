#pragma once

#include "services/CredentialStore.h"

#include <QHash>

namespace qslsync {

// A credential store held in memory, so no test touches the user's keyring. With available
// false it behaves like a system without a store.
class MemoryCredentialStore : public CredentialStore {
public:
    bool available = true;
    QHash<QString, QString> secrets;

    ReadResult read(const QString& key) override {
        if (!available)
            return {Status::Unavailable, {}};
        if (!secrets.contains(key))
            return {Status::NotFound, {}};
        return {Status::Found, secrets.value(key)};
    }
    bool write(const QString& key, const QString& secret) override {
        if (available)
            secrets.insert(key, secret);
        return available;
    }
    bool remove(const QString& key) override {
        if (available)
            secrets.remove(key);
        return available;
    }
};

} // namespace qslsync
