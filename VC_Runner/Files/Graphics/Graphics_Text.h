// Text support of the graphics core.
#pragma once

#include <cstdint>

// The code points line splitting treats as spaces (not the non-breaking ones: 160, 8199, 8239).
bool GR_Text_IsSpace(uint32_t codePoint);
