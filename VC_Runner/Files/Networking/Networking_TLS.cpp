/*
 * Decides whether a TLS peer's certificate chain is accepted and builds the trust store used for
 * that. The verification callback takes the presented chain from OpenSSL's context, rebuilds each
 * certificate through its DER bytes, evaluates the result against a fresh store, and only then
 * compares the leaf with the identity held in the connection's own parameters. Refusals leave
 * their error code in that context. The extra CA path is the one piece of shared state; it is
 * copied under a mutex whenever a store is made.
 */
#include "Networking/Networking_TLS.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include "host/Log.h"

namespace
{
std::mutex g_tlsSettingMutex;
std::string g_tlsExtraCAFile;

void TLSCheckLog(const char* message)
{
    std::string line = "verifySSLCertificateChainApple: ";
    line += message;
    host::Log_Write(line.c_str());
}

struct TLSCertFree
{
    void operator()(X509* c) const { X509_free(c); }
};
using TLSCert = std::unique_ptr<X509, TLSCertFree>;

// One certificate of the peer's chain made anew from its DER encoding; null (with the reason
// logged) on the first step that fails.
TLSCert TLSCertFromDER(X509* presented)
{
    // The call with a null output only measures; the second call below writes into a block of that
    // size.
    const int length = i2d_X509(presented, nullptr);
    if (length < 0)
    {
        TLSCheckLog("Unable to convert certificate to DER format");
        return nullptr;
    }
    // At least one byte is requested, because malloc of zero may return null and would then look
    // like a failure.
    std::unique_ptr<unsigned char, decltype(&std::free)> block(
        static_cast<unsigned char*>(std::malloc(length > 0 ? static_cast<size_t>(length) : 1)), &std::free);
    if (block == nullptr)
    {
        char message[96];
        std::snprintf(message, sizeof message, "Unable to allocate %d bytes for storing DER certificate",
                      length);
        TLSCheckLog(message);
        return nullptr;
    }
    // i2d_X509 advances the pointer it is given, so it gets a copy and the block keeps the start
    // for free.
    unsigned char* out = block.get();
    if (i2d_X509(presented, &out) <= 0)
    {
        TLSCheckLog("Unable to convert certificate to DER format");
        return nullptr;
    }
    // The DER bytes are read in place, without a copy.
    BIO* data = BIO_new_mem_buf(block.get(), length);
    if (data == nullptr)
    {
        TLSCheckLog("Unable to create CFData object for DER certificate");
        return nullptr;
    }
    TLSCert made(d2i_X509_bio(data, nullptr));
    BIO_free(data);
    if (made == nullptr) TLSCheckLog("Unable to create SecCertificate object from DER certificate");
    return made;
}

// The identity the connection set: every host name (an IP literal as an address), the IP address
// and the e-mail address; partial wildcards never match.
bool TLSIdentityMatches(X509* leaf, X509_VERIFY_PARAM* param)
{
    const unsigned int flags = X509_VERIFY_PARAM_get_hostflags(param) | X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS;
    bool anyHost = false;
    bool hostMatched = false;
    // Host names are alternatives: the loop runs to the null after the last one, and one match is
    // enough. The IP address and e-mail address below must each match as well when set.
    for (int i = 0;; ++i)
    {
        const char* host = X509_VERIFY_PARAM_get0_host(param, i);
        if (host == nullptr) break;
        anyHost = true;
        ASN1_OCTET_STRING* ip = a2i_IPADDRESS(host);
        if (ip != nullptr)
        {
            ASN1_OCTET_STRING_free(ip);
            if (X509_check_ip_asc(leaf, host, 0) == 1) hostMatched = true;
        }
        else if (X509_check_host(leaf, host, 0, flags, nullptr) == 1)
            hostMatched = true;
    }
    if (anyHost && !hostMatched) return false;
    // The get1 call hands over a string that must be freed here; the e-mail address from get0 is
    // only borrowed.
    if (char* ip = X509_VERIFY_PARAM_get1_ip_asc(param))
    {
        const bool ok = X509_check_ip_asc(leaf, ip, 0) == 1;
        OPENSSL_free(ip);
        if (!ok) return false;
    }
    if (const char* email = X509_VERIFY_PARAM_get0_email(param))
        if (X509_check_email(leaf, email, 0, 0) != 1) return false;
    return true;
}

// Refuses the chain: the handshake then reports `error`.
int TLSRefuse(X509_STORE_CTX* context, int error)
{
    X509_STORE_CTX_set_error(context, error);
    return 0;
}
} // namespace

void Network_SetExtraCAFile(const char* path)
{
    std::lock_guard<std::mutex> lock(g_tlsSettingMutex);
    g_tlsExtraCAFile = path != nullptr ? path : "";
}

std::string Network_ExtraCAFile()
{
    std::lock_guard<std::mutex> lock(g_tlsSettingMutex);
    return g_tlsExtraCAFile;
}

