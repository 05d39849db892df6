// scripts/GameOverConfetti: the confetti shower of a new best score on the game over screen. Pieces
// come in eight batches, one every 0.4 s of unscaled time (the timer keeps its remainder), spread
// over the view's width; each falls at its own speed, turns, and flips like a paper strip. All six
// per-piece arrays are sized once by Init for every batch, so the frame's update and drawing only
// index them.
#include "../Game.h"

namespace
{
constexpr double kConfettiColours[] = {0x307FD1, 0x59EEF7, 0x36CD59, 0xDCF083, 0xECA175};

// a[i] = value;
void GameOverConfetti_Set(const qfl::Frame& frame, const RValue& array, int32_t i, const RValue& value)
{
    frame.Call(game::fn::array_set, array, qfl::Real(i), value);
}
} // namespace

// function GameOverConfettiRenderer() constructor {
//     mPosX = undefined; mPosY = undefined; mVelY = undefined;
//     mAngle = undefined; mRotationSpeed = undefined; mColor = undefined;
//     mElapsed = 0; mSpawnElapsed = 0; mSpawnCount = 8; mCountPerSpawn = 0; mSpawnIndex = 0;
// }
RValue* game::qfl_Script_GameOverConfettiRenderer(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                  RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GameOverConfettiRenderer, self, other, result, argc, args);
    cls::GameOverConfettiRenderer.Prologue(self);
    frame.Line();
    for (const qfl::MemberName* member :
         {&var::mPosX, &var::mPosY, &var::mVelY, &var::mAngle, &var::mRotationSpeed, &var::mColor})
        qfl::Set(self, *member, qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    qfl::Set(self, var::mSpawnElapsed, qfl::Real(0));
    qfl::Set(self, var::mSpawnCount, qfl::Real(8));
    qfl::Set(self, var::mCountPerSpawn, qfl::Real(0));
    qfl::Set(self, var::mSpawnIndex, qfl::Real(0));
    return frame.Return();
}

// static Init = function() {
//     var width = get_screen_right() - get_screen_left();
//     mCountPerSpawn = ceil(width / 30);
//     var total = mCountPerSpawn * mSpawnCount;
//     mPosX = array_create(total, 0); mPosY = array_create(total, 0); mVelY = array_create(total, 0);
//     mAngle = array_create(total, 0); mRotationSpeed = array_create(total, 0); mColor = array_create(total, 0);
//     mSpawnIndex = 0;
// }
RValue* game::qfl_Script_Init_40_anon_40_100_40_GameOverConfettiRenderer_40_GameOverConfetti(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Init_40_anon_40_100_40_GameOverConfettiRenderer_40_GameOverConfetti,
                           self, other, result, argc, args);
    frame.Line();
    const RValue width = frame.Call(qfl_Script_get_screen_right) - frame.Call(qfl_Script_get_screen_left);
    frame.Line();
    qfl::Set(self, var::mCountPerSpawn, frame.Call(fn::ceil, width / 30));
    frame.Line();
    const RValue total = qfl::Get(self, var::mCountPerSpawn) * qfl::Get(self, var::mSpawnCount);
    frame.Line();
    for (const qfl::MemberName* member :
         {&var::mPosX, &var::mPosY, &var::mVelY, &var::mAngle, &var::mRotationSpeed, &var::mColor})
        qfl::Set(self, *member, frame.Call(fn::array_create, total, qfl::Real(0)));
    frame.Line();
    qfl::Set(self, var::mSpawnIndex, qfl::Real(0));
    return frame.Return();
}

