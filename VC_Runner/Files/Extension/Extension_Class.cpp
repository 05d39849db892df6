/*
 * Turns class names from the settings into live extension objects and routes class calls to their
 * methods. SetupExtensions reads the names, has the registry create the objects, then sends the
 * launch calls. Extension_InvokeClassMethod later picks an object by class, picks a method through
 * Extension_FindClassMethod, converts the arguments and stores the result in the outcome. The
 * settings lookup and the launch options have to be installed before SetupExtensions runs, because
 * it reads them during that one pass. Extension_FreeObjects undoes the setup and allows another.
 */
#include "Extension/Extension_Class.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "Extension/Extension.h"
#include "Extension/Extension_ClassRegistry.h"
#include "Extension/Extension_Objects.h"
#include "Extension/Extension_Package.h"
#include "IO/IniFile.h"
#include "Platform/ConsoleOutput.h"
#include "Runner/Runner_GameFile.h"

namespace
{
// `owned` decides the lifetime, while g_ExtensionObjects holds raw pointers to the same objects,
// so both lists must change together. `listMade` is separate from `owned` being non-empty: it is
// also true when classes were asked for and none could be created.
struct ExtensionClassState
{
    std::vector<std::unique_ptr<ExtensionClassObject>> owned; // the objects of g_ExtensionObjects
    bool listMade = false;
    ExtensionSettingLookup lookup = nullptr;
    std::vector<std::string> launchOptions;
};
ExtensionClassState g_extensionClasses;

// The options.ini section "iOS" alone (quotes around a value dropped).
bool ExtensionOptionsSetting(const char* key, std::string* out)
{
    // Without an options file the key counts as absent; `out` is then left as the caller gave it.
    const IniKey* k = g_OptionsFile != nullptr ? g_OptionsFile->GetKey("iOS", key) : nullptr;
    if (k == nullptr) return false;
    // The length test keeps a lone quote from serving as both the opening and the closing one: a
    // value of two quotes becomes empty, a single quote stays as it is.
    const std::string& text = k->value;
    *out = text.size() >= 2 && text.front() == '"' && text.back() == '"' ? text.substr(1, text.size() - 2)
                                                                         : text;
    return true;
}

// An installed lookup replaces the options section entirely: when it returns false, there is no
// second try here.
bool ExtensionSetting(const char* key, std::string* out)
{
    return g_extensionClasses.lookup != nullptr ? g_extensionClasses.lookup(key, out)
                                                : ExtensionOptionsSetting(key, out);
}

bool IsTextEncoding(const std::string& encoding)
{
    return encoding == "*" || encoding == "@";
}

// Whether `method` fits the call: argc arguments, a selector beginning with the function's name,
// and a text parameter exactly where the function declares a string.
bool ExtensionMethodFits(const ExtensionMethod& method, const char* functionName, size_t nameLength,
                         int32_t argc, const int32_t* argTypes)
{
    if (method.argumentEncodings.size() != static_cast<size_t>(argc)) return false;
    // This is a prefix test, so the name "Submit" fits "Submit:score:" and "SubmitAll:" alike, and
    // declaration order decides between them. An empty name fits every selector.
    if (method.selector.compare(0, nameLength, functionName, nameLength) != 0 ||
        method.selector.size() < nameLength)
        return false;
    for (int32_t k = 0; k < argc; ++k)
    {
        // Arguments past the declared types count as reals, which also keeps the read inside
        // `argTypes`. Declared types other than string are treated as numbers.
        const bool declaredString =
            (k < EXTENSION_MAX_ARG_TYPES ? argTypes[k] : EXTENSION_TYPE_REAL) == EXTENSION_TYPE_STRING;
        if (declaredString != IsTextEncoding(method.argumentEncodings[static_cast<size_t>(k)])) return false;
    }
    return true;
}

// Unlike an argument, a result may be "v"; the caller then leaves the outcome at real 0.
bool IsKnownResultEncoding(const std::string& encoding)
{
    static const char* const kKnown[] = {"d", "*", "@", "I", "L", "S", "C", "i", "l", "s", "c", "f", "v"};
    for (const char* known : kKnown)
        if (encoding == known) return true;
    return false;
}
} // namespace

const ExtensionMethod* Extension_FindClassMethod(const ExtensionClass* cls, const char* functionName, int32_t argc,
                                                const int32_t* argTypes)
{
    // The argc check comes first because the fit test indexes by it and callers size arrays from
    // it once a method is found.
    if (cls == nullptr || argc < 0 || argc > EXTENSION_MAX_CALL_ARGS) return nullptr;
    // Only the methods the class declares itself, in declaration order.
    const char* function = functionName != nullptr ? functionName : "";
    const size_t nameLength = std::strlen(function);
    for (const ExtensionMethod& m : cls->methods)
        if (ExtensionMethodFits(m, function, nameLength, argc, argTypes)) return &m;
    return nullptr;
}

void Extension_SetSettingLookup(ExtensionSettingLookup lookup)
{
    g_extensionClasses.lookup = lookup;
}

void Extension_SetLaunchOptions(const std::vector<std::string>& options)
{
    g_extensionClasses.launchOptions = options;
}

