// scripts/RunningCharacter: the sponsor screen's little scene: the player's character running across
// the screen and back, chased by one, two, three, then again one rotodisc of the player's type,
// turning only once the last disc has passed the turning line beyond the screen's edge. It moves on
// the unscaled frame time, so it runs on while the game is paused. A negative saved character or
// disc picks a random unlocked one; a character the table lacks, or one without a run sprite, is
// drawn as character 0.
#include "../Game.h"
#include "LocaleBranch.h"

namespace
{
// asset_get_index("s_" + characters[index][0] + "Run")
RValue RunningCharacter_RunSprite(const qfl::Frame& frame, const RValue& index)
{
    using namespace game;
    const RValue record = frame.Call(fn::array_get, qfl::Global(glob::characters), index);
    const RValue stem = frame.Call(fn::array_get, record, qfl::Real(0));
    return frame.Call(fn::asset_get_index, qfl::Text("s_") + stem + qfl::Text("Run"));
}
} // namespace

// function RunningCharacter(_y) constructor {
//     LEFT = get_screen_left() - 20; RIGHT = get_screen_right() + 20;
//     mDirection = 1; mNumRotos = 1; x = LEFT; y = _y;
//     var c = saveData.characterIndex;
//     if (c < 0) c = character_get_random_unlocked();
//     if (c >= array_length(characters)) c = 0;
//     mSprite = asset_get_index("s_" + characters[c][0] + "Run");
//     if (mSprite == -1) mSprite = asset_get_index("s_" + characters[0][0] + "Run");
//     mAnimationElapsed = 0; mRotoElapsed = 0;
//     mRotodiscIdx = saveData.rotodiscIndex;
//     mRotoSprite = mRotodiscIdx < 0 ? noone : get_rotodisc_sprite(mRotodiscIdx);
//     if (mRotoSprite == noone) { mRotodiscIdx = rotodisc_get_random_unlocked(); mRotoSprite = get_rotodisc_sprite(mRotodiscIdx); }
// }
RValue* game::qfl_Script_RunningCharacter(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_RunningCharacter, self, other, result, argc, args);
    cls::RunningCharacter.Prologue(self);
    frame.Line();
    qfl::Set(self, var::LEFT, frame.Call(qfl_Script_get_screen_left) - 20);
    qfl::Set(self, var::RIGHT, frame.Call(qfl_Script_get_screen_right) + 20);
    frame.Line();
    qfl::Set(self, var::mDirection, qfl::Real(1));
    qfl::Set(self, var::mNumRotos, qfl::Real(1));
    qfl::Set(self, var::x, qfl::Get(self, var::LEFT));
    qfl::Set(self, var::y, frame.Arg(0));
    frame.Line();
    QFLObject* save = qfl::ToObject(qfl::Global(glob::saveData));
    RValue character = qfl::Get(save, var::characterIndex);
    if (qfl::Less(character, qfl::Real(0))) character = frame.Call(qfl_Script_character_get_random_unlocked);
    frame.Line();
    if (qfl::GreaterEqual(character, frame.Call(fn::array_length, qfl::Global(glob::characters))))
        character = qfl::Real(0);
    frame.Line();
    RValue sprite = RunningCharacter_RunSprite(frame, character);
    if (qfl::Equal(sprite, qfl::Real(-1))) sprite = RunningCharacter_RunSprite(frame, qfl::Real(0));
    qfl::Set(self, var::mSprite, sprite);
    frame.Line();
    qfl::Set(self, var::mAnimationElapsed, qfl::Real(0));
    qfl::Set(self, var::mRotoElapsed, qfl::Real(0));
    frame.Line();
    RValue disc = qfl::Get(save, var::rotodiscIndex);
    RValue discSprite = qfl::Less(disc, qfl::Real(0)) ? qfl::Real(-4) : frame.Call(qfl_Script_get_rotodisc_sprite, disc);
    frame.Line();
    if (qfl::Equal(discSprite, qfl::Real(-4)))
    {
        disc = frame.Call(qfl_Script_rotodisc_get_random_unlocked);
        discSprite = frame.Call(qfl_Script_get_rotodisc_sprite, disc);
    }
    qfl::Set(self, var::mRotodiscIdx, disc);
    qfl::Set(self, var::mRotoSprite, discSprite);
    return frame.Return();
}