// static Update = function() {
//     mElapsed += dt2; mSpawnElapsed += dt2;
//     if (mSpawnElapsed >= 0.4 && mSpawnIndex < array_length(mPosX)) {
//         mSpawnElapsed -= 0.4;
//         repeat (mCountPerSpawn) {
//             mPosX[mSpawnIndex] = irandom_range(floor(get_screen_left()), floor(get_screen_right()));
//             mPosY[mSpawnIndex] = irandom_range(-60, -20);
//             mVelY[mSpawnIndex] = random_range(70, 90);
//             mAngle[mSpawnIndex] = random_range(0, 360);
//             mRotationSpeed[mSpawnIndex] = random_range(-360, 360);
//             mColor[mSpawnIndex] = choose(0x307FD1, 0x59EEF7, 0x36CD59, 0xDCF083, 0xECA175);
//             mSpawnIndex++;
//         }
//     }
//     for (var i = 0; i < mSpawnIndex; i++) { mPosY[i] += mVelY[i] * dt; mAngle[i] += mRotationSpeed[i] * dt; }
// }
// A batch never writes past the arrays: the last one stops at their end.
RValue* game::qfl_Script_Update_40_anon_40_200_40_GameOverConfettiRenderer_40_GameOverConfetti(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_200_40_GameOverConfettiRenderer_40_GameOverConfetti,
                           self, other, result, argc, args);
    const RValue dt2 = qfl::Global(glob::dt2);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + dt2);
    qfl::Set(self, var::mSpawnElapsed, qfl::Get(self, var::mSpawnElapsed) + dt2);
    const RValue posX = qfl::Get(self, var::mPosX), posY = qfl::Get(self, var::mPosY);
    const RValue velY = qfl::Get(self, var::mVelY), angle = qfl::Get(self, var::mAngle);
    const RValue turn = qfl::Get(self, var::mRotationSpeed), colour = qfl::Get(self, var::mColor);
    const int32_t length = qfl::ArrayLength(posX);
    int32_t spawned = RValue_ToInt32(&static_cast<const RValue&>(qfl::Get(self, var::mSpawnIndex)));
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mSpawnElapsed), qfl::Real(0.4)) && spawned < length)
    {
        frame.Line();
        qfl::Set(self, var::mSpawnElapsed, qfl::Get(self, var::mSpawnElapsed) - 0.4);
        const RValue left = frame.Call(fn::floor, frame.Call(qfl_Script_get_screen_left));
        const RValue right = frame.Call(fn::floor, frame.Call(qfl_Script_get_screen_right));
        const RValue count = qfl::Get(self, var::mCountPerSpawn);
        frame.Line();
        for (int32_t n = 0; qfl::Less(qfl::Real(n), count) && spawned < length; ++n, ++spawned)
        {
            GameOverConfetti_Set(frame, posX, spawned, frame.Call(fn::irandom_range, left, right));
            GameOverConfetti_Set(frame, posY, spawned, frame.Call(fn::irandom_range, qfl::Real(-60), qfl::Real(-20)));
            GameOverConfetti_Set(frame, velY, spawned, frame.Call(fn::random_range, qfl::Real(70), qfl::Real(90)));
            GameOverConfetti_Set(frame, angle, spawned, frame.Call(fn::random_range, qfl::Real(0), qfl::Real(360)));
            GameOverConfetti_Set(frame, turn, spawned, frame.Call(fn::random_range, qfl::Real(-360), qfl::Real(360)));
            GameOverConfetti_Set(frame, colour, spawned,
                                 frame.Call(fn::choose, qfl::Real(kConfettiColours[0]), qfl::Real(kConfettiColours[1]),
                                            qfl::Real(kConfettiColours[2]), qfl::Real(kConfettiColours[3]),
                                            qfl::Real(kConfettiColours[4])));
        }
        qfl::Set(self, var::mSpawnIndex, qfl::Real(spawned));
    }
    frame.Line();
    const RValue dt = qfl::Global(glob::dt);
    for (int32_t i = 0; i < spawned; ++i)
    {
        GameOverConfetti_Set(frame, posY, i, qfl::At(posY, i) + qfl::At(velY, i) * dt);
        GameOverConfetti_Set(frame, angle, i, qfl::At(angle, i) + qfl::At(turn, i) * dt);
    }
    return frame.Return();
}

// static Draw = function() {
//     for (var i = 0; i < mSpawnIndex; i++) {
//         var flip = sin(mElapsed * 10 + i * 0.2); if (i % 2 == 1) flip = -flip;
//         draw_sprite_ext(spr_confetti, 0, mPosX[i], mPosY[i], flip * 1.5, 3, mAngle[i], mColor[i], 1);
//     }
// }
RValue* game::qfl_Script_Draw_40_anon_40_300_40_GameOverConfettiRenderer_40_GameOverConfetti(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_300_40_GameOverConfettiRenderer_40_GameOverConfetti,
                           self, other, result, argc, args);
    const RValue posX = qfl::Get(self, var::mPosX), posY = qfl::Get(self, var::mPosY);
    const RValue angle = qfl::Get(self, var::mAngle), colour = qfl::Get(self, var::mColor);
    const RValue elapsed = qfl::Get(self, var::mElapsed);
    const int32_t spawned = RValue_ToInt32(&static_cast<const RValue&>(qfl::Get(self, var::mSpawnIndex)));
    frame.Line();
    for (int32_t i = 0; i < spawned; ++i)
    {
        RValue flip = frame.Call(fn::sin, elapsed * 10 + i * 0.2);
        if (i % 2 == 1) flip = qfl::Real(0) - flip;
        frame.Call(fn::draw_sprite_ext, spr::spr_confetti.Ref(), qfl::Real(0), qfl::At(posX, i), qfl::At(posY, i),
                   flip * 1.5, qfl::Real(3), qfl::At(angle, i), qfl::At(colour, i), qfl::Real(1));
    }
    return frame.Return();
}

// scripts/GameOverConfetti (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_GameOverConfetti(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_GameOverConfetti, self, other, result, argc, args);
    return frame.Return();
}
