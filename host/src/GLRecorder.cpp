/*
 * Records GL calls by swapping the entries of g_GL for forwarders that log their name and
 * arguments and then call the saved real function. The constructor installs the forwarders and the
 * destructor restores the saved table, so the table must be loaded before a recorder is created.
 * The forwarders are plain functions without an object, and find the recorder through
 * g_currentRecorder; for that reason one recorder can exist at a time. Tests of the log can count
 * calls, filter them by name or search for a sequence.
 */
#include "host/GLRecorder.h"

#include <cassert>
#include <cstdint>
#include <type_traits>

namespace host
{
namespace
{
GLRecorder* g_currentRecorder = nullptr;

// Brings integers, floats and pointers to one type so that calls can be compared and printed
// alike. A double holds integers exactly up to 2^53; larger values, such as high pointers, may be
// rounded.
template <typename T> double RecordedGLArgument(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return static_cast<double>(reinterpret_cast<uintptr_t>(value));
    else
        return static_cast<double>(value);
}

template <typename... T> std::vector<double> RecordedGLArguments(T... values)
{
    return std::vector<double>{RecordedGLArgument(values)...};
}

// Here params is the parenthesised parameter list and args the parenthesised names, so
// "RecordedGLArguments args" is already a complete call. The return also compiles for void
// functions. The call is logged before it runs.
#define HOST_GL_RECORDING_FORWARDER(ret, name, params, args)                                                 \
    ret GL_APIENTRY Recorded##name params                                                                    \
    {                                                                                                        \
        GLRecorder* recorder = GLRecorder::Current();                                                        \
        recorder->Log(#name, RecordedGLArguments args);                                                      \
        return recorder->Real().name args;                                                                   \
    }
HOST_GL_ENTRY_POINTS(HOST_GL_RECORDING_FORWARDER)
HOST_GL_OPTIONAL_ENTRY_POINTS(HOST_GL_RECORDING_FORWARDER)
#undef HOST_GL_RECORDING_FORWARDER

// glGetString answers the recorder's own texts where it has one.
const GLubyte* GL_APIENTRY RecordedGetStringAnswer(GLenum name)
{
    GLRecorder* recorder = GLRecorder::Current();
    recorder->Log("GetString", RecordedGLArguments(name));
    const GLubyte* answer = nullptr;
    if (recorder->AnswerString(name, &answer)) return answer;
    return recorder->Real().GetString(name);
}
} // namespace

// Numbers use the stream's own format: by default Viewport(0, 0, 64, 64) prints plainly, but
// 1234567 appears as 1.23457e+06.
std::ostream& operator<<(std::ostream& out, const GLCall& call)
{
    out << call.name << "(";
    for (size_t i = 0; i < call.args.size(); ++i)
        out << (i > 0 ? ", " : "") << call.args[i];
    return out << ")";
}

// The table is saved before any entry is replaced; otherwise a forwarder would find itself in
// Real() and recurse. GetString is set last, over any forwarder the macros put there.
GLRecorder::GLRecorder() : m_real(g_GL)
{
    assert(g_currentRecorder == nullptr && "one GL recorder at a time");
    g_currentRecorder = this;
#define HOST_GL_RECORDING_INSTALL(ret, name, params, args) g_GL.name = Recorded##name;
    HOST_GL_ENTRY_POINTS(HOST_GL_RECORDING_INSTALL)
#undef HOST_GL_RECORDING_INSTALL
    // An extension the device lacks stays missing under the recorder.
#define HOST_GL_RECORDING_INSTALL_OPTIONAL(ret, name, params, args)                                          \
    if (m_real.name != nullptr) g_GL.name = Recorded##name;
    HOST_GL_OPTIONAL_ENTRY_POINTS(HOST_GL_RECORDING_INSTALL_OPTIONAL)
#undef HOST_GL_RECORDING_INSTALL_OPTIONAL
    g_GL.GetString = RecordedGetStringAnswer;
}

// Puts back the whole table as it was at construction, so changes made to g_GL in between are
// lost.
GLRecorder::~GLRecorder()
{
    g_GL = m_real;
    g_currentRecorder = nullptr;
}

GLRecorder* GLRecorder::Current()
{
    return g_currentRecorder;
}

// The total counts calls even while logging is off, so it can exceed the number of stored calls.
void GLRecorder::Log(const char* name, std::vector<double>&& args)
{
    ++m_total;
    if (m_logging) m_calls.push_back(GLCall{name, std::move(args)});
}

std::vector<GLCall> GLRecorder::CallsOf(std::string_view name) const
{
    std::vector<GLCall> out;
    for (const GLCall& call : m_calls)
        if (call.name == name) out.push_back(call);
    return out;
}

size_t GLRecorder::Count(std::string_view name) const
{
    size_t n = 0;
    for (const GLCall& call : m_calls)
        if (call.name == name) ++n;
    return n;
}

// Prepared GetString answers and the logging switch are kept.
void GLRecorder::Clear()
{
    m_calls.clear();
    m_total = 0;
}

// An empty optional is an answer too: GetString then returns null instead of asking the driver.
void GLRecorder::SetString(GLenum name, std::optional<std::string> text)
{
    m_strings[name] = std::move(text);
}

// False means no answer was prepared. The pointer handed out belongs to the stored string and goes
// stale when SetString replaces that text or the recorder is destroyed.
bool GLRecorder::AnswerString(GLenum name, const GLubyte** out) const
{
    auto it = m_strings.find(name);
    if (it == m_strings.end()) return false;
    *out = it->second ? reinterpret_cast<const GLubyte*>(it->second->c_str()) : nullptr;
    return true;
}

// Finds the first place where the needle's calls stand directly one after another. In A, B, C the
// needle B, C gives 1, while A, C gives -1.
long GLCalls_Find(const std::vector<GLCall>& calls, const std::vector<GLCall>& needle)
{
    if (needle.empty()) return 0;
    // Adding on the left avoids the unsigned wrap that a subtraction would cause when the needle
    // is longer than the log.
    for (size_t i = 0; i + needle.size() <= calls.size(); ++i)
    {
        size_t j = 0;
        while (j < needle.size() && calls[i + j] == needle[j])
            ++j;
        if (j == needle.size()) return static_cast<long>(i);
    }
    return -1;
}
} // namespace host
