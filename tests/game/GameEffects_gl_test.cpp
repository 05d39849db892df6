// The game's effect layer in the running game: the effect and background assets of the data file,
// the base and follow cameras, the camera object with its shake, flash and recoil, the effect
// manager's table of bus events (through pools that record their hand-outs), the pooled effect
// roots and movement effects, the sprite trail renderer, and the picture of a burst and a flash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "BuiltinRecorder.h"
#include "ConsoleCapture.h"
#include "GLTest.h"
#include "GameContent.h"
#include "GameFixture.h"
#include "PlayerField.h"
#include "Platform/MemoryManager.h"
#include "SteadyFrameTime.h"
#include "host/Frame.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Number;
using gamefixture::Real;

// One 64th of a second is a power of two, so repeated subtraction in a double leaves no rounding
// error. Sixteen frames take 0.25 s down to exactly 0, which is what lets the shake and flash
// tests compare with EXPECT_EQ. Tests that run at 16'667 need tolerances instead.
constexpr int64_t kFxTick = 15'625; // 1/64 s: the shake and flash times come out exact
// The same frame in seconds, for expected values worked out by hand. It has to change together
// with kFxTick.
constexpr double kFxDt2 = 1.0 / 64;

// Reads members the game's scripts define, such as mAlpha. Engine variables such as image_alpha
// live elsewhere and go through FxBuiltin, so the two helpers can't stand in for each other.
double FxNum(QFLObject* object, const qfl::MemberName& member)
{
    return Real(qfl::Get(object, member));
}
double FxBuiltin(QFLObject* object, const qfl::BuiltinVariableName& variable)
{
    return Real(qfl::GetBuiltin(object, variable));
}
// Goes through the game's own creation script, which takes the object last, while this helper
// takes it first so that the position can be left out. The result is an instance reference; call
// qfl::ToObject on it before reading members.
RValue FxCreate(gamefixture::Game& game, int32_t object, double x = 0, double y = 0)
{
    return game.Call().frame.Call(game::qfl_Script_instance_create, qfl::Real(x), qfl::Real(y),
                                  qfl::Real(object));
}
// A deactivated instance counts as not existing here, just as a destroyed one does. The tests rely
// on this to see that an effect has been parked: after its animation ends FxExists turns false,
// although the instance is still there to be handed out again.
bool FxExists(const RValue& instance)
{
    return qfl::Truth(Builtin("instance_exists", {instance}));
}
RValue FxArrayAt(const RValue& array, int32_t i)
{
    return Builtin("array_get", {array, qfl::Real(i)});
}
// Builds a two-element script array for members that hold a vector, such as mVel. Each call makes
// a new array, so two effects given pairs from here don't share one.
RValue FxPair(double a, double b)
{
    const RValue pair = Builtin("array_create", {qfl::Real(2)});
    Builtin("array_set", {pair, qfl::Real(0), qfl::Real(a)});
    Builtin("array_set", {pair, qfl::Real(1), qfl::Real(b)});
    return pair;
}
// A number as the case tables write it: at most four decimals, no negative zero.
std::string FxText(double v)
{
    // Four decimals hide the noise of sines and cosines while keeping the values the tables care
    // about: 55 * sin(60°) = 47.63139… is written as 47.6314.
    double r = std::round(v * 1e4) / 1e4;
    // Negative zero compares equal to 0, so this assignment replaces it with a positive one. A
    // residue such as -1e-15 rounds to -0 and would otherwise print as "-0", which would not match
    // the "0" in the tables.
    if (r == 0) r = 0;
    char text[48];
    // Ten significant digits keep a full colour such as 16777215 in plain digits, where the
    // default six would turn it into exponent form. The g format also drops trailing zeros, so 1.5
    // stays "1.5" and 1 stays "1".
    std::snprintf(text, sizeof text, "%.10g", r);
    return text;
}

// The camera object of the room, made anew.
QFLObject* FxCamera(gamefixture::Game& game)
{
    // Destroying by object index removes every camera instance, so the new one is the only one the
    // camera scripts can find. A pointer from an earlier call is of no use after this, which
    // matters for the pointer kept in FxWatchedCamera.
    Builtin("instance_destroy", {game::obj::o_CameraMan.Ref()});
    return qfl::ToObject(FxCreate(game, game::obj::o_CameraMan));
}
double FxViewX(QFLObject* any)
{
    // The views belong to the room and not to an instance, so whichever object is passed only
    // serves as the access path to view_camera 0.
    return Real(Builtin("camera_get_view_x", {qfl::GetBuiltin(any, game::builtin::view_camera, 0)}));
}

// ---- the pool spy -----------------------------------------------------------------------------

// What the spy pools handed out, in order.
std::vector<RValue>& FxSpawned()
{
    // The list is static, so it outlives a single test. A test that uses the spy pools therefore
    // starts and ends with FxForgetSpawns; otherwise hand-outs of an earlier game would shift the
    // numbering and leave references to instances that are gone.
    static std::vector<RValue> spawned;
    return spawned;
}
// What a case saw: the spy's hand-outs and, before each and at the end, what changed of the camera
// and the hit pauses since.
std::vector<std::string>& FxSeen()
{
    // A hand-out is stored as "#" and its position in FxSpawned, for instance "#0", and only
    // turned into a description by FxCaseLog. Flash, shake and pause lines are stored as finished
    // text.
    static std::vector<std::string> seen;
    return seen;
}
// A plain pointer that owns nothing; null switches the camera notes off. It must be set back to
// null before the game that owns the camera goes away, since the static keeps its value into the
// next test.
QFLObject*& FxWatchedCamera()
{
    static QFLObject* camera = nullptr;
    return camera;
}
// The mark only works as long as no event writes this number itself, because a member equal to it
// is read as untouched. It is compared exactly, which holds since the same double is stored and
// read back.
constexpr double kFxUnset = -12345;

// Appends what changed of the watched camera and the hit pauses, then forgets it (the camera's
// members back to the unset mark, the pauses destroyed).
void FxNoteCameraAndPauses()
{
    // The notes mean what they say only while no frame runs between two of them. The camera's own
    // step would count the marks down like real values, and the next note would then report a
    // flash or shake that nobody asked for.
    QFLObject* camera = FxWatchedCamera();
    if (camera != nullptr)
    {
        // A flash is recognised by mAlpha alone; its speed and colour are then printed with it.
        // The speed is alpha over duration, so "flash 0.8 1.6" stands for a flash of half a
        // second.
        if (FxNum(camera, game::var::mAlpha) != kFxUnset)
            FxSeen().push_back("flash " + FxText(FxNum(camera, game::var::mAlpha)) + " " +
                               FxText(FxNum(camera, game::var::mFadeSpeed)) + " " +
                               FxText(FxNum(camera, game::var::mColor)));
        // The duration is the sign of a shake, not the intensity. A shake of strength 0 still
        // writes its duration and must be logged, as in the case with shakes switched off, which
        // expects "shake 0 0.2".
        if (FxNum(camera, game::var::mShakeDuration) != kFxUnset)
            FxSeen().push_back("shake " + FxText(FxNum(camera, game::var::mShakeIntensity)) + " " +
                               FxText(FxNum(camera, game::var::mShakeDuration)));
        // All five members are marked again, whichever of them changed, so that the next note
        // reports only what happened after this one. That is how the log shows whether a shake
        // came before or after a given spawn.
        for (const qfl::MemberName* m : {&game::var::mAlpha, &game::var::mFadeSpeed, &game::var::mColor,
                                         &game::var::mShakeIntensity, &game::var::mShakeDuration})
            qfl::Set(camera, *m, qfl::Real(kFxUnset));
    }
    // Pauses are counted and destroyed whether or not a camera is watched. Without the
    // destruction, one pause would be reported again at each later hand-out.
    const int32_t pauses = Number(Builtin("instance_number", {game::obj::o_HitPause.Ref()}));
    for (int32_t i = 0; i < pauses; ++i)
    {
        const RValue pause = Builtin("instance_find", {game::obj::o_HitPause.Ref(), qfl::Real(i)});
        FxSeen().push_back("pause " + FxText(Real(qfl::Get(qfl::ToObject(pause), game::var::mDuration))));
    }
    Builtin("instance_destroy", {game::obj::o_HitPause.Ref()});
}

// Spawn of a spy pool: a new instance of the pool's object (its Start run when it has one), noted.
void FxSpySpawn(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    // Noting first puts earlier camera work ahead of this spawn in the log. In the death case the
    // flash and shake are expected before the burst, and that order can be seen only because the
    // note is taken before the new instance is listed.
    FxNoteCameraAndPauses();
    const RValue type = qfl::Get(self, game::var::mType);
    // The far-off place shows up in the log when the manager sets no position of its own. An
    // effect described at (-1000,-1000), such as the anchored particles of event 7, was given an
    // anchor or nothing, while (40,100) was written by the manager.
    const RValue made =
        Builtin("instance_create_depth", {qfl::Real(-1000), qfl::Real(-1000), qfl::Real(0), type});
    QFLObject* instance = qfl::ToObject(made);
    // Start runs before the manager gets the instance, so what the manager sets afterwards wins.
    // It also puts the random draws made by Start ahead of the manager's, and a later check
    // depends on that order.
    if (qfl::Truth(Builtin("variable_instance_exists", {made, qfl::Text("Start")})))
    {
        RValue ignored;
        qfl::CallMember(instance, game::var::Start, instance, &ignored);
    }
    FxSpawned().push_back(made);
    // Only the number is noted, since the manager sets place, scale and colour after Spawn has
    // returned. A description written here would show the state after Start and none of what the
    // event did.
    FxSeen().push_back("#" + std::to_string(FxSpawned().size() - 1));
    *result = made;
}

// `pools` made of spies for every object the effect manager and the trail spawn; `camera` is the
// camera object whose changes the case log notes (none: null).
void FxSpyPools(gamefixture::Game& game, QFLObject* camera)
{
    // The name is looked up first and the function registered only if it isn't there yet, so
    // several tests can call this in one process. The camera may be null, in which case the log
    // holds hand-outs and pauses only.
    FxWatchedCamera() = camera;
    int32_t id = -1;
    if (!Code_Function_Find("test_fx_spy_spawn", &id)) Code_Function_Add("test_fx_spy_spawn", FxSpySpawn, 0);
    const RValue map = Builtin("ds_map_create");
    for (const int32_t object :
         {game::obj::o_GenericFx.index, game::obj::o_GenericBgFx.index, game::obj::o_JumpFx.index,
          game::obj::o_RunFx.index, game::obj::o_JumpedOverFx.index, game::obj::o_BurstFx.index,
          game::obj::o_DestroyedRotodisc.index, game::obj::o_DoubleJumpFx.index, game::obj::o_LandFx.index,
          game::obj::o_CollectibleFx1.index, game::obj::o_CollectibleFx2.index,
          game::obj::o_BarrageCollectibleFx1.index, game::obj::o_RotoFx.index,
          game::obj::o_HypeModeActivateFx.index, game::obj::o_HypeModeActivateOrb.index,
          game::obj::o_DoriziRazazParticles.index, game::obj::o_TrailFx.index})
    {
        // A Message struct serves as a bare container here: with mType and Spawn set it has all
        // that the spy itself reads. Spawn is called on the struct, so FxSpySpawn receives it as
        // self and finds there which object to create.
        const RValue spy = game.Keep(game.Call().frame.New(game::cls::Message));
        qfl::Set(qfl::ToObject(spy), game::var::mType, qfl::Real(object));
        qfl::Set(qfl::ToObject(spy), game::var::Spawn, gamefixture::BuiltinId("test_fx_spy_spawn"));
        Builtin("ds_map_set", {map, qfl::Real(object), spy});
    }
    // Both globals are needed. The map alone is not used while _poolsLive is false, as the test
    // without pools shows, and spawns would then be skipped without any message.
    qfl::SetGlobal(game::glob::pools, map);
    qfl::SetGlobal(game::glob::_poolsLive, qfl::Bool(true));
}
// The order matters. The instances go first, then the list, so numbering starts at #0 again. The
// note then sets the camera to the unset mark and removes pauses, but it adds lines of its own, so
// FxSeen has to be cleared last or the next case would begin with them.
void FxForgetSpawns()
{
    for (const RValue& made : FxSpawned())
        Builtin("instance_destroy", {made});
    FxSpawned().clear();
    FxNoteCameraAndPauses();
    FxSeen().clear();
}

