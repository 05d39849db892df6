// scripts/GamePlayState: the game state that runs one round of play in its mode (0 classic,
// 1 phantom, 2 barrage). The constructor builds the round's long-lived parts (effects, panel,
// clouds, score display, floating texts and, on touch builds, the touch controls), entering it goes
// to the play room, and the room start equips the round through the mode builder. Each update steps
// the play field and may push the pause screen; each bus message goes to the round's listeners and
// then to the scoring, death, sudden-death, hype and beat handlers. A message, an exit or a resize
// that comes before the room start skips the parts that the room start makes.
#include "../Game.h"
#include "PlayFieldRelease.h"

#include <algorithm>

namespace
{
// The combo word of a jump over n rotodiscs ("" for a single one).
const char* GamePlayComboWord(int32_t n)
{
    static const char* const kWords[] = {"",          "",         "NICE",           "GREAT!",
                                         "AWESOME!",  "SPECTACULAR!!", "LEGENDARY!!!", "MIND-BLOWING!!",
                                         "U-UNIMAGINABLE!!!", "I'VE NO WORDS!!!"};
    if (n >= 10) return "OH COME ON NOW.";
    return n >= 0 ? kWords[n] : "";
}

// Calls `member` of the member `holder` of self when that member is set.
void GamePlayCallIfSet(const qfl::Frame& frame, QFLObject* self, const qfl::MemberName& holder,
                       const qfl::MemberName& member)
{
    const RValue value = qfl::Get(self, holder);
    if (!qfl::IsUndefined(value)) frame.CallMember(value, member);
}

// Calls `member` of every instance of `object` that has that method (the screen border's methods
// come with its own object code).
void GamePlayCallOnEach(qfl::Frame& frame, const RValue& object, const qfl::MemberName& member)
{
    for (qfl::With with(frame, object); with.Next();)
        if (!qfl::IsUndefined(qfl::Get(frame.Self(), member))) frame.CallMember(frame.Self(), member);
}

constexpr double kGamePlayWhite = 16777215;
constexpr double kGamePlayDeathQuadColour = 3163848;  // 0x3046C8
constexpr double kGamePlayDeathScoreColour = 14935011; // 0xE3E3E3

// draw_sprite_special: a sprite in panel units, drawn into the panel's surface.
void GamePlaySprite(const qfl::Frame& frame, const RValue& sprite, const RValue& image, const RValue& x,
                    const RValue& y, const RValue& xscale = qfl::Real(1), const RValue& yscale = qfl::Real(1),
                    const RValue& angle = qfl::Real(0), const RValue& colour = qfl::Real(kGamePlayWhite),
                    const RValue& alpha = qfl::Real(1))
{
    frame.Call(game::qfl_Script_draw_sprite_special, sprite, image, x, y, xscale, yscale, angle, colour, alpha);
}

// A button with its two sprites.
RValue GamePlayButton(const qfl::Frame& frame, const RValue& up, const RValue& down)
{
    return frame.New(game::cls::UIButton, up, down);
}

// Element i of a script array.
RValue GamePlayAt(const qfl::Frame& frame, const RValue& array, const RValue& i)
{
    return frame.Call(game::fn::array_get, array, i);
}

// The pickup-vanish effect at the instance's position, then the instance goes back to its pool.
void GamePlayVanish(qfl::Frame& frame, const RValue& object)
{
    for (qfl::With with(frame, object); with.Next();)
    {
        frame.Line();
        const RValue pool =
            frame.Call(game::fn::ds_map_find_value, qfl::Global(game::glob::pools), game::obj::o_CollectibleFx3.Ref());
        const RValue fx = frame.CallMember(pool, game::var::Spawn);
        QFLObject* made = qfl::ToObject(fx);
        if (made != nullptr)
        {
            qfl::SetBuiltin(made, game::builtin::x, qfl::GetBuiltin(frame.Self(), game::builtin::x));
            qfl::SetBuiltin(made, game::builtin::y, qfl::GetBuiltin(frame.Self(), game::builtin::y));
        }
        frame.Line();
        frame.Call(game::fn::instance_deactivate_object, qfl::GetBuiltin(frame.Self(), game::builtin::id));
    }
}

// Whether the state is the top entry of the stack.
bool GamePlayIsTop(const qfl::Frame& frame, QFLObject* self)
{
    const RValue states = qfl::Get(qfl::Global(game::glob::gameStateManager), game::var::mStates);
    const RValue top =
        frame.Call(game::fn::ds_list_find_value, states, frame.Call(game::fn::ds_list_size, states) - 1);
    return !qfl::IsUndefined(top) && qfl::ToObject(top) == self;
}

// The saved tile choice, or -1 when it names no tile of background 0 (a hand-edited or merged save).
RValue GamePlayTileIndex(const qfl::Frame& frame)
{
    const RValue index = qfl::Get(qfl::Global(game::glob::saveData), game::var::backgroundIndex);
    if (!qfl::Truth(frame.Call(game::fn::is_numeric, index))) return qfl::Real(-1);
    if (qfl::Equal(index, qfl::Real(-1))) return index;
    const RValue first = GamePlayAt(frame, qfl::Global(game::glob::backgrounds), qfl::Real(0));
    const RValue count = frame.Call(game::fn::array_length, qfl::Get(first, game::var::checkeredSprites));
    if (qfl::NotEqual(frame.Call(game::fn::floor, index), index) || qfl::Less(index, qfl::Real(0)) ||
        qfl::GreaterEqual(index, count))
        return qfl::Real(-1);
    return index;
}
// trigger_event(4, { mode: mMode }): the round is announced.
void GamePlayAnnounce(const qfl::Frame& frame, QFLObject* self)
{
    RValue payload;
    qfl::Set(RValue_NewStruct(&payload), game::var::mode, qfl::Get(self, game::var::mMode));
    frame.Call(game::qfl_Script_trigger_event, qfl::Real(4), payload);
}

// holder.OnEvent(message), for the round's listeners that may not exist yet.
void GamePlayForward(const qfl::Frame& frame, QFLObject* self, const qfl::MemberName& holder, const RValue& message)
{
    const RValue value = qfl::Get(self, holder);
    if (!qfl::IsUndefined(value)) frame.CallMember(value, game::var::OnEvent, message);
}

// The pause button, when there is one, is hidden and stops taking touches.
void GamePlayHidePauseButton(QFLObject* self)
{
    const RValue button = qfl::Get(self, game::var::mPauseButton);
    if (qfl::IsUndefined(button)) return;
    qfl::Set(qfl::ToObject(button), game::var::visible, qfl::Bool(false));
    qfl::Set(qfl::ToObject(button), game::var::active, qfl::Bool(false));
}

// Event 11, a scoring landing:
//     var n = is_array(params.array) ? array_length(params.array) : 0;
//     mRotodiscJumpedOverCount += n;
//     if (n >= 2) mComboText.Show(<the word of n>);
//     var m = mGameModeBuilder.GetScoreMultiplier(params.hypeMode);
//     var points = n * m;
//     mScore += points;
//     mScoreDisplay.SetDisplay(mScore);
//     if (m > 1) { mScoreMultiplierText.Show("+" + string(points) + " PTS!!"); trigger_event(12, { multiplier: m }); }
//     if (mGameIsRunning && mGameModeBuilder.mHasCollectible && mRotoSpawner.ShouldSpawnCollectible()) {
//         var k = min(5, 2 * n - 1);
//         if (n == 4) k += 1; else if (n >= 5) k += 2;
//         for (var i = 0; i < k; i++) {
//             var c = pools[? mGameModeBuilder.mCollectibleType].Spawn();
//             c.x = params.array[i mod n][0]; c.y = params.array[i mod n][1];
//             var fx = pools[? o_SpawnCollectibleFx].Spawn(); fx.x = c.x; fx.y = c.y;
//         }
//     }
//     if (saveData.characterIndex == -2) {
//         with (o_Player) {
//             var wasLanding = sprite_index == mSprites[? "land"] || sprite_index == mSprites[? "landrun"];
//             mCharIndex = character_get_random_unlocked();
//             SetSprites(mCharIndex);
//             if (mFSM.mState != "DEATH") UpdateSprite(wasLanding);
//         }
//         trigger_event(7, { anchor: o_Player });
//     }
void GamePlayScore(qfl::Frame& frame, QFLObject* self, const RValue& params)
{
    using namespace game;
    frame.Line();
    const RValue array = qfl::Get(params, var::array);
    const bool isArray = qfl::Truth(frame.Call(fn::is_array, array));
    const RValue length = isArray ? frame.Call(fn::array_length, array) : qfl::Real(0);
    const int32_t n = RValue_ToInt32(&length);
    frame.Line();
    qfl::Set(self, var::mRotodiscJumpedOverCount, qfl::Get(self, var::mRotodiscJumpedOverCount) + n);
    frame.Line();
    if (n >= 2) frame.CallMember(qfl::Get(self, var::mComboText), var::Show, qfl::Text(GamePlayComboWord(n)));
    frame.Line();
    const RValue builder = qfl::Get(self, var::mGameModeBuilder);
    const RValue m = frame.CallMember(builder, var::GetScoreMultiplier, qfl::Get(params, var::hypeMode));
    const RValue points = m * n;
    qfl::Set(self, var::mScore, qfl::Get(self, var::mScore) + points);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mScoreDisplay), var::SetDisplay, qfl::Get(self, var::mScore));
    frame.Line();
    if (qfl::Greater(m, qfl::Real(1)))
    {
        frame.Line();
        RValue text = qfl::Text("+");
        text += frame.Call(fn::string, points);
        text += qfl::Text(" PTS!!");
        frame.CallMember(qfl::Get(self, var::mScoreMultiplierText), var::Show, text);
        frame.Line();
        RValue payload;
        qfl::Set(RValue_NewStruct(&payload), var::multiplier, m);
        frame.Call(qfl_Script_trigger_event, qfl::Real(12), payload);
    }
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mGameIsRunning)) && qfl::Truth(qfl::Get(builder, var::mHasCollectible)) &&
        qfl::Truth(frame.CallMember(qfl::Get(self, var::mRotoSpawner), var::ShouldSpawnCollectible)) && n > 0)
    {
        frame.Line();
        int32_t k = std::min(5, 2 * n - 1);
        if (n == 4)
            k += 1;
        else if (n >= 5)
            k += 2;
        const RValue pools = qfl::Global(glob::pools);
        for (int32_t i = 0; i < k; ++i)
        {
            frame.Line();
            const RValue pickup = frame.CallMember(
                frame.Call(fn::ds_map_find_value, pools, qfl::Get(builder, var::mCollectibleType)), var::Spawn);
            const RValue at = GamePlayAt(frame, array, qfl::Real(i % n));
            QFLObject* made = qfl::ToObject(pickup);
            if (made == nullptr) continue;
            qfl::SetBuiltin(made, builtin::x, GamePlayAt(frame, at, qfl::Real(0)));
            qfl::SetBuiltin(made, builtin::y, GamePlayAt(frame, at, qfl::Real(1)));
            frame.Line();
            const RValue fx = frame.CallMember(
                frame.Call(fn::ds_map_find_value, pools, obj::o_SpawnCollectibleFx.Ref()), var::Spawn);
            QFLObject* effect = qfl::ToObject(fx);
            if (effect == nullptr) continue;
            qfl::SetBuiltin(effect, builtin::x, qfl::GetBuiltin(made, builtin::x));
            qfl::SetBuiltin(effect, builtin::y, qfl::GetBuiltin(made, builtin::y));
        }
    }
    frame.Line();
    if (!qfl::Equal(qfl::Get(qfl::Global(glob::saveData), var::characterIndex), qfl::Real(-2))) return;
    for (qfl::With with(frame, obj::o_Player.Ref()); with.Next();)
    {
        QFLObject* player = frame.Self();
        frame.Line();
        const RValue sprites = qfl::Get(player, var::mSprites);
        const RValue sprite = qfl::GetBuiltin(player, builtin::sprite_index);
        const bool wasLanding = qfl::Equal(sprite, frame.Call(fn::ds_map_find_value, sprites, qfl::Text("land"))) ||
                                qfl::Equal(sprite, frame.Call(fn::ds_map_find_value, sprites, qfl::Text("landrun")));
        frame.Line();
        qfl::Set(player, var::mCharIndex, frame.Call(qfl_Script_character_get_random_unlocked));
        frame.Line();
        frame.CallMember(player, var::SetSprites, qfl::Get(player, var::mCharIndex));
        frame.Line();
        if (!qfl::Equal(qfl::Get(qfl::Get(player, var::mFSM), var::mState), qfl::Text("DEATH")))
            frame.CallMember(player, var::UpdateSprite, qfl::Bool(wasLanding));
    }
    frame.Line();
    RValue payload;
    qfl::Set(RValue_NewStruct(&payload), var::anchor, obj::o_Player.Ref());
    frame.Call(qfl_Script_trigger_event, qfl::Real(7), payload);
}
} // namespace

