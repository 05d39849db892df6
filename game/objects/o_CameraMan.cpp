// objects/o_CameraMan: the camera object of a room. It rests the view where its base camera says,
// adds a screen shake (drawn afresh every frame, on real time) and a recoil (easing in and decaying
// on game time) to it in its end step, and covers the GUI with a flash that fades in real time.
#include "../Game.h"
#include "../scripts/EffectKit.h"

// Create
// mShakeOffsetX = 0;
// mShakeOffsetY = 0;
// mShakeDuration = 0;
// mShakeIntensity = 0;
// mRecoilX = 0;
// mRecoilY = 0;
// mRealRecoilX = 0;
// mRealRecoilY = 0;
// mRecoilSpeed = 20;
// mAlpha = 0;
// mFadeSpeed = 0;
// mColor = c_white;
// mShakeCamW = 180;
// mShakeCamH = 320;
// camera = new BaseCamera();
// camera.Init(0.5, 0.5);
// OnDebugDraw = function() { camera.OnDebugDraw(); };
// debugConsole.AddDebugDrawTarget(id);
void game::qfl_Object_o_CameraMan_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_CameraMan_Create_0, self, other);
    const std::pair<const qfl::MemberName*, double> members[] = {
        {&var::mShakeOffsetX, 0},   {&var::mShakeOffsetY, 0}, {&var::mShakeDuration, 0},
        {&var::mShakeIntensity, 0}, {&var::mRecoilX, 0},      {&var::mRecoilY, 0},
        {&var::mRealRecoilX, 0},    {&var::mRealRecoilY, 0},  {&var::mRecoilSpeed, 20},
        {&var::mAlpha, 0},          {&var::mFadeSpeed, 0},    {&var::mColor, 0xFFFFFF},
        {&var::mShakeCamW, 180},    {&var::mShakeCamH, 320},
    };
    for (const auto& [member, value] : members)
    {
        frame.Line();
        qfl::Set(self, *member, qfl::Real(value));
    }
    frame.Line();
    qfl::Set(self, var::camera, frame.New(cls::BaseCamera));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::camera), var::Init, qfl::Real(0.5), qfl::Real(0.5));
    frame.Line();
    effectkit::Bind(self, var::OnDebugDraw, qfl_Script_o_CameraMan_OnDebugDraw);
    frame.Line();
    frame.CallMember(qfl::Global(glob::debugConsole), var::AddDebugDrawTarget,
                     qfl::GetBuiltin(self, builtin::id));
}

// function() { camera.OnDebugDraw(); }
RValue* game::qfl_Script_o_CameraMan_OnDebugDraw(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_CameraMan_OnDebugDraw, self, other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::camera), var::OnDebugDraw);
    return frame.Return();
}

