// The content generator: the game's data file and bundle files, made by the data-file writer from
// the game's asset lists (game/content/*.inc) and its function list, so that the data file and the
// game's code take every index and name from one place.
//
// Every table is dense up to its highest index: a slot no row names gets a filler ("o_unused_<i>",
// "spr_unused_<i>", "snd_unused_<i>"). Sprite frames are solid colours (FrameColour) with the frame
// number in the top-left pixel (FrameMarker), packed onto PNG texture pages with the fonts' glyphs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DataFile/DataFileWriter.h"
#include "DataFile/PlayRecordingWriter.h"

namespace content
{
// ---- the asset lists, as tables ---------------------------------------------------------------

struct ObjectRow
{
    int32_t index;
    const char* name;
    int32_t parent, sprite, mask;
    bool visible, persistent;
    const char* events; // "type/subtype" pairs
};
struct SpriteRow
{
    int32_t index;
    std::string name;
    int32_t frames, width, height, xorigin, yorigin;
    float speed;
    int32_t speedType; // 0 frames per second, 1 frames per game frame
};
struct SoundRow
{
    int32_t index;
    const char* name;
    int32_t group;
    double seconds;
    bool silent;
};
struct RoomRow
{
    int32_t index;
    const char* name;
    int32_t backgroundSprite;
    int32_t placement; // 0 nothing, 1 the player and the walls
};
struct FontRow
{
    int32_t index;
    const char* name;
    uint32_t extra; // the character above 127 a per-locale font carries, or 0
};
struct ShaderRow
{
    int32_t index;
    const char* name;
    const char* declarations;
    const char* body;
};

struct PathRow
{
    int32_t index;
    const char* name;
    int32_t kind, closed, precision;
    const char* points; // "x,y,speed x,y,speed ..."
};

const std::vector<ObjectRow>& Objects(); // the rows of the list (not the fillers)
const std::vector<SpriteRow>& Sprites(); // every slot 0..1119, fillers included
const std::vector<SoundRow>& Sounds();   // every slot 0..55
const std::vector<RoomRow>& Rooms();
const std::vector<FontRow>& Fonts();
const std::vector<ShaderRow>& Shaders();
const std::vector<PathRow>& Paths();
const std::vector<std::string>& CharacterStems(); // the 46 stems, by character index
const std::vector<std::string>& TextKeys();       // every key of gameText.csv, in file order
// The uniform and sampler names a shader's declarations name.
std::vector<std::string> UniformNames(const ShaderRow& shader);

inline constexpr int32_t kObjectCount = 68;
inline constexpr int32_t kSpriteCount = 1120;
inline constexpr int32_t kSoundCount = 56;
inline constexpr uint32_t kWindowWidth = 540;
inline constexpr uint32_t kWindowHeight = 960;
// The engine's event types by the names the function list uses (Create 0 .. PreCreate 14); -1 when
// the name is none of them.
int32_t EventType(const std::string& name);

// ---- sprite pixels ---------------------------------------------------------------------------

// The colour of a frame, as 0xAABBGGRR (red in the low byte): a colour of the sprite's own for each
// frame; sprite 443 is white.
uint32_t FrameColour(int32_t sprite, int32_t frame);
// The top-left pixel of a frame of a sprite larger than one pixel: red and blue are the frame
// number, green 255.
uint32_t FrameMarker(int32_t frame);

// ---- the code against the list -----------------------------------------------------------------

// Where the function list and the object list disagree: `errors` for an object event with code
// whose object or event the list does not give (or an event name that is none), `notes` for a
// listed event that has no code yet.
struct ListCheck
{
    std::vector<std::string> errors;
    std::vector<std::string> notes;
};
ListCheck CheckEventsAgainstList();

// ---- plays of the game -----------------------------------------------------------------------

// save.dat of a returning player: the tutorial played, only the classic mode open and no unlock
// due, zero totals and high scores, 10 tickets, the background effects off, background 0 and
// rotodisc 0, the tate layout (display 1); the rest as a new record has it. `changes` replaces
// members' values (texts as they stand in the line) or appends new members.
std::string ReturningPlayerSave(const std::map<std::string, std::string>& changes = {});

// The attract play, which the run command plays without a display from the bundle's files
// "attract/input.raw" (its raw input file), "attract/save.dat" (the save it starts from, copied
// into a save folder of the run's own) and "attract/switches.txt" (AttractSwitches, one a line):
// a returning player (the save
// ReturningPlayerSave gives) passes the splash video, the logo and the title, picks "start_game",
// the menu's first option, and hops through one short classic round to the game-over screen. The
// keys mean what the game binds them to: Return is "select" and "any", the up arrow "jump".
struct AttractPlay
{
    std::vector<datafile::PlayHold> holds;
    int32_t frames;
};
AttractPlay AttractScript();
// The main program's switches the attract play is made for, one argument an entry: headless on
// the test clock (so that the seeded round is the same every time), the phone, a display of half
// the game's window size (a contact sheet shows its frames at a quarter of that size anyway, and
// a quarter of the pixels draws faster), the test date (no dated bonus on it) and the script's
// frame count. The run adds the save folder, the playback file and where the contact sheet goes.
std::vector<std::string> AttractSwitches();

// ---- the files --------------------------------------------------------------------------------

// A sprite a test adds: one solid frame of the row's size and colour, with the bounding box given
// (covered pixels, inclusive) instead of the full frame.
struct TestSprite
{
    SpriteRow row;
    int32_t bboxLeft, bboxTop, bboxRight, bboxBottom;
};

// An extension option given another value than the list's.
struct OptionValue
{
    std::string package, option, value;
};

// Which game the data file is: the shipped one, or the cheats build, whose first room places
// one cheat object (which enables the cheats and makes the screen-capture tool).
enum class Flavour
{
    Shipped,
    Cheats,
};

// Assets a test adds in the reserved test ranges (objects 100-149, sprites 2000-2099, rooms 20-29),
// written after the game's own, options set otherwise than the list sets them, and the flavour of
// the file.
struct TestAssets
{
    Flavour flavour = Flavour::Shipped;
    std::vector<std::pair<int32_t, datafile::ObjectEntry>> objects;
    std::vector<std::pair<int32_t, datafile::RoomEntry>> rooms;
    std::vector<TestSprite> sprites;
    std::vector<OptionValue> options;
};

// A room a test adds: `width` x `height` at 60 frames a second, with one instance layer
// "Instances" of id `layerId`.
datafile::RoomEntry TestRoom(const std::string& name, int32_t width, int32_t height, int32_t layerId = 1);

// The data file "games/game.ios".
std::vector<uint8_t> GameDataFile(const TestAssets& extra = {});
// The other files, by their path under the bundle's "games/" folder.
std::vector<std::pair<std::string, std::vector<uint8_t>>> BundleFiles();
// The bundle's Info.json: the extension classes.
std::string InfoList();
// Writes the whole bundle into `bundle` (folders on the way are made): games/game.ios, the bundle
// files and Info.json. False with the reason in *error when a file cannot be written.
bool WriteBundle(const std::filesystem::path& bundle, std::string* error, const TestAssets& extra = {});
} // namespace content