void SetupExtensions()
{
    // Once per process: a later load keeps the objects made first (Extension_FreeObjects forgets them).
    if (g_extensionClasses.listMade) return;
    std::string value;
    int32_t n = 0;
    // A missing setting leaves n at 0, and a text without leading digits converts to 0; both end
    // in no object list.
    if (ExtensionSetting("KQNumExtensionClasses", &value))
        n = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
    g_ConsoleOutput.Output("Expecting %d extensions\n", n);
    if (n >= 1)
    {
        // Set before the loop, so the list counts as made even if every creation fails. Class
        // calls then report a class that cannot be found instead of the absence of extensions.
        g_extensionClasses.listMade = true;
        for (int32_t i = 0; i < n; ++i)
        {
            char key[512];
            std::snprintf(key, sizeof key, "KQExtensionClass%d", i);
            std::string name;
            // A skipped entry leaves no gap in `owned`. With three entries and KQExtensionClass1
            // empty, entries 0 and 2 become objects 0 and 1, and the launch messages below use the
            // latter numbers.
            if (!ExtensionSetting(key, &name) || name.empty()) continue;
            // Only the registry's classes can be made, whatever name the settings hold.
            std::unique_ptr<ExtensionClassObject> object = ExtensionClassRegistry::Create(name.c_str());
            if (object == nullptr)
            {
                g_ConsoleOutput.Output("Unable to create extension class %s\n", name.c_str());
                continue;
            }
            g_ConsoleOutput.Output("Attempting to create extension class %s\n", name.c_str());
            // The raw pointer must be taken before the move on the next line, which empties
            // `object`.
            g_ExtensionObjects.push_back(object.get());
            g_extensionClasses.owned.push_back(std::move(object));
        }
    }
    if (!g_extensionClasses.listMade) return;

    g_ConsoleOutput.Output("Created %d classes \n", static_cast<int32_t>(g_extensionClasses.owned.size()));
    // A second pass, so all objects are already listed when the first one receives a launch call.
    // Each object gets onLaunch: and then Init before the next object gets either.
    for (size_t i = 0; i < g_extensionClasses.owned.size(); ++i)
    {
        ExtensionClassObject* object = g_extensionClasses.owned[i].get();
        if (object->RespondsToSelector("onLaunch:"))
        {
            g_ConsoleOutput.Output("Calling onLaunch for extension %d\n", static_cast<int32_t>(i));
            object->Perform("onLaunch:", g_extensionClasses.launchOptions);
        }
        if (object->RespondsToSelector("Init"))
        {
            g_ConsoleOutput.Output("Calling Init for extension %d \n", static_cast<int32_t>(i));
            object->Perform("Init", {});
        }
    }
    g_ConsoleOutput.Output("End SetupExtensions \n");
}

bool Extension_HasObjectList()
{
    return g_extensionClasses.listMade;
}

void Extension_FreeObjects()
{
    // The shared list must drop its raw pointers before `owned` destroys the objects. Entries that
    // were not created here stay in it.
    for (const std::unique_ptr<ExtensionClassObject>& object : g_extensionClasses.owned)
        std::erase(g_ExtensionObjects, static_cast<ExtensionObject*>(object.get()));
    g_extensionClasses.owned.clear();
    // Lets a later SetupExtensions read the settings and create objects again.
    g_extensionClasses.listMade = false;
}

void Extension_InvokeClassMethod(const char* className, const char* functionName, int32_t, int32_t argc,
                                 const char* const* texts, const double* reals, const int32_t* argTypes,
                                 ExtensionCallOutcome* outcome)
{
    *outcome = ExtensionCallOutcome{};
    if (!g_extensionClasses.listMade)
    {
        g_ConsoleOutput.Output("Attempting to call extension function without any extensions\n");
        return;
    }
    const char* name = className != nullptr ? className : "";
    // An unregistered name gives null, which IsKindOf answers with false, so the search below ends
    // without a target.
    const ExtensionClass* cls = ExtensionClassRegistry::Find(name);
    ExtensionClassObject* target = nullptr;
    for (ExtensionObject* object : g_ExtensionObjects)
    {
        // The shared list is typed by the base class, so entries that are not registry objects are
        // passed over.
        auto* candidate = dynamic_cast<ExtensionClassObject*>(object);
        if (candidate != nullptr && candidate->IsKindOf(cls))
        {
            target = candidate;
            break;
        }
    }
    if (target == nullptr)
    {
        g_ConsoleOutput.Output("Unable to find extension class for %s\n", name);
        return;
    }

    const char* function = functionName != nullptr ? functionName : "";
    // The search uses the named class, not the target's own. If the target is of a derived class,
    // methods declared only by that derived class are not reached. A non-null result also proves
    // argc is within 0 to EXTENSION_MAX_CALL_ARGS, which the array size below relies on.
    const ExtensionMethod* method = Extension_FindClassMethod(cls, function, argc, argTypes);
    if (method == nullptr || !method->invoke)
    {
        g_ConsoleOutput.Output("Unable to find extension method %s on class %s\n", function, name);
        return;
    }

    std::vector<ExtensionArgument> args(static_cast<size_t>(argc));
    for (int32_t k = 0; k < argc; ++k)
    {
        const std::string& encoding = method->argumentEncodings[static_cast<size_t>(k)];
        // An unknown encoding is logged but does not stop the call; the method receives that
        // argument with its defaults and `set` false.
        if (!Extension_SetArgument(args[static_cast<size_t>(k)], encoding, reals[k], texts[k]))
            g_ConsoleOutput.Output("Unknown argument type %s\n", encoding.c_str());
    }
    ExtensionResult result;
    method->invoke(*target, args, result);

    const std::string& encoding = method->resultEncoding;
    // Checked after the call, so the method's effects have happened even when its result is
    // dropped.
    if (!IsKnownResultEncoding(encoding))
    {
        g_ConsoleOutput.Output("Extension function returning unknown type %s\n", encoding.c_str());
        return;
    }
    if (IsTextEncoding(encoding))
    {
        outcome->text = result.text;
        outcome->hasText = true;
    }
    else if (encoding != "v")
        outcome->real = result.real;
}
