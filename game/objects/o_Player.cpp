// objects/o_Player: the character the user steers. On top of the platformer body it takes the
// character's sprite set, dies on a harmful rotodisc contact ("DEATH"), jumps a second time in the
// air ("DOUBLEJUMP"), marks the discs it jumps over and scores them at its landing through the
// message bus, and draws itself with the scoring flash, the trail and the hype-mode emitter.
#include "../Game.h"

namespace
{
// The function is bound to the instance before it is stored, so it runs with that instance as self
// wherever the value is passed later, such as into the state machine. Storing under a name that is
// already set replaces the old value, which is how Create overrides what event_inherited left.
void PlayerBind(QFLObject* self, const qfl::MemberName& member, CompiledScriptFunction function)
{
    RValue method;
    qfl::MakeMethod(&method, function, self);
    qfl::Set(self, member, method);
}

RValue PlayerSprite(const qfl::Frame& frame, QFLObject* self, const char* key)
{
    // The key has to be one that SetSprites writes; for any other key the map gives undefined.
    return frame.Call(game::fn::ds_map_find_value, qfl::Get(self, game::var::mSprites), qfl::Text(key));
}

RValue PlayerPlain()
{
    RValue value;
    // Each call makes a new struct, so an event payload or a collision target shares no members
    // with an earlier one.
    Struct_InitPlain(RValue_NewStruct(&value));
    return value;
}

// A collision target {objType, hitboxIndices: [0, 1]} (no indices for walls).
RValue PlayerTarget(const qfl::Frame& frame, const RValue& object, bool discBoxes)
{
    RValue target = PlayerPlain();
    QFLObject* t = qfl::ToObject(target);
    qfl::Set(t, game::var::objType, object);
    // For walls the member is left out altogether instead of being set to an empty array.
    if (discBoxes)
    {
        // Both cells start at 0 and then cell 1 is set to 1, which gives [0, 1].
        const RValue indices = frame.Call(game::fn::array_create, qfl::Real(2), qfl::Real(0));
        frame.Call(game::fn::array_set, indices, qfl::Real(1), qfl::Real(1));
        qfl::Set(t, game::var::hitboxIndices, indices);
    }
    return target;
}

bool PlayerDead(QFLObject* self)
{
    // The test is "zero or less", not "equal to zero": health starts at 1 and each harmful contact
    // takes 1, so two contacts before the state changes leave -1, and that must still count as
    // dead.
    return qfl::LessEqual(qfl::Get(self, game::var::mHealth), qfl::Real(0));
}

// The save data's characterIndex.
RValue PlayerSavedCharacter()
{
    // This is the raw choice and may be negative. It can differ from mCharIndex, which Create
    // replaces when the choice is negative, so code that needs to know about the value -2 has to
    // ask here.
    return qfl::Get(qfl::Global(game::glob::saveData), game::var::characterIndex);
}
} // namespace

