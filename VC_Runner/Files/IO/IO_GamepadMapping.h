// Controller mapping strings: "GUID,name,element:source,..." records in a process-wide list
// (newest first), read at start-up and added by scripts, attachable to a gamepad slot and printed
// back as text. Nothing applies a mapping to input here: the platform decides what a controller's
// buttons are. Main thread only.
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t MAPPING_ELEMENT_COUNT = 40;

// Element kinds and modifier bits.
constexpr int32_t MAPPING_UNMAPPED = 0;
constexpr int32_t MAPPING_AXIS = 1;
constexpr int32_t MAPPING_BUTTON = 2;
constexpr int32_t MAPPING_HAT = 3;
constexpr int32_t MAPPING_PLUS = 1;
constexpr int32_t MAPPING_MINUS = 2;
constexpr int32_t MAPPING_INVERT = 4;

// Platform codes of a mapping; a new record has the runner's own.
constexpr int32_t MAPPING_PLATFORM_WINDOWS = 0;
constexpr int32_t MAPPING_PLATFORM_MAC = 1;
constexpr int32_t MAPPING_PLATFORM_RUNNER = 3;
constexpr int32_t MAPPING_PLATFORM_ANDROID = 4;
constexpr int32_t MAPPING_PLATFORM_LINUX = 6;

struct MappingElement
{
    int32_t kind = MAPPING_UNMAPPED;
    int32_t index = -1;
    int32_t hatMask = -1;
    int32_t modifiers = 0;
};

struct ControllerMapping
{
    ControllerMapping* next = nullptr;
    std::string guid;
    std::string name;
    int32_t platform = MAPPING_PLATFORM_RUNNER;
    bool inList = false;
    MappingElement elements[MAPPING_ELEMENT_COUNT];
};

// The element's name (0..39), null outside.
const char* ControllerMapping_ElementName(int32_t element);
// A new record (delete it, unless it went into the list), null when the text is not a mapping.
ControllerMapping* ControllerMapping_Parse(const char* text);
// Parses every line ('#' lines are comments) and puts each mapping at the head of the list;
// returns how many were added.
int32_t ControllerMapping_ParseList(const char* bytes, int64_t length);
// Puts a parsed record at the head of the list (the list owns it from then on).
void ControllerMapping_AddToList(ControllerMapping* mapping);
// "GUID,name,platform:...," then "element:a1," and so on for each mapped element.
std::string ControllerMapping_ToString(const ControllerMapping& mapping);
// The list's head (newest).
const ControllerMapping* ControllerMapping_ListHead();
// Frees every listed record.
void ControllerMapping_FreeList();
// The start-up reads (the list starts empty): the built-in list, "gamecontrollerdb.txt" (save area, else bundle) and the
// environment's SDL_GAMECONTROLLERCONFIG.
void ControllerMapping_LoadStartup();
// The named file (save area, else bundle) parsed as a list; 0 when there is none.
int32_t ControllerMapping_AddFromFile(const char* name);
