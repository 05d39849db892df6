// What a state that shows the play field gives back when it leaves: the cloud band's and the
// panel's surfaces, and the touch buttons it made the current ones (the global leftButton,
// rightButton and jumpButton), so that no surface outlives its state and no later screen reads the
// buttons of a state that is gone. The play state and the tutorial steps leave through it.
#pragma once

#include "../Game.h"

namespace playfield
{
// mCloudRenderer.Cleanup();
// mGamePanel.Cleanup();
// leftButton = undefined; rightButton = undefined; jumpButton = undefined;
// A member that is not set (a state taken apart before) is skipped.
inline void ReleaseFieldAndButtons(const qfl::Frame& frame, QFLObject* self)
{
    for (const qfl::MemberName* holder : {&game::var::mCloudRenderer, &game::var::mGamePanel})
    {
        const RValue value = qfl::Get(self, *holder);
        if (!qfl::IsUndefined(value)) frame.CallMember(value, game::var::Cleanup);
    }
    qfl::SetGlobal(game::glob::leftButton, qfl::Undefined());
    qfl::SetGlobal(game::glob::rightButton, qfl::Undefined());
    qfl::SetGlobal(game::glob::jumpButton, qfl::Undefined());
}
} // namespace playfield
