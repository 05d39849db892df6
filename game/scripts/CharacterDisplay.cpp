// scripts/CharacterDisplay: the element that shows the character choice. A character runs at 12
// frames a second at scale 3.5, under its post-draw effect and the overlay; the random choice is the
// spinning die with a small idle face beside it, picked anew about five times a second; the
// everything choice is a ring of six running characters that changes on every beat. The face's
// state belongs to Draw itself (its static struct, which the collector keeps), so every character
// display shares one face and each draw advances it.
#include "../Game.h"

namespace
{
constexpr double kCharacterDisplayWhite = 0xFFFFFF, kCharacterDisplayNone = -4;

// asset_get_index("s_" + get_character_asset_name(index) + suffix)
RValue CharacterDisplaySprite(const qfl::Frame& frame, const RValue& index, const char* suffix)
{
    return frame.Call(game::fn::asset_get_index,
                      qfl::Text("s_") + frame.Call(game::qfl_Script_get_character_asset_name, index) +
                          qfl::Text(suffix));
}

// The static struct of Draw, its statics set on first use: prevTick -1, elapsed 0, sprite -4 (a
// placeholder the first pick replaces) and charIndex 0. Null when the game has no record of Draw.
QFLObject* CharacterDisplayFaceState()
{
    CScript* record = Script_FindByFunction(reinterpret_cast<CompiledFunctionPointer>(
        game::qfl_Script_Draw_40_anon_40_400_40_CharacterDisplay_40_CharacterDisplay));
    QFLObject* statics = record != nullptr ? Script_GetStaticStruct(record) : nullptr;
    if (statics != nullptr && !qfl::Get(statics, game::var::prevTick).IsNumber())
    {
        qfl::Set(statics, game::var::prevTick, qfl::Real(-1));
        qfl::Set(statics, game::var::elapsed, qfl::Real(0));
        qfl::Set(statics, game::var::sprite, qfl::Real(kCharacterDisplayNone));
        qfl::Set(statics, game::var::charIndex, qfl::Real(0));
    }
    return statics;
}
} // namespace

// function CharacterDisplay() : UIElement() constructor {
//     static Cleanup = ...; static SetSprite = ...; static PostUpdate = ...; static Draw = ...;
//     static OnBeat = ...;
//     mAnimElapsed = 0;
//     mCharacterIndex = 0;
//     mCharSprite = -4;
//     mScale = 3.5;
//     mColor = c_white;
//     mGeneralElapsed = 0;
//     mDice = new Dice();
//     mMultiChar = new MultiSkinDisplay();
//     mMultiChar.mGetSkinSpriteFunc = function() {
//         return asset_get_index("s_" + get_character_asset_name(character_get_random_unlocked()) + "Run");
//     };
//     mMultiChar.mPostDrawSpriteFunc = function(_x, _y, _sprite, _frame, _scale) {
//         if (_sprite == s_DeVuziroRun)
//             character_post_draw(45, _x, _y, _sprite, _frame, _scale, mMultiChar.mElapsed, 0, 1);
//     };
//     mMultiChar.mOffsetY = -16;
//     mMultiChar.mAnimSpeed = 10;
//     mMultiChar.UpdateSkins();
//     SetSprite(saveData.characterIndex);
// }
RValue* game::qfl_Script_CharacterDisplay(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CharacterDisplay, self, other, result, argc, args);
    cls::CharacterDisplay.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::mAnimElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mCharacterIndex, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mCharSprite, qfl::Real(kCharacterDisplayNone));
    frame.Line();
    qfl::Set(self, var::mScale, qfl::Real(3.5));
    frame.Line();
    qfl::Set(self, var::mColor, qfl::Real(kCharacterDisplayWhite));
    frame.Line();
    qfl::Set(self, var::mGeneralElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mDice, frame.New(cls::Dice));
    frame.Line();
    const RValue ring = frame.New(cls::MultiSkinDisplay);
    qfl::Set(self, var::mMultiChar, ring);
    QFLObject* ringObject = qfl::ToObject(ring);
    frame.Line();
    RValue skinFunc;
    qfl::MakeMethod(&skinFunc, qfl_Script_CharacterDisplay_mGetSkinSpriteFunc, self);
    qfl::Set(ringObject, var::mGetSkinSpriteFunc, skinFunc);
    frame.Line();
    RValue postDraw;
    qfl::MakeMethod(&postDraw, qfl_Script_CharacterDisplay_mPostDrawSpriteFunc, self);
    qfl::Set(ringObject, var::mPostDrawSpriteFunc, postDraw);
    frame.Line();
    qfl::Set(ringObject, var::mOffsetY, qfl::Real(-16));
    frame.Line();
    qfl::Set(ringObject, var::mAnimSpeed, qfl::Real(10));
    frame.Line();
    frame.CallMember(ringObject, var::UpdateSkins);
    frame.Line();
    frame.CallMember(self, var::SetSprite, qfl::Get(qfl::Global(glob::saveData), var::characterIndex));
    return frame.Return();
}