// A spawned instance as the case tables write it: object, place, scales, blend, alpha, angle,
// speed, sprite and frame, then the members the manager sets that it has.
std::string FxDescribe(const RValue& made)
{
    // The text has a fixed order and spacing that the case tables copy literally, and the trail
    // test cuts it at " c" and searches it for " r30 ". A change of format here means changing all
    // of these expectations.
    QFLObject* i = qfl::ToObject(made);
    std::string text = gamefixture::TextOfValue(
        Builtin("object_get_name", {Builtin("variable_instance_get", {made, qfl::Text("object_index")})}));
    text +=
        " (" + FxText(FxBuiltin(i, game::builtin::x)) + "," + FxText(FxBuiltin(i, game::builtin::y)) + ")";
    text += " s" + FxText(FxBuiltin(i, game::builtin::image_xscale)) + "," +
            FxText(FxBuiltin(i, game::builtin::image_yscale));
    text += " c" + FxText(FxBuiltin(i, game::builtin::image_blend));
    text += " a" + FxText(FxBuiltin(i, game::builtin::image_alpha));
    text += " r" + FxText(FxBuiltin(i, game::builtin::image_angle));
    text += " v" + FxText(FxBuiltin(i, game::builtin::image_speed));
    text += " spr" + FxText(FxBuiltin(i, game::builtin::sprite_index));
    text += " f" + FxText(FxBuiltin(i, game::builtin::image_index));
    const std::pair<const char*, const qfl::MemberName*> members[] = {
        {"off", &game::var::mOffset},        {"vel", &game::var::mVel},
        {"shadow", &game::var::mDrawShadow}, {"shadowScale", &game::var::mShadowScale},
        {"targetY", &game::var::mTargetY},   {"flashing", &game::var::mIsFlashing},
        {"scaleAmt", &game::var::mScaleAmt}, {"angle", &game::var::mAngle},
    };
    // There are three outcomes: nothing is printed if the instance has no such member or holds
    // undefined, " anchor=" with the object's name if the anchor exists, and " anchor-" if it
    // holds something that isn't a live instance.
    const RValue anchor = qfl::Get(i, game::var::mAnchor);
    if (!qfl::IsUndefined(anchor) && anchor.Kind() != qfl::Unset().Kind())
        text +=
            FxExists(anchor)
                ? " anchor=" + gamefixture::TextOfValue(Builtin(
                                   "object_get_name",
                                   {Builtin("variable_instance_get", {anchor, qfl::Text("object_index")})}))
                : std::string(" anchor-");
    for (const auto& [label, member] : members)
    {
        const RValue value = qfl::Get(i, *member);
        // Effects that lack a member, or hold undefined in it, simply leave it out, so one
        // function can describe all the kinds of effect and a jump's line isn't filled with
        // members that only the landing dust has.
        if (qfl::IsUndefined(value) || value.Kind() == qfl::Unset().Kind()) continue;
        // The value's kind picks the form: an array prints as "vel[0,-55]", a bool as "shadow+" or
        // "shadow-", and a number directly after its label, as in "targetY74". A bool that became
        // a number would therefore fail the comparison even with the same truth.
        if (value.Kind() == VALUE_ARRAY)
            text += std::string(" ") + label + "[" + FxText(Real(FxArrayAt(value, 0))) + "," +
                    FxText(Real(FxArrayAt(value, 1))) + "]";
        else if (value.Kind() == VALUE_BOOL)
            text += std::string(" ") + label + (qfl::Truth(value) ? "+" : "-");
        else
            text += std::string(" ") + label + FxText(Real(value));
    }
    return text;
}

// What a case saw, with each hand-out written out as it stands after the manager's call.
std::vector<std::string> FxCaseLog()
{
    // This last note catches what came after the final spawn, such as the shake and pause that
    // follow the bursts of event 11. For an event that spawns nothing it is the only source of
    // lines.
    FxNoteCameraAndPauses();
    std::vector<std::string> log;
    // A leading "#" marks a hand-out, and the rest is its index: "#2" describes the third spawned
    // instance. The description is made now, so this has to be called while the instances still
    // exist, that is, before FxForgetSpawns.
    for (const std::string& line : FxSeen())
        log.push_back(line[0] == '#' ? FxDescribe(FxSpawned()[std::stoul(line.substr(1))]) : line);
    return log;
}

// The event id comes in as a script value and not as a C++ number, so a case can send it as an
// int64 as well as a real. The parameters may likewise be something other than a struct, such as
// -4.
RValue FxMessage(gamefixture::Game& game, const RValue& evt, const RValue& parameters)
{
    const RValue message = game.Call().frame.New(game::cls::Message);
    qfl::Set(qfl::ToObject(message), game::var::evt, evt);
    qfl::Set(qfl::ToObject(message), game::var::parameters, parameters);
    return message;
}
// A payload struct with the given numeric fields.
RValue FxPayload(gamefixture::Game& game,
                 const std::vector<std::pair<const qfl::MemberName*, RValue>>& fields)
{
    // Payloads are built along with the case tables, well before the event that uses them is sent,
    // so they are handed to Keep. The message from FxMessage goes straight into a call and is not.
    RValue payload;
    QFLObject* p = RValue_NewStruct(&payload);
    for (const auto& [member, value] : fields)
        qfl::Set(p, *member, value);
    return game.Keep(payload);
}
} // namespace

// ---- the assets -----------------------------------------------------------------------------------

namespace
{
// The objects the states draw themselves and that the engine must therefore leave undrawn: every
// descendant of the two effect roots and the after-image. Returns the names of those marked visible.
std::vector<std::string> FxVisibleStateDrawnObjects(int32_t count)
{
    std::vector<std::string> visible;
    // The bound is exclusive and may reach past the game's own objects. Indices with no object
    // behind them are skipped, which lets the range run on to a test object that sits at a higher
    // number.
    for (int32_t i = 0; i < count; ++i)
    {
        const RValue object = qfl::Real(i);
        if (!qfl::Truth(Builtin("object_exists", {object}))) continue;
        // The two roots and the after-image are compared by index, because the ancestor question
        // covers only their descendants. Leaving them out of the condition would let a root marked
        // visible go unnoticed.
        const bool underRoot =
            i == game::obj::o_BaseFx || i == game::obj::o_BgFx || i == game::obj::o_TrailFx ||
            qfl::Truth(Builtin("object_is_ancestor", {object, game::obj::o_BaseFx.Ref()})) ||
            qfl::Truth(Builtin("object_is_ancestor", {object, game::obj::o_BgFx.Ref()}));
        // The time pickup's trail draws itself (its own draw event), as the list gives it.
        if (underRoot && i != game::obj::o_TimeCollectibleTrail &&
            qfl::Truth(Builtin("object_get_visible", {object})))
            visible.push_back(gamefixture::TextOfValue(Builtin("object_get_name", {object})));
    }
    return visible;
}
} // namespace

TEST(GameEffects, TheEffectAndBackgroundAssetsReadBackFromTheDataFile)
{
    // An effect object marked visible in the test range: the check finds it.
    content::TestAssets assets;
    // Placed at index 101 under o_BgFx, it breaks the rule on purpose. The scan up to kObjectCount
    // stops before it, while the scan up to 102 takes it in, so the empty result of the first is
    // known not to come from a scan that finds nothing.
    datafile::ObjectEntry visibleFx;
    visibleFx.name = "o_TestVisibleFx";
    visibleFx.parent = game::obj::o_BgFx;
    visibleFx.visible = 1;
    assets.objects.emplace_back(101, visibleFx);
    gamefixture::Game game(assets);
    ASSERT_TRUE(game.Ready());
    EXPECT_EQ(FxVisibleStateDrawnObjects(content::kObjectCount), std::vector<std::string>{});
    EXPECT_EQ(FxVisibleStateDrawnObjects(102), std::vector<std::string>{"o_TestVisibleFx"});

    // The numbers are asset indices that code and data share, so a shift of one row shows up here
    // by name. In the parent column 6 is o_BaseFx, 7 is o_BgFx, 52 is o_RotoTrail and -1 stands
    // for no parent.
    struct ObjectCase
    {
        const char* name;
        int32_t index, parent;
        bool visible, persistent;
    };
    const ObjectCase objects[] = {
        {"o_BarrageCollectibleFx1", 4, 6, false, false},
        {"o_BaseFx", 6, -1, false, false},
        {"o_BgFx", 7, -1, false, false},
        {"o_BurstFx", 8, 6, false, false},
        {"o_CameraMan", 9, -1, true, false},
        {"o_CollectibleFx1", 12, 6, false, false},
        {"o_CollectibleFx2", 13, 6, false, false},
        {"o_CollectibleFx3", 14, 6, false, false},
        {"o_DestroyedRotodisc", 20, 6, false, false},
        {"o_DisappearFx", 21, 6, false, false},
        {"o_DoubleJumpFx", 22, 7, false, false},
        {"o_GenericBgFx", 26, 7, false, false},
        {"o_GenericFx", 27, 6, false, false},
        {"o_DoriziRazazParticles", 28, 6, false, false},
        {"o_HypeModeActivateFx", 31, 6, false, false},
        {"o_HypeModeActivateOrb", 32, 6, false, false},
        {"o_JumpFx", 35, 7, false, false},
        {"o_JumpedOverFx", 36, 6, false, false},
        {"o_LandFx", 37, 7, false, false},
        {"o_PhantomPlayerFx", 42, 6, false, false},
        {"o_PostProcessing", 46, -1, true, true},
        {"o_RunFx", 47, 7, false, false},
        {"o_RotoFx", 50, 6, false, false},
        {"o_RotoRedTrail", 51, 52, false, false},
        {"o_RotoTrail", 52, -1, false, false},
        {"o_ScreenBorder", 53, -1, true, true},
        {"o_SmokeFx", 57, 7, false, false},
        {"o_SpawnCollectibleFx", 58, 6, false, false},
        {"o_TimeCollectibleTrail", 62, -1, true, false},
        {"o_TrailFx", 64, -1, false, false},
    };
    for (const ObjectCase& c : objects)
    {
        SCOPED_TRACE(c.name);
        const RValue index = Builtin("asset_get_index", {qfl::Text(c.name)});
        EXPECT_EQ(Number(index), c.index);
        EXPECT_EQ(Number(Builtin("asset_get_type", {qfl::Text(c.name)})), 0) << "an object";
        EXPECT_EQ(Number(Builtin("object_get_parent", {index})), c.parent);
        EXPECT_EQ(qfl::Truth(Builtin("object_get_visible", {index})), c.visible);
        EXPECT_EQ(qfl::Truth(Builtin("object_get_persistent", {index})), c.persistent);
    }
    // The animation end that parks the two hype effects is listed (an empty one of their own).
    for (const content::ObjectRow& row : content::Objects())
        if (row.index == 20 || row.index == 32)
        {
            EXPECT_NE(std::string(row.events).find("7/7"), std::string::npos) << row.name;
        }

    // Origins are checked along with sizes because a sprite is placed by its origin. For a 16 x 16
    // frame, 8,8 is the centre; for the 140 x 64 backgrounds, 0,64 is the bottom-left corner; for
    // the 32 x 32 dog, 16,32 is the middle of the bottom edge.
    struct SpriteCase
    {
        const char* name;
        int32_t index, frames, width, height, xorigin, yorigin;
    };
    const SpriteCase sprites[] = {
        {"spr_swap_fx", 960, 4, 16, 16, 8, 8},
        {"spr_swap_fx_bg", 961, 4, 16, 16, 8, 8},
        {"spr_land_fx_glow", 962, 4, 16, 16, 8, 8},
        {"spr_barrage_count_outline", 963, 20, 16, 16, 8, 8},
        {"spr_music_bar", 965, 1, 4, 1, 0, 1},
        {"spr_panel_frame", 967, 1, 16, 16, 0, 0},
        {"spr_screen_noise", 969, 1, 64, 64, 0, 0},
        {"spr_hype_swap_to_8", 977, 2, 16, 16, 8, 16},
        {"spr_bg_classic", 978, 2, 140, 64, 0, 64},
        {"spr_bg_circus_sd", 1013, 2, 140, 64, 0, 64},
        {"spr_bg_generic", 1016, 2, 140, 64, 0, 64},
        {"spr_tile_rocky", 1017, 2, 16, 16, 0, 0},
        {"spr_sudden_death_bg", 1019, 1, 32, 32, 0, 0},
        {"spr_bgfx_holidays", 1025, 2, 140, 190, 0, 0},
        {"spr_bgfx_starfield", 1026, 2, 140, 190, 0, 0},
        {"spr_bgfx_dog", 1040, 3, 32, 32, 16, 32},
        {"spr_bgfx_circus_ray", 1042, 1, 1, 8, 0, 4},
        {"spr_fx_burst", 1070, 4, 16, 16, 8, 8},
        {"spr_fx_land", 1074, 4, 16, 16, 8, 8},
        {"spr_fx_collect1", 1078, 20, 16, 16, 8, 8},
        {"spr_fx_barrage_count", 1081, 20, 16, 16, 8, 8},
        {"spr_fx_time_trail", 1082, 3, 16, 16, 8, 8},
        {"spr_fx_roto_ghost", 1086, 2, 16, 16, 8, 8},
    };
    for (const SpriteCase& c : sprites)
    {
        SCOPED_TRACE(c.name);
        const RValue index = Builtin("asset_get_index", {qfl::Text(c.name)});
        EXPECT_EQ(Number(index), c.index);
        EXPECT_EQ(Number(Builtin("asset_get_type", {qfl::Text(c.name)})), 1) << "a sprite";
        EXPECT_EQ(Number(Builtin("sprite_get_number", {index})), c.frames);
        EXPECT_EQ(Number(Builtin("sprite_get_width", {index})), c.width);
        EXPECT_EQ(Number(Builtin("sprite_get_height", {index})), c.height);
        EXPECT_EQ(Number(Builtin("sprite_get_xoffset", {index})), c.xorigin);
        EXPECT_EQ(Number(Builtin("sprite_get_yoffset", {index})), c.yorigin);
    }
    // The glow plays in step with the dust it lies under.
    EXPECT_EQ(Number(Builtin("sprite_get_number", {game::spr::spr_land_fx_glow.Ref()})),
              Number(Builtin("sprite_get_number", {game::spr::spr_fx_land.Ref()})));

    // Sounds: the three tracks in the music group, the 52 effects and the spare in the effects group.
    int32_t effects = 0;
    // Going from index to name and back to the same index also shows that no two sounds share a
    // name. Three tracks, 52 counted effects and the one spare make 56 sounds; a further sound
    // would have to be counted here too.
    for (int32_t i = 0; i < content::kSoundCount; ++i)
    {
        SCOPED_TRACE(i);
        const RValue sound = qfl::Real(i);
        const std::string name = gamefixture::TextOfValue(Builtin("audio_get_name", {sound}));
        EXPECT_EQ(Number(Builtin("asset_get_index", {qfl::Text(name.c_str())})), i);
        EXPECT_EQ(Number(Builtin("asset_get_type", {qfl::Text(name.c_str())})), 2) << "a sound";
        EXPECT_EQ(Number(Builtin("audio_sound_get_audio_group", {sound})), i <= 2 ? 1 : 0) << name;
        effects += i > 2 && name != "snd_unused_52" ? 1 : 0;
    }
    EXPECT_EQ(effects, 52);
    for (const char* name : {"snd_music_ingame", "snd_music_phantom", "snd_music_title"})
        EXPECT_EQ(
            Number(Builtin("audio_sound_get_audio_group", {Builtin("asset_get_index", {qfl::Text(name)})})),
            1)
            << name;
}