// function GamePlayState(_mode = 0) : GameState() constructor {
//     static AdjustPanelScale = ...; static OnRoomStart = ...; static OnEnter = ...; static OnUpdate = ...;
//     static OnExit = ...; static OnPause = ...; static OnResume = ...; static OnEvent = ...;
//     static OnDraw = ...; static OnResize = ...;
//     mName = "GamePlayState";
//     mMode = _mode;
//     mFXManager = new FXManager();
//     mGamePanel = new GamePanel(get_screen_center_x() - 70, 26, 140, 190);
//     mCloudRenderer = new CloudRenderer();
//     mBgMusicBars = undefined;
//     mScoreDisplay = new ScoreDisplay();
//     mRotoSpawner = undefined; mGameModeBuilder = undefined; mGlitchPlayerImageSpawner = undefined;
//     mScore = 0; mRotodiscJumpedOverCount = 0; mGameIsRunning = true; mFrameElapsed = 0;
//     mComboText = new FlavorText(70, 158, 134);
//     mScoreMultiplierText = new ScoreMultiplierText(70, 166, 154);
//     mPanelYOffset = 0;
//     mBgIndex = saveData.gameBackgroundIndex >= 0 ? saveData.gameBackgroundIndex : background_get_random_unlocked();
//     mBgOffset = 0; mDrawDeathQuad = false; mJustStarted = true;
//     mDisplayWarning = false; mDisplayWarningElapsed = 0; mDisplayWarningX = 0;
//     mDisplayWarningInvisible = false; mDisplayWarningInvisibleElapsed = 0;
//     mLeftButton = undefined; mRightButton = undefined; mJumpButton = undefined;
//     mMovementZone = undefined; mPauseButton = undefined;
//     if (is_targeting_desktop()) {
//         if (!instance_exists(o_ScreenBorder)) instance_create(0, 0, o_ScreenBorder);
//     } else {
//         mLeftButton = new UIButton(spr_btn_left, spr_btn_left_down);
//         mRightButton = new UIButton(spr_btn_right, spr_btn_right_down);
//         mJumpButton = new UIButton(spr_btn_jump, spr_btn_jump_down);
//         mMovementZone = new MovementInputZone(0, 0, mLeftButton, mRightButton);
//         mPauseButton = new UIButton(spr_btn_pause, spr_btn_pause_down);
//     }
//     mPanelScale = 1;
//     AdjustPanelScale();
// }
// A mode other than 0, 1 and 2 plays as classic: the set-up table has a row for the three only.
RValue* game::qfl_Script_GamePlayState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GamePlayState, self, other, result, argc, args);
    RValue mode = frame.Arg(0);
    frame.Line();
    if (qfl::IsUndefined(mode)) mode = qfl::Real(0);
    if (qfl::Match(mode, qfl::Real(0), qfl::Real(1), qfl::Real(2)) < 0) mode = qfl::Real(0);
    cls::GamePlayState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("GamePlayState"));
    frame.Line();
    qfl::Set(self, var::mMode, mode);
    frame.Line();
    qfl::Set(self, var::mFXManager, frame.New(cls::FXManager));
    frame.Line();
    qfl::Set(self, var::mGamePanel,
             frame.New(cls::GamePanel, frame.Call(qfl_Script_get_screen_center_x) - 70, qfl::Real(26),
                       qfl::Real(140), qfl::Real(190)));
    frame.Line();
    qfl::Set(self, var::mCloudRenderer, frame.New(cls::CloudRenderer));
    frame.Line();
    qfl::Set(self, var::mBgMusicBars, qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mScoreDisplay, frame.New(cls::ScoreDisplay));
    frame.Line();
    qfl::Set(self, var::mRotoSpawner, qfl::Undefined());
    qfl::Set(self, var::mGameModeBuilder, qfl::Undefined());
    qfl::Set(self, var::mGlitchPlayerImageSpawner, qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mScore, qfl::Real(0));
    qfl::Set(self, var::mRotodiscJumpedOverCount, qfl::Real(0));
    qfl::Set(self, var::mGameIsRunning, qfl::Bool(true));
    qfl::Set(self, var::mFrameElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mComboText, frame.New(cls::FlavorText, qfl::Real(70), qfl::Real(158), qfl::Real(134)));
    frame.Line();
    qfl::Set(self, var::mScoreMultiplierText,
             frame.New(cls::ScoreMultiplierText, qfl::Real(70), qfl::Real(166), qfl::Real(154)));
    frame.Line();
    qfl::Set(self, var::mPanelYOffset, qfl::Real(0));
    frame.Line();
    const RValue saved = qfl::Get(qfl::Global(glob::saveData), var::gameBackgroundIndex);
    qfl::Set(self, var::mBgIndex,
             qfl::GreaterEqual(saved, qfl::Real(0)) ? saved : frame.Call(qfl_Script_background_get_random_unlocked));
    frame.Line();
    qfl::Set(self, var::mBgOffset, qfl::Real(0));
    qfl::Set(self, var::mDrawDeathQuad, qfl::Bool(false));
    qfl::Set(self, var::mJustStarted, qfl::Bool(true));
    frame.Line();
    qfl::Set(self, var::mDisplayWarning, qfl::Bool(false));
    qfl::Set(self, var::mDisplayWarningElapsed, qfl::Real(0));
    qfl::Set(self, var::mDisplayWarningX, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mDisplayWarningInvisible, qfl::Bool(false));
    qfl::Set(self, var::mDisplayWarningInvisibleElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mLeftButton, qfl::Undefined());
    qfl::Set(self, var::mRightButton, qfl::Undefined());
    qfl::Set(self, var::mJumpButton, qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mMovementZone, qfl::Undefined());
    qfl::Set(self, var::mPauseButton, qfl::Undefined());
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop)))
    {
        frame.Line();
        if (!qfl::Truth(frame.Call(fn::instance_exists, obj::o_ScreenBorder.Ref())))
            frame.Call(qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), obj::o_ScreenBorder.Ref());
    }
    else
    {
        frame.Line();
        qfl::Set(self, var::mLeftButton, GamePlayButton(frame, spr::spr_btn_left.Ref(), spr::spr_btn_left_down.Ref()));
        frame.Line();
        qfl::Set(self, var::mRightButton,
                 GamePlayButton(frame, spr::spr_btn_right.Ref(), spr::spr_btn_right_down.Ref()));
        frame.Line();
        qfl::Set(self, var::mJumpButton, GamePlayButton(frame, spr::spr_btn_jump.Ref(), spr::spr_btn_jump_down.Ref()));
        frame.Line();
        qfl::Set(self, var::mMovementZone,
                 frame.New(cls::MovementInputZone, qfl::Real(0), qfl::Real(0), qfl::Get(self, var::mLeftButton),
                           qfl::Get(self, var::mRightButton)));
        frame.Line();
        qfl::Set(self, var::mPauseButton,
                 GamePlayButton(frame, spr::spr_btn_pause.Ref(), spr::spr_btn_pause_down.Ref()));
    }
    frame.Line();
    qfl::Set(self, var::mPanelScale, qfl::Real(1));
    frame.Line();
    frame.CallMember(self, var::AdjustPanelScale);
    return frame.Return();
}

