// Watches the asynchronous events posted while an object of this class lives: each event's kind and
// its map's entries as text ("group_id=2 type=audiogroup_load"), sorted by key, read when posted.
// The posted records are freed when the watch ends.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Networking/Networking.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"

class AudioEventWatch
{
  public:
    struct Event
    {
        int32_t kind;
        std::string map; // "key=value ..." in insertion order
    };

    AudioEventWatch()
    {
        Events().clear();
        AsyncEvent_SetPostObserver(Observe);
    }
    ~AudioEventWatch()
    {
        AsyncEvent_SetPostObserver(nullptr);
        Http_FreeAll();
    }
    AudioEventWatch(const AudioEventWatch&) = delete;
    AudioEventWatch& operator=(const AudioEventWatch&) = delete;

    static std::vector<Event>& Events()
    {
        static std::vector<Event> events;
        return events;
    }
    // The maps of the events of one kind, in posting order.
    static std::vector<std::string> MapsOf(int32_t kind)
    {
        std::vector<std::string> maps;
        for (const Event& e : Events())
            if (e.kind == kind) maps.push_back(e.map);
        return maps;
    }

    // A map's entries as "key=value ..." sorted by key ("" for no map).
    static std::string MapText(int32_t map)
    {
        DsMutexScope lock;
        std::vector<std::string> entries;
        if (CDsMap* m = DS_GetMap(map))
            for (DsMapEntry* e = m->FindFirst(); e != nullptr; e = m->FindNext(&e->key))
                entries.push_back(Text(e->key) + "=" + Text(e->value));
        std::sort(entries.begin(), entries.end());
        std::string text;
        for (const std::string& entry : entries)
            text += (text.empty() ? "" : " ") + entry;
        return text;
    }

  private:
    static std::string Text(const RValue& value)
    {
        if (value.Kind() == VALUE_STRING) return RValue_StringText(&value);
        char number[64];
        std::snprintf(number, sizeof(number), "%.17g", value.val);
        return number;
    }
    static void Observe(int32_t map, int32_t kind)
    {
        const std::string text = MapText(map);
        Events().push_back({kind, text});
    }
};