// mMultiChar.mGetSkinSpriteFunc = function() {
//     return asset_get_index("s_" + get_character_asset_name(character_get_random_unlocked()) + "Run");
// };
RValue* game::qfl_Script_CharacterDisplay_mGetSkinSpriteFunc(QFLObject* self, QFLObject* other, RValue* result,
                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CharacterDisplay_mGetSkinSpriteFunc, self, other, result, argc, args);
    frame.Line();
    return frame.Return(CharacterDisplaySprite(frame, frame.Call(qfl_Script_character_get_random_unlocked), "Run"));
}

// mMultiChar.mPostDrawSpriteFunc = function(_x, _y, _sprite, _frame, _scale) {
//     if (_sprite == s_DeVuziroRun)
//         character_post_draw(45, _x, _y, _sprite, _frame, _scale, mMultiChar.mElapsed, 0, 1);
// };
RValue* game::qfl_Script_CharacterDisplay_mPostDrawSpriteFunc(QFLObject* self, QFLObject* other, RValue* result,
                                                              int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CharacterDisplay_mPostDrawSpriteFunc, self, other, result, argc, args);
    frame.Line();
    if (qfl::Equal(frame.Arg(2), spr::s_DeVuziroRun.Ref()))
        frame.Call(qfl_Script_character_post_draw, qfl::Real(45), frame.Arg(0), frame.Arg(1), frame.Arg(2),
                   frame.Arg(3), frame.Arg(4), qfl::Get(qfl::Get(self, var::mMultiChar), var::mElapsed),
                   qfl::Real(0), qfl::Real(1));
    return frame.Return();
}

// static Cleanup = function() {
//     mDice.Cleanup();
//     mDice = undefined;
//     mMultiChar = undefined;
// }
RValue* game::qfl_Script_Cleanup_40_anon_40_100_40_CharacterDisplay_40_CharacterDisplay(QFLObject* self,
                                                                                       QFLObject* other,
                                                                                       RValue* result, int32_t argc,
                                                                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Cleanup_40_anon_40_100_40_CharacterDisplay_40_CharacterDisplay, self,
                           other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mDice), var::Cleanup);
    frame.Line();
    qfl::Set(self, var::mDice, qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mMultiChar, qfl::Undefined());
    return frame.Return();
}

// static SetSprite = function(index) {
//     mCharacterIndex = index;
//     if (index == -1 || index == -2) mCharSprite = -4;
//     else mCharSprite = asset_get_index("s_" + get_character_asset_name(index) + "Run");
// }
RValue* game::qfl_Script_SetSprite_40_anon_40_200_40_CharacterDisplay_40_CharacterDisplay(QFLObject* self,
                                                                                         QFLObject* other,
                                                                                         RValue* result,
                                                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SetSprite_40_anon_40_200_40_CharacterDisplay_40_CharacterDisplay, self,
                           other, result, argc, args);
    const RValue index = frame.Arg(0);
    frame.Line();
    qfl::Set(self, var::mCharacterIndex, index);
    frame.Line();
    if (qfl::Equal(index, qfl::Real(-1)) || qfl::Equal(index, qfl::Real(-2)))
        qfl::Set(self, var::mCharSprite, qfl::Real(kCharacterDisplayNone));
    else
        qfl::Set(self, var::mCharSprite, CharacterDisplaySprite(frame, index, "Run"));
    return frame.Return();
}