// static AdjustPanelScale = function() {
//     mPanelScale = is_tate_mode() ? 1.225 : 1;
//     if (is_targeting_desktop()) mPanelScale = 1.225;
// }
RValue* game::qfl_Script_AdjustPanelScale_40_anon_40_100_40_GamePlayState_40_GamePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AdjustPanelScale_40_anon_40_100_40_GamePlayState_40_GamePlayState,
                           self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mPanelScale,
             qfl::Truth(frame.Call(qfl_Script_is_tate_mode)) ? qfl::Real(1.225) : qfl::Real(1));
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop))) qfl::Set(self, var::mPanelScale, qfl::Real(1.225));
    return frame.Return();
}

// static OnRoomStart = function() {
//     var holder = {};
//     mGameModeBuilder = new GameModeBuilder();
//     switch (mMode) {
//     case 0: mGameModeBuilder.SetSpawner(RotoSpawner, 12, 128, self, holder).SetShader(mGamePanel, undefined, holder)
//                 .SetCollectibleType(o_TimeCollectible);
//             ingameMusicManager.mBeatInterval = 60 / 130; mBgMusicBars = new BgMusicBars(); break;
//     case 1: mGameModeBuilder.SetSpawner(RotoSpawner, 12, 128, self, holder)
//                 .SetShader(mGamePanel, new MonochromePanel(saveData.phantomFX), holder)
//                 .SetCollectibleType(o_TimeCollectible);
//             mGlitchPlayerImageSpawner = new GlitchPlayerImageSpawner();
//             ingameMusicManager.mBeatInterval = 60 / 115; mBgMusicBars = new BgMusicBarsGlitchMode(); break;
//     case 2: mGameModeBuilder.SetSpawner(BarrageRotoSpawner, 20, 120, self, holder)
//                 .SetShader(mGamePanel, undefined, holder).SetCollectibleType(o_BarrageCollectible);
//             mGameModeBuilder.SetScoreMultiplierFunc(function(hype) { return hype ? 2 : 1; });
//             ingameMusicManager.mBeatInterval = 60 / 130; mBgMusicBars = new BgMusicBars();
//             o_Player.mHyperEmitter.SetVisible(true); break;
//     }
//     mRotoSpawner = holder.spawner;
//     mFXManager.mMode = mMode;
//     var bg = layer_background_get_id(layer_get_id("Background"));
//     if (saveData.backgroundIndex != -1) change_background_tile_specific(0, saveData.backgroundIndex);
//     layer_background_change(bg, backgroundTile);
//     instance_create(0, 0, o_CameraMan);
//     init_pools(mMode);
//     init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     if (!is_tate_mode() && mJumpButton != undefined) { mJumpButton.hitboxScale[1] = 2; mMovementZone.mHitboxScale[1] = 2; }
//     if (mPauseButton != undefined) {
//         mPauseButton.ignoreInput = true; mPauseButton.hAnchor = 2; mPauseButton.vAnchor = 0;
//         var m = is_tate_mode() ? 23 : 13;
//         mPauseButton.offset = [m, m + get_offset_y() / 2];
//         mPauseButton.Update(0);
//         mPauseButton.ignoreInput = false;
//     }
//     mRotoSpawner.OnRoomStart();
//     if (gameStateManager.mStates[| ds_list_size(gameStateManager.mStates) - 1] == self) {
//         mJustStarted = false; trigger_event(4, { mode: mMode });
//     }
//     repeat (200) mCloudRenderer.Update();
//     mGamePanel.y = 26 + get_offset_y();
//     mGamePanel.x = get_screen_center_x() - mGamePanel.width / 2 * mPanelScale;
//     trigger_event(26, { charIndex: o_Player.mCharIndex,
//                         rotodiscIndex: saveData.rotodiscIndex == -2 ? -2 : mRotoSpawner.mRotodiscIndex,
//                         bgIndex: mBgIndex });
//     with (o_ScreenBorder) FadeIn();
// }
// A second room start of the same round (a same-room room_goto) first clears the round it
// replaces: its spawner's map and surfaces, its builder and the pools map. A saved tile choice that
// names no tile of background 0 counts as none.
RValue* game::qfl_Script_OnRoomStart_40_anon_40_200_40_GamePlayState_40_GamePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnRoomStart_40_anon_40_200_40_GamePlayState_40_GamePlayState, self,
                           other, result, argc, args);
    if (!qfl::IsUndefined(qfl::Get(self, var::mRotoSpawner)))
    {
        frame.CallMember(qfl::Get(self, var::mRotoSpawner), var::Cleanup);
        GamePlayCallIfSet(frame, self, var::mGameModeBuilder, var::Cleanup);
        if (qfl::Truth(qfl::Global(glob::_poolsLive))) frame.Call(qfl_Script_destroy_pools);
    }
    frame.Line();
    RValue holder;
    RValue_NewStruct(&holder);
    frame.Line();
    qfl::Set(self, var::mGameModeBuilder, frame.New(cls::GameModeBuilder));
    const RValue builder = qfl::Get(self, var::mGameModeBuilder);
    const RValue panel = qfl::Get(self, var::mGamePanel);
    const RValue music = qfl::Global(glob::ingameMusicManager);
    const RValue me = qfl::Object(self);
    frame.Line();
    RValue spawnerType;
    const int32_t mode = qfl::Match(qfl::Get(self, var::mMode), qfl::Real(0), qfl::Real(1), qfl::Real(2));
    qfl::MakeMethod(&spawnerType, mode == 2 ? qfl_Script_BarrageRotoSpawner : qfl_Script_RotoSpawner, nullptr);
    const double minX = mode == 2 ? 20 : 12, maxX = mode == 2 ? 120 : 128;
    RValue chain = frame.CallMember(builder, var::SetSpawner, spawnerType, qfl::Real(minX), qfl::Real(maxX), me, holder);
    frame.Line();
    const RValue shader = mode == 1 ? frame.New(cls::MonochromePanel, qfl::Get(qfl::Global(glob::saveData), var::phantomFX))
                                    : qfl::Undefined();
    chain = frame.CallMember(chain, var::SetShader, panel, shader, holder);
    frame.Line();
    frame.CallMember(chain, var::SetCollectibleType,
                     mode == 2 ? obj::o_BarrageCollectible.Ref() : obj::o_TimeCollectible.Ref());
    if (mode == 2)
    {
        frame.Line();
        RValue rule;
        qfl::MakeMethod(&rule, qfl_Script_GamePlayState_BarrageMultiplier, self);
        frame.CallMember(builder, var::SetScoreMultiplierFunc, rule);
    }
    if (mode == 1)
    {
        frame.Line();
        qfl::Set(self, var::mGlitchPlayerImageSpawner, frame.New(cls::GlitchPlayerImageSpawner));
    }
    frame.Line();
    qfl::Set(qfl::ToObject(music), var::mBeatInterval, qfl::Real(mode == 1 ? 60.0 / 115 : 60.0 / 130));
    frame.Line();
    qfl::Set(self, var::mBgMusicBars, mode == 1 ? frame.New(cls::BgMusicBarsGlitchMode) : frame.New(cls::BgMusicBars));
    if (mode == 2)
    {
        frame.Line();
        frame.CallMember(qfl::Get(obj::o_Player.Ref(), var::mHyperEmitter), var::SetVisible, qfl::Bool(true));
    }
    frame.Line();
    qfl::Set(self, var::mRotoSpawner, qfl::Get(holder, var::spawner));
    const RValue spawner = qfl::Get(self, var::mRotoSpawner);
    frame.Line();
    qfl::Set(qfl::ToObject(qfl::Get(self, var::mFXManager)), var::mMode, qfl::Get(self, var::mMode));
    frame.Line();
    const RValue element = frame.Call(fn::layer_background_get_id, frame.Call(fn::layer_get_id, qfl::Text("Background")));
    frame.Line();
    const RValue tile = GamePlayTileIndex(frame);
    if (qfl::NotEqual(tile, qfl::Real(-1))) frame.Call(qfl_Script_change_background_tile_specific, qfl::Real(0), tile);
    frame.Line();
    frame.Call(fn::layer_background_change, element, qfl::Global(glob::backgroundTile));
    frame.Line();
    frame.Call(qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), obj::o_CameraMan.Ref());
    frame.Line();
    frame.Call(qfl_Script_init_pools, qfl::Get(self, var::mMode));
    frame.Line();
    const RValue left = qfl::Get(self, var::mLeftButton), right = qfl::Get(self, var::mRightButton);
    const RValue jump = qfl::Get(self, var::mJumpButton), zone = qfl::Get(self, var::mMovementZone);
    frame.Call(qfl_Script_init_basic_buttons, left, right, jump, zone);
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_is_tate_mode)) && !qfl::IsUndefined(jump))
    {
        frame.Line();
        frame.Call(fn::array_set, qfl::Get(jump, var::hitboxScale), qfl::Real(1), qfl::Real(2));
        frame.Line();
        frame.Call(fn::array_set, qfl::Get(zone, var::mHitboxScale), qfl::Real(1), qfl::Real(2));
    }
    frame.Line();
    const RValue pauseButton = qfl::Get(self, var::mPauseButton);
    if (!qfl::IsUndefined(pauseButton))
    {
        QFLObject* button = qfl::ToObject(pauseButton);
        frame.Line();
        qfl::Set(button, var::ignoreInput, qfl::Bool(true));
        qfl::Set(button, var::hAnchor, qfl::Real(2));
        qfl::Set(button, var::vAnchor, qfl::Real(0));
        frame.Line();
        const RValue margin = qfl::Truth(frame.Call(qfl_Script_is_tate_mode)) ? qfl::Real(23) : qfl::Real(13);
        const RValue offset = frame.Call(fn::array_create, qfl::Real(2), margin);
        frame.Call(fn::array_set, offset, qfl::Real(1), margin + frame.Call(qfl_Script_get_offset_y) / 2);
        qfl::Set(button, var::offset, offset);
        frame.Line();
        frame.CallMember(pauseButton, var::Update, qfl::Real(0));
        frame.Line();
        qfl::Set(button, var::ignoreInput, qfl::Bool(false));
    }
    frame.Line();
    frame.CallMember(spawner, var::OnRoomStart);
    frame.Line();
    if (GamePlayIsTop(frame, self))
    {
        frame.Line();
        qfl::Set(self, var::mJustStarted, qfl::Bool(false));
        frame.Line();
        GamePlayAnnounce(frame, self);
    }
    frame.Line();
    for (qfl::Repeat r(qfl::Real(200)); r.Next();)
        frame.CallMember(qfl::Get(self, var::mCloudRenderer), var::Update);
    frame.Line();
    QFLObject* panelObject = qfl::ToObject(panel);
    qfl::Set(panelObject, var::y, qfl::Real(26) + frame.Call(qfl_Script_get_offset_y));
    frame.Line();
    qfl::Set(panelObject, var::x,
             frame.Call(qfl_Script_get_screen_center_x) -
                 qfl::Get(panelObject, var::width) / 2 * qfl::Get(self, var::mPanelScale));
    frame.Line();
    RValue payload;
    QFLObject* record = RValue_NewStruct(&payload);
    qfl::Set(record, var::charIndex, qfl::Get(obj::o_Player.Ref(), var::mCharIndex));
    const RValue chosen = qfl::Get(qfl::Global(glob::saveData), var::rotodiscIndex);
    qfl::Set(record, var::rotodiscIndex,
             qfl::Equal(chosen, qfl::Real(-2)) ? qfl::Real(-2) : qfl::Get(spawner, var::mRotodiscIndex));
    qfl::Set(record, var::bgIndex, qfl::Get(self, var::mBgIndex));
    frame.Call(qfl_Script_trigger_event, qfl::Real(26), payload);
    frame.Line();
    GamePlayCallOnEach(frame, obj::o_ScreenBorder.Ref(), var::FadeIn);
    return frame.Return();
}

