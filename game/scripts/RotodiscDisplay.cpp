// scripts/RotodiscDisplay: the element that shows the rotodisc choice. A rotodisc bobs a pixel up
// and down around 3 below the element; the random choice is the spinning die with a small random
// rotodisc level with it, picked anew about five times a second; every other negative choice is a
// ring of random rotodiscs that changes on every beat. The small disc's state belongs to Draw itself
// (its static struct, which the collector keeps), shared by every rotodisc display and apart from
// the character display's.
#include "../Game.h"

namespace
{
constexpr double kRotodiscDisplayWhite = 0xFFFFFF, kRotodiscDisplayNone = -4;

// The static struct of Draw, its statics set on first use: prevTick -1, elapsed 0 and sprite -4 (a
// placeholder the first pick replaces). Null when the game has no record of Draw.
QFLObject* RotodiscDisplayDiscState()
{
    CScript* record = Script_FindByFunction(reinterpret_cast<CompiledFunctionPointer>(
        game::qfl_Script_Draw_40_anon_40_300_40_RotodiscDisplay_40_RotodiscDisplay));
    QFLObject* statics = record != nullptr ? Script_GetStaticStruct(record) : nullptr;
    if (statics != nullptr && !qfl::Get(statics, game::var::prevTick).IsNumber())
    {
        qfl::Set(statics, game::var::prevTick, qfl::Real(-1));
        qfl::Set(statics, game::var::elapsed, qfl::Real(0));
        qfl::Set(statics, game::var::sprite, qfl::Real(kRotodiscDisplayNone));
    }
    return statics;
}
} // namespace

// function RotodiscDisplay() : UIElement() constructor {
//     static Cleanup = ...; static SetSprite = ...; static Draw = ...; static OnBeat = ...;
//     mRotodiscIndex = 0;
//     mSprite = -4;
//     mScale = 3.5;
//     mColor = c_white;
//     mGeneralElapsed = 0;
//     mDice = new Dice();
//     mMultiRoto = new MultiSkinDisplay();
//     mMultiRoto.mGetSkinSpriteFunc = function() { return get_rotodisc_sprite(rotodisc_get_random_unlocked()); };
//     mMultiRoto.UpdateSkins();
//     SetSprite(saveData.rotodiscIndex);
// }
RValue* game::qfl_Script_RotodiscDisplay(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_RotodiscDisplay, self, other, result, argc, args);
    cls::RotodiscDisplay.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::mRotodiscIndex, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mSprite, qfl::Real(kRotodiscDisplayNone));
    frame.Line();
    qfl::Set(self, var::mScale, qfl::Real(3.5));
    frame.Line();
    qfl::Set(self, var::mColor, qfl::Real(kRotodiscDisplayWhite));
    frame.Line();
    qfl::Set(self, var::mGeneralElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mDice, frame.New(cls::Dice));
    frame.Line();
    const RValue ring = frame.New(cls::MultiSkinDisplay);
    qfl::Set(self, var::mMultiRoto, ring);
    frame.Line();
    RValue skinFunc;
    qfl::MakeMethod(&skinFunc, qfl_Script_RotodiscDisplay_mGetSkinSpriteFunc, self);
    qfl::Set(qfl::ToObject(ring), var::mGetSkinSpriteFunc, skinFunc);
    frame.Line();
    frame.CallMember(ring, var::UpdateSkins);
    frame.Line();
    frame.CallMember(self, var::SetSprite, qfl::Get(qfl::Global(glob::saveData), var::rotodiscIndex));
    return frame.Return();
}

// mMultiRoto.mGetSkinSpriteFunc = function() { return get_rotodisc_sprite(rotodisc_get_random_unlocked()); };
RValue* game::qfl_Script_RotodiscDisplay_mGetSkinSpriteFunc(QFLObject* self, QFLObject* other, RValue* result,
                                                            int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_RotodiscDisplay_mGetSkinSpriteFunc, self, other, result, argc, args);
    frame.Line();
    return frame.Return(
        frame.Call(qfl_Script_get_rotodisc_sprite, frame.Call(qfl_Script_rotodisc_get_random_unlocked)));
}

// static Cleanup = function() {
//     mDice.Cleanup();
//     mDice = undefined;
//     mMultiRoto = undefined;
// }
RValue* game::qfl_Script_Cleanup_40_anon_40_100_40_RotodiscDisplay_40_RotodiscDisplay(QFLObject* self,
                                                                                     QFLObject* other,
                                                                                     RValue* result, int32_t argc,
                                                                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Cleanup_40_anon_40_100_40_RotodiscDisplay_40_RotodiscDisplay, self,
                           other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mDice), var::Cleanup);
    frame.Line();
    qfl::Set(self, var::mDice, qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mMultiRoto, qfl::Undefined());
    return frame.Return();
}

// static SetSprite = function(index) {
//     mRotodiscIndex = index;
//     if (index < 0) mSprite = -4;
//     else mSprite = get_rotodisc_sprite(index);
// }
// Every negative index has no sprite: Draw shows the die or the ring for them, and the table has no
// row to read (a row of -3 would stop the script with an index error).
RValue* game::qfl_Script_SetSprite_40_anon_40_200_40_RotodiscDisplay_40_RotodiscDisplay(QFLObject* self,
                                                                                       QFLObject* other,
                                                                                       RValue* result, int32_t argc,
                                                                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SetSprite_40_anon_40_200_40_RotodiscDisplay_40_RotodiscDisplay, self,
                           other, result, argc, args);
    const RValue index = frame.Arg(0);
    frame.Line();
    qfl::Set(self, var::mRotodiscIndex, index);
    frame.Line();
    if (qfl::Less(index, qfl::Real(0)))
        qfl::Set(self, var::mSprite, qfl::Real(kRotodiscDisplayNone));
    else
        qfl::Set(self, var::mSprite, frame.Call(qfl_Script_get_rotodisc_sprite, index));
    return frame.Return();
}

