#pragma once

#include <string>
#include <vector>

namespace lftest {

// A throw-away certificate authority made at test time, for HTTPS tests against loopback
// servers. Files are PEM and go to a folder the caller owns.
class TestCertificateAuthority {
public:
    TestCertificateAuthority();
    ~TestCertificateAuthority();

    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    // Makes the authority's key and self-signed certificate and writes the certificate
    // to <folder>/<name>.pem.
    bool create(const std::string& folder, const std::string& name);
    const std::string& certificateFile() const { return _certificateFile; }

    // Issues a server certificate for the subject alternative names (such as
    // "IP:127.0.0.1" or "DNS:localhost") and writes <folder>/<name>.pem and
    // <folder>/<name>.key.
    bool issueServerCertificate(const std::string& folder, const std::string& name,
                                const std::string& subjectAltNames, std::string* certificateFile,
                                std::string* keyFile);

private:
    void* _key = nullptr;   // EVP_PKEY
    void* _cert = nullptr;  // X509
    long _nextSerial = 2;
    std::string _certificateFile;
};

// A fresh folder under the temporary folder, removed with everything in it on destruction.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

}  // namespace lftest