// function(hype) {
//     return hype ? 2 : 1;
// }
RValue* game::qfl_Script_GamePlayState_BarrageMultiplier(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GamePlayState_BarrageMultiplier, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Truth(frame.Arg(0)) ? qfl::Real(2) : qfl::Real(1));
}

// static OnEnter = function() {
//     room_goto(rm_play);
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_300_40_GamePlayState_40_GamePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_300_40_GamePlayState_40_GamePlayState, self,
                           other, result, argc, args);
    frame.Line();
    frame.Call(fn::room_goto, rm::play.Ref());
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     var osPaused = os_is_paused();
//     if (ds_list_size(gameStateManager.mStates) == 1) {
//         if ((mPauseButton != undefined && mPauseButton.active && mPauseButton.isPressed)
//             || (osPaused && mRotoSpawner.mEnabled) || inputManager.CheckButtonPressed("pause")) {
//             gameStateManager.PushState(new PauseState(mScore, mPauseButton, mLeftButton, mRightButton,
//                                                       mJumpButton, mMovementZone, mMode));
//             return;
//         }
//     }
//     if (mFrameElapsed++ == 30) trigger_event(70, {});
//     mScoreDisplay.Update(); mBgMusicBars.Update(); sfxManager.Update(); ingameMusicManager.Update();
//     mBgOffset -= mBgOffset * dt2 * 5;
//     with (o_PhysicsEntity) image_speed = dt == 0 ? 0 : dtModifier;
//     var offset = get_offset_y();
//     mGamePanel.x = get_screen_center_x() - mGamePanel.width / 2 * mPanelScale;
//     mGamePanel.y = 26 + offset + mPanelYOffset;
//     mCloudRenderer.Update(); mRotoSpawner.Update(); mGamePanel.Update();
//     mComboText.Update(); mScoreMultiplierText.Update();
//     with (o_Collectible) Update();
//     with (o_PhysicsEntity) Update();
//     update_physics();
//     with (o_Player) if (mHealth > 0) { x = clamp(x, 0, 140); y = clamp(y, 0, 190); }
//     if (instance_exists(o_ScreenCapture)) init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     if (mPauseButton != undefined) {
//         mPauseButton.Update(dt);
//         if (!mPauseButton.isDown) {
//             update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//             if (mJumpButton != undefined && !mJumpButton.isTouched && mGameIsRunning) {
//                 mJumpButton.activateOnDrag = true; mMovementZone.activateOnDrag = true;
//             }
//         }
//     }
//     with (o_ScreenBorder) Update();
// }
// Before the room start there is no round to step: the update waits for it.
RValue* game::qfl_Script_OnUpdate_40_anon_40_400_40_GamePlayState_40_GamePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_400_40_GamePlayState_40_GamePlayState, self,
                           other, result, argc, args);
    const RValue spawner = qfl::Get(self, var::mRotoSpawner);
    if (qfl::IsUndefined(spawner)) return frame.Return();
    frame.Line();
    const bool osPaused = qfl::Truth(frame.Call(fn::os_is_paused));
    frame.Line();
    const RValue manager = qfl::Global(glob::gameStateManager);
    const RValue pauseButton = qfl::Get(self, var::mPauseButton);
    if (qfl::Equal(frame.Call(fn::ds_list_size, qfl::Get(manager, var::mStates)), qfl::Real(1)))
    {
        frame.Line();
        const bool byButton = !qfl::IsUndefined(pauseButton) && qfl::Truth(qfl::Get(pauseButton, var::active)) &&
                              qfl::Truth(qfl::Get(pauseButton, var::isPressed));
        if (byButton || (osPaused && qfl::Truth(qfl::Get(spawner, var::mEnabled))) ||
            qfl::Truth(frame.CallMember(qfl::Global(glob::inputManager), var::CheckButtonPressed, qfl::Literal<"pause">())))
        {
            frame.Line();
            frame.CallMember(manager, var::PushState,
                             frame.New(cls::PauseState, qfl::Get(self, var::mScore), pauseButton,
                                       qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
                                       qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone),
                                       qfl::Get(self, var::mMode)));
            frame.Line();
            return frame.Return();
        }
    }
    frame.Line();
    const RValue elapsed = qfl::Get(self, var::mFrameElapsed);
    qfl::Set(self, var::mFrameElapsed, elapsed + 1);
    if (qfl::Equal(elapsed, qfl::Real(30)))
    {
        RValue empty;
        RValue_NewStruct(&empty);
        frame.Call(qfl_Script_trigger_event, qfl::Real(70), empty);
    }
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mScoreDisplay), var::Update);
    frame.CallMember(qfl::Get(self, var::mBgMusicBars), var::Update);
    frame.CallMember(qfl::Global(glob::sfxManager), var::Update);
    frame.CallMember(qfl::Global(glob::ingameMusicManager), var::Update);
    frame.Line();
    const RValue offset = qfl::Get(self, var::mBgOffset);
    qfl::Set(self, var::mBgOffset, offset - offset * qfl::Global(glob::dt2) * 5);
    frame.Line();
    const RValue speed = qfl::Equal(qfl::Global(glob::dt), qfl::Real(0)) ? qfl::Real(0) : qfl::Global(glob::dtModifier);
    for (qfl::With with(frame, obj::o_PhysicsEntity.Ref()); with.Next();)
        qfl::SetBuiltin(frame.Self(), builtin::image_speed, speed);
    frame.Line();
    QFLObject* panel = qfl::ToObject(qfl::Get(self, var::mGamePanel));
    const RValue offsetY = frame.Call(qfl_Script_get_offset_y);
    frame.Line();
    qfl::Set(panel, var::x,
             frame.Call(qfl_Script_get_screen_center_x) -
                 qfl::Get(panel, var::width) / 2 * qfl::Get(self, var::mPanelScale));
    frame.Line();
    qfl::Set(panel, var::y, qfl::Real(26) + offsetY + qfl::Get(self, var::mPanelYOffset));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mCloudRenderer), var::Update);
    frame.CallMember(spawner, var::Update);
    frame.CallMember(qfl::Get(self, var::mGamePanel), var::Update);
    frame.CallMember(qfl::Get(self, var::mComboText), var::Update);
    frame.CallMember(qfl::Get(self, var::mScoreMultiplierText), var::Update);
    frame.Line();
    for (qfl::With with(frame, obj::o_Collectible.Ref()); with.Next();)
        frame.CallMember(frame.Self(), var::Update);
    frame.Line();
    for (qfl::With with(frame, obj::o_PhysicsEntity.Ref()); with.Next();)
        frame.CallMember(frame.Self(), var::Update);
    frame.Line();
    frame.Call(qfl_Script_update_physics);
    frame.Line();
    for (qfl::With with(frame, obj::o_Player.Ref()); with.Next();)
    {
        QFLObject* player = frame.Self();
        if (!qfl::Greater(qfl::Get(player, var::mHealth), qfl::Real(0))) continue;
        frame.Line();
        qfl::SetBuiltin(player, builtin::x,
                        frame.Call(fn::clamp, qfl::GetBuiltin(player, builtin::x), qfl::Real(0), qfl::Real(140)));
        qfl::SetBuiltin(player, builtin::y,
                        frame.Call(fn::clamp, qfl::GetBuiltin(player, builtin::y), qfl::Real(0), qfl::Real(190)));
    }
    const RValue left = qfl::Get(self, var::mLeftButton), right = qfl::Get(self, var::mRightButton);
    const RValue jump = qfl::Get(self, var::mJumpButton), zone = qfl::Get(self, var::mMovementZone);
    frame.Line();
    if (qfl::Truth(frame.Call(fn::instance_exists, obj::o_ScreenCapture.Ref())))
        frame.Call(qfl_Script_init_basic_buttons, left, right, jump, zone);
    frame.Line();
    if (!qfl::IsUndefined(pauseButton))
    {
        frame.Line();
        frame.CallMember(pauseButton, var::Update, qfl::Global(glob::dt));
        frame.Line();
        if (!qfl::Truth(qfl::Get(pauseButton, var::isDown)))
        {
            frame.Line();
            frame.Call(qfl_Script_update_basic_buttons, left, right, jump, zone);
            frame.Line();
            if (!qfl::IsUndefined(jump) && !qfl::Truth(qfl::Get(jump, var::isTouched)) &&
                qfl::Truth(qfl::Get(self, var::mGameIsRunning)))
            {
                frame.Line();
                qfl::Set(qfl::ToObject(jump), var::activateOnDrag, qfl::Bool(true));
                qfl::Set(qfl::ToObject(zone), var::activateOnDrag, qfl::Bool(true));
            }
        }
    }
    frame.Line();
    GamePlayCallOnEach(frame, obj::o_ScreenBorder.Ref(), var::Update);
    return frame.Return();
}