// Create
// event_inherited();
// mCharIndex = saveData.characterIndex;
// if (mCharIndex < 0) mCharIndex = character_get_random_unlocked();
// mTrailRenderer = new SpriteTrailRenderer(id, 0.02);
// mHealth = 1;
// mCollisionTargets = [{ objType: o_Wall }, { objType: o_Roto, hitboxIndices: [0, 1] },
//                      { objType: o_BarrageRoto, hitboxIndices: [0, 1] },
//                      { objType: o_CornerRoto, hitboxIndices: [0, 1] }];
// mJumpedOverList = ds_list_create();
// mHasDoubleJumped = false;
// mFlashElapsed = 0;
// mFlashSpeed = 3;
// mFlashShader = saveData.characterIndex == -2 ? sh_PlayerFlashRandom : sh_PlayerFlash;
// mGeneralElapsed = 0;
// mVisible = true;
// mIsHypeMode = false;
// mHyperEmitter = new HypeModeFx();
// mHyperEmitter.Init(); mHyperEmitter.SetActive(false); mHyperEmitter.SetVisible(false);
// mask_index = s_DuzoredOvedezJump;
// OnRun = ...; OnJump = ...; OnLand = ...; Update = ...; OnCollision = ...; SetSprites = ...;
// UpdateSprite = ...;
// ToJump, ToFall, ToRun, ToIdle: the inherited conditions, false while mHealth <= 0;
// SetSprites(mCharIndex);
// sprite_index = mSprites[? "idle"];
// DeathEnter = ...; DeathUpdate = ...; DeathExit = function() {};
// DoubleJumpEnter = ...; DoubleJumpUpdate = ...; DoubleJumpExit = function() {};
// mFSM.AddState("DEATH", DeathEnter, DeathUpdate, DeathExit);
// mFSM.AddState("DOUBLEJUMP", DoubleJumpEnter, DoubleJumpUpdate, DoubleJumpExit);
// ToDeath = ...; ToDoubleJump = ...;
// <destroy every inner edge map of mFSM.mEdgeFunc>
// ds_map_clear(mFSM.mEdgeFunc);
// mFSM.AddEdge("IDLE", "DEATH", ToDeath); ... (the 17 edges)
// Draw = ...;
// Clearing the edge map alone would lose the inner maps of the inherited edges, so they are
// destroyed first. The inherited conditions are guarded by mHealth: a dead player could otherwise
// still jump, land and score, as its edge maps try "FALL", "JUMP" and "IDLE" before "DEATH".
void game::qfl_Object_o_Player_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_Player_Create_0, self, other);
    frame.Line();
    // This has to come first: mSprites and mFSM are used below but not created here, and the
    // bindings further down must land on top of the inherited ones.
    frame.Call(fn::event_inherited);
    frame.Line();
    qfl::Set(self, var::mCharIndex, PlayerSavedCharacter());
    frame.Line();
    // A saved index of 3 is kept as it is, while -1 or -2 is swapped for a random unlocked
    // character. From here on mCharIndex no longer tells that the choice was negative.
    if (qfl::Less(qfl::Get(self, var::mCharIndex), qfl::Real(0)))
        qfl::Set(self, var::mCharIndex, frame.Call(qfl_Script_character_get_random_unlocked));
    frame.Line();
    // It must exist before SetSprites is called below, since that method writes spriteFunc into
    // it.
    qfl::Set(self, var::mTrailRenderer,
             frame.New(cls::SpriteTrailRenderer, qfl::GetBuiltin(self, builtin::id), qfl::Real(0.02)));
    frame.Line();
    qfl::Set(self, var::mHealth, qfl::Real(1));
    frame.Line();
    // The three disc kinds listed here are the same three that OnCollision tests for. A new
    // harmful kind needs an entry in both places, because OnCollision does nothing for a contact
    // with any other object.
    const RValue targets = frame.Call(fn::array_create, qfl::Real(4));
    frame.Call(fn::array_set, targets, qfl::Real(0), PlayerTarget(frame, obj::o_Wall.Ref(), false));
    frame.Call(fn::array_set, targets, qfl::Real(1), PlayerTarget(frame, obj::o_Roto.Ref(), true));
    frame.Call(fn::array_set, targets, qfl::Real(2), PlayerTarget(frame, obj::o_BarrageRoto.Ref(), true));
    frame.Call(fn::array_set, targets, qfl::Real(3), PlayerTarget(frame, obj::o_CornerRoto.Ref(), true));
    qfl::Set(self, var::mCollisionTargets, targets);
    frame.Line();
    // Update fills this list with instance ids and OnLand reads and empties it. A ds_list is not
    // garbage collected, so Clean Up destroys it.
    qfl::Set(self, var::mJumpedOverList, frame.Call(fn::ds_list_create));
    frame.Line();
    qfl::Set(self, var::mHasDoubleJumped, qfl::Bool(false));
    frame.Line();
    // This value is both a countdown and the strength of the flash: Draw hands it to the shader as
    // it stands, and anything above 0 means "flashing".
    qfl::Set(self, var::mFlashElapsed, qfl::Real(0));
    frame.Line();
    // The countdown loses dt times this each step, so a flash set to 0.5 is over after about 0.167
    // units of dt's time, and one set to 0.9 after 0.3.
    qfl::Set(self, var::mFlashSpeed, qfl::Real(3));
    frame.Line();
    // The saved index is read again here because mCharIndex can't answer the question: a saved -2
    // has already been replaced by a random character above.
    qfl::Set(self, var::mFlashShader,
             qfl::Equal(PlayerSavedCharacter(), qfl::Real(-2)) ? sh::sh_PlayerFlashRandom.Ref()
                                                               : sh::sh_PlayerFlash.Ref());
    frame.Line();
    qfl::Set(self, var::mGeneralElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mVisible, qfl::Bool(true));
    frame.Line();
    qfl::Set(self, var::mIsHypeMode, qfl::Bool(false));
    frame.Line();
    const RValue emitter = frame.New(cls::HypeModeFx);
    qfl::Set(self, var::mHyperEmitter, emitter);
    frame.Line();
    // Init runs before the two switches, so the emitter is set up and then left inactive and
    // hidden.
    frame.CallMember(emitter, var::Init);
    frame.CallMember(emitter, var::SetActive, qfl::Bool(false));
    frame.CallMember(emitter, var::SetVisible, qfl::Bool(false));
    frame.Line();
    // With a fixed mask the built-in collision shape stays the same while sprite_index changes
    // from state to state.
    qfl::SetBuiltin(self, builtin::mask_index, spr::s_DuzoredOvedezJump.Ref());
    frame.Line();
    PlayerBind(self, var::OnRun, qfl_Script_o_Player_OnRun);
    PlayerBind(self, var::OnJump, qfl_Script_o_Player_OnJump);
    PlayerBind(self, var::OnLand, qfl_Script_o_Player_OnLand);
    PlayerBind(self, var::Update, qfl_Script_o_Player_Update);
    PlayerBind(self, var::OnCollision, qfl_Script_o_Player_OnCollision);
    PlayerBind(self, var::SetSprites, qfl_Script_o_Player_SetSprites);
    PlayerBind(self, var::UpdateSprite, qfl_Script_o_Player_UpdateSprite);
    // These four take the place of the inherited conditions. They must be bound before the edges
    // are added below, because each edge is given the method value the member holds at that
    // moment.
    PlayerBind(self, var::ToJump, qfl_Script_o_Player_ToJump);
    PlayerBind(self, var::ToFall, qfl_Script_o_Player_ToFall);
    PlayerBind(self, var::ToRun, qfl_Script_o_Player_ToRun);
    PlayerBind(self, var::ToIdle, qfl_Script_o_Player_ToIdle);
    frame.Line();
    // The call relies on mCharIndex, mSprites and mTrailRenderer all being set by now, and the
    // "idle" lookup that follows relies on the map it fills.
    frame.CallMember(self, var::SetSprites, qfl::Get(self, var::mCharIndex));
    frame.Line();
    qfl::SetBuiltin(self, builtin::sprite_index, PlayerSprite(frame, self, "idle"));
    frame.Line();
    PlayerBind(self, var::DeathEnter, qfl_Script_o_Player_DeathEnter);
    PlayerBind(self, var::DeathUpdate, qfl_Script_o_Player_DeathUpdate);
    PlayerBind(self, var::DeathExit, qfl_Script_o_PlatformerEntity_DoNothing);
    PlayerBind(self, var::DoubleJumpEnter, qfl_Script_o_Player_DoubleJumpEnter);
    PlayerBind(self, var::DoubleJumpUpdate, qfl_Script_o_Player_DoubleJumpUpdate);
    PlayerBind(self, var::DoubleJumpExit, qfl_Script_o_PlatformerEntity_DoNothing);
    const RValue fsm = qfl::Get(self, var::mFSM);
    frame.Line();
    // AddState receives the handlers' current values, so they have to be bound first; binding
    // DeathEnter again later would not change what is passed here.
    frame.CallMember(fsm, var::AddState, qfl::Text("DEATH"), qfl::Get(self, var::DeathEnter),
                     qfl::Get(self, var::DeathUpdate), qfl::Get(self, var::DeathExit));
    frame.Line();
    frame.CallMember(fsm, var::AddState, qfl::Text("DOUBLEJUMP"), qfl::Get(self, var::DoubleJumpEnter),
                     qfl::Get(self, var::DoubleJumpUpdate), qfl::Get(self, var::DoubleJumpExit));
    frame.Line();
    PlayerBind(self, var::ToDeath, qfl_Script_o_Player_ToDeath);
    PlayerBind(self, var::ToDoubleJump, qfl_Script_o_Player_ToDoubleJump);
    frame.Line();
    // The values of this map are themselves maps, one for each state that edges leave from.
    const RValue edgeMap = qfl::Get(fsm, var::mEdgeFunc);
    RValue key = frame.Call(fn::ds_map_find_first, edgeMap);
    // The number of passes is taken once, before the loop. Destroying an inner map leaves its key
    // in the outer map, so stepping on from that key still works. With four keys there are four
    // passes, and the undefined that the last step yields is not used; with an empty map the body
    // does not run.
    for (qfl::Repeat r(frame.Call(fn::ds_map_size, edgeMap)); r.Next();)
    {
        frame.Call(fn::ds_map_destroy, frame.Call(fn::ds_map_find_value, edgeMap, key));
        key = frame.Call(fn::ds_map_find_next, edgeMap, key);
    }
    frame.Line();
    // This waits until the loop is done, as the loop needs the keys to find its way. Without it
    // the outer map would keep handles to destroyed maps, and AddEdge would start from those.
    frame.Call(fn::ds_map_clear, edgeMap);
    // The order of the rows sets no priority, since a ds_map does not keep insertion order. Death
    // wins because the four movement conditions are false for a dead player, while ToDeath is
    // true. No row starts at "DEATH", so that state is final. "JUMP" and "DOUBLEJUMP" have no row
    // to "RUN" or "IDLE": the way back to the ground leads through "FALL".
    const struct
    {
        const char* from;
        const char* to;
        const qfl::MemberName* condition;
    } edges[] = {
        {"IDLE", "DEATH", &var::ToDeath},
        {"IDLE", "JUMP", &var::ToJump},
        {"IDLE", "FALL", &var::ToFall},
        {"IDLE", "RUN", &var::ToRun},
        {"RUN", "DEATH", &var::ToDeath},
        {"RUN", "JUMP", &var::ToJump},
        {"RUN", "FALL", &var::ToFall},
        {"RUN", "IDLE", &var::ToIdle},
        {"JUMP", "DEATH", &var::ToDeath},
        {"JUMP", "DOUBLEJUMP", &var::ToDoubleJump},
        {"JUMP", "FALL", &var::ToFall},
        {"FALL", "DEATH", &var::ToDeath},
        {"FALL", "DOUBLEJUMP", &var::ToDoubleJump},
        {"FALL", "RUN", &var::ToRun},
        {"FALL", "IDLE", &var::ToIdle},
        {"DOUBLEJUMP", "DEATH", &var::ToDeath},
        {"DOUBLEJUMP", "FALL", &var::ToFall},
    };
    for (const auto& edge : edges)
    {
        frame.Line();
        // The condition is looked up on the instance by its member name, so the edge gets the
        // bound method and not the bare function.
        frame.CallMember(fsm, var::AddEdge, qfl::Text(edge.from), qfl::Text(edge.to),
                         qfl::Get(self, *edge.condition));
    }
    frame.Line();
    PlayerBind(self, var::Draw, qfl_Script_o_Player_Draw);
}

