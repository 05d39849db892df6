// Script runtime errors: the engine's exception and the printf-style function that raises it.
#pragma once

#include <exception>
#include <string>

// The exception thrown for script runtime errors. For now it carries the error's message text.
class KQQFLException : public std::exception
{
  public:
    explicit KQQFLException(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& Message() const { return m_message; }

  private:
    std::string m_message;
};

// Raises a script error: formats the message (cut at 1023 bytes) and throws KQQFLException.
// In quiet-error mode it only marks the error and returns.
void KQError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// KQError with `text` as the whole message, never as a format.
void KQErrorText(const char* text);

// Quiet-error mode: while set, script errors are only marked.
void Error_SetQuiet(bool quiet);
bool Error_IsQuiet();
// The error-marked flag, set by a script error raised in quiet mode.
bool Error_IsMarked();
void Error_ClearMarked();

// RAII: quiet mode for a scope (restores the previous mode).
class ErrorQuietScope
{
  public:
    ErrorQuietScope() : m_previous(Error_IsQuiet()) { Error_SetQuiet(true); }
    ~ErrorQuietScope() { Error_SetQuiet(m_previous); }
    ErrorQuietScope(const ErrorQuietScope&) = delete;
    ErrorQuietScope& operator=(const ErrorQuietScope&) = delete;

  private:
    bool m_previous;
};

// Shows a message outside script error handling (fatal start-up and registration failures): prints
// "Quillfire: <text>" on the console output. The platform message box is not shown yet.
void ShowErrorMessage(const char* text);