// static OnExit = function() {
//     mRotoSpawner.Cleanup(); mCloudRenderer.Cleanup(); mGamePanel.Cleanup();
//     leftButton = undefined; rightButton = undefined; jumpButton = undefined;
//     destroy_pools();
//     mRotoSpawner = undefined; mCloudRenderer = undefined; mGamePanel = undefined; mBgMusicBars = undefined;
//     mFXManager = undefined; mScoreDisplay = undefined; mComboText = undefined; mScoreMultiplierText = undefined;
//     mLeftButton = undefined; mRightButton = undefined; mJumpButton = undefined; mMovementZone = undefined;
//     mPauseButton = undefined;
//     if (mGlitchPlayerImageSpawner != undefined) mGlitchPlayerImageSpawner = undefined;
//     mGameModeBuilder.Cleanup();
//     mGameModeBuilder = undefined;
//     with (o_ScreenBorder) Reset();
// }
// An exit before the room start has no spawner, builder or pools of its own to clean up.
RValue* game::qfl_Script_OnExit_40_anon_40_500_40_GamePlayState_40_GamePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_500_40_GamePlayState_40_GamePlayState, self,
                           other, result, argc, args);
    const bool started = !qfl::IsUndefined(qfl::Get(self, var::mRotoSpawner));
    frame.Line();
    GamePlayCallIfSet(frame, self, var::mRotoSpawner, var::Cleanup);
    playfield::ReleaseFieldAndButtons(frame, self);
    frame.Line();
    if (started && qfl::Truth(qfl::Global(glob::_poolsLive))) frame.Call(qfl_Script_destroy_pools);
    frame.Line();
    for (const qfl::MemberName* member :
         {&var::mRotoSpawner, &var::mCloudRenderer, &var::mGamePanel, &var::mBgMusicBars, &var::mFXManager,
          &var::mScoreDisplay, &var::mComboText, &var::mScoreMultiplierText, &var::mLeftButton, &var::mRightButton,
          &var::mJumpButton, &var::mMovementZone, &var::mPauseButton})
        qfl::Set(self, *member, qfl::Undefined());
    frame.Line();
    if (!qfl::IsUndefined(qfl::Get(self, var::mGlitchPlayerImageSpawner)))
        qfl::Set(self, var::mGlitchPlayerImageSpawner, qfl::Undefined());
    frame.Line();
    GamePlayCallIfSet(frame, self, var::mGameModeBuilder, var::Cleanup);
    frame.Line();
    qfl::Set(self, var::mGameModeBuilder, qfl::Undefined());
    frame.Line();
    GamePlayCallOnEach(frame, obj::o_ScreenBorder.Ref(), var::Reset);
    return frame.Return();
}

// static OnPause = function() {
//     if (mJumpButton != undefined) { mJumpButton.activateOnDrag = false; mMovementZone.activateOnDrag = false; }
//     adjust_button_margin(mMovementZone, mJumpButton);
// }
RValue* game::qfl_Script_OnPause_40_anon_40_600_40_GamePlayState_40_GamePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_600_40_GamePlayState_40_GamePlayState, self,
                           other, result, argc, args);
    const RValue jump = qfl::Get(self, var::mJumpButton), zone = qfl::Get(self, var::mMovementZone);
    frame.Line();
    if (!qfl::IsUndefined(jump))
    {
        qfl::Set(qfl::ToObject(jump), var::activateOnDrag, qfl::Bool(false));
        qfl::Set(qfl::ToObject(zone), var::activateOnDrag, qfl::Bool(false));
    }
    frame.Line();
    frame.Call(qfl_Script_adjust_button_margin, zone, jump);
    return frame.Return();
}

// static OnResume = function() {
//     if (mJustStarted) { mJustStarted = false; trigger_event(4, { mode: mMode }); }
//     reset_button_margin(mMovementZone, mJumpButton);
// }
RValue* game::qfl_Script_OnResume_40_anon_40_700_40_GamePlayState_40_GamePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_700_40_GamePlayState_40_GamePlayState, self,
                           other, result, argc, args);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mJustStarted)))
    {
        qfl::Set(self, var::mJustStarted, qfl::Bool(false));
        GamePlayAnnounce(frame, self);
    }
    frame.Line();
    frame.Call(qfl_Script_reset_button_margin, qfl::Get(self, var::mMovementZone), qfl::Get(self, var::mJumpButton));
    return frame.Return();
}