// ---- the cameras ----------------------------------------------------------------------------------

TEST(GameEffects, TheBaseCameraRestsAtTheOriginAndTheFollowCameraKeepsItsTargetInsideTheDeadZone)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    const RValue view = qfl::GetBuiltin(g_pGlobal, game::builtin::view_camera, 0);
    // The size is set here so that the expected offsets follow from known numbers: half of 180 x
    // 320 is 90 x 160.
    Builtin("camera_set_view_size", {view, qfl::Real(180), qfl::Real(320)});

    // The arguments are fractions of the view size, and a missing or undefined one counts as a
    // half. So (0, 1) gives the offset (0, 320). The focus starts at the offset itself, which is
    // why the top left, focus minus offset, is (0, 0) in each row.
    struct InitCase
    {
        const char* what;
        std::vector<RValue> args;
        double ox, oy, left, top;
    };
    const InitCase inits[] = {
        {"no arguments", {}, 90, 160, 0, 0},
        {"undefined", {qfl::Undefined(), qfl::Undefined()}, 90, 160, 0, 0},
        {"the bottom-left corner", {qfl::Real(0), qfl::Real(1)}, 0, 320, 0, 0},
    };
    for (const InitCase& c : inits)
    {
        SCOPED_TRACE(c.what);
        const RValue camera = game.Keep(f.New(game::cls::BaseCamera));
        QFLObject* cam = qfl::ToObject(camera);
        // The call without arguments is made separately from the one that passes undefined twice,
        // because the callee sees a different argument count. Both have to end up at the centre.
        if (c.args.empty())
            f.CallMember(camera, game::var::Init);
        else
            f.CallMember(camera, game::var::Init, c.args[0], c.args[1]);
        const RValue offset = qfl::Get(cam, game::var::offset);
        EXPECT_EQ(Real(FxArrayAt(offset, 0)), c.ox);
        EXPECT_EQ(Real(FxArrayAt(offset, 1)), c.oy);
        EXPECT_EQ(FxNum(cam, game::var::x), c.ox);
        EXPECT_EQ(FxNum(cam, game::var::y), c.oy);
        f.CallMember(camera, game::var::Update);
        const RValue topLeft = f.CallMember(camera, game::var::GetTopLeft);
        EXPECT_EQ(Real(FxArrayAt(topLeft, 0)), c.left);
        EXPECT_EQ(Real(FxArrayAt(topLeft, 1)), c.top);
        // A moved focus: the camera's one top-left array written anew, nothing allocated.
        qfl::Set(cam, game::var::x, qfl::Real(c.ox + 10));
        // The count starts after an earlier GetTopLeft, so anything created on first use is
        // outside the measurement. Because the same array is rewritten, the values in topLeft had
        // to be read before this second call; afterwards topLeft and moved show the same numbers.
        const int64_t before = MemoryManager::ThreadAllocationCount();
        const RValue moved = f.CallMember(camera, game::var::GetTopLeft);
        EXPECT_EQ(MemoryManager::ThreadAllocationCount() - before, 0);
        EXPECT_EQ(Real(FxArrayAt(moved, 0)), c.left + 10);
        EXPECT_EQ(Real(FxArrayAt(moved, 1)), c.top);
    }
    // Each camera binds methods of its own.
    const RValue a = game.Keep(f.New(game::cls::BaseCamera)), b = game.Keep(f.New(game::cls::BaseCamera));
    EXPECT_FALSE(
        qfl::Equal(qfl::Get(qfl::ToObject(a), game::var::Init), qfl::Get(qfl::ToObject(b), game::var::Init)));

    // The follow rule: focus from (0, 0), one update towards the target.
    struct FollowCase
    {
        const char* what;
        double radius, tx, ty, x, y;
    };
    // The first row in numbers: the target at (30, 40) is 50 away, 30 more than the radius of 20,
    // so the focus moves 30 along (0.6, 0.8) and lands on (18, 24), exactly 20 short of the
    // target. The point (12, 16) is exactly 20 away and doesn't count as outside.
    const FollowCase follows[] = {
        {"outside the dead zone: dragged to its edge", 20, 30, 40, 18, 24},
        {"inside the dead zone: stays", 20, 10, 10, 0, 0},
        {"on the edge: stays", 20, 12, 16, 0, 0},
        {"radius 0: exactly on the target", 0, 30, 40, 30, 40},
    };
    for (const FollowCase& c : follows)
    {
        SCOPED_TRACE(c.what);
        const RValue camera = game.Keep(f.New(game::cls::FollowCamera));
        QFLObject* cam = qfl::ToObject(camera);
        EXPECT_TRUE(qfl::IsUndefined(qfl::Get(cam, game::var::mTarget)));
        // The first target snaps the focus onto itself; the one followed comes second.
        const RValue start = FxCreate(game, gamefixture::kListenerObject, 0, 0);
        // The focus has to begin at (0, 0), away from the target, or there would be no distance to
        // follow. A lone SetTarget with the real target would put the focus on it at once and all
        // four rows would pass without Update doing a thing.
        f.CallMember(camera, game::var::SetTarget, start, qfl::Real(c.radius));
        const RValue target = FxCreate(game, gamefixture::kListenerObject, c.tx, c.ty);
        f.CallMember(camera, game::var::SetTarget, target, qfl::Real(c.radius));
        EXPECT_EQ(FxNum(cam, game::var::x), 0) << "a second target does not move the focus";
        f.CallMember(camera, game::var::Update);
        EXPECT_NEAR(FxNum(cam, game::var::x), c.x, 1e-12);
        EXPECT_NEAR(FxNum(cam, game::var::y), c.y, 1e-12);
        // It is a base camera: the top left follows from the focus and the offset.
        const RValue topLeft = f.CallMember(camera, game::var::GetTopLeft);
        // Init was not called on this camera, so the expected offset is 0 and the top left equals
        // the focus.
        EXPECT_NEAR(Real(FxArrayAt(topLeft, 0)), c.x, 1e-12);
        // A target that is gone leaves the focus where it is.
        Builtin("instance_destroy", {target});
        Builtin("instance_destroy", {start});
        f.CallMember(camera, game::var::Update);
        EXPECT_NEAR(FxNum(cam, game::var::x), c.x, 1e-12);
    }

    // The debug draw: the base camera draws nothing, the follow camera its dead zone in red outline.
    const RValue follow = game.Keep(f.New(game::cls::FollowCamera));
    const RValue target = FxCreate(game, gamefixture::kListenerObject, 5, 7);
    f.CallMember(follow, game::var::SetTarget, target, qfl::Real(20));
    // Other shape calls are listed beside the expected one so that the counts below would notice
    // an extra circle, rectangle or line. Calls that are not in the list go unrecorded.
    BuiltinRecorder recorder({"draw_circle_color", "draw_circle", "draw_rectangle", "draw_line"});
    f.CallMember(a, game::var::OnDebugDraw);
    EXPECT_TRUE(recorder.Calls().empty());
    f.CallMember(follow, game::var::OnDebugDraw);
    ASSERT_EQ(recorder.Calls().size(), 1u);
    // The circle sits at the focus, which the first SetTarget put onto the target at (5, 7), with
    // the radius 20 given there. The colour 255 is red, as the lowest byte of a colour holds the
    // red channel, and it is passed for both the centre and the rim.
    const BuiltinRecorder::Call& circle = recorder.Calls()[0];
    EXPECT_EQ(circle.name, "draw_circle_color");
    EXPECT_EQ(
        std::vector<double>({circle.Real(0), circle.Real(1), circle.Real(2), circle.Real(3), circle.Real(4)}),
        std::vector<double>({5, 7, 20, 255, 255}));
    EXPECT_TRUE(qfl::Truth(circle.args[5])) << "an outline";
}

TEST(GameEffects, TheCameraObjectRegistersForDebugDrawAndRestsTheViewAtTheOrigin)
{
    SteadyFrameTime steady(kFxTick);
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    QFLObject* camera = FxCamera(game);
    ASSERT_NE(camera, nullptr);
    // The resting values. The last two give the size that shake strengths are measured against: a
    // strength of 0.01 means up to 0.01 * 180 = 1.8 sideways and 0.01 * 320 = 3.2 up or down.
    const std::pair<const qfl::MemberName*, double> members[] = {
        {&game::var::mShakeOffsetX, 0}, {&game::var::mShakeDuration, 0}, {&game::var::mShakeIntensity, 0},
        {&game::var::mRecoilX, 0},      {&game::var::mRealRecoilY, 0},   {&game::var::mRecoilSpeed, 20},
        {&game::var::mAlpha, 0},        {&game::var::mFadeSpeed, 0},     {&game::var::mColor, 0xFFFFFF},
        {&game::var::mShakeCamW, 180},  {&game::var::mShakeCamH, 320},
    };
    for (const auto& [member, value] : members)
        EXPECT_EQ(FxNum(camera, *member), value);
    // The debug console keeps a list of instances to call for debug drawing, and the camera is
    // looked up in it by its id. A find result of -1 means it isn't listed.
    QFLObject* console = qfl::ToObject(qfl::Global(game::glob::debugConsole));
    ASSERT_NE(console, nullptr);
    EXPECT_NE(Number(Builtin("ds_list_find_index", {qfl::Get(console, game::var::mDebugDrawObjs),
                                                    qfl::GetBuiltin(camera, game::builtin::id)})),
              -1);
    // Its debug draw is its camera's (the base camera's draws nothing).
    EXPECT_EQ(gamefixture::TextOfValue(Builtin("typeof", {qfl::Get(camera, game::var::OnDebugDraw)})),
              "method");
    // The view moved elsewhere comes back to the room's origin at the end step.
    const RValue view = qfl::GetBuiltin(camera, game::builtin::view_camera, 0);
    Builtin("camera_set_view_pos", {view, qfl::Real(33), qfl::Real(44)});
    game.Frames(1);
    EXPECT_EQ(FxViewX(camera), 0);
    EXPECT_EQ(Real(Builtin("camera_get_view_y", {view})), 0);
}

TEST(GameEffects, AShakeDrawsFullStrengthOffsetsUntilItsRealTimeIsUpThenExactlyZero)
{
    SteadyFrameTime steady(kFxTick);
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    QFLObject* camera = FxCamera(game);
    auto shake = [&](double intensity, double duration, const RValue& force)
    {
        // An undefined force leaves the third argument out altogether instead of passing
        // undefined, so the script's optional argument is exercised the way a two-argument caller
        // uses it.
        if (qfl::IsUndefined(force))
            f.Call(game::qfl_Script_camera_shake, qfl::Real(intensity), qfl::Real(duration));
        else
            f.Call(game::qfl_Script_camera_shake, qfl::Real(intensity), qfl::Real(duration), force);
    };
    auto offsets = [&] {
        return std::make_pair(FxNum(camera, game::var::mShakeOffsetX),
                              FxNum(camera, game::var::mShakeOffsetY));
    };

    shake(0.01, 0.25, qfl::Bool(true));
    std::set<double> xs;
    // After 15 frames, 15/64 = 0.234375 s have passed and one frame of the 0.25 s is left, so the
    // shake must still be running. The sixteenth frame, run after the loop, uses up the rest
    // exactly.
    for (int step = 1; step <= 15; ++step)
    {
        SCOPED_TRACE(step);
        game.Frames(1);
        const auto [x, y] = offsets();
        // The bounds stay the same from the first frame to the fifteenth: the offsets don't shrink
        // as time runs out. The upper end is excluded, as is usual for a random range of reals.
        EXPECT_GE(x, -1.8);
        EXPECT_LT(x, 1.8);
        EXPECT_GE(y, -3.2);
        EXPECT_LT(y, 3.2);
        xs.insert(x);
        // The view carries the offset (the base camera rests at the origin, no recoil).
        EXPECT_NEAR(FxViewX(camera), x, 1e-5) << "a float";
    }
    // Asking for more than ten different values out of fifteen leaves room for a repeat, while an
    // offset drawn once and held, or merely flipped in sign, would fail.
    EXPECT_GT(xs.size(), 10u) << "drawn afresh every frame";
    game.Frames(1);
    EXPECT_EQ(offsets(), std::make_pair(0.0, 0.0)) << "0.25 s of 1/64 s frames used up";
    EXPECT_EQ(FxViewX(camera), 0);
    game.Frames(3);
    EXPECT_EQ(offsets(), std::make_pair(0.0, 0.0));

    // A shake that is showing is left alone by one that is not forced.
    shake(0.01, 1, qfl::Bool(true));
    game.Frames(2);
    // A precondition for what follows: whether a shake counts as showing is decided by the offsets
    // and not by the time left. With offsets of 0 the unforced calls below would be accepted and
    // the check would say nothing about them being refused.
    ASSERT_NE(offsets(), std::make_pair(0.0, 0.0));
    const double left = FxNum(camera, game::var::mShakeDuration);
    shake(0.5, 9, qfl::Undefined());
    shake(0.5, 9, qfl::Bool(false));
    EXPECT_EQ(FxNum(camera, game::var::mShakeIntensity), 0.01);
    EXPECT_EQ(FxNum(camera, game::var::mShakeDuration), left);
    // A forced shake of 0 silences it for its own time.
    shake(0, 0.25, qfl::Bool(true));
    // The silent shake counts its own time down even though it shows nothing: after five frames
    // 0.25 - 5/64 = 0.171875 s remain. It also leaves the offsets at 0, which the last check of
    // this test builds on.
    for (int step = 0; step < 5; ++step)
    {
        game.Frames(1);
        EXPECT_EQ(offsets(), std::make_pair(0.0, 0.0)) << step;
    }
    EXPECT_DOUBLE_EQ(FxNum(camera, game::var::mShakeDuration), 0.25 - 5 * kFxDt2);
    // Right after a forced one (offsets still 0) an unforced one replaces it.
    shake(0.02, 0.5, qfl::Bool(true));
    shake(0.03, 0.75, qfl::Undefined());
    EXPECT_EQ(FxNum(camera, game::var::mShakeIntensity), 0.03);
    EXPECT_EQ(FxNum(camera, game::var::mShakeDuration), 0.75);
}

