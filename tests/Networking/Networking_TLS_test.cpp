// The certificate-chain check as the verification step of an OpenSSL client connecting to a local
// TLS server: good chains are accepted; an untrusted chain and a trusted one for another identity
// are refused with their log lines.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "LocalHttpServer.h"
#include "Networking/Networking_TLS.h"
#include "TempDir.h"
#include "host/Log.h"

namespace
{
// A TLS client handshake with the chain check installed and the identity `host` set as the socket
// code sets it; true when the handshake completes.
bool TLSCheckHandshake(uint16_t port, const std::string& host)
{
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_cert_verify_callback(ctx, verifySSLCertificateChainApple, nullptr);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    SSL* ssl = SSL_new(ctx);
    SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    EXPECT_EQ(SSL_set1_host(ssl, host.c_str()), 1);
    if (host.find_first_not_of("0123456789.") != std::string::npos)
        SSL_set_tlsext_host_name(ssl, host.c_str());
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    bool done = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
    {
        SSL_set_fd(ssl, fd);
        done = SSL_connect(ssl) == 1;
        if (done) SSL_shutdown(ssl);
    }
    ERR_clear_error();
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    close(fd);
    return done;
}
} // namespace

TEST(NetworkingTLS, TheChainCheckAcceptsTrustedChainsForTheIdentityOnly)
{
    const testcert::Identity ca = testcert::MakeCA("Quillfire Test CA");
    TempDir dir;
    const std::string caFile = dir.File("ca.pem");
    std::ofstream(caFile) << testcert::CertPem(ca.cert.get());
    Network_SetExtraCAFile(caFile.c_str());

    const std::string kPrefix = "verifySSLCertificateChainApple: ";
    struct Case
    {
        const char* what;
        testcert::Identity server;
        std::string host;
        bool accepted;
        std::string line; // the log line of a refusal
    } cases[] = {
        {"good chain for the IP", testcert::MakeLeaf(ca, "127.0.0.1", {"IP:127.0.0.1"}), "127.0.0.1", true,
         ""},
        {"good chain for the host", testcert::MakeLeaf(ca, "game.test", {"DNS:game.test"}), "game.test", true,
         ""},
        {"whole wildcard", testcert::MakeLeaf(ca, "w", {"DNS:*.example.test"}), "www.example.test", true, ""},
        {"untrusted chain", testcert::MakeSelfSigned("127.0.0.1", {"IP:127.0.0.1"}), "127.0.0.1", false,
         "Certificate not trusted"},
        {"trusted, another host", testcert::MakeLeaf(ca, "other.test", {"DNS:other.test"}), "127.0.0.1",
         false, "Certificate trusted, but ID check failed"},
        {"trusted, IP named as a host", testcert::MakeLeaf(ca, "127.0.0.1", {"DNS:127.0.0.1"}), "127.0.0.1",
         false, "Certificate trusted, but ID check failed"},
        {"partial wildcard", testcert::MakeLeaf(ca, "w", {"DNS:w*.example.test"}), "www.example.test", false,
         "Certificate trusted, but ID check failed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LocalHttpServer server([](const LocalRequest&) { return LocalResponse{}; }, &c.server);
        host::LogCollector log;
        EXPECT_EQ(TLSCheckHandshake(server.Port(), c.host), c.accepted);
        if (c.accepted)
            EXPECT_FALSE(log.Contains(kPrefix)) << log.Text();
        else
            EXPECT_TRUE(log.Contains(kPrefix + c.line)) << log.Text();
    }

    // Without the extra CA file, the test CA's chain is not trusted either.
    Network_SetExtraCAFile(nullptr);
    const testcert::Identity leaf = testcert::MakeLeaf(ca, "127.0.0.1", {"IP:127.0.0.1"});
    LocalHttpServer server([](const LocalRequest&) { return LocalResponse{}; }, &leaf);
    host::LogCollector log;
    EXPECT_FALSE(TLSCheckHandshake(server.Port(), "127.0.0.1"));
    EXPECT_TRUE(log.Contains(kPrefix + "Certificate not trusted")) << log.Text();
}