// static OnEvent = function(message) {
//     ingameMusicManager.OnEvent(message); sfxManager.OnEvent(message); mFXManager.OnEvent(message);
//     mGameModeBuilder.OnEvent(message);
//     if (mGlitchPlayerImageSpawner != undefined) mGlitchPlayerImageSpawner.OnEvent(message);
//     mRotoSpawner.OnEvent(message);
//     var params = message.parameters;
//     switch (message.evt) {
//     case 11: <a scoring landing: points, combo word, multiplier text, pickups, random character>; break;
//     case 14: <the player is killed>; break;
//     case 15: <the death fall: the panel slides away, the game-over screen comes>; break;
//     case 22: <sudden death>; break;
//     case 23: with (o_BarrageCollectible) { <vanish> } break;
//     case 21: mDisplayWarning = true; mDisplayWarningX = mGamePanel.width * 3; break;
//     case 6: mDisplayWarningInvisible = true; break;
//     case 55: <beat kicks>; mBgMusicBars.OnBeat(params.beat); break;
//     case 56: mBgMusicBars.OnHalfBeat(params.halfBeat); break;
//     }
// }
// Before the room start the builder and the spawner do not exist yet and are skipped, and the
// handlers that need the round's parts wait for them.
RValue* game::qfl_Script_OnEvent_40_anon_40_800_40_GamePlayState_40_GamePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_800_40_GamePlayState_40_GamePlayState, self,
                           other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    frame.CallMember(qfl::Global(glob::ingameMusicManager), var::OnEvent, message);
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, message);
    GamePlayForward(frame, self, var::mFXManager, message);
    GamePlayForward(frame, self, var::mGameModeBuilder, message);
    GamePlayForward(frame, self, var::mGlitchPlayerImageSpawner, message);
    GamePlayForward(frame, self, var::mRotoSpawner, message);
    const RValue spawner = qfl::Get(self, var::mRotoSpawner);
    if (qfl::IsUndefined(spawner)) return frame.Return();
    frame.Line();
    const RValue params = qfl::Get(message, var::parameters);
    static constexpr double kHandled[] = {11, 14, 15, 22, 23, 21, 6, 55, 56};
    switch (qfl::MatchNumber<kHandled>(qfl::View(message, var::evt)))
    {
        case 0:
            GamePlayScore(frame, self, params);
            break;
        case 1:
        {
            frame.Line();
            qfl::Set(self, var::mGameIsRunning, qfl::Bool(false));
            qfl::Set(self, var::mDrawDeathQuad, qfl::Bool(true));
            frame.Line();
            const RValue jump = qfl::Get(self, var::mJumpButton);
            if (!qfl::IsUndefined(jump))
            {
                qfl::Set(qfl::ToObject(jump), var::activateOnDrag, qfl::Bool(false));
                qfl::Set(qfl::ToObject(qfl::Get(self, var::mMovementZone)), var::activateOnDrag, qfl::Bool(false));
            }
            GamePlayHidePauseButton(self);
            break;
        }
        case 2:
        {
            frame.Line();
            qfl::Set(self, var::mDrawDeathQuad, qfl::Bool(false));
            frame.Line();
            const RValue h = frame.Call(qfl_Script_get_screen_bottom) - frame.Call(qfl_Script_get_screen_top);
            frame.Line();
            RValue ease;
            qfl::MakeMethod(&ease, qfl_Script_EaseInBack, nullptr);
            frame.Call(qfl_Script_DoTween, qfl::Object(self), ease, qfl::Real(0.5), qfl::Real(0.5),
                       qfl::Text("mPanelYOffset"), qfl::Real(0),
                       (qfl::Real(0) - h / 2 - 95) * qfl::Get(self, var::mPanelScale));
            frame.Line();
            GamePlayHidePauseButton(self);
            frame.Line();
            qfl::Set(qfl::ToObject(spawner), var::mEnabled, qfl::Bool(false));
            frame.Line();
            frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState,
                             frame.New(cls::GameOverState, qfl::Get(self, var::mScore),
                                       qfl::Get(self, var::mRotodiscJumpedOverCount),
                                       qfl::Get(spawner, var::mIsSuddenDeath), qfl::Get(self, var::mLeftButton),
                                       qfl::Get(self, var::mRightButton), qfl::Get(self, var::mJumpButton),
                                       qfl::Get(self, var::mMode)));
            break;
        }
        case 3:
        {
            frame.Line();
            qfl::Set(qfl::ToObject(spawner), var::mIsSuddenDeath, qfl::Bool(true));
            frame.Line();
            GamePlayVanish(frame, obj::o_TimeCollectible.Ref());
            frame.Line();
            const RValue record = GamePlayAt(frame, qfl::Global(glob::backgrounds), qfl::Get(self, var::mBgIndex));
            frame.Call(fn::layer_background_change,
                       frame.Call(fn::layer_background_get_id, frame.Call(fn::layer_get_id, qfl::Text("Background"))),
                       qfl::Get(record, var::suddenDeathSprite));
            break;
        }
        case 4:
            frame.Line();
            GamePlayVanish(frame, obj::o_BarrageCollectible.Ref());
            break;
        case 5:
            frame.Line();
            qfl::Set(self, var::mDisplayWarning, qfl::Bool(true));
            qfl::Set(self, var::mDisplayWarningX, qfl::Get(qfl::Get(self, var::mGamePanel), var::width) * 3);
            break;
        case 6:
            frame.Line();
            qfl::Set(self, var::mDisplayWarningInvisible, qfl::Bool(true));
            break;
        case 7:
        {
            frame.Line();
            const RValue beat = qfl::Get(params, var::beat);
            RValue rest = beat;
            rest %= qfl::Real(2);
            const bool odd = qfl::Equal(rest, qfl::Real(1));
            qfl::Set(qfl::ToObject(qfl::Get(self, var::mCloudRenderer)), var::additionalOffset,
                     qfl::Real(odd ? 6 : 4));
            qfl::Set(self, var::mBgOffset, qfl::Real(odd ? 3.25 : 2.5));
            qfl::Set(qfl::ToObject(qfl::Get(self, var::mScoreDisplay)), var::_additionalScale,
                     qfl::Real(odd ? 1.225 : 1.1));
            frame.Line();
            frame.CallMember(qfl::Get(self, var::mBgMusicBars), var::OnBeat, beat);
            break;
        }
        case 8:
            frame.Line();
            frame.CallMember(qfl::Get(self, var::mBgMusicBars), var::OnHalfBeat, qfl::Get(params, var::halfBeat));
            break;
        default:
            break;
    }
    return frame.Return();
}