// ToJump = function() { return mHealth > 0 && <the platformer's ToJump>; }
RValue* game::qfl_Script_o_Player_ToJump(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Player_ToJump, self, other, result, argc, args);
    frame.Line();
    // A dead player gets the answer without the platformer's condition being run at all.
    if (PlayerDead(self)) return frame.Return(qfl::Bool(false));
    // The platformer's script is called directly. Going through the ToJump member would reach this
    // same function again and recurse without end.
    return frame.Return(frame.Call(qfl_Script_o_PlatformerEntity_ToJump));
}

// ToFall = function() { return mHealth > 0 && <the platformer's ToFall>; }
RValue* game::qfl_Script_o_Player_ToFall(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Player_ToFall, self, other, result, argc, args);
    frame.Line();
    // Besides death, "FALL" is the one way out of "DOUBLEJUMP". With this false for a dead player,
    // a hit during the second jump can lead to "DEATH" alone.
    if (PlayerDead(self)) return frame.Return(qfl::Bool(false));
    return frame.Return(frame.Call(qfl_Script_o_PlatformerEntity_ToFall));
}

// ToRun = function() { return mHealth > 0 && <the platformer's ToRun>; }
RValue* game::qfl_Script_o_Player_ToRun(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Player_ToRun, self, other, result, argc, args);
    frame.Line();
    // "RUN" is entered from "IDLE" and from "FALL", so the guard also stops a player who was hit
    // in the air from touching down into a run.
    if (PlayerDead(self)) return frame.Return(qfl::Bool(false));
    return frame.Return(frame.Call(qfl_Script_o_PlatformerEntity_ToRun));
}

// ToIdle = function() { return mHealth > 0 && <the platformer's ToIdle>; }
RValue* game::qfl_Script_o_Player_ToIdle(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Player_ToIdle, self, other, result, argc, args);
    frame.Line();
    // Together with ToRun this closes both ways from "FALL" to the ground for a dead player.
    if (PlayerDead(self)) return frame.Return(qfl::Bool(false));
    return frame.Return(frame.Call(qfl_Script_o_PlatformerEntity_ToIdle));
}

// function() {
//     return mHealth <= 0;
// }
RValue* game::qfl_Script_o_Player_ToDeath(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Player_ToDeath, self, other, result, argc, args);
    frame.Line();
    // This uses the same test as the guards in the four movement conditions, so exactly one side
    // can hold. If the limit for being dead changes, it should change in PlayerDead, or the two
    // sides could disagree.
    return frame.Return(qfl::Bool(PlayerDead(self)));
}

// function() {
//     return ToJump() && !mHasDoubleJumped;
// }
RValue* game::qfl_Script_o_Player_ToDoubleJump(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Player_ToDoubleJump, self, other, result, argc, args);
    frame.Line();
    // ToJump is called through the member, so the player's own guarded version answers and a dead
    // player gets no second jump. The flag is set by DoubleJumpEnter and cleared by OnLand, which
    // allows one second jump per time in the air. ToJump is evaluated first, even when the flag is
    // already set.
    const bool jump =
        qfl::Truth(frame.CallMember(self, var::ToJump)) && !qfl::Truth(qfl::Get(self, var::mHasDoubleJumped));
    return frame.Return(qfl::Bool(jump));
}

