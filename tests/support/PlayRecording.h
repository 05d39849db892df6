// Plays of the game on the main program: a raw input file written from a key script through the
// engine's own input step, a returning player's save.dat, and small readers of the save line and
// of files. Header-only: the play-through and the tour of the game's screens share it.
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

#include "IO/IO_Main.h"

// Keys as the platform posts them: Return is "select" and "any", the up arrow "jump" and "up" (but
// neither "select" nor "any"), the down arrow "down", the side arrows "left" and "right", Backspace
// "pause" and "quit".
constexpr int32_t PLAY_KEY_RETURN = 13;
constexpr int32_t PLAY_KEY_UP = 38;
constexpr int32_t PLAY_KEY_DOWN = 40;
constexpr int32_t PLAY_KEY_LEFT = 37;
constexpr int32_t PLAY_KEY_RIGHT = 39;
constexpr int32_t PLAY_KEY_BACK = 8;

// One key held for `frames` frames from frame `first` (frames counted from 0, the first step).
struct PlayHold
{
    int32_t first;
    int32_t frames;
    int32_t key;
};

// One finger on the screen (pointer device 0, which is also the mouse) from frame `first` for
// `frames` frames, moving in a straight line from (x0, y0) to (x1, y1) in window pixels, reaching
// the end on its last frame held.
struct PlayTouch
{
    int32_t first;
    int32_t frames;
    int32_t x0, y0, x1, y1;
};

// Writes the raw input file the -playback switch plays: for each frame the script's key events of
// that frame are posted as the platform posts them (Return with its character), a finger down in
// that frame sets device 0's button and position, the engine's input step takes them, and the
// step's whole input state is stored as the engine's own recording stores it.
inline bool PlayRecording_Write(const std::string& path, const std::vector<PlayHold>& holds, int32_t frames,
                                const std::vector<PlayTouch>& touches = {})
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    IO_Init();
    // The double-tap rule reads the clock of this process, which the writer outruns: it would turn
    // every finger after the first into a right press.
    IO_SetDbClickEnabled(false);
    std::vector<uint8_t> image(IO_RAW_FRAME_BYTES);
    bool written = true;
    for (int32_t frame = 0; frame < frames && written; ++frame)
    {
        for (const PlayHold& hold : holds)
        {
            if (frame == hold.first) IO_PostKeyEvent(0, hold.key, hold.key == PLAY_KEY_RETURN ? hold.key : 0);
            if (frame == hold.first + hold.frames) IO_PostKeyEvent(1, hold.key, 0);
        }
        uint32_t word = 0;
        for (const PlayTouch& touch : touches)
        {
            if (frame < touch.first || frame >= touch.first + touch.frames) continue;
            const int32_t step = frame - touch.first, steps = touch.frames > 1 ? touch.frames - 1 : 1;
            Device_SetRawPosition(0, touch.x0 + (touch.x1 - touch.x0) * step / steps,
                                  touch.y0 + (touch.y1 - touch.y0) * step / steps);
            word = 1u | IO_BUTTON_TOUCH;
        }
        IO_SetDeviceButtonWord(0, word);
        IO_StartStep();
        IO_WriteRawFrame(image.data());
        written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    }
    // The test process's input state goes back to a fresh engine's.
    IO_End();
    IO_Init();
    IO_SetDbClickEnabled(true);
    return std::fclose(file) == 0 && written;
}

// save.dat of a returning player: the tutorial played, only the classic mode open and no unlock
// due, zero totals and high scores, the background effects off, background 0 and rotodisc 0, the
// tate layout a new record takes on this display; the rest as a new record has it. `changes`
// replaces members' values (texts as they stand in the line) or appends new members.
inline std::string PlayRecording_SaveLine(const std::map<std::string, std::string>& changes = {})
{
    const char* members[][2] = {
        {"version", "4.0"}, {"unlockedModes", "1.0"}, {"totalRotos", "0.0"}, {"phantomTotalRotos", "0.0"},
        {"barrageTotalRotos", "0.0"}, {"totalDeaths", "0.0"}, {"phantomTotalDeaths", "0.0"},
        {"barrageTotalDeaths", "0.0"}, {"highscore", "0.0"}, {"phantomHighscore", "0.0"},
        {"barrageHighscore", "0.0"}, {"suddenDeathCount", "0.0"}, {"phantomSuddenDeathCount", "0.0"},
        {"playMusic", "true"}, {"playSfx", "true"}, {"tickets", "10.0"}, {"unlockCount", "0.0"},
        {"sessionCount", "1.0"}, {"isPlayingDoriziRazaz", "false"}, {"isPlayingDeVuziro", "false"},
        {"characterIndex", "0.0"}, {"unlockedCharacters", "[0]"}, {"playedTutorial", "true"},
        {"controls", "0.0"}, {"display", "1.0"}, {"backboneControllerScreenDisplay", "1.0"},
        {"backgroundIndex", "-1.0"}, {"hasPlayedAds", "false"}, {"numAdsSinceLastPrompt", "0.0"},
        {"adMode", "0.0"}, {"askedForRating", "false"}, {"camShakeAmt", "1.0"}, {"scoreDisplay", "true"},
        {"timeupDisplay", "true"}, {"backgroundFX", "false"}, {"phantomFX", "true"}, {"barrageFX", "true"},
        {"cloudSave", "true"}, {"rotodiscIndex", "0.0"}, {"unlockedRotodiscs", "[0]"},
        {"gameBackgroundIndex", "0.0"}, {"unlockedBackgrounds", "[0]"}, {"locale", "0"},
        {"excludedCharacters", "[]"}, {"excludedPremiumCharacters", "[]"}, {"excludedRotodiscs", "[]"},
        {"excludedPremiumRotodiscs", "[]"}, {"excludedBackgrounds", "[]"}, {"excludedPremiumBackgrounds", "[]"},
        {"earlyPlayer", "false"}, {"scoreDisplayOffsetX", "0.0"}, {"scoreDisplayOffsetY", "0.0"},
        {"scoreDisplaySize", "1.0"}, {"characterTimeStamp", "0.0"}, {"useHaptics", "true"},
    };
    std::map<std::string, std::string> rest = changes;
    std::string line = "{";
    const auto add = [&line](const std::string& name, const std::string& value)
    { line += std::string(line.size() > 1 ? "," : "") + "\"" + name + "\":" + value; };
    for (const auto& [name, value] : members)
    {
        const auto changed = rest.find(name);
        add(name, changed != rest.end() ? changed->second : value);
        if (changed != rest.end()) rest.erase(changed);
    }
    for (const auto& [name, value] : rest)
        add(name, value);
    return line + "}";
}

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