// static PostUpdate = function() {
//     if (mCharSprite == -4) return;
//     mAnimElapsed += dt2 * 12;
//     var count = sprite_get_number(mCharSprite);
//     if (mAnimElapsed >= count) mAnimElapsed -= count;
//     mGeneralElapsed += dt2;
// }
RValue* game::qfl_Script_PostUpdate_40_anon_40_300_40_CharacterDisplay_40_CharacterDisplay(QFLObject* self,
                                                                                          QFLObject* other,
                                                                                          RValue* result,
                                                                                          int32_t argc,
                                                                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PostUpdate_40_anon_40_300_40_CharacterDisplay_40_CharacterDisplay, self,
                           other, result, argc, args);
    const RValue sprite = qfl::Get(self, var::mCharSprite);
    frame.Line();
    if (qfl::Equal(sprite, qfl::Real(kCharacterDisplayNone))) return frame.Return();
    frame.Line();
    qfl::Set(self, var::mAnimElapsed, qfl::Get(self, var::mAnimElapsed) + qfl::Global(glob::dt2) * 12.0);
    frame.Line();
    const RValue count = frame.Call(fn::sprite_get_number, sprite);
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mAnimElapsed), count))
        qfl::Set(self, var::mAnimElapsed, qfl::Get(self, var::mAnimElapsed) - count);
    frame.Line();
    qfl::Set(self, var::mGeneralElapsed, qfl::Get(self, var::mGeneralElapsed) + qfl::Global(glob::dt2));
    return frame.Return();
}

