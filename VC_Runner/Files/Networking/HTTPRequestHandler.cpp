#include "Networking/HTTPRequestHandler.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <curl/curl.h>
#include <pthread.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include "Networking/Networking_TLS.h"

namespace
{
// The largest body a transfer keeps: its length must fit the record's 32-bit count.
constexpr size_t kHandlerMaxBody = INT32_MAX - 1;
// How long the transfer thread sleeps in one wait when nothing happens (it is woken for new work).
constexpr int kHandlerWaitMs = 1000;

// A method is a token of RFC 9110 (letters, digits and "!#$%&'*+-.^_`|~").
bool HandlerIsToken(const std::string& text)
{
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (!std::isalnum(c) && std::strchr("!#$%&'*+-.^_`|~", c) == nullptr) return false;
    return true;
}

bool HandlerHasLineBreak(const std::string& text)
{
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

bool HandlerSameName(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The loopback addresses join the environment's list of hosts reached without a proxy.
std::string HandlerNoProxyList()
{
    std::string list = "localhost,127.0.0.1,::1";
    const char* own = std::getenv("no_proxy");
    if (own == nullptr) own = std::getenv("NO_PROXY");
    if (own != nullptr && own[0] != '\0') list += std::string(",") + own;
    return list;
}

// libcurl's library-wide start, once for the process.
void HandlerInitCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
} // namespace

struct HTTPRequestHandler::Impl
{
    // What a transfer reports to the main thread.
    struct HandlerReport
    {
        enum Kind
        {
            Progress,
            Finished,
            Failed,
        } kind = Progress;
        int32_t id = -1;
        int32_t bytes = 0;
        int32_t contentLength = -1;
        int32_t status = 0;
        std::vector<uint8_t> body;
        std::string headers;
        std::string url;
        std::string description;
    };

    struct Transfer
    {
        Impl* owner = nullptr;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        int32_t id = -1;
        bool reportsProgress = false;
        bool tooLarge = false;
        std::vector<uint8_t> sendBody;
        std::vector<uint8_t> body;
        std::string responseHeaders; // of the response being received, "name: value\r\n" each
        std::string extraCAFile;
        std::string noProxy;
        char error[CURL_ERROR_SIZE] = {};

        ~Transfer()
        {
            if (easy != nullptr) curl_easy_cleanup(easy);
            curl_slist_free_all(headers);
        }
    };

    // Shared by the main thread and the transfer thread.
    std::mutex lock;
    std::vector<Transfer*> queued;                  // made on the main thread, not yet with libcurl
    std::vector<HandlerReport> reports;             // waiting for the main thread
    std::unordered_map<int32_t, size_t> progressAt; // a transfer's progress report not applied yet
    std::atomic<bool> stopping{false};
    CURLM* multi = nullptr;
    std::thread worker;

    // The main thread's own.
    bool shutDown = false;
    std::unordered_set<int32_t> inFlight;
    StartObserver observer = nullptr;

    // Transfer thread: the transfers libcurl runs.
    std::vector<Transfer*> running;

    void Report(HandlerReport report)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (report.kind == HandlerReport::Progress)
        {
            auto at = progressAt.find(report.id);
            if (at != progressAt.end())
            {
                HandlerReport& waiting = reports[at->second];
                waiting.bytes = static_cast<int32_t>(
                    std::min<int64_t>(static_cast<int64_t>(waiting.bytes) + report.bytes, INT32_MAX));
                waiting.contentLength = report.contentLength;
                return;
            }
            progressAt[report.id] = reports.size();
        }
        else
            progressAt.erase(report.id);
        reports.push_back(std::move(report));
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        if (n > kHandlerMaxBody - t->body.size())
        {
            t->tooLarge = true;
            return 0;
        }
        t->body.insert(t->body.end(), data, data + n);
        if (t->reportsProgress && n > 0)
        {
            curl_off_t announced = -1;
            curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
            HandlerReport r;
            r.kind = HandlerReport::Progress;
            r.id = t->id;
            r.bytes = static_cast<int32_t>(n);
            r.contentLength = announced >= 0 && announced <= INT32_MAX ? static_cast<int32_t>(announced) : -1;
            t->owner->Report(std::move(r));
        }
        return n;
    }

    // One header line of a response; a status line starts the headers of the next response (after a
    // redirect or an interim response), so that those of the final one remain.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        std::string line(data, n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line.compare(0, 5, "HTTP/") == 0)
        {
            t->responseHeaders.clear();
            return n;
        }
        const size_t colon = line.find(':');
        if (line.empty() || line[0] == ' ' || line[0] == '\t' || colon == std::string::npos || colon == 0)
            return n;
        const size_t valueAt = line.find_first_not_of(" \t", colon + 1);
        std::string value = valueAt == std::string::npos ? std::string() : line.substr(valueAt);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        t->responseHeaders += line.substr(0, colon) + ": " + value + "\r\n";
        return n;
    }