TEST(GameEffects, AFlashFadesInRealTimeKeepsItsColourAndCoversTheWholeGui)
{
    SteadyFrameTime steady(kFxTick);
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    QFLObject* camera = FxCamera(game);
    // The arguments are alpha, duration and colour, and the fade speed is alpha over duration,
    // here 0.75 per second. Each frame takes off 0.75/64, which a double holds exactly, so 32
    // frames give 0.375 and 64 frames give 0 with no remainder.
    f.Call(game::qfl_Script_camera_flash, qfl::Real(0.75), qfl::Real(1), qfl::Real(14935011));
    EXPECT_EQ(FxNum(camera, game::var::mAlpha), 0.75);
    EXPECT_EQ(FxNum(camera, game::var::mColor), 14935011);
    game.Frames(32);
    EXPECT_DOUBLE_EQ(FxNum(camera, game::var::mAlpha), 0.375) << "half a second";
    game.Frames(32);
    EXPECT_EQ(FxNum(camera, game::var::mAlpha), 0) << "one second";
    game.Frames(2);
    EXPECT_EQ(FxNum(camera, game::var::mAlpha), 0) << "never below 0";
    // Two arguments: the colour of the flash before.
    f.Call(game::qfl_Script_camera_flash, qfl::Real(0.5), qfl::Real(0.5));
    EXPECT_EQ(FxNum(camera, game::var::mColor), 14935011);
    EXPECT_EQ(FxNum(camera, game::var::mFadeSpeed), 1);

    // Draw GUI: the colour and alpha over the GUI's whole size, then white and opaque again.
    {
        BuiltinRecorder recorder({"draw_set_colour", "draw_set_alpha", "draw_rectangle"});
        QFLObject* other = camera;
        // The event is called directly and no frame is run, so the recorder sees only the camera's
        // drawing and nothing else that draws in the GUI pass. It also keeps the alpha at 0.5,
        // since no step gets to fade it.
        game::qfl_Object_o_CameraMan_Draw_64(camera, other);
        const double w = Real(Builtin("display_get_gui_width")), h = Real(Builtin("display_get_gui_height"));
        ASSERT_EQ(recorder.Names(),
                  (std::vector<std::string>{"draw_set_colour", "draw_set_alpha", "draw_rectangle",
                                            "draw_set_alpha", "draw_set_colour"}));
        EXPECT_EQ(recorder.Calls()[0].Real(0), 14935011);
        EXPECT_EQ(recorder.Calls()[1].Real(0), 0.5);
        const BuiltinRecorder::Call& fill = recorder.Calls()[2];
        EXPECT_EQ(std::vector<double>({fill.Real(0), fill.Real(1), fill.Real(2), fill.Real(3)}),
                  std::vector<double>({0, 0, w, h}));
        EXPECT_FALSE(qfl::Truth(fill.args[4])) << "filled";
        // Alpha and colour are drawing state that outlasts the event. If they were left at 0.5 and
        // grey, whatever draws next in the GUI would come out tinted and half transparent.
        EXPECT_EQ(recorder.Calls()[3].Real(0), 1);
        EXPECT_EQ(recorder.Calls()[4].Real(0), 0xFFFFFF);
        // No flash, no drawing.
        recorder.Clear();
        qfl::Set(camera, game::var::mAlpha, qfl::Real(0));
        game::qfl_Object_o_CameraMan_Draw_64(camera, other);
        EXPECT_TRUE(recorder.Calls().empty());
    }

    // A flash of no length ends at once instead of leaving a NaN alpha behind.
    for (const double duration : {0.0, -1.0})
    {
        SCOPED_TRACE(duration);
        f.Call(game::qfl_Script_camera_flash, qfl::Real(0.6), qfl::Real(duration), qfl::Real(255));
        EXPECT_EQ(FxNum(camera, game::var::mAlpha), 0);
        // With a duration of 0 or less no speed can be worked out, so both speed and alpha become
        // 0 and nothing is drawn. The colour is still taken over, and a later flash without a
        // colour would use it.
        EXPECT_EQ(FxNum(camera, game::var::mFadeSpeed), 0);
        EXPECT_EQ(FxNum(camera, game::var::mColor), 255);
        game.Frames(1);
        EXPECT_EQ(FxNum(camera, game::var::mAlpha), 0);
    }
}

