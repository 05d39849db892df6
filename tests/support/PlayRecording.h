// Plays of the game on the main program: the key script's writer (the tools' raw input file,
// through the engine's own input step) and small readers of the save line, of files and of the
// summary line. Header-only: the play-through and the tour of the game's screens share it; the
// returning player's save.dat they start from is the content generator's
// (content::ReturningPlayerSave).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DataFile/PlayRecordingWriter.h"

// The key script's writer is the content generator's (it writes the bundle's attract play with
// it): the keys mean to the game what the platform binds them to, Return "select" and "any", the
// up arrow "jump" and "up" (but neither "select" nor "any"), the down arrow "down", the side
// arrows "left" and "right", Backspace "pause" and "quit".
using datafile::PLAY_KEY_BACK;
using datafile::PLAY_KEY_DOWN;
using datafile::PLAY_KEY_LEFT;
using datafile::PLAY_KEY_RETURN;
using datafile::PLAY_KEY_RIGHT;
using datafile::PLAY_KEY_UP;
using datafile::PlayHold;
using datafile::PlayTouch;
using datafile::PlayRecording_Write;

inline std::string PlayRecording_Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text of a top-level member of the save line ("" when it is missing): a number, a flag or an
// array of numbers.
inline std::string PlayRecording_Field(const std::string& line, const std::string& name)
{
    const std::string key = "\"" + name + "\":";
    const size_t at = line.find(key);
    if (at == std::string::npos) return "";
    const size_t start = at + key.size();
    size_t end = line.find_first_of(",}", start);
    if (line.compare(start, 1, "[") == 0)
    {
        const size_t close = line.find(']', start);
        end = close == std::string::npos ? close : close + 1;
    }
    return line.substr(start, end - start);
}
inline double PlayRecording_Number(const std::string& line, const std::string& name)
{
    const std::string text = PlayRecording_Field(line, name);
    return text.empty() ? NAN : std::strtod(text.c_str(), nullptr);
}

// The summary line the main program prints last ("" when there is none).
inline std::string PlayRecording_Summary(const std::string& output)
{
    const size_t at = output.rfind("summary: ");
    if (at == std::string::npos) return "";
    return output.substr(at, output.find('\n', at) - at);
}
