// A deterministic play field for the platformer entity, the player and the rotodiscs: the game in a
// test room with a floor wall 160 x 16 at (0, 190), or in the game's play room with its own player,
// floor and side walls; the object pools of a game mode (classic unless told), as the play state
// builds them; keys held per frame through "left", "right" and "jump" bound to Left (37), Right (39)
// and Space (32), and frames stepped the way the play state steps them: the input manager's Update,
// the pool rewinds, dt = dt2 = 1/60 (dt 0 while a hit pause exists, as the game manager's begin
// step does), the hit pauses' steps, the test's own per-frame work (a spawner's Update), Update on
// every pickup and every physics entity, update_physics, the play-field clamp of a living player,
// PostUpdate and the bus, whose messages are recorded and dropped. Each frame's record holds the
// player's state, sprite key, position, velocity, air count and the events posted.
// Header-only: only the game's test programs include it.
#pragma once

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"

namespace playerfield
{
inline constexpr int32_t kKeyLeft = 37, kKeyRight = 39, kKeySpace = 32;
inline constexpr int32_t kRoom = 21;
inline constexpr int32_t kPlacedLayer = 1;

// The keys held in this frame and in the one before.
struct PlayerKeys
{
    std::set<int32_t> held, previous;
};
inline PlayerKeys& Keys()
{
    static PlayerKeys keys;
    return keys;
}
template <int32_t Key> void PlayerKeyHeld(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    *result = qfl::Bool(Keys().held.count(Key) != 0);
}
template <int32_t Key> void PlayerKeyPressed(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    *result = qfl::Bool(Keys().held.count(Key) != 0 && Keys().previous.count(Key) == 0);
}
template <int32_t Key> void PlayerKeyReleased(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    *result = qfl::Bool(Keys().held.count(Key) == 0 && Keys().previous.count(Key) != 0);
}

// What the disc doubles' methods were called with, by disc id.
inline std::vector<std::string>& DiscCalls()
{
    static std::vector<std::string> calls;
    return calls;
}
template <const char* Name> void PlayerDiscCall(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    result->Clear();
    DiscCalls().push_back(std::string(Name) + ":" +
                          gamefixture::TextOfValue(qfl::GetBuiltin(self, game::builtin::id)));
}
inline constexpr char kChangeToGreen[] = "ChangeToGreen", kOnScored[] = "OnScored";

inline void AddPlayerBuiltins()
{
    int32_t id = -1;
    if (Code_Function_Find("test_player_key_held_39", &id)) return;
    Code_Function_Add("test_player_key_held_37", PlayerKeyHeld<kKeyLeft>, 0);
    Code_Function_Add("test_player_key_pressed_37", PlayerKeyPressed<kKeyLeft>, 0);
    Code_Function_Add("test_player_key_released_37", PlayerKeyReleased<kKeyLeft>, 0);
    Code_Function_Add("test_player_key_held_39", PlayerKeyHeld<kKeyRight>, 0);
    Code_Function_Add("test_player_key_pressed_39", PlayerKeyPressed<kKeyRight>, 0);
    Code_Function_Add("test_player_key_released_39", PlayerKeyReleased<kKeyRight>, 0);
    Code_Function_Add("test_player_key_held_32", PlayerKeyHeld<kKeySpace>, 0);
    Code_Function_Add("test_player_key_pressed_32", PlayerKeyPressed<kKeySpace>, 0);
    Code_Function_Add("test_player_key_released_32", PlayerKeyReleased<kKeySpace>, 0);
    Code_Function_Add("test_player_ChangeToGreen", PlayerDiscCall<kChangeToGreen>, 0);
    Code_Function_Add("test_player_OnScored", PlayerDiscCall<kOnScored>, 0);
}

// One posted message: its number and its parameters' members as text ("" for none).
struct PostedMessage
{
    int32_t evt = 0;
    std::string text;
};

// One frame of the player.
struct FrameRecord
{
    std::string state, sprite;
    double x = 0, y = 0, vx = 0, vy = 0, inAir = 0;
    std::vector<PostedMessage> events;
};

inline content::TestAssets PlayerAssets()
{
    content::TestAssets assets;
    assets.rooms.emplace_back(kRoom, content::TestRoom("rm_test_player", 200, 240, kPlacedLayer));
    return assets;
}

class PlayerField
{
  public:
    // The test room (with a floor of its own), or another room of the game as it is placed, with
    // the pools of the game mode `mode`.
    explicit PlayerField(int32_t room = kRoom, int32_t mode = 0) : game(PlayerAssets()), m_room(room)
    {
        Keys() = {};
        DiscCalls().clear();
        if (!game.Ready()) return;
        // The splash's states, video and background tint go first: the field is drawn alone.
        game.LeaveSplash();
        AddPlayerBuiltins();
        gamefixture::Builtin("room_goto", {qfl::Real(room)});
        game.Frames(2);
        auto& f = game.Call().frame;
        f.Call(game::qfl_Script_init_pools, qfl::Real(mode));
        const std::pair<const char*, int32_t> buttons[] = {
            {"left", kKeyLeft}, {"right", kKeyRight}, {"jump", kKeySpace}};
        for (const auto& [name, key] : buttons)
        {
            const std::string code = std::to_string(key);
            const RValue binding = f.New(
                game::cls::ButtonObject, gamefixture::BuiltinId(("test_player_key_held_" + code).c_str()),
                gamefixture::BuiltinId(("test_player_key_pressed_" + code).c_str()),
                gamefixture::BuiltinId(("test_player_key_released_" + code).c_str()));
            f.CallMember(qfl::Global(game::glob::inputManager), game::var::DefineButton, qfl::Text(name),
                         binding);
        }
        if (room == kRoom)
        {
            floor = Wall(0, 190, 160, 16);
            return;
        }
        if (qfl::Truth(f.Call(game::fn::instance_exists, game::obj::o_Player.Ref())))
        {
            player = f.Call(game::fn::instance_find, game::obj::o_Player.Ref(), qfl::Real(0));
            isPlayer = true;
        }
    }
    ~PlayerField()
    {
        Keys() = {};
        DiscCalls().clear();
    }
    PlayerField(const PlayerField&) = delete;
    PlayerField& operator=(const PlayerField&) = delete;

