// objects/o_CameraMan: the camera object that shows the screen's flashes. It keeps the flash's
// strength, its fade speed per second and its colour, which camera_flash sets.
#include "../Game.h"

// Create
// mAlpha = 0;
// mFadeSpeed = 0;
// mColor = c_white;
void game::qfl_Object_o_CameraMan_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_CameraMan_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::mAlpha, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mFadeSpeed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mColor, qfl::Real(0xFFFFFF));
}
