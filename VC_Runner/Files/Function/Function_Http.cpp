// The HTTP built-ins: argument checks, the header text and body of http_request, the connect
// time-out, and the process callbacks that turn a finished request into the event-62 map.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Arguments.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Function/Function_File.h"
#include "IO/LoadSave_Files.h"
#include "Networking/Networking_HTTP.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"

namespace
{
// One signature serves the whole set of built-ins, and maybe_unused lets a body ignore parameters
// without warnings.
#define HTTP_BUILTIN(name)                                                                             \
    void name([[maybe_unused]] RValue* result, [[maybe_unused]] QFLObject* self,                       \
              [[maybe_unused]] QFLObject* other, [[maybe_unused]] int32_t argc, [[maybe_unused]] RValue* args)

// The process callbacks return this number as the event to raise, and hand over the map through
// their out parameter.
constexpr int32_t kHttpEvent = 62;
constexpr int32_t kHttpTimeoutMin = 1;
constexpr int32_t kHttpTimeoutMax = 600000;
constexpr size_t kHttpPathMax = 1024;

// The URL argument when it is a string beginning "http://" or "https://" (byte-wise), else null.
const char* HttpUrlArg(const RValue* args, int32_t argc, int32_t i)
{
    // The argc test comes first so that a missing argument is not read. The mask strips flag bits
    // from the kind before the comparison.
    if (i >= argc || (args[i].kind & KIND_MASK) != VALUE_STRING) return nullptr;
    const char* url = RValue_StringTextOrNull(&args[i]);
    if (url == nullptr) return nullptr;
    if (std::strncmp(url, "http://", 7) != 0 && std::strncmp(url, "https://", 8) != 0) return nullptr;
    return url;
}

// The text of any value, as the header map's keys and values are read.
std::string HttpValueText(const RValue* value)
{
    int32_t capacity = 64;
    size_t length = 0;
    // The converter allocates the text and this function owns it: it is copied by its length, then
    // released with MEM_FREE. A null result becomes an empty string.
    char* text = RValue_ToNewText(value, &capacity, &length);
    std::string out = text != nullptr ? std::string(text, length) : std::string();
    if (text != nullptr) MEM_FREE(text);
    return out;
}

bool HttpIsContentLength(const std::string& name)
{
    static const char kName[] = "content-length";
    // sizeof counts the closing NUL, so the length compared is 14. Testing it first also keeps the
    // loop within kName.
    if (name.size() != sizeof kName - 1) return false;
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char for
    // bytes above 127.
    for (size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != kName[i]) return false;
    return true;
}

const char* HttpMapUrl(const HTTP_REQ_CONTEXT* r)
{
    return r->url != nullptr ? r->url : "";
}

std::string HttpBodyText(const HTTP_REQ_CONTEXT* record)
{
    const auto* r = static_cast<const HttpGetContext*>(record);
    // The received count is held between 0 and the size of the body, so a negative or too large
    // count cannot read outside the vector.
    const size_t n = std::min(static_cast<size_t>(std::max(r->downloaded, 0)), r->body.size());
    std::string text(reinterpret_cast<const char*>(r->body.data()), n);
    // The text ends at the first NUL: five bytes "ab", NUL, "cd" give "ab". Without a NUL, find
    // returns npos and the whole text is kept.
    return text.substr(0, text.find('\0'));
}

int32_t HttpProcessText(HTTP_REQ_CONTEXT* r, void*, int32_t* map)
{
    // The local keeps the text alive while its c_str() is in use below. Each entry there is a key,
    // a number and a string, with a null string where the number counts, and the leading 6 has to
    // match the number of entries.
    const std::string body = HttpBodyText(r);
    *map = DsMap_CreateFromTriples(6, "id", static_cast<double>(r->id), nullptr, "url", 0.0, HttpMapUrl(r),
                                   "result", 0.0, body.c_str(), "http_status", static_cast<double>(r->httpStatus),
                                   nullptr, "response_headers", static_cast<double>(r->headerMap), nullptr, "status",
                                   r->success ? 0.0 : -1.0, nullptr);
    return kHttpEvent;
}

// http_get_file: the body reaches the file only when the transfer succeeded, and then whole or not
// at all (an existing file stays as it was otherwise).
int32_t HttpProcessFile(HTTP_REQ_CONTEXT* record, void* userData, int32_t* map)
{
    const auto* r = static_cast<const HttpGetContext*>(record);
    const std::string* path = static_cast<const std::string*>(userData);
    bool written = false;
    // A failed transfer skips the write. A failed write after a good transfer also reports status
    // -1, because status follows written and not r->success; the path is reported as the result in
    // both cases.
    if (r->success)
    {
        const int32_t n = std::min(std::max(r->downloaded, 0), static_cast<int32_t>(r->body.size()));
        written = LoadSave_WriteFile(path->c_str(), r->body.data(), n);
    }
    *map = DsMap_CreateFromTriples(6, "id", static_cast<double>(r->id), nullptr, "url", 0.0, HttpMapUrl(r),
                                   "result", 0.0, path->c_str(), "http_status", static_cast<double>(r->httpStatus),
                                   nullptr, "response_headers", static_cast<double>(r->headerMap), nullptr, "status",
                                   written ? 0.0 : -1.0, nullptr);
    return kHttpEvent;
}

void HttpCleanupFile(HTTP_REQ_CONTEXT* record)
{
    // This string is the path that F_HttpGetFile allocated; HttpProcessFile merely borrows it.
    // Clearing the pointer makes a second call harmless, since deleting null does nothing.
    delete static_cast<std::string*>(record->buffer);
    record->buffer = nullptr;
}

// The buffer target: the body goes in at the seek position (a grow buffer grows), the position then
// stands after it, and the buffer's user count taken at the start is given back.
int32_t HttpProcessBuffer(HTTP_REQ_CONTEXT* record, void* userData, int32_t* map)
{
    const auto* r = static_cast<const HttpGetContext*>(record);
    // The pointer argument carries a buffer index, not an address. The buffer is looked up again
    // on completion, so one deleted in the meantime gives null and the event reports position -1.
    const int32_t index = static_cast<int32_t>(reinterpret_cast<intptr_t>(userData));
    // The bytes received are copied even when the transfer failed; success decides the status
    // entry alone.
    const int32_t n = std::min(std::max(r->downloaded, 0), static_cast<int32_t>(r->body.size()));
    double position = -1;
    if (IBuffer* buffer = Buffer_Data(index))
    {
        const int32_t end = IBuffer::CopyMemory(buffer, r->body.data(), n, 0, n, buffer->m_position, true, false,
                                                false);
        // A negative end leaves the seek position where it was, and that old position is then
        // reported as the result.
        if (end >= 0) buffer->m_position = end;
        position = buffer->m_position;
    }
    *map = DsMap_CreateFromTriples(8, "id", static_cast<double>(r->id), nullptr, "url", 0.0, HttpMapUrl(r), "result",
                                   position, nullptr, "http_status", static_cast<double>(r->httpStatus), nullptr,
                                   "response_headers", static_cast<double>(r->headerMap), nullptr, "contentLength",
                                   static_cast<double>(n), nullptr, "sizeDownloaded", static_cast<double>(n), nullptr,
                                   "status", r->success ? 0.0 : -1.0, nullptr);
    return kHttpEvent;
}

// The target buffer's user count goes back whether or not the event was built.
void HttpCleanupBuffer(HTTP_REQ_CONTEXT* record)
{
    // This undoes the increment that F_HttpRequest makes before it starts the request. A buffer
    // that no longer exists has no count to give back.
    const int32_t index = static_cast<int32_t>(reinterpret_cast<intptr_t>(record->buffer));
    IBuffer* buffer = Buffer_Data(index);
    if (buffer == nullptr) return;
    if (buffer->m_users <= 0) g_ConsoleOutput.Output("Decrementing buffer ref count to less than zero\n");
    --buffer->m_users;
}

HTTP_BUILTIN(F_HttpGet)
{
    *result = RValue::MakeReal(-1);
    // The result is set to -1 beforehand, so this early return already reports failure to the
    // script.
    const char* url = HttpUrlArg(args, argc, 0);
    if (url == nullptr) return;
    *result = RValue::MakeReal(HTTP_Get(url, HttpProcessText, nullptr, nullptr, g_HttpConnectTimeout));
}

HTTP_BUILTIN(F_HttpPostString)
{
    *result = RValue::MakeReal(-1);
    const char* url = HttpUrlArg(args, argc, 0);
    if (url == nullptr) return;
    // The body is read after the URL has passed, so a refused URL means that argument 1 is not
    // converted at all.
    const char* body = KQGetString(args, 1);
    *result = RValue::MakeReal(HTTP_Post(url, body, HttpProcessText, nullptr, nullptr, g_HttpConnectTimeout));
}

HTTP_BUILTIN(F_HttpGetFile)
{
    *result = RValue::MakeReal(-1);
    const char* url = HttpUrlArg(args, argc, 0);
    if (url == nullptr) return;
    char path[kHttpPathMax];
    const char* name = KQGetString(args, 1);
    // The script's name is turned into a full path in the save area before anything is sent, so a
    // name that cannot be written costs no request.
    if (!LoadSave_SaveFileName(path, sizeof path, name))
    {
        g_ConsoleOutput.Output("http_get_file() - cannot write to %s\n", name != nullptr ? name : "");
        return;
    }
    // The folders are made now because the write happens later, in HttpProcessFile. The path goes
    // along as a heap string, since this stack array is gone by then; HttpCleanupFile deletes it.
    File_CreateParentDirectories(path);
    *result = RValue::MakeReal(
        HTTP_Get(url, HttpProcessFile, HttpCleanupFile, new std::string(path), g_HttpConnectTimeout));
}

// The header text of the script's map, "name: value" + CR LF per entry in the map's order. Every
// Content-Length line (in any case) is left out: its smallest number limits the body
// (*limit), and the caller sends the real length once. False when a name or value holds CR or LF.
bool HttpHeaderText(int32_t mapIndex, std::string* text, int32_t* limit, bool* hadLength)
{
    // The lock covers the whole walk, because the loop holds entry pointers and steps on by key,
    // which a change to the map could upset.
    DsMutexScope lock;
    CDsMap* map = DS_GetMap(mapIndex);
    // A missing map counts as success with no header text, so the request still goes out.
    if (map == nullptr) return true;
    for (DsMapEntry* e = map->FindFirst(); e != nullptr; e = map->FindNext(&e->key))
    {
        const std::string name = HttpValueText(&e->key);
        const std::string value = HttpValueText(&e->value);
        // A line break inside a name or value would end the header line early and begin another.
        // Text gathered so far stays in *text, but the caller gives up and returns -1.
        if (name.find_first_of("\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
            return false;
        if ((e->key.kind & KIND_MASK) == VALUE_STRING && HttpIsContentLength(name))
        {
            const int32_t n = std::atoi(value.c_str());
            // A negative *limit means that no length has been seen. Values 20, 8 and 12 give 20,
            // then 8, and stay at 8; "-5" gives 0, as does text that is not a number.
            if (*limit < 0 || n < *limit) *limit = std::max(n, 0);
            *hadLength = true;
            continue;
        }
        *text += name + ": " + value + "\r\n";
    }
    return true;
}

HTTP_BUILTIN(F_HttpRequest)
{
    *result = RValue::MakeReal(-1);
    const char* url = HttpUrlArg(args, argc, 0);
    // The remaining arguments and the header map are read before the URL is judged, unlike in
    // http_get, which stops at a bad URL first.
    const char* method = KQGetString(args, 1);
    const int32_t mapIndex = KQGetInt32(args, 2);
    // The body: a text, a buffer with data, or an empty buffer that receives the response.
    std::string bodyText;
    bool textBody = false;
    int32_t buffer = -1;
    if ((args[3].kind & KIND_MASK) == VALUE_STRING)
    {
        const char* text = RValue_StringTextOrNull(&args[3]);
        // An empty string counts as no body: textBody stays false and buffer stays -1, so none of
        // the branches below applies and the response arrives as text.
        textBody = text != nullptr && text[0] != '\0';
        if (textBody) bodyText = text;
    }
    else
    {
        const int32_t index = KQGetRef(args, 3, BUFFER_REF_TYPE, Buffer_Capacity(), nullptr, false, false);
        // An index without a live buffer leaves -1, which also means a request with no body and a
        // text response.
        if (Buffer_Data(index) != nullptr) buffer = index;
    }
    std::string headers;
    int32_t limit = -1;
    bool hadLength = false;
    if (!HttpHeaderText(mapIndex, &headers, &limit, &hadLength)) return;
    if (url == nullptr) return;

    const uint8_t* body = nullptr;
    int32_t length = 0;
    // The text response is the default; the empty-buffer case below is the one that replaces it.
    HttpProcessCallback process = HttpProcessText;
    HttpRecordCallback cleanup = nullptr;
    void* userData = nullptr;
    IBuffer* target = nullptr;
    if (textBody)
    {
        // bodyText is declared at function level so that this pointer stays valid through the call
        // to HTTP_Request.
        body = reinterpret_cast<const uint8_t*>(bodyText.data());
        length = static_cast<int32_t>(bodyText.size());
    }
    else if (buffer >= 0 && Buffer_Data(buffer)->m_usedSize > 0)
    {
        // The used bytes are sent from the start of the buffer, whatever its seek position. The
        // response does not go into this buffer but arrives as text.
        body = Buffer_Data(buffer)->m_data;
        length = Buffer_Data(buffer)->m_usedSize;
    }
    else if (buffer >= 0)
    {
        target = Buffer_Data(buffer);
        process = HttpProcessBuffer;
        cleanup = HttpCleanupBuffer;
        // The index travels in the pointer, which lets the callbacks notice a deleted buffer
        // instead of following a stale address.
        userData = reinterpret_cast<void*>(static_cast<intptr_t>(buffer));
    }
    // The limit can shorten the body but not lengthen it. For "hello", a limit of 3 sends 3 bytes
    // and a limit of 100 sends 5.
    if (limit >= 0) length = std::min(length, limit);
    // The line is added when the map had a Content-Length entry, and it states the length after
    // the limit, so header and body agree.
    if (hadLength) headers += "Content-Length: " + std::to_string(body != nullptr ? length : 0) + "\r\n";
    // The count goes up before the request starts, so that the cleanup cannot lower it first.
    if (target != nullptr) ++target->m_users;
    *result = RValue::MakeReal(HTTP_Request(url, method, headers.c_str(), body, process, cleanup, userData,
                                            g_HttpConnectTimeout, length));
}

HTTP_BUILTIN(F_HttpGetConnectTimeout)
{
    *result = RValue::MakeInt32(g_HttpConnectTimeout);
}

HTTP_BUILTIN(F_HttpSetConnectTimeout)
{
    *result = RValue::MakeUnset();
    double ms = KQGetReal(args, 0);
    // clamp would pass NaN through, and casting NaN to an integer is undefined, so it becomes the
    // minimum. Otherwise 0 gives 1, 1500.9 gives 1500 and 1e9 gives 600000.
    if (std::isnan(ms)) ms = kHttpTimeoutMin;
    g_HttpConnectTimeout = static_cast<int32_t>(
        std::clamp(ms, static_cast<double>(kHttpTimeoutMin), static_cast<double>(kHttpTimeoutMax)));
}

HTTP_BUILTIN(F_HttpGetRequestCrossOrigin)
{
    // No cross-origin setting is kept: the getter answers with an empty string, and the setter
    // below ignores its argument.
    RValue_SetString(result, "");
}

HTTP_BUILTIN(F_HttpSetRequestCrossOrigin)
{
    *result = RValue::MakeUnset();
}
} // namespace

void File_RegisterHttpFunctions()
{
    Code_Function_Add("http_get", F_HttpGet, 1);
    Code_Function_Add("http_post_string", F_HttpPostString, 2);
    Code_Function_Add("http_get_file", F_HttpGetFile, 2);
    // F_HttpRequest reads args[3] directly without looking at argc, so it relies on the count of 4
    // given here.
    Code_Function_Add("http_request", F_HttpRequest, 4);
    Code_Function_Add("http_get_connect_timeout", F_HttpGetConnectTimeout, 0);
    Code_Function_Add("http_set_connect_timeout", F_HttpSetConnectTimeout, 1);
    Code_Function_Add("http_get_request_crossorigin", F_HttpGetRequestCrossOrigin, 0);
    Code_Function_Add("http_set_request_crossorigin", F_HttpSetRequestCrossOrigin, 1);
}