// End Step
// camera.Update();
// if (mShakeDuration > 0) {
//     mShakeDuration -= dt2;
//     if (mShakeDuration <= 0) {
//         mShakeOffsetX = 0;
//         mShakeOffsetY = 0;
//     } else {
//         mShakeOffsetX = random(1) * mShakeIntensity * mShakeCamW * 2 - mShakeIntensity * mShakeCamW;
//         mShakeOffsetY = random(1) * mShakeIntensity * mShakeCamH * 2 - mShakeIntensity * mShakeCamH;
//     }
// }
// mRecoilX -= mRecoilX * mRecoilSpeed * dt;
// mRecoilY -= mRecoilY * mRecoilSpeed * dt;
// mRealRecoilX += (mRecoilX - mRealRecoilX) * dt * mRecoilSpeed;
// mRealRecoilY += (mRecoilY - mRealRecoilY) * dt * mRecoilSpeed;
// var topLeft = camera.GetTopLeft();
// camera_set_view_pos(view_camera[0], topLeft[0] + mShakeOffsetX + mRealRecoilX,
//                     topLeft[1] + mShakeOffsetY + mRealRecoilY);
// if (mAlpha > 0) {
//     mAlpha -= mFadeSpeed * dt2;
//     if (mAlpha < 0) mAlpha = 0;
// }
void game::qfl_Object_o_CameraMan_Step_2(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_CameraMan_Step_2, self, other);
    const RValue dt = qfl::Global(glob::dt), dt2 = qfl::Global(glob::dt2);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::camera), var::Update);
    frame.Line();
    if (qfl::Greater(qfl::Get(self, var::mShakeDuration), qfl::Real(0)))
    {
        frame.Line();
        qfl::Set(self, var::mShakeDuration, qfl::Get(self, var::mShakeDuration) - dt2);
        frame.Line();
        if (qfl::LessEqual(qfl::Get(self, var::mShakeDuration), qfl::Real(0)))
        {
            frame.Line();
            qfl::Set(self, var::mShakeOffsetX, qfl::Real(0));
            frame.Line();
            qfl::Set(self, var::mShakeOffsetY, qfl::Real(0));
        }
        else
        {
            const RValue intensity = qfl::Get(self, var::mShakeIntensity);
            const RValue w = qfl::Get(self, var::mShakeCamW), h = qfl::Get(self, var::mShakeCamH);
            frame.Line();
            qfl::Set(self, var::mShakeOffsetX,
                     frame.Call(fn::random, qfl::Real(1)) * intensity * w * qfl::Real(2) - intensity * w);
            frame.Line();
            qfl::Set(self, var::mShakeOffsetY,
                     frame.Call(fn::random, qfl::Real(1)) * intensity * h * qfl::Real(2) - intensity * h);
        }
    }
    const RValue speed = qfl::Get(self, var::mRecoilSpeed);
    frame.Line();
    qfl::Set(self, var::mRecoilX, qfl::Get(self, var::mRecoilX) - qfl::Get(self, var::mRecoilX) * speed * dt);
    frame.Line();
    qfl::Set(self, var::mRecoilY, qfl::Get(self, var::mRecoilY) - qfl::Get(self, var::mRecoilY) * speed * dt);
    frame.Line();
    qfl::Set(self, var::mRealRecoilX,
             qfl::Get(self, var::mRealRecoilX) +
                 (qfl::Get(self, var::mRecoilX) - qfl::Get(self, var::mRealRecoilX)) * dt * speed);
    frame.Line();
    qfl::Set(self, var::mRealRecoilY,
             qfl::Get(self, var::mRealRecoilY) +
                 (qfl::Get(self, var::mRecoilY) - qfl::Get(self, var::mRealRecoilY)) * dt * speed);
    frame.Line();
    const RValue topLeft = frame.CallMember(qfl::Get(self, var::camera), var::GetTopLeft);
    frame.Line();
    frame.Call(fn::camera_set_view_pos, qfl::GetBuiltin(self, builtin::view_camera, 0),
               frame.Call(fn::array_get, topLeft, qfl::Real(0)) + qfl::Get(self, var::mShakeOffsetX) +
                   qfl::Get(self, var::mRealRecoilX),
               frame.Call(fn::array_get, topLeft, qfl::Real(1)) + qfl::Get(self, var::mShakeOffsetY) +
                   qfl::Get(self, var::mRealRecoilY));
    frame.Line();
    if (qfl::Greater(qfl::Get(self, var::mAlpha), qfl::Real(0)))
    {
        frame.Line();
        qfl::Set(self, var::mAlpha, qfl::Get(self, var::mAlpha) - qfl::Get(self, var::mFadeSpeed) * dt2);
        frame.Line();
        if (qfl::Less(qfl::Get(self, var::mAlpha), qfl::Real(0))) qfl::Set(self, var::mAlpha, qfl::Real(0));
    }
}

// Draw GUI
// if (mAlpha > 0) {
//     draw_set_colour(mColor);
//     draw_set_alpha(mAlpha);
//     draw_rectangle(0, 0, display_get_gui_width(), display_get_gui_height(), false);
//     draw_set_alpha(1);
//     draw_set_colour(c_white);
// }
void game::qfl_Object_o_CameraMan_Draw_64(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_CameraMan_Draw_64, self, other);
    frame.Line();
    if (!qfl::Greater(qfl::Get(self, var::mAlpha), qfl::Real(0))) return;
    frame.Line();
    frame.Call(fn::draw_set_colour, qfl::Get(self, var::mColor));
    frame.Line();
    frame.Call(fn::draw_set_alpha, qfl::Get(self, var::mAlpha));
    frame.Line();
    frame.Call(fn::draw_rectangle, qfl::Real(0), qfl::Real(0), frame.Call(fn::display_get_gui_width),
               frame.Call(fn::display_get_gui_height), qfl::Bool(false));
    frame.Line();
    frame.Call(fn::draw_set_alpha, qfl::Real(1));
    frame.Line();
    frame.Call(fn::draw_set_colour, qfl::Real(0xFFFFFF));
}
