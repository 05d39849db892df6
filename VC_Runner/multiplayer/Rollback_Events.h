// The rollback manager's side of the session events: each code 1000..1016 becomes a console line,
// changes to the manager's record and, for most codes, the script-visible session event (other
// subtype 78); and the players-ready question. Main thread.
#pragma once

#include <cstdint>

struct RollbackEvent;

// Always 1. An event whose fields lie outside what the codes allow prints "Ignored malformed
// rollback event %d.\n" and changes nothing.
int32_t Rollback_OnSessionEvent(const RollbackEvent* event);
bool Rollback_PlayersReady();