X509_STORE* Network_NewTrustStore()
{
    X509_STORE* store = X509_STORE_new();
    if (store == nullptr) return nullptr;
    if (X509_STORE_set_default_paths(store) != 1)
    {
        X509_STORE_free(store);
        return nullptr;
    }
    const std::string extra = Network_ExtraCAFile();
    // A file that fails to load is logged and the store is still returned with the system's
    // certificates.
    if (!extra.empty() && X509_STORE_load_file(store, extra.c_str()) != 1)
        host::Log_Write(("Unable to load the extra CA file " + extra).c_str());
    // Errors left in the thread's queue would mislead a later SSL_get_error on the same thread.
    ERR_clear_error();
    return store;
}

int verifySSLCertificateChainApple(X509_STORE_CTX* context, void*)
{
    STACK_OF(X509)* presented = X509_STORE_CTX_get0_untrusted(context);
    const int count = presented != nullptr ? sk_X509_num(presented) : 0;
    std::vector<TLSCert> certs;
    try
    {
        // With the room reserved, the push_back calls below need no allocation, so bad_alloc can
        // only arise inside this try.
        certs.reserve(static_cast<size_t>(count));
    }
    catch (const std::bad_alloc&)
    {
        TLSCheckLog("Unable to allocate certs array");
        return TLSRefuse(context, X509_V_ERR_OUT_OF_MEM);
    }
    for (int i = 0; i < count; ++i)
    {
        TLSCert cert = TLSCertFromDER(sk_X509_value(presented, i));
        if (cert == nullptr) return TLSRefuse(context, X509_V_ERR_UNSPECIFIED);
        certs.push_back(std::move(cert));
    }
    // The certificates behind the leaf, as the chain the evaluation may build on.
    STACK_OF(X509)* chain = sk_X509_new_null();
    if (chain == nullptr)
    {
        TLSCheckLog("Unable to create CFArray object");
        return TLSRefuse(context, X509_V_ERR_OUT_OF_MEM);
    }
    // The stack borrows the certificates while `certs` owns them, so sk_X509_free releases only
    // the stack.
    for (size_t i = 1; i < certs.size(); ++i)
        if (sk_X509_push(chain, certs[i].get()) <= 0)
        {
            sk_X509_free(chain);
            TLSCheckLog("Unable to create CFArray object");
            return TLSRefuse(context, X509_V_ERR_OUT_OF_MEM);
        }
    // The policy: a server's chain, with no host name (the identity is checked afterwards).
    X509_VERIFY_PARAM* policy = X509_VERIFY_PARAM_new();
    if (policy == nullptr || X509_VERIFY_PARAM_set_purpose(policy, X509_PURPOSE_SSL_SERVER) != 1)
    {
        X509_VERIFY_PARAM_free(policy);
        sk_X509_free(chain);
        TLSCheckLog("Unable to create SecPolicy object");
        return TLSRefuse(context, X509_V_ERR_OUT_OF_MEM);
    }
    X509_STORE* store = Network_NewTrustStore();
    X509_STORE_CTX* trust = store != nullptr ? X509_STORE_CTX_new() : nullptr;
    // Starting at -1 makes a store or context that could not be made end in refusal, like a failed
    // evaluation.
    int evaluated = -1;
    int trustError = X509_V_ERR_UNSPECIFIED;
    // An empty chain passes a null leaf, which X509_verify_cert does not accept; certs[0] is
    // therefore read further down only when a leaf exists.
    const bool made = trust != nullptr &&
                      X509_STORE_CTX_init(trust, store, certs.empty() ? nullptr : certs[0].get(), chain) == 1;
    if (made)
    {
        X509_VERIFY_PARAM_set1(X509_STORE_CTX_get0_param(trust), policy);
        // Revocation lists and issuer certificates are never fetched: OpenSSL evaluates what it holds.
        evaluated = X509_verify_cert(trust);
        // The code must be read before the context is freed below.
        trustError = X509_STORE_CTX_get_error(trust);
        if (evaluated < 0)
            TLSCheckLog("Unable to verify certificate");
        else if (evaluated == 0)
            TLSCheckLog("Certificate not trusted");
    }
    X509_STORE_CTX_free(trust);
    X509_STORE_free(store);
    X509_VERIFY_PARAM_free(policy);
    sk_X509_free(chain);
    ERR_clear_error();
    // A refusal must not carry X509_V_OK, so that value is replaced by the unspecified error.
    if (evaluated != 1)
        return TLSRefuse(context, trustError != X509_V_OK ? trustError : X509_V_ERR_UNSPECIFIED);

    // The names come from the connection's context; the `trust` context was given only the
    // purpose, so its evaluation says nothing about who the peer is.
    if (!TLSIdentityMatches(certs[0].get(), X509_STORE_CTX_get0_param(context)))
    {
        TLSCheckLog("Certificate trusted, but ID check failed");
        return TLSRefuse(context, X509_V_ERR_HOSTNAME_MISMATCH);
    }
    // The handshake's verify result is taken from this field, so acceptance sets it explicitly.
    X509_STORE_CTX_set_error(context, X509_V_OK);
    return 1;
}
