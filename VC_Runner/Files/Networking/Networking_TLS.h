// The certificate-chain check of TLS connections, and the trust stores it and the HTTP client share:
// the system's certificate store plus an optional extra CA file (a setting of the network layer).
#pragma once

#include <string>

#include <openssl/ssl.h>

// The extra CA file (PEM, one or more certificates) trusted beside the system's store; empty: none.
void Network_SetExtraCAFile(const char* path);
std::string Network_ExtraCAFile();

// A new store of the trusted certificates: the system's store and the extra CA file. Null when it
// cannot be made. The caller frees it (X509_STORE_free).
X509_STORE* Network_NewTrustStore();

// The certificate-verification step of an OpenSSL context (SSL_CTX_set_cert_verify_callback): the
// chain the peer presented is DER-encoded certificate by certificate, made anew from the DER data
// and evaluated as a server's chain against the trust stores (nothing is fetched from the network);
// a trusted chain must then pass the identity check the connection set (its host names, with no
// partial wildcards, an IP literal compared as an address, its e-mail address). Returns 1 to accept
// the chain, 0 to refuse it; each refusal goes to the log with the reason.
int verifySSLCertificateChainApple(X509_STORE_CTX* context, void* argument);
