// Container texts for tests, built with the value stream the containers read.
#pragma once

#include <functional>
#include <string>

#include "Platform/MemoryManager.h"
#include "Support/Support_Stream.h"

// The hexadecimal text of what `fill` writes.
inline std::string DsTextOf(const std::function<void(SupportStream&)>& fill)
{
    SupportStream stream;
    fill(stream);
    char* hex = nullptr;
    stream.ToHex(&hex);
    std::string text = hex != nullptr ? hex : "";
    MEM_FREE(hex);
    return text;
}

// Takes a text a container's Write returned.
inline std::string DsTakeText(char* text)
{
    std::string s = text != nullptr ? text : "";
    MEM_FREE(text);
    return s;
}
