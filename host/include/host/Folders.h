// The engine's folders: the application bundle (read-only game files), the save area (the
// documents folder), the temporary folder and the cache folder.
//
// Each comes from, in order of precedence: a command-line switch (--bundle DIR, --save DIR,
// --temp DIR, --cache DIR, or the --name=DIR forms), an environment variable (QF_BUNDLE_DIR,
// QF_SAVE_DIR, QF_TEMP_DIR, QF_CACHE_DIR), or a default: the folder "bundle" beside the
// executable, $HOME/.local/share/quillfire/Documents, $TMPDIR or /tmp, $HOME/.cache/quillfire.
#pragma once

#include <string>

namespace host
{
enum class Folder
{
    Bundle,
    Save,
    Temp,
    Cache,
};

// The folder's path, always with a trailing '/'.
const std::string& Folders_Get(Folder folder);

// Sets a folder's path (tests, or the switches). An empty path restores the default.
void Folders_Set(Folder folder, const std::string& path);

// Takes the folder switches out of argv (argc and argv are updated) and applies them.
// Returns false, with a message in `error`, for a switch that lacks its value.
bool Folders_ParseArgs(int& argc, char** argv, std::string* error);

// Sets the path of the running executable (the default bundle lies beside it).
void Folders_SetExecutablePath(const char* argv0);
const std::string& Folders_ExecutablePath();
} // namespace host
