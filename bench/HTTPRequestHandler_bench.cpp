// 1,000 GETs of 4 KB from a local server on 127.0.0.1, 16 in flight: through http_get to the
// delivered event 62 (the asynchronous phase driven back to back), against libcurl's multi interface
// alone fetching the same URLs with the same concurrency, in the same run. Prints both request rates
// and the ratio (the aim: at or above 0.7).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "BenchRatio.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Function/Function_File.h"
#include "LocalHttpServer.h"
#include "Networking/HTTPRequestHandler.h"
#include "Networking/Networking.h"
#include "Platform/MainThread.h"
#include "Platform/Mutex.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Async.h"

namespace
{
constexpr int kHttpBenchRequests = 1000;
constexpr int kHttpBenchInFlight = 16;
LocalHttpServer* g_httpBenchServer = nullptr;

std::string HttpBenchUrl(int i)
{
    return g_httpBenchServer->Url("/r/" + std::to_string(i));
}

int HttpBenchListed()
{
    MutexLock lock(Http_Mutex());
    int n = 0;
    for (HTTP_REQ_CONTEXT* r = Http_RequestListHead(); r != nullptr; r = r->next)
        ++n;
    return n;
}

void HttpBenchGet(int i)
{
    int32_t id = -1;
    Code_Function_Find("http_get", &id);
    RValue url;
    const std::string text = HttpBenchUrl(i);
    RValue_SetString(&url, text.c_str());
    RValue result;
    Code_Function_Call(id, &result, nullptr, nullptr, 1, &url);
    url.Release();
}

// Each request's record leaves the list when its event 62 has been delivered.
void EngineHttpGets(benchmark::State& state)
{
    for (auto _ : state)
    {
        int started = 0;
        while (started < kHttpBenchRequests || HttpBenchListed() > 0)
        {
            while (started < kHttpBenchRequests && HttpBenchListed() < kHttpBenchInFlight)
                HttpBenchGet(started++);
            Run_ProcessAsync();
            std::this_thread::yield();
        }
    }
    state.SetItemsProcessed(state.iterations() * kHttpBenchRequests);
}

size_t HttpBenchKeep(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// libcurl alone: the same URLs, 16 easy handles in flight on one multi handle, each body kept.
void CurlMultiGets(benchmark::State& state)
{
    CURLM* multi = curl_multi_init();
    for (auto _ : state)
    {
        int started = 0;
        int done = 0;
        int active = 0;
        std::vector<std::string> bodies(kHttpBenchRequests);
        auto add = [&](int i)
        {
            CURL* e = curl_easy_init();
            curl_easy_setopt(e, CURLOPT_URL, HttpBenchUrl(i).c_str());
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, HttpBenchKeep);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, &bodies[static_cast<size_t>(i)]);
            curl_multi_add_handle(multi, e);
            ++active;
        };
        while (done < kHttpBenchRequests)
        {
            while (started < kHttpBenchRequests && active < kHttpBenchInFlight)
                add(started++);
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi, &left))
            {
                if (m->msg != CURLMSG_DONE) continue;
                curl_multi_remove_handle(multi, m->easy_handle);
                curl_easy_cleanup(m->easy_handle);
                --active;
                ++done;
            }
            // Ended transfers are replaced before the wait, which would otherwise have nothing to wait on.
            if (started < kHttpBenchRequests && active < kHttpBenchInFlight) continue;
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
    }
    curl_multi_cleanup(multi);
    state.SetItemsProcessed(state.iterations() * kHttpBenchRequests);
}

BENCHMARK(EngineHttpGets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlMultiGets)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    if (!Code_Variable_MapExists()) Code_Variable_Init(0, 0, 0);
    InitFileFunctions();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::string body(4096, 'q');
    LocalHttpServer server(
        [&body](const LocalRequest&)
        {
            LocalResponse r;
            r.body = body;
            return r;
        });
    g_httpBenchServer = &server;
    HTTPRequestHandler::Install();
    std::printf("%d GETs of %zu bytes, %d in flight\n", kHttpBenchRequests, body.size(), kHttpBenchInFlight);

    ItemsPerSecondReporter reporter;
    const bool ran = Bench_RunAll(argc, argv, reporter);
    HTTPRequestHandler::getInstance().Shutdown();
    Http_FreeAll();
    if (!ran) return 1;
    // With --benchmark_repetitions the medians are compared.
    auto rate = [&reporter](const std::string& name)
    {
        auto median = reporter.itemsPerSecond.find(name + "_median");
        return median != reporter.itemsPerSecond.end() ? median->second : reporter.itemsPerSecond[name];
    };
    const double engine = rate("EngineHttpGets/real_time");
    const double peer = rate("CurlMultiGets/real_time");
    if (engine > 0 && peer > 0)
        std::printf(
            "\nhttp_get %.0f requests/s, libcurl multi alone %.0f requests/s, ratio %.2f (aim >= 0.7)\n",
            engine, peer, engine / peer);
    return 0;
}
