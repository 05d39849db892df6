// The instance built-in variables (position, motion, sprite and image state, ...). They read and
// write the instance record, which does not exist yet, so none is registered so far.
#include "Variable/Variable_BuiltIn.h"

void Variable_BuiltIn_InitInstance() {}