    bool Ready() const { return game.Ready() && Run_RoomIndex == m_room; }

    RValue Create(double x, double y, int32_t object)
    {
        return game.Call().frame.Call(game::qfl_Script_instance_create, qfl::Real(x), qfl::Real(y),
                                      qfl::Real(object));
    }
    // A wall whose first hitbox covers w x h from (x, y).
    RValue Wall(double x, double y, double w, double h)
    {
        const RValue wall = Create(x, y, game::obj::o_Wall);
        game.Call().frame.CallMember(Hitbox(wall, 0), game::var::Init, qfl::Real(0), qfl::Real(0),
                                     qfl::Real(w), qfl::Real(h));
        return wall;
    }
    // The player at (x, y), with the save data's characterIndex first set to `character`.
    RValue Player(double x = 80, double y = 190, double character = 0)
    {
        qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), game::var::characterIndex,
                 qfl::Real(character));
        player = Create(x, y, game::obj::o_Player);
        isPlayer = true;
        return player;
    }
    // A test disc: an o_Roto standing where it is put (no wall contacts), with a centred second
    // hitbox of `size`, harmful unless told otherwise, whose ChangeToGreen and OnScored are
    // recorded.
    RValue Disc(double x, double y, double size = 12, bool harmful = true)
    {
        auto& f = game.Call().frame;
        const RValue disc = Create(x, y, game::obj::o_Roto);
        QFLObject* d = qfl::ToObject(disc);
        f.CallMember(Hitbox(disc, 1), game::var::Init, qfl::Real(-size / 2), qfl::Real(-size / 2),
                     qfl::Real(size), qfl::Real(size));
        qfl::Set(d, game::var::mCollisionTargets, qfl::Undefined());
        qfl::Set(d, game::var::mJumpedOver, qfl::Bool(false));
        qfl::Set(d, game::var::mCollideWithPlayer, qfl::Bool(harmful));
        qfl::Set(d, game::var::ChangeToGreen, gamefixture::BuiltinId("test_player_ChangeToGreen"));
        qfl::Set(d, game::var::OnScored, gamefixture::BuiltinId("test_player_OnScored"));
        return disc;
    }

    // One play frame with `keys` held; returns the player's record.
    FrameRecord Frame(const std::set<int32_t>& keys)
    {
        auto& f = game.Call().frame;
        Keys().previous = Keys().held;
        Keys().held = keys;
        f.CallMember(qfl::Global(game::glob::inputManager), game::var::Update);
        f.CallMember(qfl::Global(game::glob::CollisionEventPool), game::var::Reset);
        f.CallMember(qfl::Global(game::glob::Vec2EventPool), game::var::Reset);
        const double step = 1.0 / 60;
        qfl::SetGlobal(game::glob::dt2, qfl::Real(step));
        const bool paused = qfl::Truth(f.Call(game::fn::instance_exists, game::obj::o_HitPause.Ref()));
        qfl::SetGlobal(game::glob::dt, qfl::Real(paused ? 0 : step));
        for (qfl::With with(f, game::obj::o_HitPause.Ref()); with.Next();)
            game::qfl_Object_o_HitPause_Step_0(f.Self(), f.Other());
        if (beforeUpdate) beforeUpdate();
        for (qfl::With with(f, game::obj::o_Collectible.Ref()); with.Next();)
            f.CallMember(f.Self(), game::var::Update);
        for (qfl::With with(f, game::obj::o_PhysicsEntity.Ref()); with.Next();)
            f.CallMember(f.Self(), game::var::Update);
        f.Call(game::qfl_Script_update_physics);
        QFLObject* p = qfl::ToObject(player);
        // The play state clamps the living player (a plain platformer body has no health).
        if (p != nullptr && isPlayer && qfl::Greater(qfl::Get(p, game::var::mHealth), qfl::Real(0)))
        {
            const double x = gamefixture::Real(qfl::GetBuiltin(p, game::builtin::x));
            const double y = gamefixture::Real(qfl::GetBuiltin(p, game::builtin::y));
            qfl::SetBuiltin(p, game::builtin::x, qfl::Real(x < 0 ? 0 : (x > 140 ? 140 : x)));
            qfl::SetBuiltin(p, game::builtin::y, qfl::Real(y < 0 ? 0 : (y > 190 ? 190 : y)));
        }
        for (qfl::With with(f, game::obj::o_PhysicsEntity.Ref()); with.Next();)
            f.CallMember(f.Self(), game::var::PostUpdate);
        FrameRecord record = Record();
        record.events = DrainBus();
        return record;
    }
    // Frames 1..n, keys(frame) held in each.
    template <typename KeysOf> std::vector<FrameRecord> Run(int n, KeysOf keysOf)
    {
        std::vector<FrameRecord> trace;
        for (int i = 1; i <= n; ++i)
            trace.push_back(Frame(keysOf(i)));
        return trace;
    }

    FrameRecord Record()
    {
        FrameRecord r;
        QFLObject* p = qfl::ToObject(player);
        if (p == nullptr) return r;
        r.state = gamefixture::TextOfValue(qfl::Get(qfl::Get(p, game::var::mFSM), game::var::mState));
        r.sprite = SpriteKey();
        r.x = gamefixture::Real(qfl::GetBuiltin(p, game::builtin::x));
        r.y = gamefixture::Real(qfl::GetBuiltin(p, game::builtin::y));
        const RValue vel = qfl::Get(p, game::var::mVel);
        r.vx = gamefixture::Real(qfl::Get(vel, game::var::x));
        r.vy = gamefixture::Real(qfl::Get(vel, game::var::y));
        r.inAir = gamefixture::Real(qfl::Get(p, game::var::mInAirCount));
        return r;
    }
    // The key of mSprites under which the player's sprite is, "?" when none.
    std::string SpriteKey()
    {
        QFLObject* p = qfl::ToObject(player);
        const RValue sprite = qfl::GetBuiltin(p, game::builtin::sprite_index);
        for (const char* key : {"land", "landrun", "idle", "run", "jump", "fall", "death", "doublejump"})
            if (qfl::Equal(sprite, gamefixture::Builtin("ds_map_find_value",
                                                        {qfl::Get(p, game::var::mSprites), qfl::Text(key)})))
                return key;
        return "?";
    }

    // Takes the game manager's queued messages off its bus, as text.
    std::vector<PostedMessage> DrainBus()
    {
        std::vector<PostedMessage> out;
        auto& f = game.Call().frame;
        const RValue manager = f.Call(game::fn::instance_find, game::obj::o_GameManager.Ref(), qfl::Real(0));
        const RValue queue = qfl::Get(qfl::Get(manager, game::var::mMessageBus), game::var::mEventQueue);
        while (!qfl::Truth(f.Call(game::fn::ds_queue_empty, queue)))
        {
            const RValue message = f.Call(game::fn::ds_queue_dequeue, queue);
            PostedMessage m;
            m.evt = gamefixture::Number(qfl::Get(message, game::var::evt));
            const RValue parameters = qfl::Get(message, game::var::parameters);
            if (qfl::Truth(gamefixture::Builtin("is_struct", {parameters})))
            {
                const RValue names = gamefixture::Builtin("variable_struct_get_names", {parameters});
                std::vector<std::string> sorted;
                const int32_t n = gamefixture::Number(gamefixture::Builtin("array_length", {names}));
                for (int32_t i = 0; i < n; ++i)
                {
                    const std::string name =
                        gamefixture::TextOfValue(gamefixture::Builtin("array_get", {names, qfl::Real(i)}));
                    sorted.push_back(name + "=" +
                                     gamefixture::TextOfValue(gamefixture::Member(parameters, name.c_str())));
                }
                std::sort(sorted.begin(), sorted.end());
                for (const std::string& s : sorted)
                    m.text += (m.text.empty() ? "" : " ") + s;
            }
            out.push_back(m);
        }
        return out;
    }

    static RValue Hitbox(const RValue& instance, int index)
    {
        return gamefixture::Builtin(
            "ds_list_find_value", {qfl::Get(qfl::ToObject(instance), game::var::mHitboxs), qfl::Real(index)});
    }

    gamefixture::Game game;
    // The test's work at the start of each frame, before the pickups and entities move.
    std::function<void()> beforeUpdate;
    RValue floor;
    // The body recorded and stepped: the player, or a plain platformer body a test puts here.
    RValue player;
    bool isPlayer = false;

  private:
    int32_t m_room;
};

// The numbers of the events of a record.
inline std::vector<int32_t> Events(const FrameRecord& r)
{
    std::vector<int32_t> out;
    for (const PostedMessage& m : r.events)
        out.push_back(m.evt);
    return out;
}
} // namespace playerfield
