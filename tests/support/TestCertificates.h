// Keys and certificates made at test time through the OpenSSL API (nothing is kept on disk but what
// a test writes itself): a CA, self-signed certificates and leaf certificates signed by a CA, each
// with the subject-alternative names the test chooses ("IP:127.0.0.1", "DNS:other.test", ...).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace testcert
{
struct KeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree
{
    void operator()(X509* cert) const { X509_free(cert); }
};

// A key pair (EC P-256) with its certificate.
struct Identity
{
    std::unique_ptr<EVP_PKEY, KeyFree> key;
    std::unique_ptr<X509, CertFree> cert;
};

// A CA certificate (basic constraints CA, key usage for signing certificates), valid for a day.
Identity MakeCA(const std::string& commonName);
// A server certificate signed by its own key; `altNames` as OpenSSL's configuration form.
Identity MakeSelfSigned(const std::string& commonName, const std::vector<std::string>& altNames);
// A server certificate signed by `ca`.
Identity MakeLeaf(const Identity& ca, const std::string& commonName,
                  const std::vector<std::string>& altNames);

// The certificate in PEM form.
std::string CertPem(X509* cert);
} // namespace testcert