// static OnDraw = function() {
//     with (o_ScreenBorder) Draw();
//     gpu_set_blendmode_ext_sepalpha(bm_src_alpha, bm_inv_src_alpha, bm_src_alpha, bm_src_alpha_sat);
//     var sd = mRotoSpawner.mIsSuddenDeath ? 1 : 0;
//     var b = backgrounds[mBgIndex];
//     mGamePanel.BeginDraw(mPanelScale);
//     var bgColor = b.bgColor[sd], bgSprite = b.bgSprite[sd], bgTile = b.bgTile;
//     var cloudColor = b.cloudColor[sd];
//     var fx1 = b.bgFxFunc, fx2 = b.bgFxFunc2, fx3 = b.bgFxFunc3;
//     if (bgTile == -4) draw_sprite_special(spr_pixel, 0, 0, 0, mGamePanel.width, mGamePanel.height, 0, bgColor, 1);
//     else draw_sprite_tiled_ext(bgTile, sd, 0, 0, 3, 3, c_white, 1);
//     if (saveData.backgroundFX) {
//         if (!is_undefined(fx1)) fx1(sd, mScore);
//         mBgMusicBars.mHeightScale = b.barScale;
//         mBgMusicBars.mColor = sd ? b.barColor[1] : b.barColor[0];
//         mBgMusicBars.Draw(b.barOffset);
//         if (!is_undefined(fx2)) fx2(sd, mGamePanel.height);
//         draw_sprite_special(bgSprite, 1, 0, mGamePanel.height - mBgOffset * 0.4, 1, 1, 0, c_white, 1);
//         if (!is_undefined(fx3)) fx3(sd, mGamePanel.height);
//         draw_sprite_special(bgSprite, 0, 0, mGamePanel.height - mBgOffset, 1, 1, 0, c_white, 1);
//         if (mGameModeBuilder.mDrawCloud) mCloudRenderer.Draw(cloudColor);
//     }
//     mRotoSpawner.Draw();
//     if (mDrawDeathQuad)
//         draw_sprite_special(spr_pixel, 0, 0, 0, mGamePanel.width, mGamePanel.height, 0, 3163848, 1);
//     if (saveData.scoreDisplay) {
//         var sx = 0, sy = 0;
//         if (mDrawDeathQuad) { sx = random_range(-1.5, 1.5); sy = random_range(-1.5, 1.5); }
//         mScoreDisplay.mTextColor = mDrawDeathQuad ? 14935011 : b.scoreColor[sd];
//         mScoreDisplay.mScale = saveData.scoreDisplaySize;
//         mScoreDisplay.Draw(mGamePanel.width / 2 + sx + saveData.scoreDisplayOffsetX,
//                            mGamePanel.height / 2 - 6 + sy + saveData.scoreDisplayOffsetY, 3);
//     }
//     if (mDisplayWarningInvisible && mDisplayWarningInvisibleElapsed < 3.5) {
//         mDisplayWarningInvisibleElapsed += dt2;
//         var alpha = map_range(2.5, 3.5, 1, 0, clamp(mDisplayWarningInvisibleElapsed, 2.5, 3.5));
//         var size = map_range(0, 0.2, 2, 1, clamp(mDisplayWarningInvisibleElapsed, 0, 0.2));
//         size *= textManager.mLocale == 0 ? 1.2 : 1.5;
//         draw_set_font_localized(); draw_set_halign(fa_center); draw_set_valign(fa_middle);
//         draw_text_transformed_color_localized(210, (mGamePanel.height / 2 + 66) * 3,
//             get_text("you_are_invisible"), size, size, 0, b.warningColor, alpha);
//     }
//     if (mDisplayWarning) {
//         mDisplayWarningElapsed += dt2;
//         mDisplayWarningX -= dt2 * 85;
//         draw_set_font_localized();
//         if (saveData.timeupDisplay) {
//             draw_set_halign(fa_left); draw_set_valign(fa_middle);
//             draw_text_transformed_color_localized(mDisplayWarningX, (mGamePanel.height / 2 + 66) * 3,
//                 get_text("time_running_out"), 1.5, 1.5, 0, b.warningColor,
//                 sin(mDisplayWarningElapsed * 100) > 0 ? 0.9 : 0.6);
//         }
//         if (mDisplayWarningX < -string_width(get_text("time_running_out")) * 1.5) mDisplayWarning = false;
//     }
//     mComboText.Draw(3); mScoreMultiplierText.Draw(3);
//     with (o_BgFx) Draw();
//     with (o_RotoTrail) draw_sprite_special(sprite_index, image_index, x, y, image_xscale, image_yscale,
//                                            image_angle, image_blend, image_alpha);
//     draw_all_rotodiscs(mMode);
//     with (o_Collectible) draw_sprite_special(sprite_index, 1, round(x), round(y), image_xscale, image_yscale,
//                                              image_angle, image_blend, image_alpha);
//     with (o_Collectible) draw_sprite_special(sprite_index, 0, round(x), round(y), image_xscale, image_yscale,
//                                              image_angle, image_blend, image_alpha);
//     with (o_TrailFx) {
//         shader_set(sh_AfterImage);
//         draw_sprite_special(sprite_index, image_index, round(x), round(y), image_xscale, image_yscale,
//                             image_angle, image_blend, posterize([0.6, 0.7, 0.8], image_alpha));
//         shader_reset();
//     }
//     with (o_Player) Draw();
//     with (o_BaseFx) Draw();
//     mGameModeBuilder.StartDraw();
//     mGamePanel.EndDraw(mPanelScale);
//     mGameModeBuilder.EndDraw();
//     mRotoSpawner.DrawUI();
//     if (!is_rendering_in_mfi_controller_mode()) draw_basic_buttons(mLeftButton, mRightButton, mJumpButton);
//     if (!instance_exists(o_ScreenCapture) && mPauseButton != undefined) mPauseButton.Draw();
// }
// The time banner's end test measures the text in the localised font whether or not the banner was
// drawn, so that its life does not hang on the font the previous draw left set. Before the room
// start there is no round to draw (no spawner, builder or bars yet): the draw waits for it.
RValue* game::qfl_Script_OnDraw_40_anon_40_900_40_GamePlayState_40_GamePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_900_40_GamePlayState_40_GamePlayState, self,
                           other, result, argc, args);
    const RValue spawner = qfl::Get(self, var::mRotoSpawner);
    const RValue builder = qfl::Get(self, var::mGameModeBuilder);
    const RValue bars = qfl::Get(self, var::mBgMusicBars);
    if (qfl::IsUndefined(spawner) || qfl::IsUndefined(builder) || qfl::IsUndefined(bars)) return frame.Return();
    const RValue save = qfl::Global(glob::saveData);
    const RValue panel = qfl::Get(self, var::mGamePanel);
    frame.Line();
    GamePlayCallOnEach(frame, obj::o_ScreenBorder.Ref(), var::Draw);
    frame.Line();
    frame.Call(fn::gpu_set_blendmode_ext_sepalpha, qfl::Real(5), qfl::Real(6), qfl::Real(5), qfl::Real(11));
    frame.Line();
    const RValue sd = qfl::Real(qfl::Truth(qfl::Get(spawner, var::mIsSuddenDeath)) ? 1 : 0);
    frame.Line();
    const RValue b = frame.Call(fn::array_get, qfl::Global(glob::backgrounds), qfl::Get(self, var::mBgIndex));
    frame.Line();
    frame.CallMember(panel, var::BeginDraw, qfl::Get(self, var::mPanelScale));
    const RValue width = qfl::Get(panel, var::width), height = qfl::Get(panel, var::height);
    frame.Line();
    const RValue bgColor = GamePlayAt(frame, qfl::Get(b, var::bgColor), sd);
    const RValue bgSprite = GamePlayAt(frame, qfl::Get(b, var::bgSprite), sd);
    const RValue bgTile = qfl::Get(b, var::bgTile);
    frame.Line();
    const RValue cloudColor = GamePlayAt(frame, qfl::Get(b, var::cloudColor), sd);
    frame.Line();
    const RValue fx1 = qfl::Get(b, var::bgFxFunc), fx2 = qfl::Get(b, var::bgFxFunc2), fx3 = qfl::Get(b, var::bgFxFunc3);
    frame.Line();
    if (qfl::Equal(bgTile, qfl::Real(-4)))
        GamePlaySprite(frame, spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(0), qfl::Real(0), width, height,
                       qfl::Real(0), bgColor, qfl::Real(1));
    else
        frame.Call(fn::draw_sprite_tiled_ext, bgTile, sd, qfl::Real(0), qfl::Real(0), qfl::Real(3), qfl::Real(3),
                   qfl::Real(kGamePlayWhite), qfl::Real(1));
    frame.Line();
    if (qfl::Truth(qfl::Get(save, var::backgroundFX)))
    {
        frame.Line();
        if (!qfl::IsUndefined(fx1)) frame.CallMethod(fx1, sd, qfl::Get(self, var::mScore));
        QFLObject* visualiser = qfl::ToObject(bars);
        frame.Line();
        qfl::Set(visualiser, var::mHeightScale, qfl::Get(b, var::barScale));
        frame.Line();
        qfl::Set(visualiser, var::mColor, GamePlayAt(frame, qfl::Get(b, var::barColor), sd));
        frame.Line();
        frame.CallMember(bars, var::Draw, qfl::Get(b, var::barOffset));
        frame.Line();
        if (!qfl::IsUndefined(fx2)) frame.CallMethod(fx2, sd, height);
        frame.Line();
        GamePlaySprite(frame, bgSprite, qfl::Real(1), qfl::Real(0), height - qfl::Get(self, var::mBgOffset) * 0.4);
        frame.Line();
        if (!qfl::IsUndefined(fx3)) frame.CallMethod(fx3, sd, height);
        frame.Line();
        GamePlaySprite(frame, bgSprite, qfl::Real(0), qfl::Real(0), height - qfl::Get(self, var::mBgOffset));
        frame.Line();
        if (qfl::Truth(qfl::Get(builder, var::mDrawCloud)))
            frame.CallMember(qfl::Get(self, var::mCloudRenderer), var::Draw, cloudColor);
    }
    frame.Line();
    frame.CallMember(spawner, var::Draw);
    frame.Line();
    const bool deathQuad = qfl::Truth(qfl::Get(self, var::mDrawDeathQuad));
    if (deathQuad)
        GamePlaySprite(frame, spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(0), qfl::Real(0), width, height,
                       qfl::Real(0), qfl::Real(kGamePlayDeathQuadColour), qfl::Real(1));
    frame.Line();
    if (qfl::Truth(qfl::Get(save, var::scoreDisplay)))
    {
        frame.Line();
        RValue sx = qfl::Real(0), sy = qfl::Real(0);
        if (deathQuad)
        {
            sx = frame.Call(fn::random_range, qfl::Real(-1.5), qfl::Real(1.5));
            sy = frame.Call(fn::random_range, qfl::Real(-1.5), qfl::Real(1.5));
        }
        QFLObject* display = qfl::ToObject(qfl::Get(self, var::mScoreDisplay));
        frame.Line();
        qfl::Set(display, var::mTextColor,
                 deathQuad ? qfl::Real(kGamePlayDeathScoreColour) : GamePlayAt(frame, qfl::Get(b, var::scoreColor), sd));
        frame.Line();
        qfl::Set(display, var::mScale, qfl::Get(save, var::scoreDisplaySize));
        frame.Line();
        frame.CallMember(qfl::Object(display), var::Draw, width / 2.0 + sx + qfl::Get(save, var::scoreDisplayOffsetX),
                         height / 2.0 - 6 + sy + qfl::Get(save, var::scoreDisplayOffsetY), qfl::Real(3));
    }
    const RValue bannerY = (height / 2.0 + 66) * 3;
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mDisplayWarningInvisible)) &&
        qfl::Less(qfl::Get(self, var::mDisplayWarningInvisibleElapsed), qfl::Real(3.5)))
    {
        frame.Line();
        const RValue elapsed = qfl::Get(self, var::mDisplayWarningInvisibleElapsed) + qfl::Global(glob::dt2);
        qfl::Set(self, var::mDisplayWarningInvisibleElapsed, elapsed);
        frame.Line();
        const RValue alpha = frame.Call(qfl_Script_map_range, qfl::Real(2.5), qfl::Real(3.5), qfl::Real(1), qfl::Real(0),
                                        frame.Call(fn::clamp, elapsed, qfl::Real(2.5), qfl::Real(3.5)));
        frame.Line();
        RValue size = frame.Call(qfl_Script_map_range, qfl::Real(0), qfl::Real(0.2), qfl::Real(2), qfl::Real(1),
                                 frame.Call(fn::clamp, elapsed, qfl::Real(0), qfl::Real(0.2)));
        frame.Line();
        size = size * (qfl::Equal(qfl::Get(qfl::Global(glob::textManager), var::mLocale), qfl::Real(0)) ? 1.2 : 1.5);
        frame.Line();
        frame.Call(qfl_Script_draw_set_font_localized);
        frame.Call(fn::draw_set_halign, qfl::Real(1));
        frame.Call(fn::draw_set_valign, qfl::Real(1));
        frame.Line();
        frame.Call(qfl_Script_draw_text_transformed_color_localized, qfl::Real(210), bannerY,
                   frame.Call(qfl_Script_get_text, qfl::Text("you_are_invisible")), size, size, qfl::Real(0),
                   qfl::Get(b, var::warningColor), alpha);
    }
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mDisplayWarning)))
    {
        frame.Line();
        const RValue dt2 = qfl::Global(glob::dt2);
        const RValue elapsed = qfl::Get(self, var::mDisplayWarningElapsed) + dt2;
        qfl::Set(self, var::mDisplayWarningElapsed, elapsed);
        frame.Line();
        qfl::Set(self, var::mDisplayWarningX, qfl::Get(self, var::mDisplayWarningX) - dt2 * 85);
        frame.Line();
        frame.Call(qfl_Script_draw_set_font_localized);
        frame.Line();
        if (qfl::Truth(qfl::Get(save, var::timeupDisplay)))
        {
            frame.Line();
            frame.Call(fn::draw_set_halign, qfl::Real(0));
            frame.Call(fn::draw_set_valign, qfl::Real(1));
            frame.Line();
            const bool bright = qfl::Greater(frame.Call(fn::sin, elapsed * 100), qfl::Real(0));
            frame.Call(qfl_Script_draw_text_transformed_color_localized, qfl::Get(self, var::mDisplayWarningX), bannerY,
                       frame.Call(qfl_Script_get_text, qfl::Text("time_running_out")), qfl::Real(1.5),
                       qfl::Real(1.5), qfl::Real(0), qfl::Get(b, var::warningColor), qfl::Real(bright ? 0.9 : 0.6));
        }
        frame.Line();
        const RValue textWidth =
            frame.Call(fn::string_width, frame.Call(qfl_Script_get_text, qfl::Text("time_running_out")));
        if (qfl::Less(qfl::Get(self, var::mDisplayWarningX), qfl::Real(0) - textWidth * 1.5))
            qfl::Set(self, var::mDisplayWarning, qfl::Bool(false));
    }
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mComboText), var::Draw, qfl::Real(3));
    frame.CallMember(qfl::Get(self, var::mScoreMultiplierText), var::Draw, qfl::Real(3));
    frame.Line();
    GamePlayCallOnEach(frame, obj::o_BgFx.Ref(), var::Draw);
    frame.Line();
    for (qfl::With with(frame, obj::o_RotoTrail.Ref()); with.Next();)
    {
        QFLObject* trail = frame.Self();
        GamePlaySprite(frame, qfl::GetBuiltin(trail, builtin::sprite_index), qfl::GetBuiltin(trail, builtin::image_index),
                       qfl::GetBuiltin(trail, builtin::x), qfl::GetBuiltin(trail, builtin::y),
                       qfl::GetBuiltin(trail, builtin::image_xscale), qfl::GetBuiltin(trail, builtin::image_yscale),
                       qfl::GetBuiltin(trail, builtin::image_angle), qfl::GetBuiltin(trail, builtin::image_blend),
                       qfl::GetBuiltin(trail, builtin::image_alpha));
    }
    frame.Line();
    frame.Call(qfl_Script_draw_all_rotodiscs, qfl::Get(self, var::mMode));
    for (const double image : {1.0, 0.0})
    {
        frame.Line();
        for (qfl::With with(frame, obj::o_Collectible.Ref()); with.Next();)
        {
            QFLObject* pickup = frame.Self();
            GamePlaySprite(frame, qfl::GetBuiltin(pickup, builtin::sprite_index), qfl::Real(image),
                           frame.Call(fn::round, qfl::GetBuiltin(pickup, builtin::x)),
                           frame.Call(fn::round, qfl::GetBuiltin(pickup, builtin::y)),
                           qfl::GetBuiltin(pickup, builtin::image_xscale), qfl::GetBuiltin(pickup, builtin::image_yscale),
                           qfl::GetBuiltin(pickup, builtin::image_angle), qfl::GetBuiltin(pickup, builtin::image_blend),
                           qfl::GetBuiltin(pickup, builtin::image_alpha));
        }
    }
    frame.Line();
    for (qfl::With with(frame, obj::o_TrailFx.Ref()); with.Next();)
    {
        QFLObject* image = frame.Self();
        frame.Line();
        frame.Call(fn::shader_set, sh::sh_AfterImage.Ref());
        frame.Line();
        const RValue steps = frame.Call(fn::array_create, qfl::Real(3), qfl::Real(0));
        frame.Call(fn::array_set, steps, qfl::Real(0), qfl::Real(0.6));
        frame.Call(fn::array_set, steps, qfl::Real(1), qfl::Real(0.7));
        frame.Call(fn::array_set, steps, qfl::Real(2), qfl::Real(0.8));
        GamePlaySprite(frame, qfl::GetBuiltin(image, builtin::sprite_index), qfl::GetBuiltin(image, builtin::image_index),
                       frame.Call(fn::round, qfl::GetBuiltin(image, builtin::x)),
                       frame.Call(fn::round, qfl::GetBuiltin(image, builtin::y)),
                       qfl::GetBuiltin(image, builtin::image_xscale), qfl::GetBuiltin(image, builtin::image_yscale),
                       qfl::GetBuiltin(image, builtin::image_angle), qfl::GetBuiltin(image, builtin::image_blend),
                       frame.Call(qfl_Script_posterize, steps, qfl::GetBuiltin(image, builtin::image_alpha)));
        frame.Line();
        frame.Call(fn::shader_reset);
    }
    frame.Line();
    GamePlayCallOnEach(frame, obj::o_Player.Ref(), var::Draw);
    frame.Line();
    GamePlayCallOnEach(frame, obj::o_BaseFx.Ref(), var::Draw);
    frame.Line();
    frame.CallMember(builder, var::StartDraw);
    frame.Line();
    frame.CallMember(panel, var::EndDraw, qfl::Get(self, var::mPanelScale));
    frame.Line();
    frame.CallMember(builder, var::EndDraw);
    frame.Line();
    frame.CallMember(spawner, var::DrawUI);
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_is_rendering_in_mfi_controller_mode)))
        frame.Call(qfl_Script_draw_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
                   qfl::Get(self, var::mJumpButton));
    frame.Line();
    const RValue pauseButton = qfl::Get(self, var::mPauseButton);
    if (!qfl::Truth(frame.Call(fn::instance_exists, obj::o_ScreenCapture.Ref())) && !qfl::IsUndefined(pauseButton))
        frame.CallMember(pauseButton, var::Draw);
    return frame.Return();
}

