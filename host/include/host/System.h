// Facts about the machine, overridable for tests.
#pragma once

namespace host
{
// Hardware threads (at least 1), or the override while one is set.
int System_HardwareConcurrency();
// 0 removes the override.
void System_SetHardwareConcurrency(int threads);
} // namespace host
