// The five locale branches of the localised text drawing, and the lookup of the current one
// (textManager.mLocale) through the calling function's own table, which lives in that function's
// static struct as the script's `static branches` would and is built on the function's first call.
#pragma once

#include "../Game.h"

namespace gametext
{
constexpr int32_t kBranchEnglish = 0;
constexpr int32_t kBranchLatinCyrillic = 1;
constexpr int32_t kBranchKorean = 2;
constexpr int32_t kBranchChineseJapanese = 3;
constexpr int32_t kBranchVietnamese = 4;
constexpr int32_t kBranchCount = 5;

// A number argument as a real (undefined reads 0).
inline double Num(const RValue& value)
{
    RValue copy = value;
    return RValue_ToReal(&copy);
}

// static branches = [English, Latin x 6, Chinese and Japanese x 3, Korean, Vietnamese];
// The branch of textManager.mLocale: the table's entry for a locale equal to 0..11, English for
// any other value (12, -1, a fraction, a text, undefined).
inline int32_t LocaleBranch(const qfl::Frame& frame, CompiledScriptFunction function)
{
    constexpr int32_t kLocales = 12;
    constexpr int32_t kTable[kLocales] = {kBranchEnglish,         kBranchLatinCyrillic,   kBranchLatinCyrillic,
                                          kBranchLatinCyrillic,   kBranchLatinCyrillic,   kBranchLatinCyrillic,
                                          kBranchLatinCyrillic,   kBranchChineseJapanese, kBranchChineseJapanese,
                                          kBranchChineseJapanese, kBranchKorean,          kBranchVietnamese};
    CScript* record = Script_FindByFunction(reinterpret_cast<CompiledFunctionPointer>(function));
    QFLObject* statics = record != nullptr ? Script_GetStaticStruct(record) : nullptr;
    RValue branches = statics != nullptr ? qfl::Get(statics, game::var::mLocaleBranches) : RValue();
    if (branches.Kind() != VALUE_ARRAY)
    {
        branches = frame.Call(game::fn::array_create, qfl::Real(kLocales));
        for (int32_t i = 0; i < kLocales; ++i)
            frame.Call(game::fn::array_set, branches, qfl::Real(i), qfl::Real(kTable[i]));
        if (statics != nullptr) qfl::Set(statics, game::var::mLocaleBranches, branches);
    }
    const RValue locale = qfl::Get(qfl::Global(game::glob::textManager), game::var::mLocale);
    if (!locale.IsNumber()) return kBranchEnglish;
    for (int32_t i = 1; i < kLocales; ++i)
        if (qfl::Equal(locale, qfl::Real(i)))
        {
            RValue entry = frame.Call(game::fn::array_get, branches, qfl::Real(i));
            return RValue_ToInt32(&entry);
        }
    return kBranchEnglish;
}
} // namespace gametext
