/*
 * Scripts see sockets and servers as small integer ids, which are slots of the shared
 * g_SocketTable. The create handlers claim a slot under SocketMutexScope and fill it with a
 * kqSocket or a kqServer; the connect, send, timeout and config handlers later look the id up
 * under the same lock and call the object found there. Most handlers write a failure value into
 * the result first, so an early return after KQError leaves that value for the script. The
 * wallpaper entries touch no socket and only print a line. The register functions at the end bind
 * the names to the handlers.
 */
#include "Function/Function_Network.h"

#include <cstring>

#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Arguments.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Networking/Networking_Sockets.h"
#include "Networking/ReliableUDP.h"
#include "Networking/Sockets/kqSocketM.h"
#include "Networking/kqServer.h"
#include "Networking/kqSocket.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_BuiltIn.h"

namespace
{
// Gives a handler the signature that the BuiltinFunction column of the table expects. The
// parameters are marked maybe_unused because few handlers need them all: F_NetworkDestroy, for
// one, reads nothing but args.
#define NETWORK_BUILTIN(name)                                                                          \
    void name([[maybe_unused]] RValue* result, [[maybe_unused]] QFLObject* self,                       \
              [[maybe_unused]] QFLObject* other, [[maybe_unused]] int32_t argc, [[maybe_unused]] RValue* args)

// Bytes passed to SetRecvBuffer for a socket made by NetworkCreateSocket (64 KiB).
// NetworkCreateServer does not use it.
constexpr int32_t kNetworkSocketRecvBuffer = 65536;

// Asks for the name of the built-in now running, so that a shared helper such as NetworkBufferArg
// can name its caller in an error text. It relies on g_pCurrentBuiltin being that of the current
// call.
const char* NetworkBuiltinName()
{
    return Code_Function_GetName(g_pCurrentBuiltin);
}

// The interface set is built on the first networking use.
void NetworkFirstUse()
{
    // The handlers that use this call it before they take SocketMutexScope, so the set-up does not
    // run under a lock taken by them.
    Socket_EnsureInterfaces();
}

// The slot an id names: 0 to 63 and in use, else "Illegal socket index" and null. The caller
// holds "SocketMutex".
SocketSlot* NetworkSlotArg(int32_t id)
{
    SocketSlot* slot = Socket_GetSlot(id);
    // The error is raised here, so a caller only has to return on null and leave the result it set
    // beforehand.
    if (slot == nullptr) KQError("Illegal socket index");
    return slot;
}

// The socket object of an id (a socket, not a server), else "Illegal socket index" and null.
kqSocket* NetworkSocketArg(int32_t id)
{
    // A server's slot is in use but has no socket object, so it is refused with the same error as
    // an empty slot. The connect and stream send handlers therefore reject server ids, while the
    // UDP, broadcast and timeout handlers go through NetworkSlotArg and accept them.
    SocketSlot* slot = Socket_GetSlot(id);
    if (slot == nullptr || slot->socket == nullptr)
    {
        KQError("Illegal socket index");
        return nullptr;
    }
    return slot->socket;
}

// The socket of a slot, or its server's listening socket.
kqSocket* NetworkSlotSocket(const SocketSlot* slot)
{
    // This lets one id stand for either kind of object. Null comes back when the slot has neither
    // a socket nor a server with a listener, so the result has to be tested before use.
    if (slot->socket != nullptr) return slot->socket;
    return slot->server != nullptr ? slot->server->m_listener : nullptr;
}

// The buffer of argument i and a size within it: null (after a script error) for a missing buffer
// or a size below 0 or past the buffer's end.
IBuffer* NetworkBufferArg(const RValue* args, int32_t i, int32_t size)
{
    // A negative index skips the lookup, and a null from Buffer_Data is handled in the same way,
    // so a bad reference and an empty entry end in one error.
    const int32_t index = KQGetRef(args, i, BUFFER_REF_TYPE, Buffer_Capacity(), nullptr, false, false);
    IBuffer* buffer = index >= 0 ? Buffer_Data(index) : nullptr;
    if (buffer == nullptr)
    {
        KQError("Illegal Buffer ID");
        return nullptr;
    }
    // Sends start at m_data, so this test is what keeps them inside the buffer. With a 16-byte
    // buffer the sizes 0 to 16 pass, while 17 and -1 are refused.
    if (size < 0 || size > buffer->m_size)
    {
        KQError("%s: size %d is outside the buffer (%d bytes)", NetworkBuiltinName(), size, buffer->m_size);
        return nullptr;
    }
    return buffer;
}

// Common body of network_create_socket and network_create_socket_ext. It returns the id of the
// slot it filled, or -1 if a step fails; `port` is used only when `bind` is true.
int32_t NetworkCreateSocket(int32_t type, bool bind, int32_t port)
{
    NetworkFirstUse();
    if (type == eSocketType_bluetooth)
    {
        KQError("Error: Bluetooth not yet implemented");
        return -1;
    }
    // The lock covers both finding the slot and filling it. If it were released in between,
    // another thread could be given the same id.
    SocketMutexScope lock;
    const int32_t id = Socket_AllocSlot();
    if (id < 0)
    {
        KQError("Cannot allocate any more sockets");
        return -1;
    }
    kqSocket* socket = new kqSocket(type);
    socket->m_id = id;
    socket->SetRecvBuffer(kNetworkSocketRecvBuffer);
    // The table holds the socket from here on, so the failure path below needs only the id to give
    // it up. The server path works the other way round and has to delete its object itself.
    g_SocketTable[id].socket = socket;
    // The plain form calls Create at once only for datagram kinds, which can send without
    // connecting first. For the other kinds just the object is made here.
    if (bind)
    {
        socket->Create();
        // Type 3 is created but not bound, so its port is ignored. For the other types a negative
        // result gives the slot back and the script receives -1.
        if (type != 3 && socket->BindPort(port) < 0)
        {
            FreeSocket(id);
            return -1;
        }
    }
    else if (Socket_IsDatagramKind(type))
        socket->Create();
    return id;
}

NETWORK_BUILTIN(F_NetworkCreateSocket)
{
    *result = RValue::MakeReal(NetworkCreateSocket(KQGetInt32(args, 0), false, 0));
}

NETWORK_BUILTIN(F_NetworkCreateSocketExt)
{
    *result = RValue::MakeReal(NetworkCreateSocket(KQGetInt32(args, 0), true, KQGetInt32(args, 1)));
}

// Common body of both server built-ins; `raw` is handed to the kqServer constructor. The result
// starts at -1 and is replaced only when the server is open and stored, so the early returns all
// report failure.
void NetworkCreateServer(RValue* result, const RValue* args, bool raw)
{
    *result = RValue::MakeReal(-1);
    NetworkFirstUse();
    const int32_t type = KQGetInt32(args, 0);
    const int32_t port = KQGetInt32(args, 1);
    const int32_t maxClients = KQGetInt32(args, 2);
    // Valid counts run from 1 to SERVER_MAX_CLIENTS inclusive. This and the type tests come before
    // a slot is claimed, so a refusal leaves nothing to undo.
    if (maxClients > SERVER_MAX_CLIENTS)
    {
        KQError("Maximum number of clients for server must be less than %d on this platform", SERVER_MAX_CLIENTS);
        return;
    }
    if (maxClients < 1)
    {
        KQError("Maximum number of clients for server cannot be less than 1");
        return;
    }
    if (type == eSocketType_bluetooth)
    {
        KQError("Error: Bluetooth not yet implemented");
        return;
    }
    // Only servers refuse this type. NetworkCreateSocket has no such test, and the connect and
    // send handlers treat the type like eSocketType_ws.
    if (type == eSocketType_wss)
    {
        KQError("Error: WSS not yet implemented");
        return;
    }
    SocketMutexScope lock;
    const int32_t id = Socket_AllocSlot();
    if (id < 0)
    {
        KQError("Cannot allocate anymore sockets");
        return;
    }
    kqServer* server = new kqServer(raw);
    // Open reports success as 0, and any other value counts as failure. The server is not in the
    // table yet at this point, so it has to be deleted here before the slot is given back.
    if (server->Open(type, port, maxClients, false) != 0)
    {
        delete server;
        FreeSocket(id);
        return;
    }
    server->SetId(id);
    g_SocketTable[id].server = server;
    *result = RValue::MakeReal(id);
}

NETWORK_BUILTIN(F_NetworkCreateServer)
{
    NetworkCreateServer(result, args, false);
}

NETWORK_BUILTIN(F_NetworkCreateServerRaw)
{
    NetworkCreateServer(result, args, true);
}

// The connect forms: framed (with the greeting handshake) or raw, blocking or asynchronous.
void NetworkConnect(RValue* result, int32_t argc, const RValue* args, bool raw, bool async)
{
    *result = RValue::MakeReal(raw || async ? -1 : 0);
    // Until a connection is tried, the result is 0 for the blocking framed form and -1 for the
    // other three.
    NetworkFirstUse();
    if (!raw && argc != 3)
    {
        KQError("Illegal argument count");
        return;
    }
    const int32_t id = KQGetInt32(args, 0);
    const char* url = KQGetString(args, 1);
    const int32_t port = KQGetInt32(args, 2);
    SocketMutexScope lock;
    kqSocket* socket = NetworkSocketArg(id);
    if (socket == nullptr) return;
    // The flag is global, so the asynchronous forms raise it for this one call and put the old
    // value back afterwards. A return added between the two steps would leave it raised for later
    // connects.
    const uint8_t savedAsync = g_network_async_connect;
    if (async) g_network_async_connect = 1;
    // Stored before connecting. F_NetworkSendPacket and F_NetworkSendRaw compare it with the kind
    // of send in use and warn when the two do not match.
    socket->m_raw = raw;
    const bool webSocket = socket->m_type == eSocketType_ws || socket->m_type == eSocketType_wss;
    int32_t r = 0;
    // Only a raw, blocking connect on a type other than WebSocket goes straight to Connect.
    // WebSocket types take ConnectWrap even when raw; its last argument is true for the framed
    // forms, which want the handshake.
    if (raw && !async && !webSocket)
        r = socket->Connect(url, port);
    else
        r = ConnectWrap(socket, url, port, !raw);
    if (async) g_network_async_connect = savedAsync;
    // The asynchronous forms return the id itself unless the attempt failed at once: for id 5, r =
    // 0 gives 5 and r = -1 gives -1. The blocking forms return r unchanged.
    if (async)
        *result = RValue::MakeReal(r >= 0 ? id : -1);
    else
        *result = RValue::MakeReal(r);
}

// In this and the next three wrappers the two flags are `raw` and then `async`.
NETWORK_BUILTIN(F_NetworkConnect)
{
    NetworkConnect(result, argc, args, false, false);
}

NETWORK_BUILTIN(F_NetworkConnectAsync)
{
    NetworkConnect(result, argc, args, false, true);
}

NETWORK_BUILTIN(F_NetworkConnectRaw)
{
    NetworkConnect(result, argc, args, true, false);
}

NETWORK_BUILTIN(F_NetworkConnectRawAsync)
{
    NetworkConnect(result, argc, args, true, true);
}

// Sends the first `size` bytes of the buffer with the framing of the non-raw API. The script gets
// the return value of the send, or -1 when the id, buffer or size is refused.
NETWORK_BUILTIN(F_NetworkSendPacket)
{
    *result = RValue::MakeReal(-1);
    const int32_t id = KQGetInt32(args, 0);
    const int32_t size = KQGetInt32(args, 2);
    SocketMutexScope lock;
    kqSocket* socket = NetworkSocketArg(id);
    if (socket == nullptr) return;
    // Mixing the two APIs only prints a warning; the framed send still goes ahead.
    if (Socket_IsStreamKind(socket->m_type) && socket->m_raw)
        g_ConsoleOutput.Output("WARNING: network_send_packet() called on RAW socket - you appear to be mixing "
                               "raw/non-raw APIs.\n");
    IBuffer* buffer = NetworkBufferArg(args, 1, size);
    if (buffer == nullptr) return;
    if (socket->m_type == eSocketType_ws || socket->m_type == eSocketType_wss)
        *result = RValue::MakeReal(socket->SendWebSocket(buffer->m_data, size, true, false));
    else
        *result = RValue::MakeReal(socket->WriteFramed(buffer->m_data, size));
}

NETWORK_BUILTIN(F_NetworkSendRaw)
{
    *result = RValue::MakeReal(-1);
    const int32_t id = KQGetInt32(args, 0);
    const int32_t size = KQGetInt32(args, 2);
    int32_t options = 0;
    if (argc > 3)
    {
        options = KQGetInt32(args, 3);
        // 3 is both option bits together and has a message of its own. The range test after it
        // then leaves 0 (no option), 1 (binary) and 2 (text).
        if (options == 3)
        {
            KQError("network_send_raw() - Invalid combined use of network_send_binary and network_send_text");
            return;
        }
        if (options >= 4 || options < 0)
        {
            KQError("network_send_raw() - Invalid 'options' parameter");
            return;
        }
    }
    SocketMutexScope lock;
    kqSocket* socket = NetworkSocketArg(id);
    if (socket == nullptr) return;
    if (Socket_IsStreamKind(socket->m_type) && !socket->m_raw)
        g_ConsoleOutput.Output("WARNING: network_send_raw() called on NON-RAW socket - you appear to be mixing "
                               "raw/non-raw APIs.\n");
    IBuffer* buffer = NetworkBufferArg(args, 1, size);
    if (buffer == nullptr) return;
    // Only bit 2 is looked at for WebSockets, so options 0 and 1 both pass false in the last place
    // and option 2 passes true.
    if (socket->m_type == eSocketType_ws || socket->m_type == eSocketType_wss)
    {
        *result = RValue::MakeReal(socket->SendWebSocket(buffer->m_data, size, false, (options & 2) != 0));
        return;
    }
    // The binary and text options apply to WebSocket types only, so other types refuse them. With
    // options 0 the bytes go to Send without framing.
    if ((options & 1) != 0)
    {
        KQError("network_send_raw() - Invalid use of network_send_binary option with non-WebSocket socket");
        return;
    }
    if ((options & 2) != 0)
    {
        KQError("network_send_raw() - Invalid use of network_send_text option with non-WebSocket socket");
        return;
    }
    *result = RValue::MakeReal(socket->Send(buffer->m_data, size));
}

// Common body of both UDP built-ins, whose arguments are id, host, port, buffer and size. The id
// may also be that of a server, in which case its listening socket sends.
void NetworkSendUDP(RValue* result, const RValue* args, bool framed)
{
    *result = RValue::MakeReal(-1);
    const int32_t id = KQGetInt32(args, 0);
    const char* host = KQGetString(args, 1);
    const int32_t port = KQGetInt32(args, 2);
    const int32_t size = KQGetInt32(args, 4);
    SocketMutexScope lock;
    SocketSlot* slot = NetworkSlotArg(id);
    if (slot == nullptr) return;
    IBuffer* buffer = NetworkBufferArg(args, 3, size);
    if (buffer == nullptr) return;
    // The reliable path needs a socket of its own (not a server), the framed form, and
    // m_reliableUDP, which network_set_config parameter 2 turns on. A raw send on the same socket
    // goes past it to SendUDP.
    if (slot->socket != nullptr && framed && slot->socket->m_reliableUDP)
    {
        *result = RValue::MakeReal(ReliableUDP_Send(id, host, port, buffer, size));
        return;
    }
    kqSocket* socket = NetworkSlotSocket(slot);
    if (socket != nullptr) *result = RValue::MakeReal(socket->SendUDP(host, port, buffer->m_data, size, framed));
}

NETWORK_BUILTIN(F_NetworkSendUDP)
{
    NetworkSendUDP(result, args, true);
}

NETWORK_BUILTIN(F_NetworkSendUDPRaw)
{
    NetworkSendUDP(result, args, false);
}

NETWORK_BUILTIN(F_NetworkSendBroadcast)
{
    *result = RValue::MakeReal(-1);
    NetworkFirstUse();
    const int32_t id = KQGetInt32(args, 0);
    const int32_t port = KQGetInt32(args, 1);
    const int32_t size = KQGetInt32(args, 3);
    IBuffer* buffer = NetworkBufferArg(args, 2, size);
    if (buffer == nullptr) return;
    SocketMutexScope lock;
    SocketSlot* slot = NetworkSlotArg(id);
    if (slot == nullptr) return;
    kqSocket* socket = NetworkSlotSocket(slot);
    if (socket == nullptr) return;
    // A stream socket gets a console line and no script error here, and the result stays -1.
    if (Socket_IsStreamKind(socket->m_type))
    {
        g_ConsoleOutput.Output("network_send_broadcast - can only send broadcast on UDP sockets\n");
        return;
    }
    // Success is reported as the size that was asked for, not as the value of r: with size 20 any
    // r from 0 up gives 20, while r = -1 is passed through.
    const int32_t r = socket->SendBroadcast(port, buffer->m_data, size);
    *result = RValue::MakeReal(r >= 0 ? size : r);
}

NETWORK_BUILTIN(F_NetworkResolve)
{
    NetworkFirstUse();
    char text[SOCKET_ADDRESS_TEXT_SIZE] = {};
    // A failed lookup clears whatever is in the text, so the script receives an empty string and
    // no error is raised here.
    if (!Socket_ResolveToString(KQGetString(args, 0), text, sizeof(text))) text[0] = '\0';
    RValue_SetString(result, text);
}

NETWORK_BUILTIN(F_NetworkDestroy)
{
    FreeSocket(KQGetInt32(args, 0));
}

// Returns what SetTimeouts gives, or 0 when the id is refused or the slot yields no socket. For a
// server the times apply to its listening socket.
NETWORK_BUILTIN(F_NetworkSetTimeout)
{
    *result = RValue::MakeReal(0);
    const int32_t id = KQGetInt32(args, 0);
    const int32_t readMs = KQGetInt32(args, 1);
    const int32_t writeMs = KQGetInt32(args, 2);
    SocketMutexScope lock;
    SocketSlot* slot = NetworkSlotArg(id);
    if (slot == nullptr) return;
    if (kqSocket* socket = NetworkSlotSocket(slot)) *result = RValue::MakeReal(socket->SetTimeouts(readMs, writeMs));
}

// The first argument decides what the second one means: for parameters 0 and 1 it is the new value
// of a setting shared by all sockets, for 2 to 7 it is a socket id. The result is 0 unless the
// parameter is refused (-1) or is 4, which returns the value of DisableLinger.
NETWORK_BUILTIN(F_NetworkSetConfig)
{
    *result = RValue::MakeReal(0);
    // The row is registered with -1 arguments, so the count has to be tested here. Without
    // arguments the parameter becomes -1 and ends in the error below.
    const int32_t parameter = argc > 0 ? KQGetInt32(args, 0) : -1;
    if (parameter == 0 && argc > 1)
    {
        Socket_SetConnectTimeout(KQGetInt32(args, 1));
        return;
    }
    if (parameter == 1 && argc > 1)
    {
        Socket_SetAsyncConnect(KQGetBool(args, 1));
        return;
    }
    // Parameters 0 and 1 also land here when their second argument is absent, because they are
    // below 2.
    if (parameter < 2 || parameter > 7 || argc < 2)
    {
        *result = RValue::MakeReal(-1);
        KQError("network_set_config : unknown parameter");
        return;
    }
    SocketMutexScope lock;
    SocketSlot* slot = NetworkSlotArg(KQGetInt32(args, 1));
    if (slot == nullptr) return;
    const bool server = slot->server != nullptr;
    switch (parameter)
    {
        // 2 turns reliable UDP on and 3 turns it off; the comparison in the assignment yields the
        // new flag.
        case 2:
        case 3:
            if (server)
                KQError(parameter == 2 ? "unable to enable reliable UDP on a server it must be a socket"
                                       : "unable to disable reliable UDP on a server it must be a socket");
            else
                slot->socket->m_reliableUDP = parameter == 2;
            break;
        case 4:
            if (kqSocket* socket = NetworkSlotSocket(slot)) *result = RValue::MakeReal(socket->DisableLinger());
            break;
        case 5:
        {
            if (server)
            {
                KQError("unable to set WS Protocol on a server it must be a socket");
                break;
            }
            // Without a third argument the stored protocol becomes an empty string.
            const char* text = argc > 2 ? KQGetString(args, 2) : "";
            // The socket owns this string, so the old copy is freed and a new one made, which does
            // not depend on the script's text staying alive. The n + 1 bytes include the
            // terminator: "chat" has n = 4 and takes 5 bytes.
            MemoryManager::Free(slot->socket->m_webSocketProtocol);
            const size_t n = std::strlen(text);
            slot->socket->m_webSocketProtocol =
                static_cast<char*>(MemoryManager::Allocate(n + 1, __FILE__, __LINE__, false));
            std::memcpy(slot->socket->m_webSocketProtocol, text, n + 1);
            break;
        }
        // Only 6 and 7 get this far, since the range was tested above: 6 passes true to
        // SetMulticast and 7 passes false.
        default:
            if (kqSocket* socket = NetworkSlotSocket(slot)) socket->SetMulticast(parameter == 6);
            break;
    }
}

NETWORK_BUILTIN(F_WallpaperNotSupported)
{
    g_ConsoleOutput.Output("LiveWallpaper is not supported on the current platform!\n");
}

// The getter of both wallpaper variables: the same text, and no value.
bool GetWallpaperNotSupported(QFLObject*, int32_t, RValue*)
{
    g_ConsoleOutput.Output("LiveWallpaper is not supported on the current platform!\n");
    return true;
}

// `argc` is the argument count handed to Code_Function_Add; -1 marks a handler that counts its
// arguments itself.
struct NetworkBuiltin
{
    const char* name;
    BuiltinFunction function;
    int32_t argc;
};

const NetworkBuiltin kNetworkBuiltins[] = {
    {"network_create_socket", F_NetworkCreateSocket, 1},
    {"network_create_socket_ext", F_NetworkCreateSocketExt, 2},
    {"network_create_server", F_NetworkCreateServer, 3},
    {"network_create_server_raw", F_NetworkCreateServerRaw, 3},
    {"network_connect", F_NetworkConnect, 3},
    {"network_connect_raw", F_NetworkConnectRaw, 3},
    {"network_connect_async", F_NetworkConnectAsync, 3},
    {"network_connect_raw_async", F_NetworkConnectRawAsync, 3},
    {"network_send_packet", F_NetworkSendPacket, 3},
    {"network_send_raw", F_NetworkSendRaw, 3},
    {"network_send_broadcast", F_NetworkSendBroadcast, 3},
    {"network_send_udp", F_NetworkSendUDP, 5},
    {"network_send_udp_raw", F_NetworkSendUDPRaw, 5},
    {"network_resolve", F_NetworkResolve, 1},
    {"network_destroy", F_NetworkDestroy, 1},
    {"network_set_timeout", F_NetworkSetTimeout, 3},
    {"network_set_config", F_NetworkSetConfig, -1},
};
} // namespace

// This empties the whole socket table, so it has to run before scripts open sockets; an id given
// out earlier would no longer name one.
void Network_RegisterFunctions()
{
    // The table starts empty; anything still in it is freed, not dropped.
    Socket_FreeAll();
    for (const NetworkBuiltin& b : kNetworkBuiltins)
        Code_Function_Add(b.name, b.function, b.argc);
}

void Wallpaper_RegisterFunctions()
{
    Code_Function_Add("wallpaper_set_config", F_WallpaperNotSupported, 1);
    Code_Function_Add("wallpaper_set_subscriptions", F_WallpaperNotSupported, 1);
}

void Wallpaper_RegisterVariables()
{
    // The null in the third place is where a setter would go; neither variable has one.
    Variable_BuiltIn_Add("wallpaper_config", GetWallpaperNotSupported, nullptr, false);
    Variable_BuiltIn_Add("wallpaper_subscription_data", GetWallpaperNotSupported, nullptr, false);
}
