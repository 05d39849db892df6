/*
 * Resolves the bundle, save, temp and cache folders, each from an explicit setting, an environment
 * variable or a built-in default, in that order. The first request works out the default and keeps
 * it, so later changes to the environment have no effect on that folder until its setting is
 * removed. The executable path and command-line switches should therefore be taken in before the
 * folders are first asked for.
 */
#include "host/Folders.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace host
{
namespace
{
struct State
{
    std::mutex mutex;
    // Indexed by the numeric value of Folder, which must stay within 0 to 3.
    std::string paths[4];
    // True once `paths` holds an answer, be it an explicit setting or a default already worked
    // out.
    bool set[4] = {false, false, false, false};
    std::string exePath;
};

State& S()
{
    static State s;
    return s;
}

// Callers can append a file name directly: "/data" becomes "/data/", and "/data/" stays as it is.
std::string WithSlash(std::string p)
{
    if (p.empty() || p.back() != '/') p += '/';
    return p;
}

// A variable that is set but empty counts as not set.
std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return (v != nullptr && *v != 0) ? std::string(v) : std::string();
}

std::string Home()
{
    std::string h = Env("HOME");
    return h.empty() ? std::string("/tmp") : h;
}

// Takes no lock itself: Folders_Get calls it through Default while holding the mutex, and locking
// that again would deadlock.
std::string ExeDir()
{
    std::string exe = S().exePath;
    if (exe.empty())
    {
        char buf[4096];
        // readlink writes no terminating zero, so one byte is kept free for it.
        ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
        if (n > 0)
        {
            buf[n] = 0;
            exe = buf;
        }
    }
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

std::string Default(Folder f)
{
    switch (f)
    {
        case Folder::Bundle:
        {
            std::string e = Env("QF_BUNDLE_DIR");
            return e.empty() ? ExeDir() + "/bundle" : e;
        }
        case Folder::Save:
        {
            std::string e = Env("QF_SAVE_DIR");
            return e.empty() ? Home() + "/.local/share/quillfire/Documents" : e;
        }
        case Folder::Temp:
        {
            std::string e = Env("QF_TEMP_DIR");
            if (e.empty()) e = Env("TMPDIR");
            return e.empty() ? std::string("/tmp") : e;
        }
        case Folder::Cache:
        {
            std::string e = Env("QF_CACHE_DIR");
            return e.empty() ? Home() + "/.cache/quillfire" : e;
        }
    }
    return "/tmp";
}
} // namespace

const std::string& Folders_Get(Folder folder)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    int i = static_cast<int>(folder);
    if (!s.set[i])
    {
        s.paths[i] = WithSlash(Default(folder));
        s.set[i] = true;
    }
    // The reference points into the shared state, so a later Folders_Set of the same folder
    // changes what it shows.
    return s.paths[i];
}

void Folders_Set(Folder folder, const std::string& path)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    int i = static_cast<int>(folder);
    // An empty path removes the setting, and the next Folders_Get works out the default afresh.
    if (path.empty())
    {
        s.set[i] = false;
        return;
    }
    s.paths[i] = WithSlash(path);
    s.set[i] = true;
}

// Applies the folder switches and closes the gaps they leave: "app --save /s level1" ends as "app
// level1" with argc 2. On failure argc is unchanged, but switches before the faulty one have
// already taken effect.
bool Folders_ParseArgs(int& argc, char** argv, std::string* error)
{
    static const struct
    {
        const char* name;
        Folder folder;
    } kSwitches[] = {{"--bundle", Folder::Bundle},
                     {"--save", Folder::Save},
                     {"--temp", Folder::Temp},
                     {"--cache", Folder::Cache}};

    int out = 1;
    for (int i = 1; i < argc; ++i)
    {
        bool taken = false;
        for (const auto& sw : kSwitches)
        {
            size_t len = std::strlen(sw.name);
            if (std::strcmp(argv[i], sw.name) == 0)
            {
                if (i + 1 >= argc)
                {
                    if (error) *error = std::string(sw.name) + " needs a folder";
                    return false;
                }
                Folders_Set(sw.folder, argv[++i]);
                taken = true;
                break;
            }
            // The '=' must follow the name directly, so "--saved=x" is not mistaken for "--save"
            // and stays in the list.
            if (std::strncmp(argv[i], sw.name, len) == 0 && argv[i][len] == '=')
            {
                if (argv[i][len + 1] == 0)
                {
                    if (error) *error = std::string(sw.name) + " needs a folder";
                    return false;
                }
                Folders_Set(sw.folder, argv[i] + len + 1);
                taken = true;
                break;
            }
        }
        if (!taken) argv[out++] = argv[i];
    }
    argc = out;
    // Restores the null that ends an argument list; `out` never exceeds the old argc, so the slot
    // exists.
    argv[argc] = nullptr;
    return true;
}

void Folders_SetExecutablePath(const char* argv0)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    // realpath needs room for PATH_MAX bytes, which is 4096 on Linux. A path it cannot resolve is
    // stored as given, and a null one leaves the old path.
    char buf[4096];
    if (argv0 != nullptr && realpath(argv0, buf) != nullptr)
        S().exePath = buf;
    else if (argv0 != nullptr)
        S().exePath = argv0;
}

const std::string& Folders_ExecutablePath()
{
    return S().exePath;
}
} // namespace host