    // The extra CA file joins the store libcurl made from the system's certificates.
    static CURLcode OnSSLContext(CURL*, void* context, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        if (t->extraCAFile.empty()) return CURLE_OK;
        X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(context));
        const bool loaded = store != nullptr && X509_STORE_load_file(store, t->extraCAFile.c_str()) == 1;
        ERR_clear_error();
        if (loaded) return CURLE_OK;
        std::snprintf(t->error, sizeof t->error, "Unable to load the CA file %s", t->extraCAFile.c_str());
        return CURLE_SSL_CACERT_BADFILE;
    }

    // The report of an ended transfer.
    static HandlerReport Ended(Transfer* t, CURLcode code)
    {
        HandlerReport r;
        r.id = t->id;
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        r.status = static_cast<int32_t>(status);
        char* url = nullptr;
        if (curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url != nullptr)
            r.url = url;
        r.headers = std::move(t->responseHeaders);
        if (code == CURLE_OK)
        {
            r.kind = HandlerReport::Finished;
            r.body = std::move(t->body);
            return r;
        }
        r.kind = HandlerReport::Failed;
        if (t->tooLarge)
            r.description = "The response body is too large";
        else
            r.description = t->error[0] != '\0' ? t->error : curl_easy_strerror(code);
        return r;
    }

    void Run()
    {
        // A peer that closes while TLS writes to it must not end the process: OpenSSL writes with
        // write(), whose SIGPIPE goes to this thread, which never takes it.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        for (;;)
        {
            std::vector<Transfer*> added;
            {
                std::lock_guard<std::mutex> guard(lock);
                added.swap(queued);
            }
            for (Transfer* t : added)
            {
                running.push_back(t);
                if (curl_multi_add_handle(multi, t->easy) != CURLM_OK)
                {
                    running.pop_back();
                    HandlerReport r;
                    r.kind = HandlerReport::Failed;
                    r.id = t->id;
                    r.description = "Unable to start the HTTP transfer";
                    Report(std::move(r));
                    delete t;
                }
            }
            if (stopping.load()) break;
            int active = 0;
            curl_multi_perform(multi, &active);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left))
            {
                if (message->msg != CURLMSG_DONE) continue;
                Transfer* t = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
                const CURLcode code = message->data.result;
                curl_multi_remove_handle(multi, t->easy);
                Report(Ended(t, code));
                running.erase(std::find(running.begin(), running.end(), t));
                delete t;
            }
            if (stopping.load()) break;
            curl_multi_poll(multi, nullptr, 0, kHandlerWaitMs, nullptr);
        }
        // Stopped: every transfer is cancelled.
        for (Transfer* t : running)
        {
            curl_multi_remove_handle(multi, t->easy);
            delete t;
        }
        running.clear();
    }

    // Hands a configured transfer to the transfer thread, starting the thread on first use.
    void Queue(Transfer* t)
    {
        if (multi == nullptr)
        {
            multi = curl_multi_init();
            if (multi == nullptr)
            {
                HTTP_Fail(t->id, 0, "Unable to start the HTTP client", nullptr, nullptr);
                delete t;
                return;
            }
            stopping.store(false);
            worker = std::thread([this] { Run(); });
        }
        inFlight.insert(t->id);
        {
            std::lock_guard<std::mutex> guard(lock);
            queued.push_back(t);
        }
        curl_multi_wakeup(multi);
    }

    void Stop()
    {
        if (multi != nullptr)
        {
            stopping.store(true);
            curl_multi_wakeup(multi);
            if (worker.joinable()) worker.join();
            curl_multi_cleanup(multi);
            multi = nullptr;
        }
        std::lock_guard<std::mutex> guard(lock);
        for (Transfer* t : queued)
            delete t;
        queued.clear();
        reports.clear();
        progressAt.clear();
        inFlight.clear();
    }

    // A transfer with what every request has; null when libcurl cannot make one.
    Transfer* NewTransfer(const std::string& url, int32_t id, int32_t timeoutSeconds)
    {
        auto* t = new Transfer;
        t->owner = this;
        t->id = id;
        t->easy = curl_easy_init();
        if (t->easy == nullptr)
        {
            delete t;
            return nullptr;
        }
        t->extraCAFile = Network_ExtraCAFile();
        t->noProxy = HandlerNoProxyList();
        const long seconds = std::max<long>(timeoutSeconds, 1);
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, HTTP_HANDLER_MAX_REDIRECTS);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, seconds);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, seconds);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        // Each connection's store is made anew, so that the extra CA file never outlives its setting.
        curl_easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 0L);
        curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, OnSSLContext);
        curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, t);
        curl_easy_setopt(e, CURLOPT_NOPROXY, t->noProxy.c_str());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t);
        if (observer != nullptr) observer(id, static_cast<int32_t>(seconds));
        return t;
    }

    // The request headers: the ones given (a name or value that would break the request's lines
    // is left out), without libcurl's own Expect. A general request sends only what it was given:
    // libcurl's Accept and, unless given, its Content-Type are removed too.
    static curl_slist* HeaderList(const std::vector<std::pair<std::string, std::string>>& given,
                                  bool onlyGiven)
    {
        curl_slist* list = nullptr;
        bool hasContentType = false;
        for (const auto& [name, value] : given)
        {
            if (!HandlerIsToken(name) || HandlerHasLineBreak(value)) continue;
            if (HandlerSameName(name, "Content-Type")) hasContentType = true;
            // "name;" is libcurl's form of a header with an empty value.
            const std::string line = value.empty() ? name + ";" : name + ": " + value;
            list = curl_slist_append(list, line.c_str());
        }
        list = curl_slist_append(list, "Expect:");
        if (onlyGiven)
        {
            list = curl_slist_append(list, "Accept:");
            if (!hasContentType) list = curl_slist_append(list, "Content-Type:");
        }
        return list;
    }

    void SetBody(Transfer* t, const uint8_t* bytes, size_t n)
    {
        t->sendBody.assign(bytes, bytes + n);
        static const char kNoBody[] = "";
        curl_easy_setopt(t->easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(n));
        curl_easy_setopt(t->easy, CURLOPT_POSTFIELDS,
                         t->sendBody.empty() ? kNoBody : reinterpret_cast<const char*>(t->sendBody.data()));
    }
};

