// A scene for collision tests: objects loaded from a writer-made OBJT chunk (with their collision
// events marked as the game start marks them), sprites made in code with their masks, a current
// room that the test's instances join with their boxes in the trees, and a clean slate after each
// test (the whole-pixel option and rollback play off again).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Collision/Collision_Events.h"
#include "Collision/Collision_Tree.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Instance/Instance_Lists.h"
#include "Object/Object_Lists.h"
#include "Object/Object_Main.h"
#include "ObjectGame.h"
#include "Option/Option.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Run/Run_Command.h"
#include "Run/Run_Frame.h"
#include "Sprite/Sprite_Main.h"
#include "multiplayer/Rollback_State.h"

namespace collisionscene
{
// The bits of a mask over a w x h box: rows of (w + 7) / 8 bytes, column 8k + i in bit 7 - i.
inline std::vector<uint8_t> MaskBits(int32_t w, int32_t h, const std::function<bool(int32_t, int32_t)>& set)
{
    const int32_t rowBytes = (w + 7) / 8;
    std::vector<uint8_t> bits(static_cast<size_t>(rowBytes * h), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (set(x, y)) bits[static_cast<size_t>(y * rowBytes + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return bits;
}

// A w x h sprite with origin (0, 0), its box the whole frame, of the collision kind.
inline CSprite BoxSprite(int32_t w, int32_t h, int32_t kind = 0, int32_t frames = 1)
{
    CSprite s;
    s.width = w;
    s.height = h;
    s.bboxRight = static_cast<float>(w - 1);
    s.bboxBottom = static_cast<float>(h - 1);
    s.frameCount = frames;
    s.collisionKind = kind;
    return s;
}

class CollisionScene : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Code_ClearLoad();
        InstanceIdMap_Init();
        Run_SetRoom(&m_room);
        CollisionTree_Reset();
    }
    void TearDown() override
    {
        Instances_FreeAll();
        InstanceLists_Free();
        CollisionTree_Reset();
        Collision_FreePairs();
        Run_SetRoom(nullptr);
        Option_SetWholePixelCollisions(false);
        Rollback_SetGameOn(false);
        Error_ClearMarked();
        Sprite_FreeAll();
        ObjectLists_Free();
        Object_FreeAll();
        Code_ClearLoad();
    }

    // Loads the objects and marks the ones with collision events (and their other objects).
    void Objects(const std::vector<std::optional<datafile::ObjectEntry>>& objects)
    {
        m_file = objectgame::Build(objects);
        ASSERT_TRUE(objectgame::Load(m_file));
        CreateColPairs();
    }
    // An object entry with a sprite, solid or not.
    static datafile::ObjectEntry Obj(const char* name, int32_t sprite, bool solid = false, int32_t parent = -1,
                                     std::vector<objectgame::EventDef> events = {})
    {
        datafile::ObjectEntry o = objectgame::Object(name, parent, std::move(events));
        o.sprite = sprite;
        o.solid = solid ? 1 : 0;
        return o;
    }
    // Adds the sprite; with mask bits, they become its stored masks (one per frame when there are as
    // many as frames).
    int32_t AddSprite(CSprite s, std::vector<uint8_t> masks = {})
    {
        if (!masks.empty())
        {
            m_masks.push_back(std::move(masks));
            s.maskData = m_masks.back().data();
            s.maskCount = static_cast<int32_t>(m_masks.back().size()) / s.MaskSize();
            s.maskPerFrame = s.maskCount == s.frameCount;
        }
        return Sprite_Add(s);
    }
    // A new instance of the object at (x, y) in the room, its box computed and in the trees.
    Instance* Make(int32_t object, float x, float y)
    {
        auto* instance = new Instance(m_nextId++, object, true, x, y);
        m_room.AddInstance(instance);
        Instance_UpdateBBoxNow(instance);
        return instance;
    }
    // Puts the instance on a layer of the pass (LAYER_PASS_*), which gives it that collision class.
    void OnLayer(Instance* instance, int32_t pass)
    {
        m_layers.emplace_back();
        m_layers.back().passMask = pass;
        Layer_AttachInstance(instance, &m_layers.back());
    }

    std::vector<uint8_t> m_file;
    std::deque<std::vector<uint8_t>> m_masks;
    std::deque<CLayer> m_layers;
    CRoom m_room;
    int32_t m_nextId = 100001;
};
} // namespace collisionscene
