#include "LocalServerSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>

bool LocalBindLoopback(int fd, uint16_t* port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    *port = ntohs(address.sin_port);
    return true;
}

void LocalBlockPipeSignal()
{
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

LocalServerSocket::LocalServerSocket(const testcert::Identity* tls, int backlog, const char* listenFailure)
{
    if (tls != nullptr)
    {
        m_tls = SSL_CTX_new(TLS_server_method());
        if (m_tls == nullptr || SSL_CTX_use_certificate(m_tls, tls->cert.get()) != 1 ||
            SSL_CTX_use_PrivateKey(m_tls, tls->key.get()) != 1)
        {
            SSL_CTX_free(m_tls);
            throw std::runtime_error("the TLS server context cannot be made");
        }
    }
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0 || !LocalBindLoopback(m_listen, &m_port) || listen(m_listen, backlog) != 0)
    {
        if (m_listen >= 0) close(m_listen);
        SSL_CTX_free(m_tls);
        throw std::runtime_error(listenFailure);
    }
}

LocalServerSocket::~LocalServerSocket()
{
    if (m_listen >= 0) close(m_listen);
    SSL_CTX_free(m_tls);
}

void LocalServerSocket::StartAccepting(std::function<void()> acceptLoop)
{
    m_acceptThread = std::thread(std::move(acceptLoop));
}

void LocalServerSocket::StopServing()
{
    m_stop.store(true);
    if (m_acceptThread.joinable()) m_acceptThread.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int fd : m_fds)
            shutdown(fd, SHUT_RDWR);
        connections.swap(m_connections);
    }
    for (std::thread& t : connections)
        t.join();
}

void LocalServerSocket::AddConnection(int fd, std::function<void()> serve)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fds.push_back(fd);
    m_connections.emplace_back(std::move(serve));
}

void LocalServerSocket::CloseConnection(int fd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fds.erase(std::remove(m_fds.begin(), m_fds.end(), fd), m_fds.end());
    close(fd);
}