// function() {
//     trigger_event(9, { x: x, y: 190, facing: sign(image_xscale) });
// }
RValue* game::qfl_Script_o_Player_OnRun(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Player_OnRun, self, other, result, argc, args);
    frame.Line();
    const RValue payload = PlayerPlain();
    QFLObject* p = qfl::ToObject(payload);
    qfl::Set(p, var::x, qfl::GetBuiltin(self, builtin::x));
    // The height is a constant, so the event's place follows the player sideways but not up or
    // down.
    qfl::Set(p, var::y, qfl::Real(190));
    // Only the direction is passed on, not the scale: an image_xscale of -2 gives -1.
    qfl::Set(p, var::facing, frame.Call(fn::sign, qfl::GetBuiltin(self, builtin::image_xscale)));
    frame.Call(qfl_Script_trigger_event, qfl::Real(9), payload);
    return frame.Return();
}

// function() {
//     trigger_event(8, { x: x, y: 190 });
// }
RValue* game::qfl_Script_o_Player_OnJump(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Player_OnJump, self, other, result, argc, args);
    frame.Line();
    // The payload is the same as in OnRun apart from facing, which this event does not carry.
    const RValue payload = PlayerPlain();
    QFLObject* p = qfl::ToObject(payload);
    qfl::Set(p, var::x, qfl::GetBuiltin(self, builtin::x));
    qfl::Set(p, var::y, qfl::Real(190));
    frame.Call(qfl_Script_trigger_event, qfl::Real(8), payload);
    return frame.Return();
}

// function() {
//     mTrailRenderer.Stop();
//     var n = ds_list_size(mJumpedOverList);
//     var a = array_create(0);
//     for (var i = 0; i < n; i++) {
//         var d = mJumpedOverList[| i];
//         if (!instance_exists(d)) continue;
//         array_push(a, [d.x + d.mVel.x * dt, d.y + d.mVel.y * dt, d.sprite_index, d.image_index]);
//         d.OnScored();
//     }
//     n = array_length(a);
//     trigger_event(16, { rotoCount: n });
//     if (n > 0) {
//         mFlashElapsed = saveData.characterIndex == -2 ? 0.9 : 0.5;
//         trigger_event(11, { array: a, hypeMode: mIsHypeMode });
//     }
//     ds_list_clear(mJumpedOverList);
//     mHasDoubleJumped = false;
// }
// A disc that has gone back into its pool or been destroyed since the jump is neither read nor
// counted.
RValue* game::qfl_Script_o_Player_OnLand(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Player_OnLand, self, other, result, argc, args);
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    // The trail is started by DoubleJumpEnter, but this runs on every landing, so Stop is also
    // called after a plain jump that started none.
    frame.CallMember(qfl::Get(self, var::mTrailRenderer), var::Stop);
    const RValue list = qfl::Get(self, var::mJumpedOverList);
    frame.Line();
    // The size is taken once, so the list must stay as it is until the loop ends. OnScored runs
    // inside the loop and must not add to the list or remove from it, or entries would be passed
    // over or read past the end.
    const RValue n = frame.Call(fn::ds_list_size, list);
    frame.Line();
    const RValue a = frame.Call(fn::array_create, qfl::Real(0));
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, n); i = i + 1)
    {
        frame.Line();
        // The entries are ids, not structs, so an id can outlive its disc; the test has to stand
        // before the first read of the disc.
        const RValue id = frame.Call(fn::ds_list_find_value, list, i);
        frame.Line();
        if (!qfl::Truth(frame.Call(fn::instance_exists, id))) continue;
        QFLObject* d = qfl::ToObject(id);
        const RValue vel = qfl::Get(d, var::mVel);
        frame.Line();
        const RValue entry = frame.Call(fn::array_create, qfl::Real(4));
        // The position is moved one step ahead along the disc's velocity. With x = 100, a velocity
        // of -60 and dt = 1/60, the entry holds 99.
        frame.Call(fn::array_set, entry, qfl::Real(0),
                   qfl::GetBuiltin(d, builtin::x) + qfl::Get(vel, var::x) * dt);
        frame.Call(fn::array_set, entry, qfl::Real(1),
                   qfl::GetBuiltin(d, builtin::y) + qfl::Get(vel, var::y) * dt);
        frame.Call(fn::array_set, entry, qfl::Real(2), qfl::GetBuiltin(d, builtin::sprite_index));
        frame.Call(fn::array_set, entry, qfl::Real(3), qfl::GetBuiltin(d, builtin::image_index));
        // The entry is finished before OnScored is called, so it describes the disc as it was
        // before anything that call may change.
        frame.Call(fn::array_push, a, entry);
        frame.Line();
        frame.CallMember(d, var::OnScored);
    }
    frame.Line();
    // The count comes from the entries and not from n: with three marked discs of which one is
    // gone, n is 3 and the count is 2.
    const RValue count = frame.Call(fn::array_length, a);
    frame.Line();
    const RValue landed = PlayerPlain();
    qfl::Set(qfl::ToObject(landed), var::rotoCount, count);
    // This event goes out on every landing, also with a count of 0, whereas event 11 below needs
    // at least one disc. A listener can therefore tell a landing without a score from one with a
    // score.
    frame.Call(qfl_Script_trigger_event, qfl::Real(16), landed);
    frame.Line();
    if (qfl::Greater(count, qfl::Real(0)))
    {
        frame.Line();
        // The timer is set, not added to, so a new score restarts a flash that is still running.
        // The value is the shader's starting strength too, so the -2 choice flashes both stronger
        // and longer.
        qfl::Set(self, var::mFlashElapsed,
                 qfl::Real(qfl::Equal(PlayerSavedCharacter(), qfl::Real(-2)) ? 0.9 : 0.5));
        frame.Line();
        const RValue scored = PlayerPlain();
        qfl::Set(qfl::ToObject(scored), var::array, a);
        qfl::Set(qfl::ToObject(scored), var::hypeMode, qfl::Get(self, var::mIsHypeMode));
        frame.Call(qfl_Script_trigger_event, qfl::Real(11), scored);
    }
    frame.Line();
    // The list is emptied and not destroyed because Update goes on adding to this same list. Ids
    // of discs that no longer exist are dropped along with the scored ones.
    frame.Call(fn::ds_list_clear, list);
    frame.Line();
    qfl::Set(self, var::mHasDoubleJumped, qfl::Bool(false));
    return frame.Return();
}