TEST(GameEffects, ARecoilEasesInAndDecaysOnGameTimeAndStandsStillInAHitPause)
{
    SteadyFrameTime steady(16'667);
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    QFLObject* camera = FxCamera(game);
    f.Call(game::qfl_Script_camera_recoil, qfl::Real(10), qfl::Real(0));
    EXPECT_EQ(FxNum(camera, game::var::mRecoilX), 10);
    EXPECT_NEAR(FxNum(camera, game::var::mRecoilY), 0, 1e-12);
    // With speed 20 and 1/60 s per frame each step works in thirds. mRecoilX first loses a third,
    // 10 to 6.667, then mRealRecoilX moves a third of the way towards it, 0 to 2.222. Next come
    // 4.444 and 2.963, then 2.963 and 2.963, after which the shown value follows the other down:
    // 2.634, 2.195.
    for (const double expected : {2.222, 2.963, 2.963, 2.634, 2.195})
    {
        game.Frames(1);
        EXPECT_NEAR(FxNum(camera, game::var::mRealRecoilX), expected, 1e-3);
        EXPECT_NEAR(FxViewX(camera), expected, 1e-3);
    }
    // Upwards is a negative y.
    f.Call(game::qfl_Script_camera_recoil, qfl::Real(4), qfl::Real(90));
    EXPECT_NEAR(FxNum(camera, game::var::mRecoilY), -4, 1e-12);

    // In a hit pause (dt 0, dt2 still running) the shake and the flash go on, the recoil freezes.
    f.Call(game::qfl_Script_camera_recoil, qfl::Real(10), qfl::Real(0));
    // The new recoil replaces the one before and doesn't add to it: mRecoilX is expected to be
    // exactly 10 although some of the first recoil was left. The value on show is kept to compare
    // with after the pause.
    const double real = FxNum(camera, game::var::mRealRecoilX);
    f.Call(game::qfl_Script_camera_shake, qfl::Real(0.01), qfl::Real(1), qfl::Bool(true));
    f.Call(game::qfl_Script_camera_flash, qfl::Real(0.5), qfl::Real(1));
    // The pause is far longer than the three frames that follow, so each of them runs with dt at
    // 0. It is destroyed by hand below and not waited for.
    f.Call(game::qfl_Script_trigger_hit_pause, qfl::Real(10));
    game.Frames(3);
    EXPECT_EQ(Real(qfl::Global(game::glob::dt)), 0);
    EXPECT_EQ(FxNum(camera, game::var::mRecoilX), 10);
    EXPECT_EQ(FxNum(camera, game::var::mRealRecoilX), real);
    EXPECT_LT(FxNum(camera, game::var::mShakeDuration), 1);
    EXPECT_LT(FxNum(camera, game::var::mAlpha), 0.5);
    Builtin("instance_destroy", {game::obj::o_HitPause.Ref()});

    // Without a camera object the commands change nothing and raise nothing.
    Builtin("instance_destroy", {game::obj::o_CameraMan.Ref()});
    ConsoleCapture console;
    f.Call(game::qfl_Script_camera_shake, qfl::Real(0.01), qfl::Real(1), qfl::Bool(true));
    f.Call(game::qfl_Script_camera_flash, qfl::Real(0.5), qfl::Real(1), qfl::Real(255));
    f.Call(game::qfl_Script_camera_recoil, qfl::Real(10), qfl::Real(0));
    game.Frames(1);
    // Searching for "rror" finds both "Error" and "error" without caring about the case of the
    // first letter. The whole console text is printed if it turns up.
    EXPECT_EQ(console.Text().find("rror"), std::string::npos) << console.Text();
    EXPECT_EQ(Number(Builtin("instance_number", {game::obj::o_CameraMan.Ref()})), 0);
}

// ---- the effect manager ---------------------------------------------------------------------------

TEST(GameEffects, TheEffectManagerSpawnsShakesFlashesAndPausesByEventId)
{
    playerfield::PlayerField field;
    ASSERT_TRUE(field.Ready());
    gamefixture::Game& game = field.game;
    auto& f = game.Call().frame;
    QFLObject* player = qfl::ToObject(field.Player(80, 190));
    ASSERT_NE(player, nullptr);
    const RValue disc = field.Disc(30, 120);
    // The camera must be the one made here, as the spies keep its pointer for the rest of the
    // test. Another FxCamera call later on would destroy it and leave the notes reading an
    // instance that is gone.
    FxSpyPools(game, FxCamera(game));
    FxForgetSpawns();
    const RValue manager = game.Keep(f.New(game::cls::FXManager));
    EXPECT_EQ(Real(qfl::Get(qfl::ToObject(manager), game::var::mMode)), 0);
    // With fixed results the table can name exact numbers: random_range gives 3 and choose gives
    // -1. The particle of event 25, sent to (40,100), is thus expected at (43,103) with frame 3,
    // and the disc remains of event 11 at angle 3.
    BuiltinRecorder recorder({"random_range", "choose"});
    recorder.Script("random_range", qfl::Real(3));
    recorder.Script("choose", qfl::Real(-1));
    const double px = FxBuiltin(player, game::builtin::x);
    const double bx =
        (FxBuiltin(player, game::builtin::bbox_left) + FxBuiltin(player, game::builtin::bbox_right)) / 2;
    const double by =
        (FxBuiltin(player, game::builtin::bbox_top) + FxBuiltin(player, game::builtin::bbox_bottom)) / 2;
    ASSERT_EQ(px, 80);

    // One destroyed disc as event 11 receives it: place, sprite and frame. The entry (10, 20,
    // 1050, 1) comes back in the log as a burst at (10,20) and an o_DestroyedRotodisc there with
    // spr1050 and f1.
    auto entry = [&](double x, double y, double sprite, double frame)
    {
        const RValue e = Builtin("array_create", {qfl::Real(4)});
        const double values[] = {x, y, sprite, frame};
        for (int32_t k = 0; k < 4; ++k)
            Builtin("array_set", {e, qfl::Real(k), qfl::Real(values[k])});
        return e;
    };
    const RValue three = Builtin("array_create", {qfl::Real(3)});
    Builtin("array_set", {three, qfl::Real(0), entry(10, 20, 1050, 1)});
    Builtin("array_set", {three, qfl::Real(1), entry(30, 40, 1051, 0)});
    Builtin("array_set", {three, qfl::Real(2), entry(50, 60, 1050, 0)});
    // Used for events that carry no payload. There is no struct to read from, so those rows must
    // take what they need from the player or the camera; the double jump, for instance, appears at
    // the player's (80,190).
    const RValue none = qfl::Real(-4);
    using P = std::vector<std::pair<const qfl::MemberName*, RValue>>;
    const RValue at = FxPayload(game, P{{&game::var::x, qfl::Real(40)}, {&game::var::y, qfl::Real(100)}});

    // One row is one message sent to the same manager, with the settings it reads put in place
    // beforehand. Each row states all of them, so no row depends on what an earlier one left
    // behind.
    struct EventCase
    {
        const char* what;
        // Mode 1 is the one the rows call phantom. It enlarges some effects by 1.2, so the run
        // dust becomes -1.2,1.2, and it drops the disc remains of event 11. The landing dust keeps
        // its size: the row with two discs runs in mode 1 and still expects a scale of 1.
        double mode;
        RValue evt, parameters;
        // The first is the player's mVisible: the character change throws no particles from a
        // player who is hidden. The second is the saved barrageFX setting; with it off, the hype
        // start keeps its flash, shake and pause and loses only its effects.
        bool visible, barrageFX;
        // The saved shake amount scales the strength and leaves the duration alone. A shake of
        // 0.01 at amount 0.5 is logged as "shake 0.005 0.2", and at amount 0 as a strength of 0
        // for the same time.
        double shakeAmount;
        // The full log in order, so a missing, extra or swapped line fails the case. An empty list
        // states that the event does nothing at all.
        std::vector<std::string> expected;
    };
    // Some numbers worked out. Event 7 sends six particles 60 degrees apart at speed 55, hence 55
    // * 0.866 = 47.6314, and six behind at 50. Event 19 shows frame amount - 1 and scales by 1 +
    // 0.25 * (amount - 1) / 19: 15 gives 1.1842, 20 gives 1.25 and 39 gives 1.5. Landing dust
    // stands 11 to each side of the player's x of 80. Event 11 shakes and pauses once, however
    // many entries it gets.
    const EventCase cases[] = {
        {"7: character change",
         0,
         qfl::Real(7),
         FxPayload(game, P{{&game::var::anchor, qfl::GetBuiltin(player, game::builtin::id)}}),
         true,
         true,
         1,
         {"o_GenericFx (-1000,-1000) s1,1 c16777215 a1 r0 v1 spr960 f0 anchor=o_Player off[-1,-10] "
          "vel[0,-55]",
          "o_GenericFx (-1000,-1000) s1,1 c16777215 a1 r0 v1 spr960 f0 anchor=o_Player off[-1,-10] "
          "vel[-47.6314,-27.5]",
          "o_GenericFx (-1000,-1000) s1,1 c16777215 a1 r0 v1 spr960 f0 anchor=o_Player off[-1,-10] "
          "vel[-47.6314,27.5]",
          "o_GenericFx (-1000,-1000) s1,1 c16777215 a1 r0 v1 spr960 f0 anchor=o_Player off[-1,-10] vel[0,55]",
          "o_GenericFx (-1000,-1000) s1,1 c16777215 a1 r0 v1 spr960 f0 anchor=o_Player off[-1,-10] "
          "vel[47.6314,27.5]",
          "o_GenericFx (-1000,-1000) s1,1 c16777215 a1 r0 v1 spr960 f0 anchor=o_Player off[-1,-10] "
          "vel[47.6314,-27.5]",
          "o_GenericBgFx (-1000,-1000) s1,1 c11201422 a0.65 r0 v1 spr961 f0 anchor=o_Player off[-1,-10] "
          "vel[50,0]",
          "o_GenericBgFx (-1000,-1000) s1,1 c11201422 a0.65 r0 v1 spr961 f0 anchor=o_Player off[-1,-10] "
          "vel[25,-43.3013]",
          "o_GenericBgFx (-1000,-1000) s1,1 c11201422 a0.65 r0 v1 spr961 f0 anchor=o_Player off[-1,-10] "
          "vel[-25,-43.3013]",
          "o_GenericBgFx (-1000,-1000) s1,1 c11201422 a0.65 r0 v1 spr961 f0 anchor=o_Player off[-1,-10] "
          "vel[-50,0]",
          "o_GenericBgFx (-1000,-1000) s1,1 c11201422 a0.65 r0 v1 spr961 f0 anchor=o_Player off[-1,-10] "
          "vel[-25,43.3013]",
          "o_GenericBgFx (-1000,-1000) s1,1 c11201422 a0.65 r0 v1 spr961 f0 anchor=o_Player off[-1,-10] "
          "vel[25,43.3013]"}},
        {"7: invisible anchor",
         0,
         qfl::Real(7),
         FxPayload(game, P{{&game::var::anchor, qfl::GetBuiltin(player, game::builtin::id)}}),
         false,
         true,
         1,
         {}},
        {"8: jump",
         0,
         qfl::Real(8),
         at,
         true,
         true,
         1,
         {"o_JumpFx (40,100) s1,1 c16777215 a1 r0 v1 spr1072 f0"}},
        {"8: jump, phantom",
         1,
         qfl::Real(8),
         at,
         true,
         true,
         1,
         {"o_JumpFx (40,100) s1.2,1.2 c16777215 a1 r0 v1 spr1072 f0"}},
        {"9: run, facing 1",
         0,
         qfl::Real(9),
         FxPayload(game, P{{&game::var::x, qfl::Real(40)},
                           {&game::var::y, qfl::Real(100)},
                           {&game::var::facing, qfl::Real(1)}}),
         true,
         true,
         1,
         {"o_RunFx (40,100) s-1,1 c16777215 a1 r0 v1 spr1071 f0"}},
        {"9.0 as an int64, phantom",
         1,
         RValue::MakeInt64(9),
         FxPayload(game, P{{&game::var::x, qfl::Real(40)},
                           {&game::var::y, qfl::Real(100)},
                           {&game::var::facing, qfl::Real(1)}}),
         true,
         true,
         1,
         {"o_RunFx (40,100) s-1.2,1.2 c16777215 a1 r0 v1 spr1071 f0"}},
        {"10: cleared disc",
         0,
         qfl::Real(10),
         FxPayload(game, P{{&game::var::target, disc}}),
         true,
         true,
         1,
         {"o_JumpedOverFx (30,120) s1,1 c16777215 a1 r0 v1 spr1075 f0 anchor=o_Roto", "shake 0.0025 0.15"}},
        {"11: three entries in hype mode",
         0,
         qfl::Real(11),
         FxPayload(game, P{{&game::var::array, three}, {&game::var::hypeMode, qfl::Bool(true)}}),
         true,
         true,
         1,
         {"o_BurstFx (10,20) s1,1 c3163848 a1 r0 v1 spr1070 f0",
          "o_DestroyedRotodisc (10,20) s1,1 c4408642 a1 r3 v1 spr1050 f1",
          "o_BurstFx (10,20) s1.75,1.75 c1710618 a1 r0 v0.8 spr1070 f0",
          "o_BurstFx (30,40) s1,1 c3163848 a1 r0 v1 spr1070 f0",
          "o_DestroyedRotodisc (30,40) s1,1 c4408642 a1 r3 v1 spr1051 f0",
          "o_BurstFx (30,40) s1.75,1.75 c1710618 a1 r0 v0.8 spr1070 f0",
          "o_BurstFx (50,60) s1,1 c3163848 a1 r0 v1 spr1070 f0",
          "o_DestroyedRotodisc (50,60) s1,1 c4408642 a1 r3 v1 spr1050 f0",
          "o_BurstFx (50,60) s1.75,1.75 c1710618 a1 r0 v0.8 spr1070 f0", "shake 0.0065 0.175",
          "pause 0.035"}},
        {"11: phantom, no hype",
         1,
         qfl::Real(11),
         FxPayload(game, P{{&game::var::array, three}, {&game::var::hypeMode, qfl::Bool(false)}}),
         true,
         true,
         1,
         {"o_BurstFx (10,20) s1.2,1.2 c3163848 a1 r0 v1 spr1070 f0",
          "o_BurstFx (30,40) s1.2,1.2 c3163848 a1 r0 v1 spr1070 f0",
          "o_BurstFx (50,60) s1.2,1.2 c3163848 a1 r0 v1 spr1070 f0", "shake 0.0065 0.175", "pause 0.035"}},
        {"11: no array",
         0,
         qfl::Real(11),
         FxPayload(game, P{{&game::var::array, qfl::Real(5)}, {&game::var::hypeMode, qfl::Bool(true)}}),
         true,
         true,
         1,
         {"shake 0.0065 0.175", "pause 0.035"}},
        {"13: double jump, phantom",
         1,
         qfl::Real(13),
         none,
         true,
         true,
         1,
         {"o_DoubleJumpFx (80,190) s1.2,1.2 c16777215 a1 r0 v1 spr1073 f0"}},
        {"14: death, phantom",
         1,
         qfl::Real(14),
         none,
         true,
         true,
         1,
         {"flash 0.75 0.75 14935011", "shake 0.01 0.25",
          "o_BurstFx (79.5,181.5) s1.5,1.5 c1710618 a1 r0 v1 spr1070 f0"}},
        {"16: no disc",
         0,
         qfl::Real(16),
         FxPayload(game, P{{&game::var::rotoCount, qfl::Real(0)}}),
         true,
         true,
         1,
         {"o_LandFx (91,190) s1,1 c16777215 a1 r0 v1 spr1074 f0 shadow- shadowScale1",
          "o_LandFx (69,190) s-1,1 c16777215 a1 r0 v1 spr1074 f0 shadow- shadowScale1"}},
        {"16: one disc",
         0,
         qfl::Real(16),
         FxPayload(game, P{{&game::var::rotoCount, qfl::Real(1)}}),
         true,
         true,
         1,
         {"o_LandFx (91,190) s1,1 c16777215 a1 r0 v1 spr1074 f0 shadow+ shadowScale1.35",
          "o_LandFx (69,190) s-1,1 c16777215 a1 r0 v1 spr1074 f0 shadow+ shadowScale1.35"}},
        {"16: two discs",
         1,
         qfl::Real(16),
         FxPayload(game, P{{&game::var::rotoCount, qfl::Real(2)}}),
         true,
         true,
         1,
         {"o_LandFx (91,190) s1,1 c16777215 a1 r0 v1 spr1074 f0 shadow+ shadowScale1.75",
          "o_LandFx (69,190) s-1,1 c16777215 a1 r0 v1 spr1074 f0 shadow+ shadowScale1.75"}},
        {"16: three discs",
         0,
         qfl::Real(16),
         FxPayload(game, P{{&game::var::rotoCount, qfl::Real(3)}}),
         true,
         true,
         1,
         {"o_LandFx (91,190) s1,1 c16777215 a1 r0 v1 spr1074 f0 shadow+ shadowScale2.05",
          "o_LandFx (69,190) s-1,1 c16777215 a1 r0 v1 spr1074 f0 shadow+ shadowScale2.05"}},
        {"17: time pickup",
         0,
         qfl::Real(17),
         at,
         true,
         true,
         1,
         {"o_CollectibleFx1 (40,90) s1,1 c16777215 a1 r0 v1 spr1078 f0",
          "o_CollectibleFx2 (40,100) s1,1 c16777215 a1 r0 v1 spr1079 f0"}},
        {"18: barrage pickup",
         0,
         qfl::Real(18),
         at,
         true,
         true,
         1,
         {"o_CollectibleFx2 (40,100) s1,1 c16777215 a1 r0 v1 spr1079 f0"}},
        {"19: amount 1",
         0,
         qfl::Real(19),
         FxPayload(game, P{{&game::var::x, qfl::Real(40)},
                           {&game::var::y, qfl::Real(100)},
                           {&game::var::amt, qfl::Real(1)}}),
         true,
         true,
         1,
         {"o_BarrageCollectibleFx1 (40,86) s1.5,1 c2411485 a1 r0 v0 spr1081 f0 targetY74 flashing- "
          "scaleAmt1"}},
        {"19: amount 15",
         0,
         qfl::Real(19),
         FxPayload(game, P{{&game::var::x, qfl::Real(40)},
                           {&game::var::y, qfl::Real(100)},
                           {&game::var::amt, qfl::Real(15)}}),
         true,
         true,
         1,
         {"o_BarrageCollectibleFx1 (40,86) s1.5,1 c2411485 a1 r0 v0 spr1081 f14 targetY74 flashing+ "
          "scaleAmt1.1842"}},
        {"19: amount 20",
         0,
         qfl::Real(19),
         FxPayload(game, P{{&game::var::x, qfl::Real(40)},
                           {&game::var::y, qfl::Real(100)},
                           {&game::var::amt, qfl::Real(20)}}),
         true,
         true,
         1,
         {"o_BarrageCollectibleFx1 (40,86) s1.5,1 c2411485 a1 r0 v0 spr1081 f19 targetY74 flashing+ "
          "scaleAmt1.25"}},
        {"19: amount 39",
         0,
         qfl::Real(19),
         FxPayload(game, P{{&game::var::x, qfl::Real(40)},
                           {&game::var::y, qfl::Real(100)},
                           {&game::var::amt, qfl::Real(39)}}),
         true,
         true,
         1,
         {"o_BarrageCollectibleFx1 (40,86) s1.5,1 c2411485 a1 r0 v0 spr1081 f38 targetY74 flashing+ "
          "scaleAmt1.5"}},
        {"20: disc strike",
         0,
         qfl::Real(20),
         FxPayload(game, P{{&game::var::x, qfl::Real(40)},
                           {&game::var::y, qfl::Real(100)},
                           {&game::var::angle, qfl::Real(135)}}),
         true,
         true,
         1,
         {"o_RotoFx (40,100) s1,1 c16777215 a1 r135 v1 spr1083 f0"}},
        {"22: time up", 0, qfl::Real(22), none, true, true, 1, {"flash 0.8 1.6 15791856", "shake 0.015 0.2"}},
        {"22: time up, shakes off",
         0,
         qfl::Real(22),
         none,
         true,
         true,
         0,
         {"flash 0.8 1.6 15791856", "shake 0 0.2"}},
        {"23: hype start, barrage effects off",
         0,
         qfl::Real(23),
         none,
         true,
         false,
         1,
         {"flash 0.35 0.4667 14935011", "shake 0.01 0.2", "pause 0.015"}},
        {"23: hype start",
         0,
         qfl::Real(23),
         none,
         true,
         true,
         0.5,
         {"flash 0.35 0.4667 14935011", "shake 0.005 0.2", "pause 0.015",
          "o_HypeModeActivateFx (-1000,-1000) s1.5,1.5 c16777215 a1 r0 v1 spr1088 f0",
          "o_HypeModeActivateOrb (80,190) s1,1 c16777215 a1 r0 v1 spr1089 f0 angle0",
          "o_HypeModeActivateOrb (80,190) s1,1 c16777215 a1 r0 v1 spr1089 f0 angle30",
          "o_HypeModeActivateOrb (80,190) s1,1 c16777215 a1 r0 v1 spr1089 f0 angle60",
          "o_HypeModeActivateOrb (80,190) s1,1 c16777215 a1 r0 v1 spr1089 f0 angle90",
          "o_HypeModeActivateOrb (80,190) s1,1 c16777215 a1 r0 v1 spr1089 f0 angle120",
          "o_HypeModeActivateOrb (80,190) s1,1 c16777215 a1 r0 v1 spr1089 f0 angle150",
          "o_HypeModeActivateOrb (80,190) s1,1 c16777215 a1 r0 v1 spr1089 f0 angle180",
          "o_HypeModeActivateOrb (80,190) s1,1 c16777215 a1 r0 v1 spr1089 f0 angle210",
          "o_HypeModeActivateOrb (80,190) s1,1 c16777215 a1 r0 v1 spr1089 f0 angle240",
          "o_HypeModeActivateOrb (80,190) s1,1 c16777215 a1 r0 v1 spr1089 f0 angle270",
          "o_HypeModeActivateOrb (80,190) s1,1 c16777215 a1 r0 v1 spr1089 f0 angle300",
          "o_HypeModeActivateOrb (80,190) s1,1 c16777215 a1 r0 v1 spr1089 f0 angle330"}},
        {"25: character particles",
         0,
         qfl::Real(25),
         at,
         true,
         true,
         1,
         {"o_DoriziRazazParticles (43,103) s-1,-1 c16777215 a1 r0 v0 spr1090 f3"}},
        {"54: tutorial step", 0, qfl::Real(54), none, true, true, 1, {"flash 0.8 1.6 14935011"}},
        {"12: not in the table", 0, qfl::Real(12), at, true, true, 1, {}},
        {"55: not in the table", 0, qfl::Real(55), at, true, true, 1, {}},
    };
    QFLObject* saveData = qfl::ToObject(qfl::Global(game::glob::saveData));
    for (const EventCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clearing comes before the settings and before the recorder, because it touches the
        // camera and destroys instances. After it the camera holds the unset marks, against which
        // the event's changes are seen.
        FxForgetSpawns();
        qfl::Set(qfl::ToObject(manager), game::var::mMode, qfl::Real(c.mode));
        qfl::Set(player, game::var::mVisible, qfl::Bool(c.visible));
        qfl::Set(saveData, game::var::barrageFX, qfl::Bool(c.barrageFX));
        qfl::Set(saveData, game::var::camShakeAmt, qfl::Real(c.shakeAmount));
        // A shake is showing: only a forced one replaces it.
        qfl::Set(FxWatchedCamera(), game::var::mShakeOffsetX, qfl::Real(1));
        // Clearing drops the recorded calls only. The scripted results 3 and -1 stay in force, as
        // each row of the table counts on them.
        recorder.Clear();
        f.CallMember(manager, game::var::OnEvent, FxMessage(game, c.evt, c.parameters));
        const std::vector<std::string> log = FxCaseLog();
        // On a mismatch the actual log is printed in the form of the table's string literals, one
        // quoted line each, so it can be compared with the source row directly.
        std::string dump;
        for (const std::string& line : log)
            dump += "            \"" + line + "\",\n";
        EXPECT_EQ(log, c.expected) << dump;
    }
    // The death burst's place is the centre of the player's box.
    EXPECT_EQ(bx, 79.5);
    EXPECT_EQ(by, 181.5);

    // The random draws: the ghost's angle in [1, 360), the particles' offsets in [-9, 9], each after
    // the draws of the instance's own Start (the particle's life and rise, the ghost's speeds and spin).
    FxForgetSpawns();
    recorder.Clear();
    f.CallMember(manager, game::var::OnEvent, FxMessage(game, qfl::Real(25), at));
    f.CallMember(
        manager, game::var::OnEvent,
        FxMessage(game, qfl::Real(11),
                  FxPayload(game, P{{&game::var::array, three}, {&game::var::hypeMode, qfl::Bool(true)}})));
    std::vector<std::string> draws;
    for (const BuiltinRecorder::Call& call : recorder.CallsOf("random_range"))
        draws.push_back(FxText(call.Real(0)) + ".." + FxText(call.Real(1)));
    // Sixteen draws in all. The particle of event 25 makes four, two in Start and two for its
    // offsets. Each of the three entries of event 11 makes four more, three in Start and then the
    // angle. The order is checked too, so a draw moved from one place to another is noticed.
    EXPECT_EQ(draws, (std::vector<std::string>{"0.3..0.7", "-5..-3", "-9..9", "-9..9", "50..100", "180..220",
                                               "800..1000", "1..360", "50..100", "180..220", "800..1000",
                                               "1..360", "50..100", "180..220", "800..1000", "1..360"}));

    // Only one hype counter is ever active: the second parks the first.
    FxForgetSpawns();
    const RValue counter = FxPayload(
        game,
        P{{&game::var::x, qfl::Real(40)}, {&game::var::y, qfl::Real(100)}, {&game::var::amt, qfl::Real(3)}});
    // The same payload is sent twice without a frame in between, so it is the second event that
    // takes the first counter away and not the end of an animation. The instance count covers
    // active instances only.
    f.CallMember(manager, game::var::OnEvent, FxMessage(game, qfl::Real(19), counter));
    f.CallMember(manager, game::var::OnEvent, FxMessage(game, qfl::Real(19), counter));
    ASSERT_EQ(FxSpawned().size(), 2u);
    EXPECT_FALSE(FxExists(FxSpawned()[0]));
    EXPECT_TRUE(FxExists(FxSpawned()[1]));
    EXPECT_EQ(Number(Builtin("instance_number", {game::obj::o_BarrageCollectibleFx1.Ref()})), 1);
    FxForgetSpawns();
    // The field and its camera end with this test, but the static pointer does not. Left set, it
    // would be read by the next note in another test.
    FxWatchedCamera() = nullptr;
}

// The title owns a manager but no pools, and its discs post event 20: a spawn without a live pool
// map, or without the object's entry, is skipped quietly while the rest of the row still runs.
TEST(GameEffects, TheEffectManagerSkipsASpawnThatHasNoPool)
{
    playerfield::PlayerField field;
    ASSERT_TRUE(field.Ready());
    gamefixture::Game& game = field.game;
    auto& f = game.Call().frame;
    QFLObject* camera = FxCamera(game);
    const RValue manager = game.Keep(f.New(game::cls::FXManager));
    const RValue strike = FxPayload(
        game,
        {{&game::var::x, qfl::Real(4)}, {&game::var::y, qfl::Real(5)}, {&game::var::angle, qfl::Real(0)}});
    const RValue pickup = FxPayload(game, {{&game::var::x, qfl::Real(4)}, {&game::var::y, qfl::Real(5)}});
    // Each call gets a console capture of its own, so an error message is tied to the one event
    // that caused it.
    auto sends = [&](double evt, const RValue& parameters)
    {
        ConsoleCapture console;
        f.CallMember(manager, game::var::OnEvent, FxMessage(game, qfl::Real(evt), parameters));
        EXPECT_EQ(console.Text().find("rror"), std::string::npos) << console.Text();
    };
    struct NoPoolCase
    {
        const char* what;
        std::function<void()> setUp;
    };
    // The rows run in this order on one game and leave their state behind. The last one has to
    // stay last: its live pools are what the check after the loop uses.
    const NoPoolCase cases[] = {
        {"before the first round", [] { qfl::SetGlobal(game::glob::_poolsLive, qfl::Bool(false)); }},
        {"after a round freed the map",
         [&]
         {
             f.Call(game::qfl_Script_init_pools, qfl::Real(0));
             f.Call(game::qfl_Script_destroy_pools);
         }},
        {"a map without the object's pool",
         [&]
         {
             f.Call(game::qfl_Script_init_pools, qfl::Real(2)); // the barrage mode has no o_CollectibleFx1
         }},
    };
    for (const NoPoolCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.setUp();
        const int32_t fx = Number(Builtin("instance_number", {game::obj::o_RotoFx.Ref()}));
        // The strike is sent only in the rows where no pool map is live. In the third row the
        // missing pool is the one for o_CollectibleFx1, and the pickup event is what asks for it.
        if (std::string(c.what) != "a map without the object's pool") sends(20, strike);
        sends(17, pickup);
        EXPECT_EQ(Number(Builtin("instance_number", {game::obj::o_RotoFx.Ref()})), fx);
        EXPECT_EQ(Number(Builtin("instance_number", {game::obj::o_CollectibleFx1.Ref()})), 0);
        // The row's camera work still happens.
        sends(22, qfl::Real(-4));
        // The duration 0.2 is what event 22 gives its shake, and it shows that a skipped spawn
        // doesn't end the handling of events. It is set back to 0 so that the next row can't pass
        // on the value left by this one.
        EXPECT_EQ(FxNum(camera, game::var::mShakeDuration), 0.2);
        qfl::Set(camera, game::var::mShakeDuration, qfl::Real(0));
    }
    // With the pool there, 17 hands out its second effect beside the skipped first.
    EXPECT_EQ(Number(Builtin("instance_number", {game::obj::o_CollectibleFx2.Ref()})), 1);
}

// ---- the pooled effects ---------------------------------------------------------------------------

TEST(GameEffects, PooledEffectsRestartOnEachHandOutAndParkThemselvesAtTheirAnimationsEnd)
{
    SteadyFrameTime steady(16'667);
    playerfield::PlayerField field;
    ASSERT_TRUE(field.Ready());
    gamefixture::Game& game = field.game;
    auto& f = game.Call().frame;
    f.Call(game::qfl_Script_init_pools, qfl::Real(0));
    // The same route as the manager's spawns: the pool is looked up in the global map by object
    // index and its Spawn is called. An object without a pool would leave nothing to call, so only
    // objects of the mode given to init_pools can be asked for.
    auto spawn = [&](int32_t object)
    {
        return f.CallMember(Builtin("ds_map_find_value", {qfl::Global(game::glob::pools), qfl::Real(object)}),
                            game::var::Spawn);
    };

    // A burst handed out twice: frame 0 and red each time, mirrored by two fresh draws each time.
    {
        BuiltinRecorder recorder({"choose"});
        recorder.Script("choose", qfl::Real(-1));
        const RValue burst = spawn(game::obj::o_BurstFx);
        QFLObject* b = qfl::ToObject(burst);
        EXPECT_EQ(FxBuiltin(b, game::builtin::image_xscale), -1);
        EXPECT_EQ(FxBuiltin(b, game::builtin::image_yscale), -1);
        // The frame and colour are spoiled on purpose before the burst is parked. If Start failed
        // to write one of them, the reused instance would still carry the 2 or the 255.
        qfl::SetBuiltin(b, game::builtin::image_index, qfl::Real(2));
        qfl::SetBuiltin(b, game::builtin::image_blend, qfl::Real(255));
        // Parking is nothing more than deactivating: the pool sees an inactive instance and gives
        // it out again. Tests that finish with an effect do the same, so that the pool gets it
        // back.
        Builtin("instance_deactivate_object", {burst});
        recorder.Script("choose", qfl::Real(1));
        const RValue again = spawn(game::obj::o_BurstFx);
        EXPECT_TRUE(qfl::Equal(again, burst)) << "the parked burst is handed out again";
        EXPECT_EQ(FxBuiltin(b, game::builtin::image_index), 0);
        EXPECT_EQ(FxBuiltin(b, game::builtin::image_blend), 3163848);
        EXPECT_EQ(FxBuiltin(b, game::builtin::image_xscale), 1);
        EXPECT_EQ(FxBuiltin(b, game::builtin::image_yscale), 1);
        // Two hand-outs with two draws each, one for the horizontal and one for the vertical
        // mirroring. A Start that ran only on creation would leave the count at 2.
        ASSERT_EQ(recorder.CallsOf("choose").size(), 4u);
        for (const BuiltinRecorder::Call& call : recorder.CallsOf("choose"))
            EXPECT_EQ(std::make_pair(call.Real(0), call.Real(1)), std::make_pair(-1.0, 1.0));
        Builtin("instance_deactivate_object", {burst});
    }

    // A generic particle drifts at mVel per second of game time while it moves with its anchor; it
    // stops drifting at dt 0. Its Start resets what a reuse must not carry over.
    {
        const RValue anchor = FxCreate(game, gamefixture::kListenerObject, 20, 50);
        const RValue particle = spawn(game::obj::o_GenericFx);
        QFLObject* p = qfl::ToObject(particle);
        qfl::Set(p, game::var::mAnchor, anchor);
        qfl::Set(p, game::var::mVel, FxPair(55, 0));
        // With its animation stopped the particle can't reach the last frame and park itself
        // halfway through the measurement. The later check that the speed is 1 again relies on
        // this change as well.
        qfl::SetBuiltin(p, game::builtin::image_speed, qfl::Real(0));
        QFLObject* a = qfl::ToObject(anchor);
        for (int frame = 1; frame <= 3; ++frame)
        {
            qfl::SetBuiltin(a, game::builtin::x, qfl::Real(20 + 2 * frame));
            game.Frames(1);
            // The anchor jumps 2 units a frame and the distance to it grows by 55/60 = 0.917, so
            // after three frames the particle is 2.75 ahead of an anchor at 26. Measuring the
            // distance and not the place keeps the two movements apart.
            EXPECT_NEAR(FxBuiltin(p, game::builtin::x) - FxBuiltin(a, game::builtin::x), frame * 55.0 / 60,
                        1e-3)
                << frame;
            EXPECT_EQ(FxBuiltin(p, game::builtin::y), 50);
        }
        const double drift = FxBuiltin(p, game::builtin::x) - FxBuiltin(a, game::builtin::x);
        f.Call(game::qfl_Script_trigger_hit_pause, qfl::Real(10));
        // The anchor moves from 26 to 40 during the pause. The particle has to follow that jump
        // although dt is 0, while its own drift stays at the value reached before.
        qfl::SetBuiltin(a, game::builtin::x, qfl::Real(40));
        game.Frames(2);
        EXPECT_NEAR(FxBuiltin(p, game::builtin::x) - FxBuiltin(a, game::builtin::x), drift, 1e-4) << "dt 0";
        Builtin("instance_destroy", {game::obj::o_HitPause.Ref()});
        Builtin("instance_deactivate_object", {particle});
        const RValue reused = spawn(game::obj::o_GenericFx);
        EXPECT_TRUE(qfl::Equal(reused, particle));
        EXPECT_TRUE(qfl::IsUndefined(qfl::Get(p, game::var::mAnchor)));
        EXPECT_EQ(Real(FxArrayAt(qfl::Get(p, game::var::mVel), 0)), 0);
        EXPECT_EQ(Real(FxArrayAt(qfl::Get(p, game::var::mPos), 0)), 0);
        EXPECT_EQ(FxBuiltin(p, game::builtin::image_speed), 1);
        // With no anchor it stays where it is.
        qfl::SetBuiltin(p, game::builtin::x, qfl::Real(7));
        game.Frames(1);
        EXPECT_EQ(FxBuiltin(p, game::builtin::x), 7);
        Builtin("instance_deactivate_object", {particle});
    }

    // Animation end parks the dust; the next Spawn hands the same instance out and creates none. The
    // engine's own draw never draws an active effect.
    {
        const RValue pool =
            Builtin("ds_map_find_value", {qfl::Global(game::glob::pools), game::obj::o_JumpFx.Ref()});
        const double size = Real(qfl::Get(qfl::ToObject(pool), game::var::mPoolSize));
        const RValue dust = spawn(game::obj::o_JumpFx);
        BuiltinRecorder recorder({"draw_sprite_ext", "instance_create_layer", "instance_create_depth"});
        int frames = 0;
        // The limit of ten frames keeps the loop from running on forever if the effect doesn't
        // park itself; the range check below then fails instead.
        while (FxExists(dust) && frames < 10)
        {
            game.Frames(1);
            ++frames;
        }
        // Four frames at one frame per game frame; the frame whose advance passes the last one parks it.
        EXPECT_GE(frames, 4);
        EXPECT_LE(frames, 5);
        EXPECT_EQ(recorder.CallsOf("draw_sprite_ext").size(), 0u);
        const RValue next = spawn(game::obj::o_JumpFx);
        EXPECT_TRUE(qfl::Equal(next, dust));
        // Both ways of creating an instance are watched, since reuse is shown by neither being
        // called. The unchanged pool size says the same from the pool's side.
        EXPECT_EQ(recorder.CallsOf("instance_create_layer").size() +
                      recorder.CallsOf("instance_create_depth").size(),
                  0u);
        EXPECT_EQ(Real(qfl::Get(qfl::ToObject(pool), game::var::mPoolSize)), size);
        Builtin("instance_deactivate_object", {next});
    }
}

TEST(GameEffects, TheMovementEffectsDrawFollowAndFade)
{
    playerfield::PlayerField field;
    ASSERT_TRUE(field.Ready());
    gamefixture::Game& game = field.game;
    auto& f = game.Call().frame;
    f.Call(game::qfl_Script_init_pools, qfl::Real(0));
    auto spawn = [&](int32_t object)
    {
        return f.CallMember(Builtin("ds_map_find_value", {qfl::Global(game::glob::pools), qfl::Real(object)}),
                            game::var::Spawn);
    };
    // The nine arguments are sprite, frame, x, y, the two scales, angle, colour and alpha, in that
    // order. One string per call makes a wrong value readable in the failure text.
    auto draws = [](const BuiltinRecorder& recorder)
    {
        std::vector<std::string> out;
        for (const BuiltinRecorder::Call& c : recorder.CallsOf("draw_sprite_ext"))
        {
            std::string line;
            for (size_t k = 0; k < 9; ++k)
                line += (k ? " " : "") + FxText(c.Real(k));
            out.push_back(line);
        }
        return out;
    };

    // The landing dust: the glow #C87430 3 units outward at the shadow scale, then the dust #1A1A1A;
    // the instance's own blend is not used; no glow without the shadow.
    {
        const RValue land = spawn(game::obj::o_LandFx);
        QFLObject* l = qfl::ToObject(land);
        EXPECT_FALSE(qfl::Truth(qfl::Get(l, game::var::mDrawShadow)));
        EXPECT_EQ(FxNum(l, game::var::mShadowScale), 1.2);
        qfl::SetBuiltin(l, game::builtin::x, qfl::Real(69));
        qfl::SetBuiltin(l, game::builtin::y, qfl::Real(190));
        qfl::SetBuiltin(l, game::builtin::image_xscale, qfl::Real(-1));
        qfl::SetBuiltin(l, game::builtin::image_index, qfl::Real(2));
        qfl::SetBuiltin(l, game::builtin::image_blend, qfl::Real(255));
        qfl::SetBuiltin(l, game::builtin::image_alpha, qfl::Real(0.5));
        qfl::Set(l, game::var::mDrawShadow, qfl::Bool(true));
        qfl::Set(l, game::var::mShadowScale, qfl::Real(1.75));
        BuiltinRecorder recorder({"draw_sprite_ext"});
        f.CallMember(land, game::var::Draw);
        // Room units are drawn at three times their size. The dust at x 69 lands on 207. Facing
        // left, its glow lies 3 units further out, (69 - 3) * 3 = 198, with a scale of -1 * 1.75 *
        // 3 = -5.25. Both take frame 2 and alpha 0.5 from the instance, and the 255 set as its
        // blend appears in neither.
        EXPECT_EQ(draws(recorder), (std::vector<std::string>{"962 2 198 570 -5.25 5.25 0 3175624 0.5",
                                                             "1074 2 207 570 -3 3 0 1710618 0.5"}));
        recorder.Clear();
        qfl::Set(l, game::var::mDrawShadow, qfl::Bool(false));
        f.CallMember(land, game::var::Draw);
        EXPECT_EQ(draws(recorder), (std::vector<std::string>{"1074 2 207 570 -3 3 0 1710618 0.5"}));
        Builtin("instance_deactivate_object", {land});
    }

    // The cleared-disc mark rides on its disc after each end step, and parks when its disc parks.
    {
        const RValue disc = FxCreate(game, gamefixture::kListenerObject, 30, 100);
        const RValue mark = spawn(game::obj::o_JumpedOverFx);
        QFLObject* m = qfl::ToObject(mark);
        EXPECT_EQ(FxNum(m, game::var::mAnchor), -4);
        qfl::Set(m, game::var::mAnchor, disc);
        // Stops the animation, so that the mark can only be parked by what happens to its disc and
        // not by reaching its own end.
        qfl::SetBuiltin(m, game::builtin::image_speed, qfl::Real(0));
        for (const double x : {33.0, 36.0})
        {
            qfl::SetBuiltin(qfl::ToObject(disc), game::builtin::x, qfl::Real(x));
            game.Frames(1);
            EXPECT_EQ(FxBuiltin(m, game::builtin::x), x);
            EXPECT_EQ(FxBuiltin(m, game::builtin::y), 100);
        }
        Builtin("instance_deactivate_object", {disc});
        game.Frames(1);
        EXPECT_FALSE(FxExists(mark)) << "parked with its disc";
        // Parking leaves the place as it was: the mark stays at the last position it copied and
        // isn't moved once its disc is gone.
        EXPECT_EQ(FxBuiltin(m, game::builtin::x), 36);
    }

    // The vanish: on the player, the silhouette only while its frame is below 2, and eight copies
    // 45 degrees apart at 32 units per second of dt.
    {
        QFLObject* player = qfl::ToObject(field.Player(80, 190));
        qfl::SetBuiltin(player, game::builtin::image_xscale, qfl::Real(-1));
        const RValue vanish = FxCreate(game, game::obj::o_DisappearFx, 0, 0);
        QFLObject* v = qfl::ToObject(vanish);
        EXPECT_EQ(FxNum(v, game::var::mSegments), 8);
        EXPECT_EQ(FxNum(v, game::var::mAngleInterval), 45);
        BuiltinRecorder recorder({"draw_sprite_ext"});
        // The time step is set by hand and Draw is called directly. A frame run in between would
        // write dt anew and the expected distances would no longer hold.
        qfl::SetGlobal(game::glob::dt, qfl::Real(0.25));
        qfl::SetBuiltin(v, game::builtin::image_index, qfl::Real(1));
        f.CallMember(vanish, game::var::Draw);
        const std::vector<std::string> first = draws(recorder);
        ASSERT_EQ(first.size(), 9u);
        const double sprite = FxBuiltin(player, game::builtin::sprite_index);
        // The silhouette is the player's current sprite and frame at the player's own place, 80 *
        // 3 = 240 and 190 * 3 = 570, mirrored as the player is. The eight copies are centred 7
        // units higher, at y 183.
        EXPECT_EQ(first[0], FxText(sprite) + " " + FxText(FxBuiltin(player, game::builtin::image_index)) +
                                " 240 570 -3 3 0 1710618 1");
        EXPECT_EQ(FxBuiltin(v, game::builtin::x), 80);
        EXPECT_EQ(FxBuiltin(v, game::builtin::y), 183);
        // d = 0.25 * 32 = 8: the first copy straight up, the third to the left (90 + 90 degrees).
        EXPECT_EQ(first[1], "1076 1 240 525 3 3 0 16777215 1");
        EXPECT_EQ(first[3], "1076 1 216 549 3 3 0 16777215 1");
        recorder.Clear();
        // The distance is carried from draw to draw and grows by 32 * dt. With dt at 0 it must
        // stay at 8, so the first copy is again at (183 - 8) * 3 = 525; a distance worked out from
        // dt alone would fall back to the centre.
        qfl::SetGlobal(game::glob::dt, qfl::Real(0));
        qfl::SetBuiltin(v, game::builtin::image_index, qfl::Real(2));
        f.CallMember(vanish, game::var::Draw);
        const std::vector<std::string> later = draws(recorder);
        ASSERT_EQ(later.size(), 8u) << "no silhouette from frame 2 on";
        EXPECT_EQ(later[0], "1076 2 240 525 3 3 0 16777215 1") << "dt 0: the copies stay";
        Builtin("instance_destroy", {vanish});
    }

    // The after-image: alpha 0.6, 0.2, then 0 and parked at dt 1/60; a new colour on its first
    // step and every fifth after, each channel at most 190.
    {
        BuiltinRecorder recorder({"irandom"});
        const RValue image = spawn(game::obj::o_TrailFx);
        QFLObject* t = qfl::ToObject(image);
        EXPECT_EQ(FxBuiltin(t, game::builtin::image_alpha), 1);
        EXPECT_EQ(FxBuiltin(t, game::builtin::image_speed), 0);
        qfl::SetGlobal(game::glob::dt, qfl::Real(1.0 / 60));
        QFLObject* other = t;
        std::vector<double> alphas;
        for (int step = 0; step < 3; ++step)
        {
            // The step event is called directly so that dt stays at the value set above. Each call
            // takes 0.4 off the alpha, 24 per second at 1/60 s; the third would go below 0 and is
            // held at exactly 0, and that is when the instance is parked.
            game::qfl_Object_o_TrailFx_Step_0(t, other);
            alphas.push_back(FxBuiltin(t, game::builtin::image_alpha));
        }
        EXPECT_NEAR(alphas[0], 0.6, 1e-6) << "a float";
        EXPECT_NEAR(alphas[1], 0.2, 1e-6);
        EXPECT_EQ(alphas[2], 0);
        EXPECT_FALSE(FxExists(image));
        // One new colour costs three draws, one for each channel, so three calls mean a single
        // change of colour.
        EXPECT_EQ(recorder.CallsOf("irandom").size(), 3u) << "the first step only";
        // Paused (dt 0) the alpha stays while the colour goes on changing every fifth step.
        const RValue again = spawn(game::obj::o_TrailFx);
        ASSERT_TRUE(qfl::Equal(again, image));
        qfl::SetGlobal(game::glob::dt, qfl::Real(0));
        recorder.Clear();
        // In this block the name stands for the running count of calls after each step and hides
        // the helper function of the same name.
        std::vector<size_t> draws;
        for (int step = 1; step <= 30; ++step)
        {
            game::qfl_Object_o_TrailFx_Step_0(t, other);
            draws.push_back(recorder.CallsOf("irandom").size());
            const uint32_t blend = static_cast<uint32_t>(FxBuiltin(t, game::builtin::image_blend));
            EXPECT_LE(blend & 0xFF, 190u);
            EXPECT_LE((blend >> 8) & 0xFF, 190u);
            EXPECT_LE((blend >> 16) & 0xFF, 190u);
        }
        EXPECT_EQ(draws[0], 3u);
        EXPECT_EQ(draws[4], 3u);
        EXPECT_EQ(draws[5], 6u) << "the sixth step";
        // New colours fall on steps 1, 6, 11, 16, 21 and 26, which makes 6 * 3 = 18 draws in 30
        // steps. The first of them shows that the step count starts over when an image is handed
        // out again.
        EXPECT_EQ(draws[29], 18u);
        EXPECT_EQ(FxBuiltin(t, game::builtin::image_alpha), 1);
        for (const BuiltinRecorder::Call& call : recorder.CallsOf("irandom"))
            EXPECT_EQ(call.Real(0), 190);
        Builtin("instance_deactivate_object", {image});
    }
}

// ---- the sprite trail -----------------------------------------------------------------------------

TEST(GameEffects, TheTrailDropsAnAfterImageEveryIntervalOfGameTimeWhileItRuns)
{
    playerfield::PlayerField field;
    ASSERT_TRUE(field.Ready());
    gamefixture::Game& game = field.game;
    auto& f = game.Call().frame;
    FxSpyPools(game, nullptr);
    FxForgetSpawns();
    const RValue target = field.Create(30, 40, game::obj::o_Wall);
    // The target gets a mirrored, stretched and turned shape so that each copied value differs
    // from its default. The vertical scale of 2 is there to show that it isn't copied.
    QFLObject* t = qfl::ToObject(target);
    qfl::SetBuiltin(t, game::builtin::image_xscale, qfl::Real(-1));
    qfl::SetBuiltin(t, game::builtin::image_yscale, qfl::Real(2));
    qfl::SetBuiltin(t, game::builtin::image_angle, qfl::Real(30));
    const RValue trail = game.Keep(f.New(game::cls::SpriteTrailRenderer, target, qfl::Real(0.02)));
    QFLObject* r = qfl::ToObject(trail);
    EXPECT_FALSE(qfl::Truth(qfl::Get(r, game::var::displayDuration)));
    EXPECT_TRUE(qfl::Truth(qfl::Get(r, game::var::active)));
    qfl::SetGlobal(game::glob::dt, qfl::Real(1.0 / 60));
    // Which of n updates dropped an after-image (1-based).
    auto updates = [&](int n)
    {
        std::vector<int> dropped;
        for (int i = 1; i <= n; ++i)
        {
            const size_t before = FxSpawned().size();
            f.CallMember(trail, game::var::Update);
            if (FxSpawned().size() > before) dropped.push_back(i);
        }
        return dropped;
    };
    EXPECT_EQ(updates(3), std::vector<int>{}) << "not started";
    // The remaining time goes on counting down below 0 while nothing runs. The false it starts
    // with counts as 0 here, and three updates take it to -0.05; being below 0 is what keeps
    // after-images from being dropped.
    EXPECT_NEAR(FxNum(r, game::var::displayDuration), -3.0 / 60, 1e-12);

    f.CallMember(trail, game::var::Start, qfl::Real(10));
    // The timer gains 0.01667 per update and gives up 0.02 for each image, keeping the rest. It
    // holds 0.0167 after the first update and 0.0333 after the second, which drops one and leaves
    // 0.0133. The rest shrinks by 0.0033 each time and is used up at the sixth, so the seventh
    // update drops nothing.
    EXPECT_EQ(updates(12), (std::vector<int>{2, 3, 4, 5, 6, 8, 9, 10, 11, 12}))
        << "5 of every 6 from the 2nd";
    // The after-image copies place, sprite, frame, angle and horizontal scale, not the vertical one.
    const std::string last = FxDescribe(FxSpawned().back());
    // The text before the colour holds the object, the place and both scales, so "s-1,1" checks
    // the mirrored width and the plain height together. Colour and alpha are left out of the
    // comparison.
    EXPECT_EQ(last.substr(0, last.find(" c")), "o_TrailFx (30,40) s-1,1");
    // The spaces on both sides make this match the whole number, so an angle of 300 would not pass
    // for 30.
    EXPECT_NE(last.find(" r30 "), std::string::npos) << last;
    EXPECT_NE(last.find(" spr1116 "), std::string::npos) << last;

    // Switched off: nothing dropped, the time left frozen.
    const double left = FxNum(r, game::var::displayDuration);
    // This is different from Stop: the remaining time must not run while the trail is switched
    // off, and once it is switched on again it goes on with the same time left.
    qfl::Set(r, game::var::active, qfl::Bool(false));
    EXPECT_EQ(updates(6), std::vector<int>{});
    EXPECT_EQ(FxNum(r, game::var::displayDuration), left);
    qfl::Set(r, game::var::active, qfl::Bool(true));

    // The sprite function gives each after-image's sprite.
    int32_t id = -1;
    if (!Code_Function_Find("test_fx_trail_sprite", &id))
        Code_Function_Add(
            "test_fx_trail_sprite",
            [](RValue* result, QFLObject*, QFLObject*, int32_t, RValue*) { *result = qfl::Real(443); }, 0);
    qfl::Set(r, game::var::spriteFunc, gamefixture::BuiltinId("test_fx_trail_sprite"));
    // Two updates are enough, because at this interval no two in a row go without a drop. The
    // assertion guards the call to back() on the next line.
    ASSERT_FALSE(updates(2).empty());
    EXPECT_EQ(FxBuiltin(qfl::ToObject(FxSpawned().back()), game::builtin::sprite_index), 443);
    // Clearing the function returns the trail to the target's own sprite for the checks that
    // follow.
    qfl::Set(r, game::var::spriteFunc, qfl::Undefined());

    // None after Stop; none once the ten seconds have run out.
    f.CallMember(trail, game::var::Stop);
    EXPECT_EQ(updates(10), std::vector<int>{});
    f.CallMember(trail, game::var::Start, qfl::Real(10));
    // The 620 updates cover 10.33 s, a little more than the trail's ten, so the end falls inside
    // the run. An interval of 0.02 s gives 50 images a second and about 500 in total; the small
    // margins allow for rounding at the first and last one.
    const std::vector<int> run = updates(620);
    ASSERT_FALSE(run.empty());
    EXPECT_LE(run.back(), 601) << "10 s of 1/60 s updates";
    EXPECT_GE(run.back(), 598);
    EXPECT_NEAR(static_cast<double>(run.size()), 500, 2) << "50 a second";
    FxForgetSpawns();
}

// ---- the picture ----------------------------------------------------------------------------------

namespace
{
// Rows are stored without gaps, four bytes to a pixel. The position isn't checked here, so callers
// have to keep it within the frame. Copying the bytes gives red in the lowest byte on a
// little-endian machine, the same order the colour constants use.
uint32_t FxPixel(const host::FrameImage& frame, int32_t x, int32_t y)
{
    uint32_t rgba = 0;
    std::memcpy(&rgba, &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4], 4);
    return rgba;
}
// Each channel of two 0xAABBGGRR colours within `tolerance`, alpha left out.
bool FxNear(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
            tolerance)
            return false;
    return true;
}
// Ordinary alpha blending per channel, rounded to the nearest step: 200 over 100 at 0.5 gives 150.
// The alpha byte of the result stays 0, which does no harm because FxNear doesn't look at it.
uint32_t FxMix(uint32_t over, uint32_t under, double alpha)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const double c = alpha * ((over >> shift) & 0xFF) + (1 - alpha) * ((under >> shift) & 0xFF);
        out |= static_cast<uint32_t>(std::lround(c)) << shift;
    }
    return out;
}
// Prints red first, the reverse of the order in the number, so that failure messages read like the
// colours in the comments.
std::string FxHex(uint32_t rgba)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", rgba & 0xFF, (rgba >> 8) & 0xFF, (rgba >> 16) & 0xFF);
    return text;
}
} // namespace