HTTPRequestHandler::HTTPRequestHandler() : m_impl(std::make_unique<Impl>())
{
    HandlerInitCurl();
}

HTTPRequestHandler::~HTTPRequestHandler()
{
    m_impl->Stop();
}

HTTPRequestHandler& HTTPRequestHandler::getInstance()
{
    static HTTPRequestHandler handler;
    return handler;
}

void HTTPRequestHandler::Install()
{
    HTTPRequestHandler& handler = getInstance();
    handler.m_impl->shutDown = false;
    Http_SetTransport(&handler);
}

void HTTPRequestHandler::httpGet(const std::string& url, int32_t id, int32_t timeoutSeconds)
{
    if (m_impl->shutDown) return;
    Impl::Transfer* t = m_impl->NewTransfer(url, id, timeoutSeconds);
    if (t == nullptr)
    {
        requestFailed(id, 0, "Unable to make the HTTP request", "", "");
        return;
    }
    t->reportsProgress = true;
    t->headers = Impl::HeaderList({}, false);
    curl_easy_setopt(t->easy, CURLOPT_HTTPHEADER, t->headers);
    curl_easy_setopt(t->easy, CURLOPT_HTTPGET, 1L);
    m_impl->Queue(t);
}

void HTTPRequestHandler::httpPost(const std::string& url, const std::string& text, int32_t id,
                                  int32_t timeoutSeconds)
{
    if (m_impl->shutDown) return;
    Impl::Transfer* t = m_impl->NewTransfer(url, id, timeoutSeconds);
    if (t == nullptr)
    {
        requestFailed(id, 0, "Unable to make the HTTP request", "", "");
        return;
    }
    t->headers = Impl::HeaderList({{"Content-Type", "application/x-www-form-urlencoded"}}, false);
    curl_easy_setopt(t->easy, CURLOPT_HTTPHEADER, t->headers);
    m_impl->SetBody(t, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    m_impl->Queue(t);
}

void HTTPRequestHandler::httpRequest(const std::string& url, const std::string& method,
                                     const std::vector<std::pair<std::string, std::string>>& headers,
                                     const std::vector<uint8_t>* data, int32_t id, int32_t timeoutSeconds)
{
    if (m_impl->shutDown) return;
    // The method goes into the request line as it is: only a token may.
    if (!HandlerIsToken(method))
    {
        requestFailed(id, 0, "Invalid HTTP method", "", "");
        return;
    }
    Impl::Transfer* t = m_impl->NewTransfer(url, id, timeoutSeconds);
    if (t == nullptr)
    {
        requestFailed(id, 0, "Unable to make the HTTP request", "", "");
        return;
    }
    t->headers = Impl::HeaderList(headers, true);
    curl_easy_setopt(t->easy, CURLOPT_HTTPHEADER, t->headers);
    if (method == "HEAD")
        curl_easy_setopt(t->easy, CURLOPT_NOBODY, 1L);
    else if (data != nullptr || method == "POST")
        m_impl->SetBody(t, data != nullptr ? data->data() : nullptr, data != nullptr ? data->size() : 0);
    else
        curl_easy_setopt(t->easy, CURLOPT_HTTPGET, 1L);
    if (method != "GET" && method != "POST" && method != "HEAD")
        curl_easy_setopt(t->easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    else if (method == "GET" && data != nullptr)
        curl_easy_setopt(t->easy, CURLOPT_CUSTOMREQUEST, "GET");
    m_impl->Queue(t);
}

void HTTPRequestHandler::Start(const HttpTransportRequest& request)
{
    switch (request.kind)
    {
        case HttpRequestKind::Get:
            httpGet(request.url, request.id, request.timeoutSeconds);
            break;
        case HttpRequestKind::Post:
            httpPost(request.url, std::string(request.body.begin(), request.body.end()), request.id,
                     request.timeoutSeconds);
            break;
        case HttpRequestKind::General:
            httpRequest(request.url, request.method, request.headers,
                        request.hasBody ? &request.body : nullptr, request.id, request.timeoutSeconds);
            break;
    }
}

void HTTPRequestHandler::requestReceivedBytes(int32_t id, int32_t bytes, int32_t contentLength)
{
    HTTP_Progress(id, bytes, contentLength);
}

void HTTPRequestHandler::requestFinished(int32_t id, const std::vector<uint8_t>& body, int32_t status,
                                         const std::string& headers, const std::string& url)
{
    // The body is always given, an empty one too, so that the record holds exactly what arrived.
    static const uint8_t kEmptyBody = 0;
    HTTP_Complete(body.empty() ? &kEmptyBody : body.data(), true, status, headers.c_str(), id,
                  static_cast<int32_t>(body.size()), url.empty() ? nullptr : url.c_str());
}

void HTTPRequestHandler::requestFailed(int32_t id, int32_t status, const std::string& description,
                                       const std::string& headers, const std::string& url)
{
    HTTP_Fail(id, status, description.c_str(), headers.c_str(), url.empty() ? nullptr : url.c_str());
}

void HTTPRequestHandler::Poll()
{
    if (m_impl->shutDown) return;
    std::vector<Impl::HandlerReport> reports;
    {
        std::lock_guard<std::mutex> guard(m_impl->lock);
        reports.swap(m_impl->reports);
        m_impl->progressAt.clear();
    }
    for (const Impl::HandlerReport& r : reports)
    {
        switch (r.kind)
        {
            case Impl::HandlerReport::Progress:
                requestReceivedBytes(r.id, r.bytes, r.contentLength);
                break;
            case Impl::HandlerReport::Finished:
                m_impl->inFlight.erase(r.id);
                requestFinished(r.id, r.body, r.status, r.headers, r.url);
                break;
            case Impl::HandlerReport::Failed:
                m_impl->inFlight.erase(r.id);
                requestFailed(r.id, r.status, r.description, r.headers, r.url);
                break;
        }
    }
}

void HTTPRequestHandler::Shutdown()
{
    m_impl->shutDown = true;
    m_impl->Stop();
}

int32_t HTTPRequestHandler::transfersInFlight() const
{
    return static_cast<int32_t>(m_impl->inFlight.size());
}

void HTTPRequestHandler::setStartObserver(StartObserver observer)
{
    m_impl->observer = observer;
}
