#include "Extension/Extension_Objects.h"

std::vector<ExtensionObject*> g_ExtensionObjects;
