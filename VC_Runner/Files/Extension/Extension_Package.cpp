#include "Extension/Extension_Package.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "Code/Code_Array.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Extension/Extension.h"
#include "Object/QFLObject.h"
#include "Support/Support_Base64.h"

namespace
{
// The package list; a slot may be empty. Held by pointer: functions point at their package.
std::vector<std::unique_ptr<ExtensionPackage>> g_extensionPackages;

const ExtensionPackage* PackageAt(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(g_extensionPackages.size())) return nullptr;
    return g_extensionPackages[static_cast<size_t>(index)].get();
}

// The option's value decoded from base64 and typed; false for a type outside 0..2.
bool PackageOptionValue(const ExtensionOption& option, RValue* out)
{
    const int capacity = static_cast<int>(option.value.size() * 3 / 4 + 4);
    std::vector<unsigned char> text(static_cast<size_t>(capacity), 0);
    base64_decode(option.value.c_str(), capacity, text.data(), true);
    const char* decoded = reinterpret_cast<const char*>(text.data());
    switch (option.type)
    {
        case EXTENSION_OPTION_BOOL:
            *out = RValue::MakeBool(std::strcmp(decoded, "True") == 0);
            return true;
        case EXTENSION_OPTION_REAL:
            out->SetReal(static_cast<double>(std::strtof(decoded, nullptr)));
            return true;
        case EXTENSION_OPTION_STRING:
            RValue_SetString(out, decoded);
            return true;
        default:
            return false;
    }
}

const char* PackageNurseryText(const char* text)
{
    const size_t n = std::strlen(text);
    auto* copy = static_cast<char*>(Nursery_Alloc(static_cast<int32_t>(n + 1)));
    if (copy == nullptr) return "";
    std::memcpy(copy, text, n + 1);
    return copy;
}
} // namespace

bool ExtensionFile::IsScriptFile() const
{
    const size_t dot = fileName.rfind('.');
    return dot != std::string::npos && fileName.compare(dot + 1, 3, "qfl") == 0;
}

bool ExtensionFile::IsCallable() const
{
    return fileName.find('.') != std::string::npos && !IsScriptFile();
}

int32_t Extension_AddPackage(const ExtensionPackage& package)
{
    g_extensionPackages.push_back(std::make_unique<ExtensionPackage>(package));
    return static_cast<int32_t>(g_extensionPackages.size()) - 1;
}

void Extension_SetPackages(std::vector<std::unique_ptr<ExtensionPackage>> packages)
{
    // The call tables point at the functions of the list they were defined from.
    Extension_ResetCallTables();
    g_extensionPackages = std::move(packages);
}

void Extension_ClearPackages()
{
    Extension_ResetCallTables();
    g_extensionPackages.clear();
}

int32_t Extension_PackageCount()
{
    return static_cast<int32_t>(g_extensionPackages.size());
}

const ExtensionPackage* Extension_PackageAt(int32_t index)
{
    return PackageAt(index);
}

int32_t Extension_FindFunctionId(const char* name)
{
    if (name == nullptr) return -1;
    for (const std::unique_ptr<ExtensionPackage>& p : g_extensionPackages)
    {
        if (p == nullptr) continue;
        // The first function of the name in a package decides for that package.
        const ExtensionFunction* f = Extension_FindPackageFunction(*p, name);
        if (f != nullptr && f->id >= 0) return f->id;
    }
    return -1;
}

const ExtensionFunction* Extension_FindPackageFunction(const ExtensionPackage& package, const char* name)
{
    if (name == nullptr) return nullptr;
    for (const ExtensionFile& file : package.files)
        for (const ExtensionFunction& f : file.functions)
            if (f.name == name) return &f;
    return nullptr;
}

int32_t Extension_FindIndex(const char* name)
{
    if (name == nullptr) return -1;
    for (size_t i = 0; i < g_extensionPackages.size(); ++i)
        if (g_extensionPackages[i] != nullptr && g_extensionPackages[i]->name == name) return static_cast<int32_t>(i);
    return -1;
}

void Extension_GetVersion(int32_t index, RValue* out)
{
    out->SetUndefined();
    if (const ExtensionPackage* p = PackageAt(index)) RValue_SetString(out, p->version.c_str());
}

void Extension_GetOptionCount(int32_t index, RValue* out)
{
    out->SetUndefined();
    if (const ExtensionPackage* p = PackageAt(index)) out->SetReal(static_cast<double>(p->options.size()));
}

void Extension_GetOptionNames(int32_t index, RValue* out)
{
    out->SetUndefined();
    const ExtensionPackage* p = PackageAt(index);
    if (p == nullptr) return;
    RValue_SetArray(out, Array_Create());
    for (size_t i = 0; i < p->options.size(); ++i)
    {
        RValue name;
        RValue_SetString(&name, p->options[i].name.c_str());
        Array_SetElement(out, &name, nullptr, static_cast<int32_t>(i));
        name.Release();
    }
}

void Extension_GetOptionValue(int32_t index, const char* option, RValue* out)
{
    out->SetUndefined();
    const ExtensionPackage* p = PackageAt(index);
    if (p == nullptr || option == nullptr) return;
    for (const ExtensionOption& o : p->options)
        if (o.name == option)
        {
            RValue value;
            if (PackageOptionValue(o, &value)) *out = value;
            return;
        }
}

void Extension_GetOptions(int32_t index, RValue* out)
{
    out->SetUndefined();
    const ExtensionPackage* p = PackageAt(index);
    if (p == nullptr) return;
    RValue made;
    QFLObject* object = RValue_NewStruct(&made);
    Struct_InitPlain(object);
    for (const ExtensionOption& o : p->options)
    {
        RValue value;
        if (PackageOptionValue(o, &value)) object->SetMemberValue(o.name.c_str(), &value, 0);
        value.Release();
    }
    *out = made;
}

void Extension_GetOptionValueByName(RValue* out, const char* extension, const char* option)
{
    Extension_GetOptionValue(Extension_FindIndex(extension), option, out);
}

const char* Extension_GetOptionString(const char* extension, const char* option)
{
    RValue value;
    Extension_GetOptionValueByName(&value, extension, option);
    if (value.Kind() == VALUE_UNDEFINED) return "";
    StringBuilder b;
    StringBuilder_AppendValue(&b, &value);
    const char* text = PackageNurseryText(b.Text());
    StringBuilder_Free(&b);
    value.Release();
    return text;
}

const char* Extension_GetVersionString(const char* extension)
{
    const ExtensionPackage* p = PackageAt(Extension_FindIndex(extension));
    return p != nullptr ? PackageNurseryText(p->version.c_str()) : "";
}
