// Records every asynchronous event posted while it lives: its kind and its map's string and real
// entries, read at posting time (PostedEvents), or as the asynchronous phase delivers it, just
// before it runs (DeliveredEvents).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_String.h"
#include "Networking/Networking.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"

struct PostedEvent
{
    int32_t kind = 0;
    std::map<std::string, std::string> strings;
    std::map<std::string, double> reals;
    // Reference entries (a data event's "buffer"): their index, and a buffer's bytes at posting time.
    std::map<std::string, int32_t> refs;
    std::map<std::string, std::string> refBytes;
    // The string keys in the order a walk of the map (ds_map_find_first, ds_map_find_next) meets them.
    std::vector<std::string> keyOrder;
};

// The kind and the map's entries of an event, read now.
inline PostedEvent PostedEvent_Read(int32_t map, int32_t kind)
{
    PostedEvent event;
    event.kind = kind;
    DsMutexScope lock;
    CDsMap* m = DS_GetMap(map);
    for (DsMapEntry* e = m != nullptr ? m->FindFirst() : nullptr; e != nullptr; e = m->FindNext(&e->key))
    {
        if (e->key.Kind() != VALUE_STRING) continue;
        const char* k = RValue_StringText(&e->key);
        event.keyOrder.push_back(k);
        if (e->value.Kind() == VALUE_STRING)
            event.strings[k] = RValue_StringText(&e->value);
        else if (e->value.Kind() == VALUE_REF)
        {
            event.reals[k] = e->value.val;
            const int32_t index = static_cast<int32_t>(e->value.v64 & 0xffffffff);
            event.refs[k] = index;
            if (const IBuffer* buffer = Buffer_Data(index))
                event.refBytes[k].assign(reinterpret_cast<const char*>(buffer->m_data),
                                         static_cast<size_t>(buffer->m_usedSize));
        }
        else
            event.reals[k] = e->value.val;
    }
    return event;
}

class PostedEvents
{
  public:
    PostedEvents()
    {
        List().clear();
        AsyncEvent_SetPostObserver(Observe);
    }
    ~PostedEvents() { AsyncEvent_SetPostObserver(nullptr); }
    PostedEvents(const PostedEvents&) = delete;
    PostedEvents& operator=(const PostedEvents&) = delete;

    static std::vector<PostedEvent>& List()
    {
        static std::vector<PostedEvent> events;
        return events;
    }
    // The value of `key` of each event, in order ("" where an event has none).
    static std::vector<std::string> Strings(const char* key)
    {
        std::vector<std::string> out;
        for (const PostedEvent& e : List())
            out.push_back(e.strings.count(key) != 0 ? e.strings.at(key) : "");
        return out;
    }
    static void Clear() { List().clear(); }

  private:
    static void Observe(int32_t map, int32_t kind) { List().push_back(PostedEvent_Read(map, kind)); }
};

class DeliveredEvents
{
  public:
    DeliveredEvents()
    {
        List().clear();
        AsyncEvent_SetDeliverObserver(Observe);
    }
    ~DeliveredEvents()
    {
        AsyncEvent_SetDeliverObserver(nullptr);
        duringEvent = nullptr;
    }
    DeliveredEvents(const DeliveredEvents&) = delete;
    DeliveredEvents& operator=(const DeliveredEvents&) = delete;

    static std::vector<PostedEvent>& List()
    {
        static std::vector<PostedEvent> events;
        return events;
    }
    // Run by each event after it is recorded, as the event's code would run (null for none).
    static inline void (*duringEvent)(int32_t map) = nullptr;

  private:
    static void Observe(int32_t map, int32_t kind)
    {
        List().push_back(PostedEvent_Read(map, kind));
        if (duringEvent != nullptr) duringEvent(map);
    }
};
