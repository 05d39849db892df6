// Records the "id" and "status" of every asynchronous event map as it is posted, while an object of
// this class lives, and drives the asynchronous phase and the main-thread jobs until one arrives.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "Code/Code_String.h"
#include "Networking/Networking.h"
#include "Platform/JobManager.h"
#include "Run/Run_Async.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "WaitUntil.h"

struct AsyncEventRecord
{
    int32_t kind;
    double id;
    double status;
};

class AsyncEventLog
{
  public:
    AsyncEventLog()
    {
        Events().clear();
        AsyncEvent_SetPostObserver(Observe);
        JobManager_Start();
    }
    ~AsyncEventLog()
    {
        AsyncEvent_SetPostObserver(nullptr);
        Http_FreeAll();
    }
    AsyncEventLog(const AsyncEventLog&) = delete;
    AsyncEventLog& operator=(const AsyncEventLog&) = delete;

    static std::vector<AsyncEventRecord>& Events()
    {
        static std::vector<AsyncEventRecord> events;
        return events;
    }
    // One asynchronous phase and the main-thread jobs, as a frame runs them.
    static void Step()
    {
        Run_ProcessAsync();
        g_JobManager->RunMainThreadJobs(1000);
    }
    // Steps until an event was posted; false after 30 s of real time.
    static bool RunUntilEvent()
    {
        return WaitUntil([] {
            Step();
            return !Events().empty();
        });
    }

  private:
    static double Real(CDsMap* map, const char* key)
    {
        RValue k;
        RValue_SetString(&k, key);
        DsMapEntry* entry = map != nullptr ? map->Find(&k) : nullptr;
        return entry != nullptr ? entry->value.val : -999;
    }
    static void Observe(int32_t map, int32_t kind)
    {
        DsMutexScope lock;
        CDsMap* m = DS_GetMap(map);
        Events().push_back({kind, Real(m, "id"), Real(m, "status")});
    }
};
