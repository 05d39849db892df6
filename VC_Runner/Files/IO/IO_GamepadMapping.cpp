#include "IO/IO_GamepadMapping.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "IO/LoadSave_Files.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Various.h"

namespace
{
const char* const kMappingElementNames[MAPPING_ELEMENT_COUNT] = {
    "a",        "b",         "x",       "y",        "leftshoulder", "rightshoulder", "lefttrigger",
    "righttrigger", "guide", "start",   "leftstick", "rightstick",  "dpup",          "dpdown",
    "dpleft",   "dpright",   "leftx",   "+leftx",   "-leftx",       "lefty",         "+lefty",
    "-lefty",   "rightx",    "+rightx", "-rightx",  "righty",       "+righty",       "-righty",
    "back",     "misc1",     "misc2",   "misc3",    "misc4",        "paddle1",       "paddle2",
    "paddle3",  "paddle4",   "touchpad", "misc5",   "misc6",
};

// The list a start-up parse begins with.
const char kMappingBuiltinList[] = "# No mappings defined\n";

ControllerMapping* g_mappingList = nullptr;

// Decimal digits from *p on (none: 0); *p moves past them. Saturates rather than overflowing.
int32_t MappingReadNumber(const char** p)
{
    int64_t n = 0;
    while (std::isdigit(static_cast<unsigned char>(**p)))
    {
        if (n < 0x7FFFFFFF) n = n * 10 + (**p - '0');
        ++*p;
    }
    return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(n);
}

int32_t MappingPlatformCode(const std::string& value)
{
    if (strcasecmp(value.c_str(), "windows") == 0) return MAPPING_PLATFORM_WINDOWS;
    if (strcasecmp(value.c_str(), "mac os x") == 0) return MAPPING_PLATFORM_MAC;
    if (strcasecmp(value.c_str(), "linux") == 0) return MAPPING_PLATFORM_LINUX;
    if (strcasecmp(value.c_str(), "android") == 0) return MAPPING_PLATFORM_ANDROID;
    return MAPPING_PLATFORM_WINDOWS;
}

const char* MappingPlatformName(int32_t platform)
{
    switch (platform)
    {
    case MAPPING_PLATFORM_MAC: return "Mac OS X";
    case MAPPING_PLATFORM_ANDROID: return "android";
    case MAPPING_PLATFORM_LINUX: return "linux";
    default: return "Windows";
    }
}

void MappingReadElement(MappingElement* element, const std::string& value)
{
    const char* p = value.c_str();
    int32_t modifiers = 0;
    if (*p == '+')
        modifiers |= MAPPING_PLUS, ++p;
    else if (*p == '-')
        modifiers |= MAPPING_MINUS, ++p;
    const char source = *p;
    if (source == 'b')
    {
        ++p;
        element->kind = MAPPING_BUTTON;
        element->index = MappingReadNumber(&p);
    }
    else if (source == 'a')
    {
        ++p;
        element->kind = MAPPING_AXIS;
        element->index = MappingReadNumber(&p);
        if (*p == '~') modifiers |= MAPPING_INVERT;
    }
    else if (source == 'h')
    {
        ++p;
        const int32_t hat = MappingReadNumber(&p);
        if (*p != '.')
        {
            g_ConsoleOutput.Output("Unable to parse gamepad mapping value - %s", value.c_str());
            return;
        }
        ++p;
        element->kind = MAPPING_HAT;
        element->index = hat;
        element->hatMask = MappingReadNumber(&p);
    }
    else
    {
        g_ConsoleOutput.Output("Unable to parse gamepad mapping value - %s", value.c_str());
        return;
    }
    element->modifiers = modifiers;
}

int32_t MappingFindElement(const std::string& key)
{
    for (int32_t i = 0; i < MAPPING_ELEMENT_COUNT; ++i)
        if (strcasecmp(kMappingElementNames[i], key.c_str()) == 0) return i;
    return -1;
}
} // namespace

const char* ControllerMapping_ElementName(int32_t element)
{
    return element >= 0 && element < MAPPING_ELEMENT_COUNT ? kMappingElementNames[element] : nullptr;
}

