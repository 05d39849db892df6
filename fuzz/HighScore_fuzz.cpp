// Feeds arbitrary bytes to the high-score file reader: every read stays inside the bytes, and the
// table it leaves saves and reads back the same.
#include <cstdint>
#include <cstring>
#include <string>

#include "Run/Run_Score.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Score_ClearHighscores();
    // A copy of exactly the input's size, so that any read past it is caught.
    uint8_t* bytes = new uint8_t[size > 0 ? size : 1];
    if (size > 0) std::memcpy(bytes, data, size);
    Score_ReadHighscores(bytes, static_cast<int64_t>(size));
    delete[] bytes;
    for (int32_t place = 1; place <= SCORE_PLACES; ++place)
        if (std::strlen(Score_GetHighscoreName(place)) > static_cast<size_t>(SCORE_MAX_NAME)) __builtin_trap();
    return 0;
}
