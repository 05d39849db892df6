/*
 * Fills and clears g_GL, the one table of GL function pointers that callers go through. Loading
 * builds a local table and publishes it after the last lookup, so g_GL holds either every required
 * entry point or nothing.
 */
#include "host/GLTable.h"

namespace host
{
GLTable g_GL;

// On failure *missing points to a literal with the full name, such as "glViewport", and any
// earlier table is cleared. Optional entry points may stay null, so callers must check them before
// use.
bool GLTable_Load(GLProcLookup lookup, const char** missing)
{
    GLTable table;
#define HOST_GL_TABLE_LOAD(ret, name, params, args)                                                          \
    table.name = reinterpret_cast<ret(GL_APIENTRY*) params>(lookup("gl" #name));                             \
    if (table.name == nullptr)                                                                               \
    {                                                                                                        \
        if (missing != nullptr) *missing = "gl" #name;                                                       \
        g_GL = GLTable{};                                                                                    \
        return false;                                                                                        \
    }
    HOST_GL_ENTRY_POINTS(HOST_GL_TABLE_LOAD)
#undef HOST_GL_TABLE_LOAD
#define HOST_GL_TABLE_LOAD_OPTIONAL(ret, name, params, args)                                                 \
    table.name = reinterpret_cast<ret(GL_APIENTRY*) params>(lookup("gl" #name));
    HOST_GL_OPTIONAL_ENTRY_POINTS(HOST_GL_TABLE_LOAD_OPTIONAL)
#undef HOST_GL_TABLE_LOAD_OPTIONAL
    g_GL = table;
    return true;
}

// Calls through g_GL are invalid from here until the next successful load.
void GLTable_Clear()
{
    g_GL = GLTable{};
}
} // namespace host