// A test state draws the foreground effects in the room pass, as the play state does after the
// player. A half-transparent burst at (50, 60) shows once, three times its place and size; a flash
// over a black room covers the whole GUI.
TEST(GameEffects, ABurstShowsOnceAtThreeTimesItsPlaceAndAFlashCoversTheWholeGui)
{
    // A room of the view's size (180 x 320), shown at three window pixels per room pixel.
    constexpr int32_t kRoom = 23;
    content::TestAssets assets;
    datafile::RoomEntry room = content::TestRoom("rm_test_fx", 180, 320);
    room.flags |= 1; // drawn through view 0, as the game's rooms are
    datafile::RoomView view0;
    view0.enabled = 1;
    view0.viewWidth = 180;
    view0.viewHeight = 320;
    // The port is the whole window. Together with the 180 x 320 view this gives the factor of
    // three that the test checks before it samples a pixel.
    view0.portWidth = static_cast<int32_t>(content::kWindowWidth);
    view0.portHeight = static_cast<int32_t>(content::kWindowHeight);
    room.views.push_back(view0);
    assets.rooms.emplace_back(kRoom, room);
    gamefixture::Game game(assets);
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    // The camera and the pools are made only after the room has changed and two frames have run.
    // The camera object isn't persistent, so one created earlier would not come along into the new
    // room.
    Builtin("room_goto", {qfl::Real(kRoom)});
    game.Frames(2);
    auto& f = game.Call().frame;
    f.Call(game::qfl_Script_init_pools, qfl::Real(0));
    QFLObject* camera = FxCamera(game);
    bool clearBlack = false;
    const RValue state = game.State("fx");
    // The hook is found by the state's name followed by the event, so "fx" here and in State have
    // to agree. It holds references to locals of this test and may run only while they exist.
    gamefixture::Hooks()["fx:OnDraw"] = [&](QFLObject*)
    {
        // The expected colour of the flash holds only over black. The room pass comes before the
        // GUI, so the clearing lies under the flash and doesn't wipe it out.
        if (clearBlack) f.Call(game::fn::draw_clear_alpha, qfl::Real(0), qfl::Real(1));
        // Asking for the root object also reaches its descendants, so the burst is drawn without
        // being named. Parked effects are inactive and don't take part.
        for (qfl::With with(f, game::obj::o_BaseFx.Ref()); with.Next();)
            f.CallMember(f.Self(), game::var::Draw);
    };
    f.CallMember(qfl::Global(game::glob::gameStateManager), game::var::PushState, state);
    const RValue burst = f.CallMember(
        Builtin("ds_map_find_value", {qfl::Global(game::glob::pools), game::obj::o_BurstFx.Ref()}),
        game::var::Spawn);
    QFLObject* b = qfl::ToObject(burst);
    qfl::SetBuiltin(b, game::builtin::x, qfl::Real(50));
    qfl::SetBuiltin(b, game::builtin::y, qfl::Real(60));
    // Spawn has mirrored the burst at random and coloured it. Fixed scales keep the marker pixel
    // in one known corner, and a white blend leaves the sprite's own colours, so the expected
    // values can be taken from the sprite.
    qfl::SetBuiltin(b, game::builtin::image_xscale, qfl::Real(1));
    qfl::SetBuiltin(b, game::builtin::image_yscale, qfl::Real(1));
    qfl::SetBuiltin(b, game::builtin::image_blend, qfl::Real(0xFFFFFF));
    // Half transparency is what makes a second drawing visible. An opaque burst would look the
    // same whether it was drawn once or twice.
    qfl::SetBuiltin(b, game::builtin::image_alpha, qfl::Real(0.5));
    qfl::SetBuiltin(b, game::builtin::image_speed, qfl::Real(0));

    auto capture = [&]
    {
        host::FrameCapture sink;
        // The sink is a local variable, so it is taken off the view again before the function
        // returns. One frame runs in between, and its image is returned as a copy.
        EAGLView_Get()->AddSink(&sink);
        game.Frames(1);
        EAGLView_Get()->RemoveSink(&sink);
        return sink.Last();
    };
    const host::FrameImage frame = capture();
    GLTest_WritePng(frame, "burst");
    // Checked before the scale is worked out and pixels are read, since an empty image would leave
    // nothing to index.
    ASSERT_GT(frame.width, 0);
    const RValue view = qfl::GetBuiltin(camera, game::builtin::view_camera, 0);
    const double vx = Real(Builtin("camera_get_view_x", {view})),
                 vy = Real(Builtin("camera_get_view_y", {view}));
    const double sx = frame.width / Real(Builtin("camera_get_view_width", {view}));
    const double sy = frame.height / Real(Builtin("camera_get_view_height", {view}));
    // Room pixels to frame pixels.
    EXPECT_EQ(sx, 3);
    EXPECT_EQ(sy, 3);
    auto at = [&](double rx, double ry)
    {
        // Truncation picks the frame pixel that contains the point, and the clamp keeps points at
        // or beyond the edge inside the image, as FxPixel needs.
        const int32_t x = std::clamp(static_cast<int32_t>((rx - vx) * sx), 0, frame.width - 1);
        const int32_t y = std::clamp(static_cast<int32_t>((ry - vy) * sy), 0, frame.height - 1);
        return FxPixel(frame, x, y);
    };
    // The point (10, 10) lies well away from the burst and gives the background colour, which is
    // then taken to be the same at all the spots below.
    const uint32_t under = at(10, 10);
    const uint32_t once = FxMix(content::FrameColour(game::spr::spr_fx_burst, 0), under, 0.5);
    const uint32_t twice = FxMix(content::FrameColour(game::spr::spr_fx_burst, 0), once, 0.5);
    // If the sprite's colour were close to the background, one layer and two layers would look
    // alike and the samples could not tell a double drawing. The limit is the same 2 that the
    // samples are compared with.
    ASSERT_FALSE(FxNear(once, twice, 2)) << "the two cases tell apart";
    // The 16-unit frame drawn 48 room pixels wide around (150, 180), its marker pixel in its corner.
    struct Spot
    {
        double rx, ry;
        bool inside;
    };
    // The burst reaches 24 to each side of (150, 180), so from 126 to 174 across and from 156 to
    // 204 down. The inner spots lie well within that, while the outer ones are 4 beyond each edge,
    // close enough to notice a burst drawn too large or out of place.
    const Spot spots[] = {{150, 180, true},  {130, 160, true},  {170, 200, true},  {130, 200, true},
                          {178, 180, false}, {122, 180, false}, {150, 152, false}, {150, 208, false}};
    for (const Spot& s : spots)
    {
        const uint32_t got = at(s.rx, s.ry);
        EXPECT_TRUE(FxNear(got, s.inside ? once : under, 2))
            << s.rx << "," << s.ry << ": " << FxHex(got) << " for " << FxHex(s.inside ? once : under);
    }

    // The flash: 0.375 of #E3E3E3 over black reads 85 in each channel everywhere on the GUI.
    Builtin("instance_deactivate_object", {burst});
    clearBlack = true;
    // The enormous duration makes the fade of the captured frame too small to see, so the picture
    // shows the alpha as given: 0.375 * 227 = 85.1, which is 0x55.
    f.Call(game::qfl_Script_camera_flash, qfl::Real(0.375), qfl::Real(1e9), qfl::Real(14935011));
    const host::FrameImage flash = capture();
    GLTest_WritePng(flash, "flash");
    int wrong = 0;
    // A coarse grid keeps the test quick while still reaching all parts of the picture. It starts
    // in the top-left corner but need not hit the last row and column, so the opposite corner is
    // checked on its own afterwards.
    for (int32_t y = 0; y < flash.height; y += 37)
        for (int32_t x = 0; x < flash.width; x += 29)
            wrong += FxNear(FxPixel(flash, x, y), 0x555555, 2) ? 0 : 1;
    EXPECT_EQ(wrong, 0) << FxHex(FxPixel(flash, 0, 0)) << " at the corner";
    EXPECT_TRUE(FxNear(FxPixel(flash, flash.width - 1, flash.height - 1), 0x555555, 2));
}
