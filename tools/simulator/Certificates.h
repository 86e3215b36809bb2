#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace simulator {

struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Certificate = std::unique_ptr<X509, X509Free>;
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// A certificate authority made for this run and a server certificate it signed for
// 127.0.0.1 and localhost. Clients trust the run's authority, never a built-in one.
struct ServerIdentity {
    Certificate authority;
    Certificate certificate;
    Key key;
};

// Throws std::runtime_error when OpenSSL fails.
ServerIdentity MakeServerIdentity();
// Writes the certificate in PEM form; false when the file cannot be written.
bool WritePem(const std::string& path, X509* certificate);

} // namespace simulator