// static Draw = function() {
//     static prevTick = -1;
//     static elapsed = 0;
//     static sprite = -4;
//     static charIndex = 0;
//     if (mCharacterIndex == -1) {
//         mDice.x = x;
//         mDice.y = y - 15;
//         mDice.Draw();
//         elapsed += dt2;
//         var tick = round(elapsed * 5);
//         if (tick > prevTick) {
//             prevTick = tick;
//             charIndex = character_get_random_unlocked();
//             sprite = asset_get_index("s_" + get_character_asset_name(charIndex) + "Idle");
//         }
//         draw_sprite(sprite, 0, mDice.x + 32, mDice.y + 5);
//         character_post_draw(charIndex, mDice.x + 32, mDice.y + 5, sprite, 0, 1, elapsed, 0, 1);
//     } else if (mCharacterIndex == -2) {
//         mMultiChar.x = x;
//         mMultiChar.y = y;
//         mMultiChar.mScale = mScale / 3.5 + 0.5;
//         mMultiChar.Draw();
//     } else {
//         draw_sprite_ext(mCharSprite, mAnimElapsed, x, y, mScale, mScale, 0, mColor, 1);
//         character_post_draw(mCharacterIndex, x, y, mCharSprite, mAnimElapsed, mScale, mGeneralElapsed, 0, 1);
//         draw_sprite_ext(spr_char_overlay, 0, x, y, mScale, mScale, 0, c_white, 1);
//     }
// }
RValue* game::qfl_Script_Draw_40_anon_40_400_40_CharacterDisplay_40_CharacterDisplay(QFLObject* self,
                                                                                     QFLObject* other,
                                                                                     RValue* result, int32_t argc,
                                                                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_400_40_CharacterDisplay_40_CharacterDisplay, self, other,
                           result, argc, args);
    const RValue index = qfl::Get(self, var::mCharacterIndex);
    const RValue x = qfl::Get(self, var::x);
    const RValue y = qfl::Get(self, var::y);
    frame.Line();
    if (qfl::Equal(index, qfl::Real(-1)))
    {
        QFLObject* dice = qfl::ToObject(qfl::Get(self, var::mDice));
        frame.Line();
        qfl::Set(dice, var::x, x);
        frame.Line();
        qfl::Set(dice, var::y, y - 15.0);
        frame.Line();
        frame.CallMember(dice, var::Draw);
        QFLObject* face = CharacterDisplayFaceState();
        // Without a record of Draw the face lives for this draw only: a pick every draw.
        RValue prevTick = face != nullptr ? qfl::Get(face, var::prevTick) : qfl::Real(-1);
        RValue elapsed = face != nullptr ? qfl::Get(face, var::elapsed) : qfl::Real(0);
        RValue sprite = face != nullptr ? qfl::Get(face, var::sprite) : qfl::Real(kCharacterDisplayNone);
        RValue charIndex = face != nullptr ? qfl::Get(face, var::charIndex) : qfl::Real(0);
        frame.Line();
        elapsed = elapsed + qfl::Global(glob::dt2);
        frame.Line();
        const RValue tick = frame.Call(fn::round, elapsed * 5.0);
        frame.Line();
        if (qfl::Greater(tick, prevTick))
        {
            frame.Line();
            prevTick = tick;
            frame.Line();
            charIndex = frame.Call(qfl_Script_character_get_random_unlocked);
            frame.Line();
            sprite = CharacterDisplaySprite(frame, charIndex, "Idle");
        }
        if (face != nullptr)
        {
            qfl::Set(face, var::prevTick, prevTick);
            qfl::Set(face, var::elapsed, elapsed);
            qfl::Set(face, var::sprite, sprite);
            qfl::Set(face, var::charIndex, charIndex);
        }
        const RValue faceX = qfl::Get(dice, var::x) + 32.0;
        const RValue faceY = qfl::Get(dice, var::y) + 5.0;
        frame.Line();
        frame.Call(fn::draw_sprite, sprite, qfl::Real(0), faceX, faceY);
        frame.Line();
        frame.Call(qfl_Script_character_post_draw, charIndex, faceX, faceY, sprite, qfl::Real(0), qfl::Real(1),
                   elapsed, qfl::Real(0), qfl::Real(1));
    }
    else if (qfl::Equal(index, qfl::Real(-2)))
    {
        QFLObject* ring = qfl::ToObject(qfl::Get(self, var::mMultiChar));
        frame.Line();
        qfl::Set(ring, var::x, x);
        frame.Line();
        qfl::Set(ring, var::y, y);
        frame.Line();
        qfl::Set(ring, var::mScale, qfl::Get(self, var::mScale) / 3.5 + 0.5);
        frame.Line();
        frame.CallMember(ring, var::Draw);
    }
    else
    {
        const RValue sprite = qfl::Get(self, var::mCharSprite);
        const RValue animFrame = qfl::Get(self, var::mAnimElapsed);
        const RValue scale = qfl::Get(self, var::mScale);
        frame.Line();
        frame.Call(fn::draw_sprite_ext, sprite, animFrame, x, y, scale, scale, qfl::Real(0),
                   qfl::Get(self, var::mColor), qfl::Real(1));
        frame.Line();
        frame.Call(qfl_Script_character_post_draw, index, x, y, sprite, animFrame, scale,
                   qfl::Get(self, var::mGeneralElapsed), qfl::Real(0), qfl::Real(1));
        frame.Line();
        frame.Call(fn::draw_sprite_ext, spr::spr_char_overlay.Ref(), qfl::Real(0), x, y, scale, scale, qfl::Real(0),
                   qfl::Real(kCharacterDisplayWhite), qfl::Real(1));
    }
    return frame.Return();
}

// static OnBeat = function() {
//     mScale = 3.5;
//     mMultiChar.UpdateSkins();
// }
RValue* game::qfl_Script_OnBeat_40_anon_40_500_40_CharacterDisplay_40_CharacterDisplay(QFLObject* self,
                                                                                      QFLObject* other,
                                                                                      RValue* result, int32_t argc,
                                                                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnBeat_40_anon_40_500_40_CharacterDisplay_40_CharacterDisplay, self,
                           other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mScale, qfl::Real(3.5));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mMultiChar), var::UpdateSkins);
    return frame.Return();
}

// scripts/CharacterDisplay (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_CharacterDisplay(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_CharacterDisplay, self, other, result, argc, args);
    return frame.Return();
}
