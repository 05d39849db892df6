// The engine's log objects: the printing console output through which every engine message goes,
// and its silent twin.
#pragma once

#include <atomic>
#include <cstdarg>

class ConsoleOutput
{
  public:
    virtual ~ConsoleOutput() = default;
    virtual bool IsEnabled() { return true; }
    // printf-style; the text is cut at 1023 bytes and one trailing newline is removed.
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void OutputV(const char* format, va_list args);
};

class NullOutput : public ConsoleOutput
{
  public:
    void OutputV(const char* format, va_list args) override
    {
        if (m_printing.load(std::memory_order_relaxed)) ConsoleOutput::OutputV(format, args);
    }
    // The switch -debugoutput: from then on the silent log prints like the printing one.
    void SetPrinting(bool printing) { m_printing.store(printing, std::memory_order_relaxed); }
    bool IsPrinting() const { return m_printing.load(std::memory_order_relaxed); }

  private:
    std::atomic<bool> m_printing{false};
};

extern ConsoleOutput g_ConsoleOutput;
extern NullOutput g_NullOutput;

// Output callback of the host (the debug overlay's log window installs one); called with each
// formatted text before its trailing newline is removed. Null removes it.
using ConsoleHostCallback = void (*)(const char* text);
void ConsoleOutput_SetHostCallback(ConsoleHostCallback callback);

// The capture sink, installed by the debug console while console capture is on; called with each
// formatted text before the host callback. Null removes it.
void ConsoleOutput_SetCaptureSink(ConsoleHostCallback sink);