// static Update = function() {
//     mAnimationElapsed += dt2 * 16;
//     mRotoElapsed += dt2 * 720 / 800 * get_rotodisc_rotation_speed(mRotodiscIdx);
//     x += 50 * (1 + 0.2 * (mNumRotos - 1)) * mDirection * dt2;
//     var lastX = x - mDirection * (30 + 20 * (mNumRotos - 1));
//     if ((mDirection == 1 && lastX > RIGHT) || (mDirection == -1 && lastX < LEFT)) {
//         mDirection = -mDirection;
//         mNumRotos += 1; if (mNumRotos == 4) mNumRotos = 1;
//     }
// }
RValue* game::qfl_Script_Update_40_anon_40_100_40_RunningCharacter_40_RunningCharacter(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_100_40_RunningCharacter_40_RunningCharacter, self,
                           other, result, argc, args);
    const RValue dt2 = qfl::Global(glob::dt2);
    frame.Line();
    qfl::Set(self, var::mAnimationElapsed, qfl::Get(self, var::mAnimationElapsed) + dt2 * 16);
    frame.Line();
    qfl::Set(self, var::mRotoElapsed,
             qfl::Get(self, var::mRotoElapsed) +
                 dt2 * 720 / 800 * frame.Call(qfl_Script_get_rotodisc_rotation_speed, qfl::Get(self, var::mRotodiscIdx)));
    const RValue direction = qfl::Get(self, var::mDirection);
    const RValue discs = qfl::Get(self, var::mNumRotos);
    frame.Line();
    qfl::Set(self, var::x, qfl::Get(self, var::x) + ((discs - 1) * 0.2 + 1) * 50 * direction * dt2);
    frame.Line();
    const RValue lastX = qfl::Get(self, var::x) - direction * ((discs - 1) * 20 + 30);
    frame.Line();
    const bool right = qfl::Equal(direction, qfl::Real(1));
    if (right ? !qfl::Greater(lastX, qfl::Get(self, var::RIGHT)) : !qfl::Less(lastX, qfl::Get(self, var::LEFT)))
        return frame.Return();
    qfl::Set(self, var::mDirection, qfl::Real(right ? -1 : 1));
    qfl::Set(self, var::mNumRotos, discs + 1);
    if (qfl::Equal(qfl::Get(self, var::mNumRotos), qfl::Real(4))) qfl::Set(self, var::mNumRotos, qfl::Real(1));
    return frame.Return();
}

// static Draw = function() {
//     draw_sprite_ext(mSprite, floor(mAnimationElapsed) % sprite_get_number(mSprite), x, y, mDirection, 1, 0, c_white, 1);
//     for (var i = 0; i < mNumRotos; i++)
//         draw_sprite_ext(mRotoSprite, 0, x - mDirection * (30 + 20 * i), y - 9, mDirection, 1,
//                         -mDirection * mRotoElapsed, c_white, 1);
// }
RValue* game::qfl_Script_Draw_40_anon_40_200_40_RunningCharacter_40_RunningCharacter(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_200_40_RunningCharacter_40_RunningCharacter, self,
                           other, result, argc, args);
    const RValue sprite = qfl::Get(self, var::mSprite);
    const RValue direction = qfl::Get(self, var::mDirection);
    const RValue x = qfl::Get(self, var::x);
    const RValue y = qfl::Get(self, var::y);
    frame.Line();
    const RValue image = frame.Call(fn::floor, qfl::Get(self, var::mAnimationElapsed)) %
                         frame.Call(fn::sprite_get_number, sprite);
    frame.Call(fn::draw_sprite_ext, sprite, image, x, y, direction, qfl::Real(1), qfl::Real(0), qfl::Real(0xFFFFFF),
               qfl::Real(1));
    frame.Line();
    const RValue angle = qfl::Get(self, var::mRotoElapsed) * direction * -1.0;
    const double discs = gametext::Num(qfl::Get(self, var::mNumRotos));
    for (double i = 0; i < discs; ++i)
        frame.Call(fn::draw_sprite_ext, qfl::Get(self, var::mRotoSprite), qfl::Real(0),
                   x - direction * qfl::Real(30 + 20 * i), y - 9, direction, qfl::Real(1), angle, qfl::Real(0xFFFFFF),
                   qfl::Real(1));
    return frame.Return();
}

// scripts/RunningCharacter (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_RunningCharacter(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_RunningCharacter, self, other, result, argc, args);
    return frame.Return();
}