// function() {
//     mGeneralElapsed += dt;
//     mTrailRenderer.Update();
//     BaseUpdate();
//     mFlashElapsed -= dt * mFlashSpeed;
//     mFlashElapsed = max(0, mFlashElapsed);
//     if (mHealth <= 0) return;
//     with (o_Roto) {
//         if (mJumpedOver) continue;
//         var nx = other.x + (other.mVel.x - mVel.x) * dt;
//         var ny = other.y + (other.mVel.y - mVel.y) * dt;
//         var h = mHitboxs[| 0].dim.x / 2;
//         if (!(y > other.y || y > ny)) continue;
//         if (is_between(x, min(other.x - h, nx - h), max(other.x + h, nx + h))) {
//             mJumpedOver = true;
//             ds_list_add(other.mJumpedOverList, id);
//             ChangeToGreen();
//             trigger_event(10, { target: id, currentCount: ds_list_size(other.mJumpedOverList) });
//         }
//     }
//     mHyperEmitter.Update(x, y, sprite_index, image_index);
// }
RValue* game::qfl_Script_o_Player_Update(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Player_Update, self, other, result, argc, args);
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    // This clock stands before the check for death, so it keeps running for a dead player, and the
    // effect that Draw times with it goes on.
    qfl::Set(self, var::mGeneralElapsed, qfl::Get(self, var::mGeneralElapsed) + dt);
    frame.Line();
    // The trail is updated before BaseUpdate and so works with the player as the previous step
    // left it.
    frame.CallMember(qfl::Get(self, var::mTrailRenderer), var::Update);
    frame.Line();
    // The player's position and velocity are read further down, after this call, so the test for
    // discs uses whatever it has changed. The same holds for mHealth.
    frame.CallMember(self, var::BaseUpdate);
    frame.Line();
    qfl::Set(self, var::mFlashElapsed,
             qfl::Get(self, var::mFlashElapsed) - dt * qfl::Get(self, var::mFlashSpeed));
    frame.Line();
    // The last step usually overshoots: 0.02 - 1/60 * 3 is -0.03, which becomes 0. Draw then falls
    // back to the plain branch, and the timer rests at 0 until the next score.
    qfl::Set(self, var::mFlashElapsed, frame.Call(fn::max, qfl::Real(0), qfl::Get(self, var::mFlashElapsed)));
    frame.Line();
    // From here on a dead player marks no more discs, and the emitter no longer follows.
    if (PlayerDead(self)) return frame.Return();
    // Inside the loop below the frame's self is the disc, so the player is kept under its own
    // name. Its position and velocity are read once up front and stay the same for all discs of
    // this step, even if a call in the loop changes them.
    QFLObject* const player = self;
    const RValue px = qfl::GetBuiltin(player, builtin::x);
    const RValue py = qfl::GetBuiltin(player, builtin::y);
    const RValue playerVel = qfl::Get(player, var::mVel);
    const RValue pvx = qfl::Get(playerVel, var::x);
    const RValue pvy = qfl::Get(playerVel, var::y);
    const RValue list = qfl::Get(player, var::mJumpedOverList);
    frame.Line();
    // As with any GML "with", instances of objects that descend from o_Roto are visited as well.
    for (qfl::With with(frame, obj::o_Roto.Ref()); with.Next();)
    {
        QFLObject* const disc = frame.Self();
        frame.Line();
        // A disc is taken once only. OnLand makes one entry for each id in the list, so an id
        // added twice would be scored twice.
        if (qfl::Truth(qfl::Get(disc, var::mJumpedOver))) continue;
        // The disc's velocity is looked at in its cell: nothing runs until its last read.
        const RValue& vel = qfl::Get(disc, var::mVel);
        frame.Line();
        // The disc is treated as standing still, and the player moves by the difference of the two
        // velocities. With px = 100, a player speed of 120, a disc speed of -180 and dt = 1/60, nx
        // is 100 + 300 / 60 = 105. Testing the stretch from 100 to 105 and not a single point
        // keeps a fast pass from slipping through between two steps.
        const RValue nx = px + (pvx - qfl::Get(vel, var::x)) * dt;
        frame.Line();
        const RValue ny = py + (pvy - qfl::Get(vel, var::y)) * dt;
        frame.Line();
        // mHitboxs[| 0] read in place, as the list's accessor reads it.
        const RValue box =
            qfl::ListAt(frame, fn::ds_list_find_value, qfl::Get(disc, var::mHitboxs), qfl::Real(0));
        // This is half the width of the disc's first hitbox, not the player's.
        const RValue h = qfl::Get(qfl::View(box, var::dim), var::x) / 2;
        const RValue dy = qfl::GetBuiltin(disc, builtin::y);
        frame.Line();
        // Room y grows downwards, so a larger y means the disc is lower than the player. Being
        // lower at either end of the step is enough: with py = 100, ny = 95 and the disc at 98,
        // the second half holds. A disc at 90 is above both and is skipped.
        if (!(qfl::Greater(dy, py) || qfl::Greater(dy, ny))) continue;
        frame.Line();
        // The stretch is widened by h on both sides, and min and max make it work for either
        // direction. With px = 100, nx = 105 and h = 8 it runs from 92 to 113, so a disc at 110
        // counts as jumped over.
        const RValue low = frame.Call(fn::min, px - h, nx - h);
        const RValue high = frame.Call(fn::max, px + h, nx + h);
        if (qfl::Truth(frame.Call(qfl_Script_is_between, qfl::GetBuiltin(disc, builtin::x), low, high)))
        {
            frame.Line();
            // The flag is set before the calls below, so the disc already counts as taken when
            // they run.
            qfl::Set(disc, var::mJumpedOver, qfl::Bool(true));
            frame.Line();
            const RValue id = qfl::GetBuiltin(disc, builtin::id);
            // The id is added before the event is sent, so currentCount includes this disc: the
            // first disc of a jump reports 1, and a second one in the same step reports 2.
            frame.Call(fn::ds_list_add, list, id);
            frame.Line();
            frame.CallMember(disc, var::ChangeToGreen);
            frame.Line();
            const RValue payload = PlayerPlain();
            qfl::Set(qfl::ToObject(payload), var::target, id);
            qfl::Set(qfl::ToObject(payload), var::currentCount, frame.Call(fn::ds_list_size, list));
            frame.Call(qfl_Script_trigger_event, qfl::Real(10), payload);
        }
    }
    frame.Line();
    // The loop is over, so self is read here for the player's own place and picture. They are read
    // afresh, not taken from px and py.
    frame.CallMember(qfl::Get(self, var::mHyperEmitter), var::Update, qfl::GetBuiltin(self, builtin::x),
                     qfl::GetBuiltin(self, builtin::y), qfl::GetBuiltin(self, builtin::sprite_index),
                     qfl::GetBuiltin(self, builtin::image_index));
    return frame.Return();
}

