// The GL call recorder for tests and benchmarks: while installed, every call through `g_GL` is
// logged with its arguments and counted, then forwarded to the real entry point. glGetString can
// be made to answer given texts (or null) instead of the driver's.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/GLTable.h"

namespace host
{
struct GLCall
{
    std::string name;         // without the "gl" prefix: "Viewport"
    std::vector<double> args; // integers, enums and floats as numbers; pointers as their address
    bool operator==(const GLCall&) const = default;
};

// "Viewport(10, 1010, 100, 50)", for test failure messages.
std::ostream& operator<<(std::ostream& out, const GLCall& call);

class GLRecorder
{
  public:
    // Installs itself over `g_GL` (the table must be loaded); one recorder at a time.
    GLRecorder();
    // Puts the real table back.
    ~GLRecorder();
    GLRecorder(const GLRecorder&) = delete;
    GLRecorder& operator=(const GLRecorder&) = delete;

    const std::vector<GLCall>& Calls() const { return m_calls; }
    // Calls of one entry point ("Viewport"), in order.
    std::vector<GLCall> CallsOf(std::string_view name) const;
    size_t Count(std::string_view name) const;
    size_t Total() const { return m_total; }
    // Forgets the calls logged so far (the counts too).
    void Clear();
    // With logging off only the total is counted (for benchmarks).
    void SetLogging(bool on) { m_logging = on; }

    // glGetString(name) answers `text` from now on; std::nullopt makes it answer null.
    void SetString(GLenum name, std::optional<std::string> text);
    // The driver answers again.
    void ClearStrings() { m_strings.clear(); }

    // The installed recorder (null when none); used by the forwarders.
    static GLRecorder* Current();
    void Log(const char* name, std::vector<double>&& args);
    bool AnswerString(GLenum name, const GLubyte** out) const;
    const GLTable& Real() const { return m_real; }

  private:
    GLTable m_real;
    std::vector<GLCall> m_calls;
    size_t m_total = 0;
    bool m_logging = true;
    std::map<GLenum, std::optional<std::string>> m_strings;
};

// Finds `needle` in a recorded call list as a contiguous run; the index of its first call or -1.
long GLCalls_Find(const std::vector<GLCall>& calls, const std::vector<GLCall>& needle);
} // namespace host
