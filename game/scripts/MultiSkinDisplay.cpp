// scripts/MultiSkinDisplay: a ring of sprites (skins) circling a point at 28 pixels, turning at
// mRotationSpeed degrees a second. The owner supplies the function that gives one skin a call and
// the function called after each skin is drawn, places and scales the ring before each draw and
// asks for new skins on every beat; the ring's time runs only while it is drawn.
#include "../Game.h"

namespace
{
constexpr double kSkinWhite = 0xFFFFFF;
} // namespace

// function MultiSkinDisplay() constructor {
//     static UpdateSkins = ...; static Draw = ...;
//     mSkins = [];
//     mScale = 1;
//     mElapsed = 0;
//     mAngleInterval = 0;
//     mSpriteCount = 6;
//     mRotationSpeed = -100;
//     mOffsetY = 0;
//     mAnimSpeed = 0;
//     x = 0;
//     y = 0;
//     mGetSkinSpriteFunc = function() { return 0; };
//     mPostDrawSpriteFunc = function(_x, _y, _sprite, _frame, _scale) {};
// }
RValue* game::qfl_Script_MultiSkinDisplay(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MultiSkinDisplay, self, other, result, argc, args);
    cls::MultiSkinDisplay.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mSkins, frame.Call(fn::array_create, qfl::Real(0)));
    frame.Line();
    qfl::Set(self, var::mScale, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mAngleInterval, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mSpriteCount, qfl::Real(6));
    frame.Line();
    qfl::Set(self, var::mRotationSpeed, qfl::Real(-100));
    frame.Line();
    qfl::Set(self, var::mOffsetY, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mAnimSpeed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::x, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::y, qfl::Real(0));
    frame.Line();
    RValue skinFunc;
    qfl::MakeMethod(&skinFunc, qfl_Script_MultiSkinDisplay_mGetSkinSpriteFunc, self);
    qfl::Set(self, var::mGetSkinSpriteFunc, skinFunc);
    frame.Line();
    RValue postDraw;
    qfl::MakeMethod(&postDraw, qfl_Script_MultiSkinDisplay_mPostDrawSpriteFunc, self);
    qfl::Set(self, var::mPostDrawSpriteFunc, postDraw);
    return frame.Return();
}

// mGetSkinSpriteFunc = function() { return 0; };
RValue* game::qfl_Script_MultiSkinDisplay_mGetSkinSpriteFunc(QFLObject* self, QFLObject* other, RValue* result,
                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MultiSkinDisplay_mGetSkinSpriteFunc, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Real(0));
}

// mPostDrawSpriteFunc = function(_x, _y, _sprite, _frame, _scale) {};
RValue* game::qfl_Script_MultiSkinDisplay_mPostDrawSpriteFunc(QFLObject* self, QFLObject* other, RValue* result,
                                                              int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MultiSkinDisplay_mPostDrawSpriteFunc, self, other, result, argc, args);
    return frame.Return();
}

// static UpdateSkins = function() {
//     array_resize(mSkins, 0);
//     repeat (mSpriteCount) array_push(mSkins, mGetSkinSpriteFunc());
//     var count = array_length(mSkins);
//     mAngleInterval = count > 0 ? 360 / count : 0;
// }
RValue* game::qfl_Script_UpdateSkins_40_anon_40_100_40_MultiSkinDisplay_40_MultiSkinDisplay(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UpdateSkins_40_anon_40_100_40_MultiSkinDisplay_40_MultiSkinDisplay, self,
                           other, result, argc, args);
    const RValue skins = qfl::Get(self, var::mSkins);
    frame.Line();
    frame.Call(fn::array_resize, skins, qfl::Real(0));
    frame.Line();
    const RValue count = qfl::Get(self, var::mSpriteCount);
    for (int32_t i = 0; qfl::Less(qfl::Real(i), count); ++i)
        frame.Call(fn::array_push, skins, frame.CallMethod(qfl::Get(self, var::mGetSkinSpriteFunc)));
    frame.Line();
    const RValue length = frame.Call(fn::array_length, skins);
    frame.Line();
    // An empty ring has no interval: 360 / 0 would stop the script with a division error.
    qfl::Set(self, var::mAngleInterval,
             qfl::Greater(length, qfl::Real(0)) ? qfl::Real(360) / length : qfl::Real(0));
    return frame.Return();
}

// static Draw = function() {
//     mElapsed += dt2;
//     mDistFromCenter = 28;
//     for (var i = 0; i < array_length(mSkins); i++) {
//         var a = mElapsed * mRotationSpeed + i * mAngleInterval;
//         var px = x + lengthdir_x(mDistFromCenter, a);
//         var py = y + lengthdir_y(mDistFromCenter, a) + mOffsetY;
//         var frame = mElapsed * mAnimSpeed;
//         draw_sprite_ext(mSkins[i], frame, px, py, mScale, mScale, 0, c_white, 1);
//         mPostDrawSpriteFunc(px, py, mSkins[i], frame, mScale);
//     }
// }
RValue* game::qfl_Script_Draw_40_anon_40_200_40_MultiSkinDisplay_40_MultiSkinDisplay(QFLObject* self,
                                                                                     QFLObject* other,
                                                                                     RValue* result, int32_t argc,
                                                                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_200_40_MultiSkinDisplay_40_MultiSkinDisplay, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt2));
    frame.Line();
    qfl::Set(self, var::mDistFromCenter, qfl::Real(28));
    const RValue skins = qfl::Get(self, var::mSkins);
    frame.Line();
    for (int32_t i = 0; qfl::Less(qfl::Real(i), frame.Call(fn::array_length, skins)); ++i)
    {
        frame.Line();
        const RValue elapsed = qfl::Get(self, var::mElapsed);
        const RValue a = elapsed * qfl::Get(self, var::mRotationSpeed) + qfl::Get(self, var::mAngleInterval) * i;
        frame.Line();
        const RValue dist = qfl::Get(self, var::mDistFromCenter);
        const RValue px = qfl::Get(self, var::x) + frame.Call(fn::lengthdir_x, dist, a);
        frame.Line();
        const RValue py = qfl::Get(self, var::y) + frame.Call(fn::lengthdir_y, dist, a) + qfl::Get(self, var::mOffsetY);
        frame.Line();
        const RValue skinFrame = elapsed * qfl::Get(self, var::mAnimSpeed);
        const RValue skin = frame.Call(fn::array_get, skins, qfl::Real(i));
        const RValue scale = qfl::Get(self, var::mScale);
        frame.Line();
        frame.Call(fn::draw_sprite_ext, skin, skinFrame, px, py, scale, scale, qfl::Real(0), qfl::Real(kSkinWhite),
                   qfl::Real(1));
        frame.Line();
        frame.CallMethod(qfl::Get(self, var::mPostDrawSpriteFunc), px, py, skin, skinFrame, scale);
    }
    return frame.Return();
}

// scripts/MultiSkinDisplay (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_MultiSkinDisplay(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_MultiSkinDisplay, self, other, result, argc, args);
    return frame.Return();
}
