// What the two sign-in popups (NotSignedInState, SigningInState) share: a line of localised text in
// the popup colour that rises from 30 units below the screen's centre to 24 above it as the popup
// opens, over a veil of 0x1A1A1A at 0.9, and the bus messages forwarded to the sound managers.
#pragma once

#include "../Game.h"

namespace signinpopup
{
// mElapsed = 0;
// mText = new UIText(get_text(key), 0.65, fa_center, fa_middle, localized);
// mText.hAnchor = 1; mText.vAnchor = 1; mText.mColor = 3163848;
// mTextY = 30;
inline void Build(qfl::Frame& frame, QFLObject* self, const RValue& key, const RValue& localized)
{
    using namespace game;
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    const RValue caption = frame.Call(qfl_Script_get_text, key);
    const RValue made =
        qfl::IsUndefined(localized)
            ? frame.New(cls::UIText, caption, qfl::Real(0.65), qfl::Real(1), qfl::Real(1))
            : frame.New(cls::UIText, caption, qfl::Real(0.65), qfl::Real(1), qfl::Real(1), localized);
    qfl::Set(self, var::mText, made);
    QFLObject* text = qfl::ToObject(made);
    frame.Line();
    qfl::Set(text, var::hAnchor, qfl::Real(1));
    qfl::Set(text, var::vAnchor, qfl::Real(1));
    qfl::Set(text, var::mColor, qfl::Real(3163848));
    frame.Line();
    qfl::Set(self, var::mTextY, qfl::Real(30));
}

// DoTween(self, EaseOutBack, 0, 0.25, "mTextY", mTextY, -24);
// mText.Update();
inline void Open(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Line();
    RValue ease;
    qfl::MakeMethod(&ease, qfl_Script_EaseOutBack, nullptr);
    frame.Call(qfl_Script_DoTween, qfl::Object(self), ease, qfl::Real(0), qfl::Real(0.25),
               qfl::Text("mTextY"), qfl::Get(self, var::mTextY), qfl::Real(-24));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mText), var::Update);
}

// mText.offset[1] = mTextY;
// mText.Update();
// mElapsed += dt2;
inline void Step(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    const RValue text = qfl::Get(self, var::mText);
    frame.Line();
    frame.Call(fn::array_set, qfl::Get(text, var::offset), qfl::Real(1), qfl::Get(self, var::mTextY));
    frame.Line();
    frame.CallMember(text, var::Update);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt2));
}

// sfxManager.OnEvent(message);
// titleMusicManager.OnEvent(message);
inline void Forward(qfl::Frame& frame, const RValue& message)
{
    using namespace game;
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, message);
    frame.Line();
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::OnEvent, message);
}

// draw_fullscreen_quad(0x1A1A1A, 0.9);
// mText.Draw();
inline void Draw(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Line();
    frame.Call(qfl_Script_draw_fullscreen_quad, qfl::Real(0x1A1A1A), qfl::Real(0.9));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mText), var::Draw);
}
} // namespace signinpopup
