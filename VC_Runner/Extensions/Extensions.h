// The platform's extension classes: the classes a game's extensions can name, registered with the
// extension class registry before the game's options are read.
#pragma once

// Registers every extension class of this platform (again replaces them, so it may run twice).
void Extensions_RegisterClasses();
// Moves the local stand-ins of the platform's online services on by one frame (after each engine
// frame).
void Extensions_Tick();