// function(ev) {
//     var k = ev.GetOtherObjectIndex();
//     if (k == o_Wall && ev.contactNormal.x == 0 && ev.contactNormal.y == -1) mInAirCount = 0;
//     if ((k == o_Roto || k == o_BarrageRoto || k == o_CornerRoto) && !is_god_mode_enabled()) {
//         var r = ev.otherHitbox._obj;
//         if (r.mCollideWithPlayer) {
//             mVel.x = 0;
//             mVel.y = 0;
//             mHealth -= 1;
//         }
//     }
//     return false;
// }
RValue* game::qfl_Script_o_Player_OnCollision(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Player_OnCollision, self, other, result, argc, args);
    const RValue& ev = frame.Arg(0);
    frame.Line();
    const RValue k = frame.CallMember(ev, var::GetOtherObjectIndex);
    frame.Line();
    const RValue normal = qfl::Get(ev, var::contactNormal);
    // A normal of (0, -1) points straight up, so this is the top of a wall object, a floor. Sides
    // such as (1, 0) and ceilings at (0, 1) leave mInAirCount alone. The comparison is for these
    // very values, so a slanted normal does not reset the count either.
    if (qfl::Equal(k, obj::o_Wall.Ref()) && qfl::Equal(qfl::Get(normal, var::x), qfl::Real(0)) &&
        qfl::Equal(qfl::Get(normal, var::y), qfl::Real(-1)))
        qfl::Set(self, var::mInAirCount, qfl::Real(0));
    frame.Line();
    // God mode is asked last, so the call is made for disc contacts only. When it is on, the
    // contact changes neither speed nor health.
    if ((qfl::Equal(k, obj::o_Roto.Ref()) || qfl::Equal(k, obj::o_BarrageRoto.Ref()) ||
         qfl::Equal(k, obj::o_CornerRoto.Ref())) &&
        !qfl::Truth(frame.Call(qfl_Script_is_god_mode_enabled)))
    {
        frame.Line();
        // The event carries the other hitbox, and the disc instance is reached through it.
        const RValue r = qfl::Get(qfl::Get(ev, var::otherHitbox), var::_obj);
        frame.Line();
        // A disc whose flag is off can be touched without harm.
        if (qfl::Truth(qfl::Get(r, var::mCollideWithPlayer)))
        {
            // The velocity struct is changed in place, not replaced, so anything that holds the
            // same struct sees the player stop.
            QFLObject* vel = qfl::ToObject(qfl::Get(self, var::mVel));
            frame.Line();
            qfl::Set(vel, var::x, qfl::Real(0));
            frame.Line();
            qfl::Set(vel, var::y, qfl::Real(0));
            frame.Line();
            // Only the number changes here. The move to "DEATH" comes from ToDeath, which the
            // state machine asks through its edges.
            qfl::Set(self, var::mHealth, qfl::Get(self, var::mHealth) - 1);
        }
    }
    frame.Line();
    // The answer is false for every contact, whether or not it did harm.
    return frame.Return(qfl::Bool(false));
}

// function(c) {
//     var base = "s_" + get_character_asset_name(c);
//     mSprites[? "idle"] = asset_get_index(base + "Idle"); ... (run, jump, fall, land, landrun,
//     death "Dead", doublejump "DoubleJump")
//     if (mCharIndex == 45) mTrailRenderer.spriteFunc = method(id, get_random_character_sprite);
//     else mTrailRenderer.spriteFunc = undefined;
// }
RValue* game::qfl_Script_o_Player_SetSprites(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Player_SetSprites, self, other, result, argc, args);
    frame.Line();
    // For a character named "Foo" this gives "s_Foo", and the idle sprite is looked up as
    // "s_FooIdle".
    const RValue base = qfl::Text("s_") + frame.Call(qfl_Script_get_character_asset_name, frame.Arg(0));
    const RValue sprites = qfl::Get(self, var::mSprites);
    // Six of the keys are the state names in lower case, which UpdateSprite depends on; "land" and
    // "landrun" are extra poses without a state. Key and suffix need not match, as "death" and
    // "Dead" show. A new state needs a row here.
    const std::pair<const char*, const char*> rows[] = {
        {"idle", "Idle"}, {"run", "Run"},         {"jump", "Jump"},  {"fall", "Fall"},
        {"land", "Land"}, {"landrun", "LandRun"}, {"death", "Dead"}, {"doublejump", "DoubleJump"},
    };
    for (const auto& [key, suffix] : rows)
    {
        frame.Line();
        // asset_get_index gives -1 for a name that no asset has, so a misspelt suffix does not
        // stop here but is stored as -1.
        frame.Call(fn::ds_map_set, sprites, qfl::Text(key),
                   frame.Call(fn::asset_get_index, base + qfl::Text(suffix)));
    }
    frame.Line();
    QFLObject* trail = qfl::ToObject(qfl::Get(self, var::mTrailRenderer));
    // The sprite names come from the argument but this test reads mCharIndex, so the member has to
    // be set before the call, as Create does.
    if (qfl::Equal(qfl::Get(self, var::mCharIndex), qfl::Real(45)))
    {
        RValue spriteFunc;
        // The function is kept in the trail but bound to the player, so it runs with the player as
        // self.
        qfl::MakeMethod(&spriteFunc, qfl_Script_get_random_character_sprite, self);
        qfl::Set(trail, var::spriteFunc, spriteFunc);
    }
    else
    {
        // Writing undefined matters when the sprites are set again: without it, a change from
        // character 45 to another would leave the random sprites in the trail.
        qfl::Set(trail, var::spriteFunc, qfl::Undefined());
    }
    return frame.Return();
}

