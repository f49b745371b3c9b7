/*
 * Builds a small chain of trust with OpenSSL: a self-signed P-256 authority and server
 * certificates signed by it, all written as PEM files. The authority has to be created first,
 * because issuing signs with the key and certificate kept from that step and returns false without
 * them. Both paths run in the same order: make a key, fill in a certificate, set the issuer, add
 * extensions, sign, write. Signing comes after all other changes because the signature covers
 * them. The temporary folder at the end is independent of this and ties a unique directory to an
 * object's lifetime.
 */
#include "support/TestCertificateAuthority.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace lftest {

namespace {

EVP_PKEY* newKey() { return EVP_EC_gen("P-256"); }

// The context lets OpenSSL derive values from the certificates: "hash" comes from the subject's
// public key, "keyid" from the issuer's key identifier. Both must therefore be in place before the
// call.
bool addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    // No configuration database is attached, so each value must be complete in itself and cannot
    // refer to a section.
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!extension) return false;
    const bool ok = X509_add_ext(cert, extension, -1) == 1;
    // X509_add_ext stores a copy, so this one is freed whether or not adding it worked.
    X509_EXTENSION_free(extension);
    return ok;
}

// A certificate valid from a day ago for a year, named by a common name.
X509* newCertificate(EVP_PKEY* key, long serial, const char* commonName) {
    X509* cert = X509_new();
    if (!cert) return nullptr;
    X509_NAME* name = X509_get_subject_name(cert);
    // Version 2 stands for X.509 v3, since the field counts from zero; extensions need v3.
    const bool ok =
        X509_set_version(cert, 2) == 1 && ASN1_INTEGER_set(X509_get_serialNumber(cert), serial) == 1 &&
        X509_gmtime_adj(X509_getm_notBefore(cert), -86400) != nullptr &&
        X509_gmtime_adj(X509_getm_notAfter(cert), 365L * 86400) != nullptr &&
        X509_set_pubkey(cert, key) == 1 &&
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0) == 1;
    if (!ok) {
        X509_free(cert);
        return nullptr;
    }
    return cert;
}

bool writeCertificate(const std::string& path, X509* cert) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    const bool ok = PEM_write_X509(file, cert) == 1;
    // The close runs even after a failed write, and its own failure counts too, as buffered data
    // may be lost there.
    return std::fclose(file) == 0 && ok;
}

bool writeKey(const std::string& path, EVP_PKEY* key) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    // Without a cipher the key is written unencrypted, so it loads without a passphrase.
    const bool ok = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    return std::fclose(file) == 0 && ok;
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority() = default;

TestCertificateAuthority::~TestCertificateAuthority() {
    // Both free functions accept null, so an authority that was never created is fine here.
    X509_free(static_cast<X509*>(_cert));
    EVP_PKEY_free(static_cast<EVP_PKEY*>(_key));
}

bool TestCertificateAuthority::create(const std::string& folder, const std::string& name) {
    EVP_PKEY* key = newKey();
    if (!key) return false;
    X509* cert = newCertificate(key, 1, "Lanternfall Test CA");
    if (!cert) {
        EVP_PKEY_free(key);
        return false;
    }
    // The members take ownership before the steps that can still fail, which leaves the cleanup to
    // the destructor.
    _key = key;
    _cert = cert;
    const bool ok = X509_set_issuer_name(cert, X509_get_subject_name(cert)) == 1 &&
                    addExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE") &&
                    addExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign") &&
                    addExtension(cert, cert, NID_subject_key_identifier, "hash") &&
                    X509_sign(cert, key, EVP_sha256()) > 0;
    if (!ok) return false;
    _certificateFile = folder + "/" + name + ".pem";
    return writeCertificate(_certificateFile, cert);
}

bool TestCertificateAuthority::issueServerCertificate(const std::string& folder, const std::string& name,
                                                      const std::string& subjectAltNames,
                                                      std::string* certificateFile, std::string* keyFile) {
    X509* issuer = static_cast<X509*>(_cert);
    EVP_PKEY* issuerKey = static_cast<EVP_PKEY*>(_key);
    if (!issuer || !issuerKey) return false;
    EVP_PKEY* key = newKey();
    if (!key) return false;
    // Serials start at 2 because the authority itself has 1. A number is used up even if a later
    // step fails.
    X509* cert = newCertificate(key, _nextSerial++, "Lanternfall Test Server");
    bool ok = cert != nullptr && X509_set_issuer_name(cert, X509_get_subject_name(issuer)) == 1 &&
              addExtension(cert, issuer, NID_basic_constraints, "critical,CA:FALSE") &&
              addExtension(cert, issuer, NID_key_usage, "critical,digitalSignature") &&
              addExtension(cert, issuer, NID_ext_key_usage, "serverAuth") &&
              addExtension(cert, issuer, NID_authority_key_identifier, "keyid") &&
              addExtension(cert, issuer, NID_subject_alt_name, subjectAltNames.c_str()) &&
              X509_sign(cert, issuerKey, EVP_sha256()) > 0;
    // The output paths are set once signing has worked but before writing, so they can be filled
    // in although the result is false.
    if (ok) {
        *certificateFile = folder + "/" + name + ".pem";
        *keyFile = folder + "/" + name + ".key";
        ok = writeCertificate(*certificateFile, cert) && writeKey(*keyFile, key);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

TemporaryFolder::TemporaryFolder() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / "lanternfall-XXXXXX").string();
    // mkdtemp replaces the X's in the string's own buffer. On failure the path stays empty, which
    // tells the destructor that there is nothing to remove.
    if (::mkdtemp(pattern.data())) _path = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    if (_path.empty()) return;
    std::error_code error;
    // The error code overload reports a failed removal without throwing out of the destructor.
    std::filesystem::remove_all(_path, error);
}

}  // namespace lftest
