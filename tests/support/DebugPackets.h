// The remote debugger's side of the link for tests: requests built word by word, replies read back,
// expression and condition blocks, and a blocking loopback client with a time limit on every read.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Debug/Debug_NetworkInterface.h"
#include "Networking/Sockets/kqSocketM.h"
#include "Networking/kqSocket.h"

namespace debugpackets
{
// Little-endian words appended to a byte string.
struct Bytes
{
    std::vector<uint8_t> b;
    Bytes& Raw(const void* p, size_t n)
    {
        const auto* c = static_cast<const uint8_t*>(p);
        b.insert(b.end(), c, c + n);
        return *this;
    }
    Bytes& U32(uint32_t v) { return Raw(&v, 4); }
    Bytes& U64(uint64_t v) { return Raw(&v, 8); }
    Bytes& F64(double v) { return Raw(&v, 8); }
    Bytes& Add(const std::vector<uint8_t>& more) { return Raw(more.data(), more.size()); }
    // The bytes of a request, its length word (offset 8) patched to their count.
    std::vector<uint8_t> Done() const
    {
        std::vector<uint8_t> out = b;
        const uint32_t length = static_cast<uint32_t>(out.size());
        if (out.size() >= 12) std::memcpy(out.data() + 8, &length, 4);
        return out;
    }
    // A counted string: u32 length + 1, the text, its zero byte.
    Bytes& Text(const std::string& t)
    {
        U32(static_cast<uint32_t>(t.size() + 1));
        Raw(t.c_str(), t.size() + 1);
        return *this;
    }
};

// A request: the 16-byte header (its length patched by Done) and the payload.
struct Request : Bytes
{
    explicit Request(uint32_t command)
    {
        U32(DEBUG_PACKET_MAGIC).U32(DEBUG_REQUEST_MARKER).U32(0).U32(command);
    }
};

// An expression block without its id (the form of a breakpoint condition; query 10 puts the id
// before it): label, code, variable fix-ups {name, (kind, offset)...}, function fix-ups
// {name, offsets}, strings, string-instruction offsets.
struct Expression
{
    std::vector<uint8_t> code;
    std::vector<std::pair<std::string, std::vector<std::pair<uint32_t, uint32_t>>>> variables;
    std::vector<std::pair<std::string, std::vector<uint32_t>>> functions;
    std::vector<std::string> strings;
    std::vector<uint32_t> stringSites;
    std::vector<uint8_t> Block(const std::string& label = "watch") const
    {
        Bytes out;
        out.Text(label).U32(static_cast<uint32_t>(code.size())).Add(code);
        out.U32(static_cast<uint32_t>(variables.size()));
        for (const auto& [name, sites] : variables)
        {
            out.Text(name).U32(static_cast<uint32_t>(sites.size()));
            for (auto [kind, offset] : sites)
                out.U32(kind).U32(offset);
        }
        out.U32(static_cast<uint32_t>(functions.size()));
        for (const auto& [name, offsets] : functions)
        {
            out.Text(name).U32(static_cast<uint32_t>(offsets.size()));
            for (uint32_t o : offsets)
                out.U32(o);
        }
        out.U32(static_cast<uint32_t>(strings.size()));
        for (const std::string& s : strings)
            out.Text(s);
        out.U32(static_cast<uint32_t>(stringSites.size()));
        for (uint32_t o : stringSites)
            out.U32(o);
        return out.b;
    }
};

// Reads a reply word by word; a read past the end gives zeroes and sets `past`.
struct Reader
{
    std::vector<uint8_t> b;
    size_t at = 0;
    bool past = false;
    template <typename T> T Get()
    {
        T v{};
        if (at + sizeof(T) > b.size())
        {
            past = true;
            at = b.size();
            return v;
        }
        std::memcpy(&v, b.data() + at, sizeof(T));
        at += sizeof(T);
        return v;
    }
    uint32_t U32() { return Get<uint32_t>(); }
    int32_t S32() { return Get<int32_t>(); }
    uint16_t U16() { return Get<uint16_t>(); }
    uint64_t U64() { return Get<uint64_t>(); }
    float F32() { return Get<float>(); }
    double F64() { return Get<double>(); }
    std::string Text()
    {
        const uint32_t n = U32();
        if (n == 0 || at + n > b.size())
        {
            past = true;
            return "";
        }
        std::string t(reinterpret_cast<const char*>(b.data() + at), n - 1);
        at += n;
        return t;
    }
    size_t Left() const { return b.size() - at; }
};

// A blocking TCP client to 127.0.0.1 whose every read gives up after `seconds`.
class Client
{
  public:
    explicit Client(int32_t port, int seconds = 10)
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        timeval tv{seconds, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    }
    ~Client() { Close(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool Connected() const { return m_connected; }
    void Close()
    {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }
    bool Send(const std::vector<uint8_t>& bytes)
    {
        return send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Exactly n bytes (fewer on a time-out or a close).
    std::vector<uint8_t> Receive(size_t n)
    {
        std::vector<uint8_t> out(n);
        size_t got = 0;
        while (got < n)
        {
            const ssize_t r = recv(m_fd, out.data() + got, n - got, 0);
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        out.resize(got);
        return out;
    }
    // The greeting, then the login words of the network layer's setting; true on the login answer.
    bool LogIn()
    {
        if (Receive(NET_HANDSHAKE_GREETING_SIZE).size() != NET_HANDSHAKE_GREETING_SIZE) return false;
        const SocketHandshakeWords& w = Socket_HandshakeWords();
        Bytes login;
        login.U32(w.login1).U32(w.login2).U32(NET_HANDSHAKE_LOGIN_SIZE).U32(0);
        if (!Send(login.b)) return false;
        Reader answer{Receive(NET_HANDSHAKE_REPLY_SIZE)};
        return answer.U32() == w.reply1 && answer.U32() == w.reply2;
    }
    // One reply: magic and length, then the rest of its length.
    Reader ReceiveReply()
    {
        std::vector<uint8_t> head = Receive(8);
        if (head.size() != 8) return Reader{head};
        uint32_t length;
        std::memcpy(&length, head.data() + 4, 4);
        if (length < 8 || length > (64u << 20)) return Reader{head};
        std::vector<uint8_t> rest = Receive(length - 8);
        head.insert(head.end(), rest.begin(), rest.end());
        return Reader{head};
    }

  private:
    int m_fd = -1;
    bool m_connected = false;
};
} // namespace debugpackets