ControllerMapping* ControllerMapping_Parse(const char* text)
{
    if (text == nullptr) return nullptr;
    const std::string copy(text);
    const size_t first = copy.find(',');
    if (first == std::string::npos) return nullptr;
    const size_t second = copy.find(',', first + 1);
    if (second == std::string::npos) return nullptr;

    auto* mapping = new ControllerMapping;
    mapping->guid = copy.substr(0, first);
    mapping->name = copy.substr(first + 1, second - first - 1);

    size_t at = second + 1;
    while (at < copy.size())
    {
        size_t end = copy.find(',', at);
        if (end == std::string::npos) end = copy.size();
        const std::string field = copy.substr(at, end - at);
        at = end + 1;
        const size_t colon = field.find(':');
        if (colon == std::string::npos) break;
        const std::string key = field.substr(0, colon);
        const std::string value = field.substr(colon + 1);
        if (strcasecmp(key.c_str(), "platform") == 0)
        {
            mapping->platform = MappingPlatformCode(value);
            continue;
        }
        if (value.empty()) continue;
        const int32_t element = MappingFindElement(key);
        if (element >= 0) MappingReadElement(&mapping->elements[element], value);
    }
    return mapping;
}

void ControllerMapping_AddToList(ControllerMapping* mapping)
{
    if (mapping == nullptr) return;
    mapping->inList = true;
    mapping->next = g_mappingList;
    g_mappingList = mapping;
}

int32_t ControllerMapping_ParseList(const char* bytes, int64_t length)
{
    if (bytes == nullptr || length <= 0) return 0;
    int32_t added = 0;
    int64_t at = 0;
    while (at < length)
    {
        while (at < length && (bytes[at] == '\n' || bytes[at] == '\r')) ++at;
        if (at >= length) break;
        int64_t end = at;
        while (end < length && bytes[end] != '\n' && bytes[end] != '\r') ++end;
        const std::string line(bytes + at, static_cast<size_t>(end - at));
        at = end;
        if (line[0] == '#') continue;
        ControllerMapping* mapping = ControllerMapping_Parse(line.c_str());
        if (mapping == nullptr)
        {
            g_ConsoleOutput.Output("Unable to parse mapping string - %s\n", line.c_str());
            continue;
        }
        ControllerMapping_AddToList(mapping);
        ++added;
    }
    return added;
}

std::string ControllerMapping_ToString(const ControllerMapping& mapping)
{
    std::string out = mapping.guid + "," + mapping.name + ",platform:" + MappingPlatformName(mapping.platform) + ",";
    static const char kSource[] = {'\0', 'a', 'b', 'h'};
    for (int32_t i = 0; i < MAPPING_ELEMENT_COUNT; ++i)
    {
        const MappingElement& e = mapping.elements[i];
        if (e.kind <= MAPPING_UNMAPPED || e.kind > MAPPING_HAT) continue;
        out += kMappingElementNames[i];
        out += ':';
        out += kSource[e.kind];
        out += std::to_string(e.index);
        if (e.kind == MAPPING_HAT) out += "." + std::to_string(e.hatMask);
        out += ',';
    }
    return out;
}

const ControllerMapping* ControllerMapping_ListHead()
{
    return g_mappingList;
}

void ControllerMapping_FreeList()
{
    while (g_mappingList != nullptr)
    {
        ControllerMapping* next = g_mappingList->next;
        delete g_mappingList;
        g_mappingList = next;
    }
}

int32_t ControllerMapping_AddFromFile(const char* name)
{
    if (name == nullptr) return 0;
    int32_t length = 0;
    uint8_t* bytes = nullptr;
    if (LoadSave_SaveFileExists(name))
        bytes = LoadSave_ReadSaveFile(name, &length);
    else if (LoadSave_BundleFileExists(name))
        bytes = LoadSave_ReadBundleFile(name, &length);
    if (bytes == nullptr) return 0;
    const int32_t added = ControllerMapping_ParseList(reinterpret_cast<const char*>(bytes), length);
    MEM_FREE(bytes);
    return added;
}

void ControllerMapping_LoadStartup()
{
    ControllerMapping_FreeList();
    ControllerMapping_ParseList(kMappingBuiltinList, sizeof(kMappingBuiltinList) - 1);
    ControllerMapping_AddFromFile("gamecontrollerdb.txt");
    if (char* config = Support_GetEnv("SDL_GAMECONTROLLERCONFIG"))
    {
        ControllerMapping* mapping = ControllerMapping_Parse(config);
        if (mapping != nullptr)
            ControllerMapping_AddToList(mapping);
        else
            g_ConsoleOutput.Output("Unable to parse mapping string - %s\n", config);
        MEM_FREE(config);
    }
}
