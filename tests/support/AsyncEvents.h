// The asynchronous phase's delivery, done by hand so that a test can read the event maps: every
// listed request is stepped (its per-frame call), the finished ones are taken off the list, and each
// one's event kind and map entries ("filename", "id", "http_status", "status") are recorded, oldest
// first, before the map is destroyed and the request cleaned up and freed.
#pragma once

#include <string>
#include <vector>

#include "Code/Code_Value.h"
#include "Networking/Networking.h"
#include "Platform/Mutex.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"

struct PostedEvent
{
    int32_t kind;
    double status;
    double sprite; // "id"
    std::string file;
    double httpStatus = 0;
};

inline std::vector<PostedEvent> TakePostedEvents()
{
    std::vector<PostedEvent> events;
    std::vector<HTTP_REQ_CONTEXT*> records;
    {
        MutexLock lock(Http_Mutex());
        HTTP_REQ_CONTEXT* previous = nullptr;
        for (HTTP_REQ_CONTEXT* r = Http_RequestListHead(); r != nullptr;)
        {
            if (r->perFrame != nullptr) r->perFrame(r);
            HTTP_REQ_CONTEXT* next = r->next;
            if (r->state != HTTP_REQ_FINISHED)
                previous = r;
            else
            {
                Http_UnlinkRequest(previous, r);
                records.push_back(r);
            }
            r = next;
        }
    }
    for (HTTP_REQ_CONTEXT* record : records)
    {
        // A record may hold several events, each delivered by another call of its process callback.
        bool more = true;
        while (more)
        {
            int32_t map = -1;
            const int32_t kind =
                record->process != nullptr ? record->process(record, record->buffer, &map) : 0;
            if (kind >= 60)
            {
                PostedEvent e{kind, 0, 0, ""};
                DsMutexScope lock;
                CDsMap* m = DS_GetMap(map);
                auto get = [&](const char* key) -> const RValue*
                {
                    RValue k;
                    RValue_SetString(&k, key);
                    const DsMapEntry* entry = m != nullptr ? m->Find(&k) : nullptr;
                    k.Release();
                    return entry != nullptr ? &entry->value : nullptr;
                };
                if (const RValue* v = get("status")) e.status = v->val;
                if (const RValue* v = get("id")) e.sprite = v->val;
                if (const RValue* v = get("http_status")) e.httpStatus = v->val;
                if (const RValue* v = get("filename"); v != nullptr && v->Kind() == VALUE_STRING)
                    e.file = v->pString->text != nullptr ? v->pString->text : "";
                events.push_back(e);
            }
            if (map >= 0) DsMap_Destroy(map);
            more = record->process != nullptr && record->NextEvent();
        }
        if (record->cleanup != nullptr) record->cleanup(record);
        delete record;
    }
    return events;
}
