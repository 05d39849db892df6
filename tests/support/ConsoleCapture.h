// Collects what the engine writes to the console while an object of this class lives.
#pragma once

#include <string>

#include "Platform/ConsoleOutput.h"

class ConsoleCapture
{
  public:
    ConsoleCapture()
    {
        Text().clear();
        ConsoleOutput_SetCaptureSink(Append);
    }
    ~ConsoleCapture() { ConsoleOutput_SetCaptureSink(nullptr); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // Everything written since the capture began (or since it was cleared).
    static std::string& Text()
    {
        static std::string text;
        return text;
    }
    const std::string& Output() const { return Text(); }
    bool Contains(const std::string& part) const { return Text().find(part) != std::string::npos; }

  private:
    static void Append(const char* text) { Text() += text; }
};
