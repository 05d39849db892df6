// The registration of the built-in function families at start-up, in their fixed order: built-in
// ids are table indices, so the order is part of the game's binary interface. Each family belongs
// to the module that implements its built-ins; a family that is not part of this build registers
// nothing, but its label is still printed in its place.
#pragma once

// Prints each group's label on the silent log ("HighScore..", "Game..", "Math..", ... "Multiplayer..")
// and registers the group's families; "Fini" after the last. Run by the header pass at the header
// chunk (RunnerLoadHooks::registerBuiltins).
void InitQFLFunctions();

// Installs InitQFLFunctions as the header pass's registration hook, and the asset directory's name
// lookup for the value conversions.
void Runner_InstallBuiltinRegistration();
