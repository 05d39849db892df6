// The sound wrappers' tests over the recording stand-in: AudioFakeTest with audio started, and a
// maker of the play-parameter structs.
#pragma once

#include <utility>
#include <vector>

#include "AudioEvents.h"
#include "AudioFakeTest.h"
#include "Object/JS_Object.h"
#include "ScriptTest.h"

class AudioPlayTest : public AudioFakeTest
{
  protected:
    void SetUp() override
    {
        AudioFakeTest::SetUp();
        Started();
    }

    // A plain struct holding the members, in order.
    static QFLObject* Struct(const std::vector<std::pair<const char*, RValue>>& members)
    {
        RValue object;
        JS_NewObject(&object);
        for (const auto& [name, value] : members) JS_Put(object.pObj, &value, name, false);
        return object.pObj;
    }
    static std::string MapOf(int32_t map) { return AudioEventWatch::MapText(map); }
};
