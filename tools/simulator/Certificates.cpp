#include "Certificates.h"

#include <openssl/ecdsa.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace simulator {

namespace {

// The message names the step that failed, or for extensions the configuration value being added.
void check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("cannot make the certificate: ") + what);
}

Key makeKey() {
    // P-256 has 32-byte signature numbers, and fullLengthSignature relies on that size.
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    return key;
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Both issuer and subject are set so that "hash" and "keyid" can be worked out from the
    // subject's and the issuer's public keys.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr, value);
    check(X509_add_ext(certificate, extension, -1) == 1, value);
    // X509_add_ext stores its own copy, so the local extension is freed here.
    X509_EXTENSION_free(extension);
}

// Whether both numbers of the certificate's ECDSA signature fill the curve's 32 bytes. Wine's
// certificate check (crypt32) joins them without padding, so under Wine a certificate whose r or
// s happens to be shorter (1 time in 128) fails as "The signature of the certificate is invalid".
bool fullLengthSignature(const X509* certificate) {
    const ASN1_BIT_STRING* signature = nullptr;
    X509_get0_signature(&signature, nullptr, certificate);
    const unsigned char* bytes = signature->data;
    // The bit string holds the DER-encoded pair (r, s), which this call parses.
    ECDSA_SIG* numbers = d2i_ECDSA_SIG(nullptr, &bytes, signature->length);
    check(numbers != nullptr, "reading the signature");
    const bool full = BN_num_bytes(ECDSA_SIG_get0_r(numbers)) == 32 &&
                      BN_num_bytes(ECDSA_SIG_get0_s(numbers)) == 32;
    ECDSA_SIG_free(numbers);
    return full;
}

// issuer == nullptr makes a self-signed certificate.
Certificate makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer,
                            EVP_PKEY* issuerKey) {
    Certificate certificate(X509_new());
    check(certificate != nullptr, "X509_new");
    X509* cert = certificate.get();
    // The value 2 means X.509 version 3, because versions are counted from zero; extensions need
    // version 3.
    X509_set_version(cert, 2);
    unsigned char serial[8];
    check(RAND_bytes(serial, sizeof serial) == 1, "serial number");
    // Clearing the top bit keeps the 8-byte serial positive, since an ASN.1 integer with the high
    // bit set would be negative.
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert));
    BN_free(number);
    // The start of validity is one hour in the past, so a client whose clock runs slightly behind
    // still accepts the certificate; validity then lasts 30 days.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 60L * 60 * 24 * 30);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("qslsync simulator"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // A self-signed certificate is its own signer, so its issuer name equals its subject name.
    X509* signer = issuer ? issuer : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(signer));
    addExtension(cert, signer, NID_subject_key_identifier, "hash");
    if (issuer) {
        // The "keyid" value copies the issuer's subject key identifier, which the authority
        // received when it was made.
        addExtension(cert, signer, NID_authority_key_identifier, "keyid");
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(cert, signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert, signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    } else {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    // Each signing draws a new random nonce, so a signature of full length comes soon.
    do
        check(X509_sign(cert, issuer ? issuerKey : key, EVP_sha256()) > 0, "signing");
    while (!fullLengthSignature(cert));
    return certificate;
}

} // namespace

ServerIdentity MakeServerIdentity() {
    ServerIdentity identity;
    // The authority key is local to this function, and it is only used to sign the server
    // certificate below.
    const Key authorityKey = makeKey();
    identity.authority =
        makeCertificate(authorityKey.get(), "qslsync simulator test CA", nullptr, nullptr);
    identity.key = makeKey();
    identity.certificate = makeCertificate(identity.key.get(), "127.0.0.1",
                                           identity.authority.get(), authorityKey.get());
    return identity;
}

bool WritePem(const std::string& path, X509* certificate) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    // Both the write result and fclose are checked, so a failed flush also returns false.
    const bool written = PEM_write_X509(file, certificate) == 1;
    return std::fclose(file) == 0 && written;
}

} // namespace simulator
