// The room record: what the engine's own modules read of a running room so far.
#pragma once

#include <cstdint>

class CRoom
{
  public:
    int32_t m_speed = 30;
    int32_t m_width = 640;
    int32_t m_height = 480;
    bool m_persistent = false; // the running copy survives leaving the room
};