// static Draw = function() {
//     static prevTick = -1;
//     static elapsed = 0;
//     static sprite = -4;
//     mGeneralElapsed += dt2;
//     if (mRotodiscIndex >= 0) {
//         draw_sprite_ext(mSprite, 0, x, y + sin(mGeneralElapsed * 5) + 3, mScale, mScale, 0, mColor, 1);
//     } else if (mRotodiscIndex == -1) {
//         mDice.x = x;
//         mDice.y = y + 15;
//         mDice.Draw();
//         elapsed += dt2;
//         var tick = round(elapsed * 5);
//         if (tick > prevTick) {
//             prevTick = tick;
//             sprite = get_rotodisc_sprite(rotodisc_get_random_unlocked());
//         }
//         draw_sprite(sprite, 0, mDice.x + 32, mDice.y);
//     } else {
//         mMultiRoto.x = x;
//         mMultiRoto.y = y;
//         mMultiRoto.mScale = mScale / 3.5 + 0.5;
//         mMultiRoto.Draw();
//     }
// }
RValue* game::qfl_Script_Draw_40_anon_40_300_40_RotodiscDisplay_40_RotodiscDisplay(QFLObject* self,
                                                                                   QFLObject* other, RValue* result,
                                                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_300_40_RotodiscDisplay_40_RotodiscDisplay, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::mGeneralElapsed, qfl::Get(self, var::mGeneralElapsed) + qfl::Global(glob::dt2));
    const RValue index = qfl::Get(self, var::mRotodiscIndex);
    const RValue x = qfl::Get(self, var::x);
    const RValue y = qfl::Get(self, var::y);
    frame.Line();
    if (qfl::GreaterEqual(index, qfl::Real(0)))
    {
        frame.Line();
        const RValue scale = qfl::Get(self, var::mScale);
        frame.Call(fn::draw_sprite_ext, qfl::Get(self, var::mSprite), qfl::Real(0), x,
                   y + frame.Call(fn::sin, qfl::Get(self, var::mGeneralElapsed) * 5.0) + 3.0, scale, scale,
                   qfl::Real(0), qfl::Get(self, var::mColor), qfl::Real(1));
    }
    else if (qfl::Equal(index, qfl::Real(-1)))
    {
        QFLObject* dice = qfl::ToObject(qfl::Get(self, var::mDice));
        frame.Line();
        qfl::Set(dice, var::x, x);
        frame.Line();
        qfl::Set(dice, var::y, y + 15.0);
        frame.Line();
        frame.CallMember(dice, var::Draw);
        QFLObject* disc = RotodiscDisplayDiscState();
        // Without a record of Draw the disc lives for this draw only: a pick every draw.
        RValue prevTick = disc != nullptr ? qfl::Get(disc, var::prevTick) : qfl::Real(-1);
        RValue elapsed = disc != nullptr ? qfl::Get(disc, var::elapsed) : qfl::Real(0);
        RValue sprite = disc != nullptr ? qfl::Get(disc, var::sprite) : qfl::Real(kRotodiscDisplayNone);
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
            sprite = frame.Call(qfl_Script_get_rotodisc_sprite, frame.Call(qfl_Script_rotodisc_get_random_unlocked));
        }
        if (disc != nullptr)
        {
            qfl::Set(disc, var::prevTick, prevTick);
            qfl::Set(disc, var::elapsed, elapsed);
            qfl::Set(disc, var::sprite, sprite);
        }
        frame.Line();
        frame.Call(fn::draw_sprite, sprite, qfl::Real(0), qfl::Get(dice, var::x) + 32.0, qfl::Get(dice, var::y));
    }
    else
    {
        QFLObject* ring = qfl::ToObject(qfl::Get(self, var::mMultiRoto));
        frame.Line();
        qfl::Set(ring, var::x, x);
        frame.Line();
        qfl::Set(ring, var::y, y);
        frame.Line();
        qfl::Set(ring, var::mScale, qfl::Get(self, var::mScale) / 3.5 + 0.5);
        frame.Line();
        frame.CallMember(ring, var::Draw);
    }
    return frame.Return();
}

// static OnBeat = function() {
//     mScale = 3.5;
//     mMultiRoto.UpdateSkins();
// }
RValue* game::qfl_Script_OnBeat_40_anon_40_400_40_RotodiscDisplay_40_RotodiscDisplay(QFLObject* self,
                                                                                    QFLObject* other,
                                                                                    RValue* result, int32_t argc,
                                                                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnBeat_40_anon_40_400_40_RotodiscDisplay_40_RotodiscDisplay, self,
                           other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mScale, qfl::Real(3.5));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mMultiRoto), var::UpdateSkins);
    return frame.Return();
}

// scripts/RotodiscDisplay (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_RotodiscDisplay(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_RotodiscDisplay, self, other, result, argc, args);
    return frame.Return();
}
