// A struct shaped like the game's save record (statistics, unlock tables, settings, scores per
// mode, dated bonus events), about 6 KB of JSON, for the JSON round-trip tests and benchmark.
// `copies` above 1 repeats the record under "slot<i>" members of one root.
#pragma once

#include <cstdio>
#include <string>

#include "Code/Code_Array.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Object/QFLObject.h"

namespace savedata
{
// Makes an empty plain struct and hands it back twice. The returned value is what holds the
// struct, while the pointer stored in object is only a handle for filling in members, so keep the
// value for as long as the pointer is used.
inline RValue NewStruct(QFLObject** object)
{
    RValue value;
    *object = RValue_NewStruct(&value);
    Struct_InitPlain(*object);
    return value;
}

// Element i is i * scale, so the first is always 0: NumberArray(24, 12.5) runs 0, 12.5, 25 and so
// on up to 287.5.
inline RValue NumberArray(int32_t count, double scale)
{
    RValue array;
    RValue_SetArray(&array, Array_Create());
    for (int32_t i = 0; i < count; ++i)
    {
        RValue element = RValue::MakeReal(i * scale);
        Array_SetElement(&array, &element, nullptr, i);
    }
    return array;
}

// Builds one record from the inside out, filling each nested struct or array before setting it on
// the root. The result depends on the seed alone, so equal seeds give equal records, and different
// seeds shift the statistics, unlock flags, scores, play time and tickets.
inline RValue Record(int32_t seed)
{
    QFLObject* root = nullptr;
    RValue value = NewStruct(&root);
    char name[48];
    QFLObject* stats = nullptr;
    RValue statsValue = NewStruct(&stats);
    for (int32_t i = 0; i < 40; ++i)
    {
        std::snprintf(name, sizeof name, "stat_%02d", i);
        stats->SetMemberReal(name, seed * 1000 + i * 37.25, 0);
    }
    root->SetMemberValue("stats", &statsValue, 0);
    // Each name serves both as the root's member and as the prefix of its item ids, such as
    // "characters_00".
    const char* tables[] = {"characters", "rotodiscs", "backgrounds"};
    for (const char* table : tables)
    {
        RValue unlocks;
        RValue_SetArray(&unlocks, Array_Create());
        for (int32_t i = 0; i < 30; ++i)
        {
            QFLObject* item = nullptr;
            RValue itemValue = NewStruct(&item);
            std::snprintf(name, sizeof name, "%s_%02d", table, i);
            item->SetMemberString("id", name, 0);
            // Every third item is locked: with seed 0 those are items 0, 3, 6 and so on, and seed
            // 1 moves them to 2, 5, 8.
            RValue unlocked = RValue::MakeBool((i + seed) % 3 != 0);
            item->SetMemberValue("unlocked", &unlocked, 0);
            item->SetMemberReal("seen", i % 2, 0);
            Array_SetElement(&unlocks, &itemValue, nullptr, i);
        }
        root->SetMemberValue(table, &unlocks, 0);
    }
    QFLObject* settings = nullptr;
    RValue settingsValue = NewStruct(&settings);
    settings->SetMemberReal("music_volume", 0.75, 0);
    settings->SetMemberReal("sound_volume", 0.5, 0);
    settings->SetMemberReal("shake", 1, 0);
    settings->SetMemberString("language", "en", 0);
    RValue layout = NumberArray(24, 12.5);
    settings->SetMemberValue("buttons", &layout, 0);
    root->SetMemberValue("settings", &settingsValue, 0);
    RValue scores = NumberArray(3 * 10, 1234.0 + seed);
    root->SetMemberValue("scores", &scores, 0);
    root->SetMemberString("last_bonus_date", "2026-12-17T11:38:51", 0);
    // With seed 0 this is 2^53 + 1, which a double cannot hold, so a round trip that passes
    // through a double would come back as 9007199254740992.
    root->SetMemberInt64("play_time_ms", 9007199254740993LL + seed, 0);
    root->SetMemberReal("tickets", 250 + seed, 0);
    return value;
}

inline RValue Struct(int32_t copies)
{
    // Zero and negative counts also give the bare record, without a "slot0" level around it.
    if (copies <= 1) return Record(0);
    QFLObject* root = nullptr;
    RValue value = NewStruct(&root);
    for (int32_t i = 0; i < copies; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "slot%d", i);
        RValue record = Record(i);
        root->SetMemberValue(name, &record, 0);
    }
    return value;
}
} // namespace savedata
