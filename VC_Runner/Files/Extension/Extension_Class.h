// The extension objects and the class calls. At launch SetupExtensions creates one object per
// class that the information list names (KQNumExtensionClasses, KQExtensionClass0 ..); only
// classes registered with the extension class registry can be created. A class call finds the
// first object of the package's class and the first method its class declares itself that fits
// the call: as many arguments as the call, a selector that begins with the function's name, and a
// string argument exactly where the function declares one. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ExtensionClass;
struct ExtensionMethod;

// What a class call gives back: a text when the method returns one, else the real.
struct ExtensionCallOutcome
{
    double real = 0;
    std::string text;
    bool hasText = false;
};

// The settings lookup of SetupExtensions: the app's information list with the options.ini section
// "iOS" behind it. Installed by the platform layer; with none installed, options.ini alone.
using ExtensionSettingLookup = bool (*)(const char* key, std::string* out);
void Extension_SetSettingLookup(ExtensionSettingLookup lookup);
// The launch options that onLaunch: receives (kept by the application delegate at launch).
void Extension_SetLaunchOptions(const std::vector<std::string>& options);

// Creates the extension objects (into g_ExtensionObjects), then sends each onLaunch: and Init when
// it answers them. Logs "Expecting %d extensions", "Attempting to create extension class %@" or
// "Unable to create extension class %@", "Created %d classes " and "End SetupExtensions ". Once
// the objects exist a later call does nothing.
void SetupExtensions();
// Whether SetupExtensions made an object list (it does when at least one class is asked for).
bool Extension_HasObjectList();
// Destroys the extension objects and forgets the list.
void Extension_FreeObjects();

// The method a class call of `functionName` with argc arguments reaches on class `cls`: the first
// the class declares itself that fits (`argTypes` as below); null when none does.
const ExtensionMethod* Extension_FindClassMethod(const ExtensionClass* cls, const char* functionName, int32_t argc,
                                                const int32_t* argTypes);
// Finds and calls the method of the class call: `texts` and `reals` hold argc arguments,
// `argTypes` the function's 16 declared argument types (1 string). Logs "Attempting to call
// extension function without any extensions", "Unable to find extension class for %@", "Unable to
// find extension method %@ on class %@", "Unknown argument type %s" and "Extension function
// returning unknown type %s"; the outcome then stays real 0.
void Extension_InvokeClassMethod(const char* className, const char* functionName, int32_t slot, int32_t argc,
                                 const char* const* texts, const double* reals, const int32_t* argTypes,
                                 ExtensionCallOutcome* outcome);
