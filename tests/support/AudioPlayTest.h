// A fixture for the sound wrappers over the recording stand-in of the audio library: the engine
// reset, the stand-in cleared, audio started (the stand-in's start-up), the throw flag set and the
// console captured from then on; and the small makers the wrapper tests share.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ConsoleCapture.h"
#include "EngineReset.h"
#include "KQALFake.h"
#include "Object/JS_Object.h"
#include "ScriptTest.h"
#include "Sound/Audio_Interface.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"

class AudioPlayTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        KQALFake::Reset();
        Audio_SetThrowOnError(true);
        Audio_Init();
        ConsoleCapture::Text().clear();
    }
    void TearDown() override
    {
        Audio_Quit();
        Audio_SetThrowOnError(true);
        Audio_ClearVerifiedStreams();
        KQALFake::Reset();
    }

    static std::string Console() { return ConsoleCapture::Text(); }

    // A plain struct holding the members, in order.
    static QFLObject* Struct(const std::vector<std::pair<const char*, RValue>>& members)
    {
        RValue object;
        JS_NewObject(&object);
        for (const auto& [name, value] : members) JS_Put(object.pObj, &value, name, false);
        return object.pObj;
    }

    // The map's entries as key -> value text ("" for a missing map).
    static std::map<std::string, std::string> MapOf(int32_t index)
    {
        std::map<std::string, std::string> entries;
        DsMutexScope lock;
        const CDsMap* map = DS_GetMap(index);
        if (map == nullptr) return entries;
        for (const DsMapEntry* e = map->FindFirst(); e != nullptr; e = map->FindNext(&e->key))
            entries[TextOf(e->key)] = TextOf(e->value);
        return entries;
    }

    EngineReset m_reset;
    ConsoleCapture m_console;
};
