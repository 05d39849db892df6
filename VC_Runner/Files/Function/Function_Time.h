// The "Time.." family: the script interface over the time sources (creating, controlling, querying
// and destroying them), deferred calls (call_later, call_cancel) and the conversions between
// seconds and beats per minute.
#pragma once

// The family's registration, in the family's order.
void InitTimeFunctions();