// function(landed) {
//     if (mFSM.mState == "IDLE" && landed) sprite_index = mSprites[? "land"];
//     else if (mFSM.mState == "RUN" && landed) sprite_index = mSprites[? "landrun"];
//     else sprite_index = mSprites[? string_lower(mFSM.mState)];
// }
RValue* game::qfl_Script_o_Player_UpdateSprite(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Player_UpdateSprite, self, other, result, argc, args);
    const bool landed = qfl::Truth(frame.Arg(0));
    const RValue state = qfl::Get(qfl::Get(self, var::mFSM), var::mState);
    frame.Line();
    // The landing poses exist for these two states alone. In any other state landed makes no
    // difference: "FALL" shows "fall" and "DOUBLEJUMP" shows "doublejump".
    if (qfl::Equal(state, qfl::Text("IDLE")) && landed)
        qfl::SetBuiltin(self, builtin::sprite_index, PlayerSprite(frame, self, "land"));
    else if (qfl::Equal(state, qfl::Text("RUN")) && landed)
        qfl::SetBuiltin(self, builtin::sprite_index, PlayerSprite(frame, self, "landrun"));
    else
        qfl::SetBuiltin(self, builtin::sprite_index,
                        frame.Call(fn::ds_map_find_value, qfl::Get(self, var::mSprites),
                                   frame.Call(fn::string_lower, state)));
    return frame.Return();
}

// function() {
//     mEnableControls = false;
//     mCollisionEnabled = false;
//     mHyperEmitter.SetVisible(false);
//     trigger_hit_pause(0.5);
//     trigger_event(14, {});
// }
RValue* game::qfl_Script_o_Player_DeathEnter(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Player_DeathEnter, self, other, result, argc, args);
    frame.Line();
    // Nothing in this class turns controls or collision back on, which fits a state that no edge
    // leaves.
    qfl::Set(self, var::mEnableControls, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mCollisionEnabled, qfl::Bool(false));
    frame.Line();
    // Update stops feeding the emitter once the player is dead, so without this it could stay
    // drawn at the place of the last update.
    frame.CallMember(qfl::Get(self, var::mHyperEmitter), var::SetVisible, qfl::Bool(false));
    frame.Line();
    frame.Call(qfl_Script_trigger_hit_pause, qfl::Real(0.5));
    frame.Line();
    // Death is announced in two parts: this event on entering the state, and event 15 from
    // DeathUpdate once no o_HitPause is left.
    frame.Call(qfl_Script_trigger_event, qfl::Real(14), PlayerPlain());
    return frame.Return();
}

// function() {
//     if (!instance_exists(o_HitPause) && sprite_index != mSprites[? "death"]) {
//         trigger_event(15, {});
//         mVel.y = -350;
//         sprite_index = mSprites[? "death"];
//         var box = mHitboxs[| 0];
//         y = (box.GetTop() + box.GetBottom()) / 2;
//     }
//     image_angle += dt * 360 * sign(image_xscale);
// }
RValue* game::qfl_Script_o_Player_DeathUpdate(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Player_DeathUpdate, self, other, result, argc, args);
    frame.Line();
    const RValue death = PlayerSprite(frame, self, "death");
    // The sprite doubles as a "done already" mark. The block sets the death sprite, so the next
    // step finds it equal and the launch happens once. Setting the death sprite anywhere earlier,
    // for instance in DeathEnter, would skip the event and the upward throw.
    if (!qfl::Truth(frame.Call(fn::instance_exists, obj::o_HitPause.Ref())) &&
        qfl::NotEqual(qfl::GetBuiltin(self, builtin::sprite_index), death))
    {
        frame.Line();
        frame.Call(qfl_Script_trigger_event, qfl::Real(15), PlayerPlain());
        frame.Line();
        // Negative is up, so the body is thrown upwards, replacing the zero speed that OnCollision
        // left.
        qfl::Set(qfl::ToObject(qfl::Get(self, var::mVel)), var::y, qfl::Real(-350));
        frame.Line();
        qfl::SetBuiltin(self, builtin::sprite_index, death);
        frame.Line();
        const RValue box = frame.Call(fn::ds_list_find_value, qfl::Get(self, var::mHitboxs), qfl::Real(0));
        frame.Line();
        // Both edges are read before y is written. With a top of 150 and a bottom of 190, y
        // becomes 170. The spin below turns the sprite around its origin, which is drawn at this
        // y, so the turn is centred on the height of the box's middle.
        qfl::SetBuiltin(self, builtin::y,
                        (frame.CallMember(box, var::GetTop) + frame.CallMember(box, var::GetBottom)) / 2);
    }
    frame.Line();
    // This stands outside the block and so also runs in steps where the launch is still waiting.
    // At dt = 1/60 it adds 6 degrees, with the sign taken from the way the player faces.
    qfl::SetBuiltin(self, builtin::image_angle,
                    qfl::GetBuiltin(self, builtin::image_angle) +
                        qfl::Global(glob::dt) * 360 *
                            frame.Call(fn::sign, qfl::GetBuiltin(self, builtin::image_xscale)));
    return frame.Return();
}

