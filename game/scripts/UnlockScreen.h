// What the three gachapon unlock screens (CharacterUnlockState, RotodiscUnlockState,
// BackgroundUnlockState) share: their fields up to the sun rays, the phase machine with its tweens,
// the spin-up, the per-frame update with the tick sequence, the dispense, open and close steps, the
// exit, the event forwarding, and the drawing of the veils, the capsule and the reveal backdrop.
// Each screen hands in what is its own: its unlock method, the member that holds the picked index,
// the reveal's end scale, the open step's sprite lookup and the reveal draw.
#pragma once

#include "../Game.h"

namespace unlockscreen
{
// Phases of `mState`.
inline constexpr double UNLOCKSCREEN_SPIN = 0, UNLOCKSCREEN_CHARGE = 1, UNLOCKSCREEN_DISPENSE = 2,
                        UNLOCKSCREEN_CAPSULE = 3, UNLOCKSCREEN_REVEAL = 4, UNLOCKSCREEN_REVEALED = 5;

struct Family
{
    const qfl::MemberName* unlock;        // the unlock step's method
    const qfl::MemberName* unlockedIndex; // where the unlock step keeps the picked index
    double revealScale;                   // the reveal tween's end value of mCharScale
    // The open step's sprite of the new item (none for the background screen).
    void (*revealSprite)(qfl::Frame& frame, QFLObject* self);
    // The item over the backdrop, in phases 4 and 5.
    void (*revealDraw)(qfl::Frame& frame, QFLObject* self);
};

// The constructor's fields from mPages to mSunnyBG (the screen sets its own after them);
// mCharSprite only for a screen that reveals a sprite.
void Build(qfl::ScriptFrame& frame, QFLObject* self, bool withSprite);
// OnEnter: event 41, the machine's angle brought into [0, 360), the veil, spin and squeeze tweens.
void SpinUp(qfl::Frame& frame, QFLObject* self);
// OnUpdate's steps 1 to 7.
void Update(qfl::Frame& frame, QFLObject* self, const Family& family);
// OnExit: the save, then `between` (the screen's own releases), the backdrop freed, event 70.
void Exit(qfl::Frame& frame, QFLObject* self, void (*between)(qfl::Frame&, QFLObject*));
// OnEvent: the message to the sound and the title music managers.
void Forward(qfl::Frame& frame, const RValue& message);
// OnDraw.
void Draw(qfl::Frame& frame, QFLObject* self, const Family& family);
// Whether the unlock step found nothing to unlock (the picker's -1).
bool NothingUnlocked(QFLObject* self, const Family& family);
} // namespace unlockscreen
