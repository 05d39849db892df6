// A fixture for the layer built-ins: the instance game of InstanceGame.h with its current room, the
// layer families added to the built-in table, and the layer module's run-wide state (target room,
// forced depth, script host), the sequences and the fonts put back afterwards.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BuiltinCall.h"
#include "Code/Code_Function.h"
#include "ConsoleCapture.h"
#include "Function/Function_Layer.h"
#include "InstanceGame.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Sequence/Sequence_Manager.h"
#include "Sequence/Sequence_Track.h"
#include "Font/Font_Main.h"

namespace layerbuiltins
{
constexpr LayerFamily kAllFamilies[] = {
    LayerFamily::General,    LayerFamily::Background, LayerFamily::Sprite, LayerFamily::Activation,
    LayerFamily::LegacyTile, LayerFamily::Sequence,   LayerFamily::Text};

// The reference types the layer built-ins hand out.
constexpr int32_t kRefLayer = 0x8000006;
constexpr int32_t kRefInstance = 0x4000001;
constexpr int32_t kRefFont = 0x1000006;

inline void ResetLayerModuleState()
{
    Layer_ResetTargetRoom();
    Layer_SetForcedDepth(false, 0);
    Layer_DropScriptHost();
    SequenceManager::FreeAll();
    Font_Free();
}

// The reference's type and index.
inline int32_t RefTypeOf(const RValue& v)
{
    return static_cast<int32_t>(static_cast<uint64_t>(v.v64) >> 32);
}
inline int32_t RefIndexOf(const RValue& v)
{
    return static_cast<int32_t>(static_cast<uint64_t>(v.v64) & 0xFFFFFFFFu);
}
inline RValue LayerRef(int32_t id)
{
    return RValue::MakeRef(kRefLayer, id);
}
inline bool LayerTruth(const RValue& v)
{
    return RValue_ToBool(&v);
}
inline double LayerNum(const RValue& v)
{
    return RValue_ToReal(&v);
}

class LayerBuiltinTest : public instancegame::InstanceTest
{
  protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        Code_Function_Free();
        for (LayerFamily family : kAllFamilies)
            Layer_AddFunctionFamily(family);
        ResetLayerModuleState();
        ConsoleCapture::Text().clear();
    }
    void TearDown() override
    {
        m_room.ClearLayers();
        ResetLayerModuleState();
        Code_Function_Free();
        InstanceTest::TearDown();
    }

    // A layer made by layer_create; its id.
    int32_t NewLayer(int32_t depth, const char* name = nullptr)
    {
        const RValue handle =
            name != nullptr ? Call("layer_create", {R(depth), Str(name)}) : Call("layer_create", {R(depth)});
        return RefIndexOf(handle);
    }
    CLayer* LayerById(int32_t id) { return Layer_GetFromID(&m_room, id); }
    // A sequence of `length` frames in the sequence table; its index.
    int32_t NewSequence(const char* name, float length = 60)
    {
        Sequence* s = SequenceManager::CreateSequence();
        s->name = name;
        s->length = length;
        return s->index;
    }
    std::string Console() const { return ConsoleCapture::Text(); }

    ConsoleCapture m_console;
};
} // namespace layerbuiltins
