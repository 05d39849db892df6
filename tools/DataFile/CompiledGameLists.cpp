/*
 * Turns one list of compiled functions into the script, global init and code lists of a data file.
 * A function's position in the span serves as its code index, so AddCompiledGame passes the same
 * span, in the same order, to the three builders.
 */
#include "CompiledGameLists.h"

namespace datafile
{
std::vector<std::optional<ScriptRecord>> CompiledScripts(std::span<const qfl::ListedFunction> functions)
{
    std::vector<std::optional<ScriptRecord>> scripts;
    for (size_t i = 0; i < functions.size(); ++i)
    {
        // A skipped function still uses up its index. For an event, a script and a constructor in
        // that order, the two script slots hold code indices 1 and 0x80000002.
        if (functions[i].kind == qfl::FunctionKind::Event || functions[i].kind == qfl::FunctionKind::RoomCode)
            continue;
        // A constructor's code index carries bit 31 (CODE_INDEX_FLAG), which `new` of its script id
        // asks for.
        const uint32_t constructor = functions[i].kind == qfl::FunctionKind::Constructor ? 0x80000000u : 0u;
        scripts.push_back(
            ScriptRecord{std::string(functions[i].name), static_cast<uint32_t>(i) | constructor});
    }
    return scripts;
}

std::vector<uint32_t> CompiledGlobalInit(std::span<const qfl::ListedFunction> functions)
{
    std::vector<uint32_t> indices;
    for (size_t i = 0; i < functions.size(); ++i)
        if (functions[i].kind == qfl::FunctionKind::GlobalScript) indices.push_back(static_cast<uint32_t>(i));
    return indices;
}

std::vector<CodeEntry> CompiledCode(std::span<const qfl::ListedFunction> functions)
{
    std::vector<CodeEntry> entries;
    for (const qfl::ListedFunction& function : functions)
    {
        CodeEntry entry;
        entry.name = function.name;
        entries.push_back(std::move(entry));
    }
    return entries;
}

void AddCompiledGame(GameFile* game, std::span<const qfl::ListedFunction> functions)
{
    game->scripts = CompiledScripts(functions);
    game->globalInit = CompiledGlobalInit(functions);
    game->code = CompiledCode(functions);
}
} // namespace datafile
