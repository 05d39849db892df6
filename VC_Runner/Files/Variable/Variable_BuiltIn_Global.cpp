// The global built-in variables (room, score, mouse position, ...). Their owners (rooms, input,
// timing) do not exist yet, so none is registered so far.
#include "Variable/Variable_BuiltIn.h"

void Variable_BuiltIn_InitGlobal() {}