// function() {
//     sprite_index = mSprites[? "doublejump"];
//     image_index = 0;
//     mTargetSpeed = mMaxSpeed;
//     mVel.y = mInitialJumpVel;
//     mJumpElapsed = 0.1;
//     mAccelerationAmt = ACCELERATION * 0.75;
//     mHasLetGoOfJump = false;
//     mHasDoubleJumped = true;
//     trigger_event(13, {});
//     mTrailRenderer.Start(10);
// }
RValue* game::qfl_Script_o_Player_DoubleJumpEnter(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Player_DoubleJumpEnter, self, other, result, argc, args);
    frame.Line();
    qfl::SetBuiltin(self, builtin::sprite_index, PlayerSprite(frame, self, "doublejump"));
    frame.Line();
    // The frame is reset so that the animation starts at its beginning, whatever frame the jump or
    // fall had reached.
    qfl::SetBuiltin(self, builtin::image_index, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mTargetSpeed, qfl::Get(self, var::mMaxSpeed));
    frame.Line();
    // The speed is replaced, not added to, so the second jump starts equally strong whether the
    // player was rising or falling fast.
    qfl::Set(qfl::ToObject(qfl::Get(self, var::mVel)), var::y, qfl::Get(self, var::mInitialJumpVel));
    frame.Line();
    // This is how long holding the button can still add height. At dt = 1/60 it lasts about six
    // steps.
    qfl::Set(self, var::mJumpElapsed, qfl::Real(0.1));
    frame.Line();
    // An ACCELERATION of 1000 gives 750 for the second jump.
    qfl::Set(self, var::mAccelerationAmt, qfl::Get(self, var::ACCELERATION) * 0.75);
    frame.Line();
    qfl::Set(self, var::mHasLetGoOfJump, qfl::Bool(false));
    frame.Line();
    // This blocks a third jump: "FALL" also has an edge to "DOUBLEJUMP", and without the flag it
    // could be taken again before landing.
    qfl::Set(self, var::mHasDoubleJumped, qfl::Bool(true));
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(13), PlayerPlain());
    frame.Line();
    // The trail is left running when the state ends in "FALL"; OnLand is what stops it.
    frame.CallMember(qfl::Get(self, var::mTrailRenderer), var::Start, qfl::Real(10));
    return frame.Return();
}

// function() {
//     if (inputManager.CheckButton("jump") && mJumpElapsed > 0) mVel.y += mHoldJumpVel * dt;
//     UpdateFacing();
//     mJumpElapsed -= dt;
// }
RValue* game::qfl_Script_o_Player_DoubleJumpUpdate(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Player_DoubleJumpUpdate, self, other, result, argc, args);
    frame.Line();
    // The platformer's jump step is reused and works on the mJumpElapsed that DoubleJumpEnter has
    // just set, so a change to that script affects both jumps.
    return frame.Return(frame.Call(qfl_Script_o_PlatformerEntity_JumpUpdate));
}

// function() {
//     if (!mVisible) return;
//     mHyperEmitter.Draw(sign(image_xscale));
//     if (mFlashElapsed > 0) {
//         shader_set(mFlashShader);
//         shader_set_uniform_f(shader_get_uniform(mFlashShader, "u_fAlpha"), mFlashElapsed);
//         draw_sprite_special(sprite_index, image_index, round(x), round(y), image_xscale, image_yscale,
//                             image_angle, image_blend, 1);
//         shader_reset();
//     } else {
//         draw_sprite_special(sprite_index, image_index, round(x), round(y), image_xscale, image_yscale,
//                             image_angle, image_blend, image_alpha);
//     }
//     character_post_draw(mCharIndex, round(x), round(y), sprite_index, image_index, image_xscale,
//                         mGeneralElapsed, image_angle, 3);
// }
RValue* game::qfl_Script_o_Player_Draw(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Player_Draw, self, other, result, argc, args);
    frame.Line();
    // A hidden player also skips the emitter and the final character effect.
    if (!qfl::Truth(qfl::Get(self, var::mVisible))) return frame.Return();
    const RValue xscale = qfl::GetBuiltin(self, builtin::image_xscale);
    frame.Line();
    // The emitter is drawn before the sprite and so ends up behind it.
    frame.CallMember(qfl::Get(self, var::mHyperEmitter), var::Draw, frame.Call(fn::sign, xscale));
    // The rounded place is used for the sprite and for the effect drawn after it. Rounding one and
    // not the other would let them drift apart by a pixel.
    const RValue rx = frame.Call(fn::round, qfl::GetBuiltin(self, builtin::x));
    const RValue ry = frame.Call(fn::round, qfl::GetBuiltin(self, builtin::y));
    const RValue sprite = qfl::GetBuiltin(self, builtin::sprite_index);
    const RValue image = qfl::GetBuiltin(self, builtin::image_index);
    const RValue angle = qfl::GetBuiltin(self, builtin::image_angle);
    frame.Line();
    const RValue flash = qfl::Get(self, var::mFlashElapsed);
    if (qfl::Greater(flash, qfl::Real(0)))
    {
        const RValue shader = qfl::Get(self, var::mFlashShader);
        frame.Line();
        // Uniforms go to the shader that is current, so it has to be set before its u_fAlpha is
        // written.
        frame.Call(fn::shader_set, shader);
        frame.Line();
        frame.Call(fn::shader_set_uniform_f,
                   frame.Call(fn::shader_get_uniform, shader, qfl::Text("u_fAlpha")), flash);
        frame.Line();
        // While flashing, the sprite is drawn with an alpha of 1 and image_alpha is ignored; the
        // plain branch below uses image_alpha.
        frame.Call(qfl_Script_draw_sprite_special, sprite, image, rx, ry, xscale,
                   qfl::GetBuiltin(self, builtin::image_yscale), angle,
                   qfl::GetBuiltin(self, builtin::image_blend), qfl::Real(1));
        frame.Line();
        // Without this the shader would stay on for the character effect below and for whatever is
        // drawn after it.
        frame.Call(fn::shader_reset);
    }
    else
    {
        frame.Line();
        frame.Call(qfl_Script_draw_sprite_special, sprite, image, rx, ry, xscale,
                   qfl::GetBuiltin(self, builtin::image_yscale), angle,
                   qfl::GetBuiltin(self, builtin::image_blend), qfl::GetBuiltin(self, builtin::image_alpha));
    }
    frame.Line();
    // This comes last and so lies over the sprite. It takes mCharIndex and not the saved index, so
    // a randomly picked character gets the effect for its own index.
    frame.Call(qfl_Script_character_post_draw, qfl::Get(self, var::mCharIndex), rx, ry, sprite, image, xscale,
               qfl::Get(self, var::mGeneralElapsed), angle, qfl::Real(3));
    return frame.Return();
}

// Clean Up
// event_inherited();
// ds_list_destroy(mJumpedOverList);
// mHyperEmitter = undefined;
void game::qfl_Object_o_Player_CleanUp_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_Player_CleanUp_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
    frame.Line();
    // The list has to be destroyed by hand, and only its handle is kept in the member, so it must
    // happen here before the instance is gone.
    frame.Call(fn::ds_list_destroy, qfl::Get(self, var::mJumpedOverList));
    frame.Line();
    // The emitter is a struct, so dropping the reference is enough for it to be collected once
    // nothing else holds it.
    qfl::Set(self, var::mHyperEmitter, qfl::Undefined());
}
