// The ini_ built-ins: one INI open for scripts at a time.
#include <cstdlib>
#include <string>

#include "Code/Code_Arguments.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Function/Function_File.h"
#include "IO/IniFile.h"
#include "Platform/MemoryManager.h"

namespace
{
// All parameters are marked maybe_unused because the built-ins share one signature while few of
// them read every argument.
#define INI_BUILTIN(name)                                                                              \
    void name([[maybe_unused]] RValue* result, [[maybe_unused]] QFLObject* self,                       \
              [[maybe_unused]] QFLObject* other, [[maybe_unused]] int32_t argc, [[maybe_unused]] RValue* args)

// Null means that no INI is open; IniCloseScript and File_FreeScriptIni put it back to null after
// the delete.
IniFile* g_ScriptIni = nullptr;

// Serialises the script INI (written when dirty and named) and frees it; the text goes to
// `result` when given.
void IniCloseScript(RValue* result)
{
    if (g_ScriptIni == nullptr) return;
    int32_t length = 0;
    char* text = g_ScriptIni->Serialise(true, &length);
    // The result is set before MEM_FREE releases the text, which this function owns.
    if (result != nullptr) RValue_SetStringLength(result, text, length);
    MEM_FREE(text);
    delete g_ScriptIni;
    g_ScriptIni = nullptr;
}

// The script INI, or null after the error for its use.
IniFile* IniScript(const char* use)
{
    if (g_ScriptIni == nullptr) KQError("Trying to %s undefined INI file", use);
    return g_ScriptIni;
}

// The value's text as messages show it.
std::string IniValueText(const RValue* value)
{
    StringBuilder b;
    StringBuilder_AppendValue(&b, value);
    std::string text = b.Text();
    StringBuilder_Free(&b);
    return text;
}

// An empty or null name leaves the current INI open. Otherwise the old INI is closed first, so its
// changes are written before the new IniFile is made; that order matters when both use the same
// name.
INI_BUILTIN(F_IniOpen)
{
    const char* name = KQGetString(args, 0);
    if (name == nullptr || *name == 0) return;
    // Copied before IniCloseScript so that the name no longer depends on the argument's text.
    const std::string copy = name;
    IniCloseScript(nullptr);
    g_ScriptIni = new IniFile(copy.c_str(), false);
}

// Undefined or null text counts as empty and still replaces the current INI. The new IniFile gets
// no name, so its changes come back to the script only as the text F_IniClose returns.
INI_BUILTIN(F_IniOpenFromString)
{
    const char* text = (args[0].kind & KIND_MASK) == VALUE_UNDEFINED ? "" : KQGetString(args, 0);
    const std::string copy = text != nullptr ? text : "";
    IniCloseScript(nullptr);
    g_ScriptIni = new IniFile();
    g_ScriptIni->LoadFromString(copy.c_str());
}

// With no INI open this gives an empty string and no error, so a second close does no harm.
INI_BUILTIN(F_IniClose)
{
    if (g_ScriptIni == nullptr)
        RValue_SetString(result, "");
    else
        IniCloseScript(result);
}

// The default in argument 2 may be any kind of value; IniValueText turns it into text, so the
// result is a string either way.
INI_BUILTIN(F_IniReadString)
{
    IniFile* ini = IniScript("read from");
    if (ini == nullptr) return;
    const IniKey* key = ini->GetKey(KQGetString(args, 0), KQGetString(args, 1));
    if (key != nullptr)
        RValue_SetStringLength(result, key->value.data(), static_cast<int64_t>(key->value.size()));
    else
        RValue_SetString(result, IniValueText(&args[2]).c_str());
}

// With no INI open the error is reported and the default is still returned, unlike
// F_IniReadString, which leaves the result untouched. A key whose text does not start with a
// number reads as 0, not as the default, because atof gives 0 for it.
INI_BUILTIN(F_IniReadReal)
{
    IniFile* ini = IniScript("read from");
    if (ini == nullptr)
    {
        result->SetReal(KQGetReal(args, 2));
        return;
    }
    const IniKey* key = ini->GetKey(KQGetString(args, 0), KQGetString(args, 1));
    result->SetReal(key != nullptr ? std::atof(key->value.c_str()) : KQGetReal(args, 2));
}

INI_BUILTIN(F_IniWriteString)
{
    IniFile* ini = IniScript("write to");
    if (ini == nullptr) return;
    const std::string section = KQGetString(args, 0), key = KQGetString(args, 1);
    ini->SetKey(section.c_str(), key.c_str(), KQGetString(args, 2));
}

INI_BUILTIN(F_IniWriteReal)
{
    IniFile* ini = IniScript("write to");
    if (ini == nullptr) return;
    const std::string section = KQGetString(args, 0), key = KQGetString(args, 1);
    char text[512];
    // Six decimals are kept, so 0.1234567 is stored as 0.123457. The longest double in this form
    // takes 317 characters with sign, point and decimals, which fits the buffer.
    std::snprintf(text, sizeof text, "%f", KQGetReal(args, 2));
    ini->SetKey(section.c_str(), key.c_str(), text);
}

INI_BUILTIN(F_IniKeyExists)
{
    IniFile* ini = IniScript("read from");
    if (ini == nullptr) return;
    const std::string section = KQGetString(args, 0);
    result->SetReal(ini->GetKey(section.c_str(), KQGetString(args, 1)) != nullptr ? 1.0 : 0.0);
}

INI_BUILTIN(F_IniSectionExists)
{
    IniFile* ini = IniScript("read from");
    if (ini != nullptr) result->SetReal(ini->GetSection(KQGetString(args, 0)) != nullptr ? 1.0 : 0.0);
}

INI_BUILTIN(F_IniKeyDelete)
{
    IniFile* ini = IniScript("change");
    if (ini == nullptr) return;
    const std::string section = KQGetString(args, 0);
    ini->DeleteKey(section.c_str(), KQGetString(args, 1));
}

INI_BUILTIN(F_IniSectionDelete)
{
    IniFile* ini = IniScript("change");
    if (ini != nullptr) ini->DeleteSection(KQGetString(args, 0));
}
} // namespace

void File_FreeScriptIni()
{
    delete g_ScriptIni;
    g_ScriptIni = nullptr;
}

void File_RegisterIniFunctions()
{
    Code_Function_Add("ini_open", F_IniOpen, 1);
    Code_Function_Add("ini_open_from_string", F_IniOpenFromString, 1);
    Code_Function_Add("ini_close", F_IniClose, 0);
    Code_Function_Add("ini_read_string", F_IniReadString, 3);
    Code_Function_Add("ini_read_real", F_IniReadReal, 3);
    Code_Function_Add("ini_write_string", F_IniWriteString, 3);
    Code_Function_Add("ini_write_real", F_IniWriteReal, 3);
    Code_Function_Add("ini_key_exists", F_IniKeyExists, 2);
    Code_Function_Add("ini_section_exists", F_IniSectionExists, 1);
    Code_Function_Add("ini_key_delete", F_IniKeyDelete, 2);
    Code_Function_Add("ini_section_delete", F_IniSectionDelete, 1);
}