// static OnResize = function() {
//     AdjustPanelScale();
//     mGamePanel.x = get_screen_center_x() - mGamePanel.width / 2 * mPanelScale;
//     mGamePanel.y = 26 + get_offset_y() + mPanelYOffset;
//     if (mRotoSpawner != undefined) mRotoSpawner.OnResize();
//     with (o_ScreenBorder) {
//         if (surface_exists(mSurface)) surface_free(mSurface);
//         if (surface_exists(mDiamondSurface)) surface_free(mDiamondSurface);
//         mSurface = undefined; mDiamondSurface = undefined;
//     }
// }
RValue* game::qfl_Script_OnResize_40_anon_40_1000_40_GamePlayState_40_GamePlayState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResize_40_anon_40_1000_40_GamePlayState_40_GamePlayState, self,
                           other, result, argc, args);
    frame.Line();
    frame.CallMember(self, var::AdjustPanelScale);
    QFLObject* panel = qfl::ToObject(qfl::Get(self, var::mGamePanel));
    if (panel != nullptr)
    {
        frame.Line();
        qfl::Set(panel, var::x,
                 frame.Call(qfl_Script_get_screen_center_x) -
                     qfl::Get(panel, var::width) / 2 * qfl::Get(self, var::mPanelScale));
        frame.Line();
        qfl::Set(panel, var::y,
                 qfl::Real(26) + frame.Call(qfl_Script_get_offset_y) + qfl::Get(self, var::mPanelYOffset));
    }
    frame.Line();
    GamePlayCallIfSet(frame, self, var::mRotoSpawner, var::OnResize);
    frame.Line();
    for (qfl::With with(frame, obj::o_ScreenBorder.Ref()); with.Next();)
    {
        QFLObject* border = frame.Self();
        for (const qfl::MemberName* member : {&var::mSurface, &var::mDiamondSurface})
        {
            const RValue surface = qfl::Get(border, *member);
            if (!qfl::IsUndefined(surface) && qfl::Truth(frame.Call(fn::surface_exists, surface)))
                frame.Call(fn::surface_free, surface);
        }
        frame.Line();
        qfl::Set(border, var::mSurface, qfl::Undefined());
        qfl::Set(border, var::mDiamondSurface, qfl::Undefined());
    }
    return frame.Return();
}

// scripts/GamePlayState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_GamePlayState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_GamePlayState, self, other, result, argc, args);
    return frame.Return();
}
