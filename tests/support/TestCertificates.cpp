/*
 * Builds short-lived X.509 certificates in memory, each with a fresh P-256 key. The three Make
 * functions differ only in the issuer, CA flag and alternative names they pass to TestCertMake,
 * which fills in the fields, adds the extensions and signs last. Failures there that are checked
 * throw std::runtime_error.
 */
#include "TestCertificates.h"

#include <atomic>
#include <stdexcept>

#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace testcert
{
namespace
{
// Atomic, so certificates made on several threads still get different serial numbers within the
// process.
std::atomic<long> g_testCertSerial{1};

void TestCertExtension(X509* cert, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (ext == nullptr) throw std::runtime_error("bad certificate extension " + value);
    // X509_add_ext stores a copy, at the end for -1, so ext is still freed here.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for `subjectKey` named `commonName`, issued by `issuer` (itself when null) and
// signed with `issuerKey`.
Identity TestCertMake(const std::string& commonName, X509* issuer, EVP_PKEY* issuerKey, bool ca,
                      const std::vector<std::string>& altNames)
{
    Identity id;
    id.key.reset(EVP_EC_gen("P-256"));
    id.cert.reset(X509_new());
    if (id.key == nullptr || id.cert == nullptr) throw std::runtime_error("no key or certificate");
    X509* cert = id.cert.get();
    // The version field counts from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), g_testCertSerial.fetch_add(1));
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, id.key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    X509* signer = issuer != nullptr ? issuer : cert;
    // When self-signed, signer is cert itself, so its subject name must already be filled in.
    X509_set_issuer_name(cert, X509_get_subject_name(signer));
    if (ca)
    {
        TestCertExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        TestCertExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    else
    {
        TestCertExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        TestCertExtension(cert, signer, NID_ext_key_usage, "serverAuth");
    }
    // "hash" is computed from the certificate's public key, so X509_set_pubkey has to come first.
    TestCertExtension(cert, signer, NID_subject_key_identifier, "hash");
    if (!altNames.empty())
    {
        std::string list;
        for (const std::string& n : altNames)
            list += (list.empty() ? "" : ",") + n;
        TestCertExtension(cert, signer, NID_subject_alt_name, list);
    }
    // The signature covers all the fields and extensions, so nothing may change after it.
    if (X509_sign(cert, issuerKey != nullptr ? issuerKey : id.key.get(), EVP_sha256()) <= 0)
        throw std::runtime_error("signing failed");
    return id;
}
} // namespace

Identity MakeCA(const std::string& commonName)
{
    return TestCertMake(commonName, nullptr, nullptr, true, {});
}

Identity MakeSelfSigned(const std::string& commonName, const std::vector<std::string>& altNames)
{
    return TestCertMake(commonName, nullptr, nullptr, false, altNames);
}

Identity MakeLeaf(const Identity& ca, const std::string& commonName, const std::vector<std::string>& altNames)
{
    return TestCertMake(commonName, ca.cert.get(), ca.key.get(), false, altNames);
}

std::string CertPem(X509* cert)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    // data points into the BIO's own buffer, so the text is copied before BIO_free.
    std::string pem(data, static_cast<size_t>(n));
    BIO_free(bio);
    return pem;
}
} // namespace testcert
