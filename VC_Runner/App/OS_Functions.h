// The platform layer's family of built-in functions ("Kelquo.." at start-up).
#pragma once

// Registers the family's built-ins; its last step registers the engine's internal built-ins.
void InitKelquoFunctions();
