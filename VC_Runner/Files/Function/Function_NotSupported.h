// Stand-ins for another platform's built-ins (live tiles, app bar, sharing, settings charm, search,
// secondary tiles): each prints that the platform's functionality is not supported and returns 0.
#pragma once

// Registers the 54 win8_* and uwp_* names; runs in the "Kelquo.." group after its own family.
void InitNotSupportedFunctions();
