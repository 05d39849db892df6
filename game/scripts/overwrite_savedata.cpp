// scripts/overwrite_savedata: merges one save record (the source) into another (the target) key by
// key, so that no copy of the player's progress loses what the other holds.
#include "../Game.h"
#include "SaveDataMembers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string_view>
#include <vector>

namespace
{
// How a key of the source is merged when the target has it too.
enum class MergeGroup
{
    Larger,    // the larger number (a flag counts 1 or 0)
    Union,     // the two unlock lists united, sorted, without duplicates
    Kept,      // the target's value
    Selection, // the source's value only when its selection stamp is strictly later
    Tickets,   // by the unlock sets of the two records
    Version,   // the larger version: a merge never lowers it
    Default,   // the source's value when its rotodisc total is at least the target's
};

struct MergeKey
{
    const qfl::MemberName* name;
    MergeGroup group;
};

const MergeKey kMergeKeys[] = {
    {&game::var::unlockedModes, MergeGroup::Larger},
    {&game::var::totalRotos, MergeGroup::Larger},
    {&game::var::phantomTotalRotos, MergeGroup::Larger},
    {&game::var::barrageTotalRotos, MergeGroup::Larger},
    {&game::var::totalDeaths, MergeGroup::Larger},
    {&game::var::phantomTotalDeaths, MergeGroup::Larger},
    {&game::var::barrageTotalDeaths, MergeGroup::Larger},
    {&game::var::highscore, MergeGroup::Larger},
    {&game::var::phantomHighscore, MergeGroup::Larger},
    {&game::var::barrageHighscore, MergeGroup::Larger},
    {&game::var::suddenDeathCount, MergeGroup::Larger},
    {&game::var::phantomSuddenDeathCount, MergeGroup::Larger},
    {&game::var::unlockCount, MergeGroup::Larger},
    {&game::var::sessionCount, MergeGroup::Larger},
    {&game::var::earlyPlayer, MergeGroup::Larger},
    {&game::var::playedTutorial, MergeGroup::Larger},
    {&game::var::unlockedCharacters, MergeGroup::Union},
    {&game::var::unlockedRotodiscs, MergeGroup::Union},
    {&game::var::unlockedBackgrounds, MergeGroup::Union},
    {&game::var::display, MergeGroup::Kept},
    {&game::var::characterTimeStamp, MergeGroup::Kept},
    {&game::var::useHaptics, MergeGroup::Kept},
    {&game::var::characterIndex, MergeGroup::Selection},
    {&game::var::rotodiscIndex, MergeGroup::Selection},
    {&game::var::gameBackgroundIndex, MergeGroup::Selection},
    {&game::var::excludedCharacters, MergeGroup::Selection},
    {&game::var::excludedPremiumCharacters, MergeGroup::Selection},
    {&game::var::excludedRotodiscs, MergeGroup::Selection},
    {&game::var::excludedBackgrounds, MergeGroup::Selection},
    {&game::var::tickets, MergeGroup::Tickets},
    {&game::var::version, MergeGroup::Version},
};

// The group of each data member by its place among the 55; a data member that no entry names is of
// the Default group.
const std::array<MergeGroup, savedata::kMemberCount>& MergeGroups(const savedata::MemberSlots& slots)
{
    static const std::array<MergeGroup, savedata::kMemberCount> groups = [&]
    {
        std::array<MergeGroup, savedata::kMemberCount> byIndex;
        byIndex.fill(MergeGroup::Default);
        for (const MergeKey& entry : kMergeKeys)
            byIndex[static_cast<size_t>(slots.Of(entry.name->slot)->index)] = entry.group;
        return byIndex;
    }();
    return groups;
}

// Keys that only the source has reach a cloud copy, at most this many per merge.
constexpr int32_t kMergeMaxUnknownKeys = 64;

// A member as a number: reals, integers and flags; anything else (or a missing member) is none.
bool MergeNumber(const RValue& value, double* out)
{
    if (!value.IsNumber()) return false;
    *out = qfl::RealOf(value);
    return !std::isnan(*out);
}

double MergeNumberOr(const RValue& value, double fallback)
{
    double d = 0;
    return MergeNumber(value, &d) ? d : fallback;
}

// The whole entries of a list member, sorted and without duplicates; none when it is no array.
std::vector<int64_t> MergeSet(const RValue& list)
{
    std::vector<int64_t> set;
    const int32_t n = qfl::ArrayLength(list);
    if (n == 0) return set;
    set.resize(static_cast<size_t>(n));
    size_t kept = 0;
    // The entries are read in place: nothing here changes the list.
    const RValue* items = list.pArray->items;
    for (int32_t i = 0; i < n; ++i)
    {
        // An integer within a double's whole range is its own entry; any other number goes through
        // its real value.
        const RValue& entry = items[i];
        constexpr int64_t kExact = int64_t{1} << 53;
        if (entry.Kind() == VALUE_INT64 && entry.v64 > -kExact && entry.v64 < kExact)
        {
            set[kept++] = entry.v64;
            continue;
        }
        double d = 0;
        if (MergeNumber(entry, &d) && std::isfinite(d) && d == std::floor(d))
            set[kept++] = static_cast<int64_t>(d);
    }
    set.resize(kept);
    // A list in ascending order already (as a checked record's are) needs no sort.
    if (std::adjacent_find(set.begin(), set.end(), std::greater_equal<>()) != set.end())
    {
        std::sort(set.begin(), set.end());
        set.erase(std::unique(set.begin(), set.end()), set.end());
    }
    return set;
}

// A new list of the set's entries as integers: made at its length, its zeros then replaced in place.
RValue MergeList(qfl::ScriptFrame& frame, const std::vector<int64_t>& set)
{
    RValue list = frame.Call(game::fn::array_create, qfl::Real(static_cast<double>(set.size())));
    for (size_t i = 0; i < set.size(); ++i)
        qfl::StoreNumberAt(list, static_cast<int32_t>(i), RValue::MakeInt64(set[i]));
    return list;
}

// A copy of a value that shares nothing with it (arrays and structs are copied through JSON).
RValue MergeCopy(qfl::ScriptFrame& frame, const RValue& value)
{
    if (value.Kind() != VALUE_ARRAY && value.Kind() != VALUE_OBJECT) return value;
    RValue copy = qfl::Undefined();
    qfl::TryCatch(
        [&]
        {
            copy = frame.Call(game::fn::json_parse, frame.Call(game::fn::json_stringify, value),
                              qfl::Undefined(), qfl::Bool(true));
        },
        [&](const RValue&) {});
    return copy;
}

// A copy of a data key's value. An array is copied shallowly, in one call: the record check that ends
// the merge replaces a list holding anything but whole numbers by a new one, so the target never
// shares an inner container with the source. A struct is copied through its JSON text.
RValue MergeCopyData(qfl::ScriptFrame& frame, const RValue& value)
{
    if (value.Kind() != VALUE_ARRAY) return MergeCopy(frame, value);
    const int32_t n = qfl::ArrayLength(value);
    const RValue* items = n > 0 ? value.pArray->items : nullptr;
    if (std::all_of(items, items + n, [](const RValue& entry) { return entry.IsNumber(); }))
    {
        // Numbers and flags own nothing: made at the list's length and stored in place.
        RValue copy = frame.Call(game::fn::array_create, qfl::Real(n));
        for (int32_t i = 0; i < n; ++i)
            qfl::StoreNumberAt(copy, i, items[i]);
        return copy;
    }
    RValue copy = frame.Call(game::fn::array_create, qfl::Real(0));
    frame.Call(game::fn::array_copy, copy, qfl::Real(0), value, qfl::Real(0),
               qfl::Real(qfl::ArrayLength(value)));
    return copy;
}

// variable_struct_get(record, name) for a member of the record, read in place: undefined when it is
// not set.
const RValue& MergeMember(QFLObject* record, const qfl::MemberName& name)
{
    static const RValue undefined = qfl::Undefined();
    const RValue& value = qfl::Get(record, name);
    return value.Kind() == VALUE_UNSET ? undefined : value;
}

const qfl::MemberName* const kMergeLists[] = {&game::var::unlockedCharacters, &game::var::unlockedRotodiscs,
                                              &game::var::unlockedBackgrounds};
} // namespace

// function overwrite_savedata(source, target) {
//     totals of rotodiscs, unlock sets and the selection stamps are taken first; then for every key
//     of the source: a key the target lacks is copied, else the rule of its group applies; the
//     selections' stamp follows them; the target is checked afterwards.
// }
// Only the target changes; every array or struct it takes is a copy. A GameSaveData target only
// ever gets its data members; keys that only the source has go to other targets (cloud copies).
RValue* game::qfl_Script_overwrite_savedata(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_overwrite_savedata, self, other, result, argc, args);
    frame.Line();
    const RValue source = frame.Arg(0);
    const RValue target = frame.Arg(1);
    if (!qfl::Truth(frame.Call(fn::is_struct, source)) || !qfl::Truth(frame.Call(fn::is_struct, target)))
        return frame.Return();
    QFLObject* from = qfl::ToObject(source);
    QFLObject* to = qfl::ToObject(target);
    if (from == to) return frame.Return();
    const bool isRecord = qfl::Equal(frame.Call(fn::instanceof, target), qfl::Text("GameSaveData"));

    frame.Line();
    auto total = [&](QFLObject* record)
    {
        return MergeNumberOr(qfl::Get(record, var::totalRotos), 0) +
               MergeNumberOr(qfl::Get(record, var::phantomTotalRotos), 0) +
               MergeNumberOr(qfl::Get(record, var::barrageTotalRotos), 0);
    };
    const bool sourcePlayedMore = total(from) >= total(to);
    bool setsEqual = true;
    bool sourceCovers = true;
    // Each unlock list's set in the source and the target, read once for the ticket rule and the union.
    std::vector<int64_t> sourceSets[std::size(kMergeLists)], targetSets[std::size(kMergeLists)];
    for (size_t l = 0; l < std::size(kMergeLists); ++l)
    {
        const std::vector<int64_t>& a = sourceSets[l] = MergeSet(qfl::Get(from, *kMergeLists[l]));
        const std::vector<int64_t>& b = targetSets[l] = MergeSet(qfl::Get(to, *kMergeLists[l]));
        setsEqual = setsEqual && a == b;
        sourceCovers = sourceCovers && std::includes(a.begin(), a.end(), b.begin(), b.end());
    }
    double sourceStamp = 0, targetStamp = 0;
    const bool sourceNewer = MergeNumber(qfl::Get(from, var::characterTimeStamp), &sourceStamp) &&
                             MergeNumber(qfl::Get(to, var::characterTimeStamp), &targetStamp) &&
                             sourceStamp > targetStamp;
    bool selectionTaken = false;
    int32_t unknownKeys = 0;

    frame.Line();
    // The source's keys in the order variable_struct_get_names gives them, walked in place: only the
    // target changes meanwhile. A data key is found by its slot, without its text.
    const savedata::MemberSlots& slots = savedata::LinkedMemberSlots();
    const std::array<MergeGroup, savedata::kMemberCount>& groups = MergeGroups(slots);
    qfl::ForEachOwnName(from, [&](int32_t slot, const char* keyText)
    {
        frame.Line();
        const savedata::MemberSlots::Entry* data = slots.Of(slot);
        if (data == nullptr)
        {
            // A key of another format: never on a live record; onto a cloud copy that lacks it.
            if (isRecord) return;
            const RValue key = qfl::Text(keyText);
            if (qfl::Truth(frame.Call(fn::variable_struct_exists, target, key))) return;
            if (unknownKeys >= kMergeMaxUnknownKeys) return;
            ++unknownKeys;
            frame.Call(fn::variable_struct_set, target, key,
                       MergeCopy(frame, frame.Call(fn::variable_struct_get, source, key)));
            return;
        }
        // A data key is one of the linked names: its members are reached by slot, not by its text.
        // Both members are read in place; the target's changes only at the end, once it was read.
        const qfl::MemberName* member = data->member;
        const RValue& value = MergeMember(from, *member);
        if (!qfl::Exists(to, *member))
        {
            qfl::Set(to, *member, MergeCopyData(frame, value));
            return;
        }
        const RValue& mine = MergeMember(to, *member);
        const MergeGroup group = groups[static_cast<size_t>(data->index)];
        // What the target takes: the source's value as it is, or a value made for the target.
        const RValue* taken = nullptr;
        RValue made;
        bool take = false;
        switch (group)
        {
            case MergeGroup::Larger:
            case MergeGroup::Version:
            {
                double a = 0, b = 0;
                const bool hasA = MergeNumber(value, &a), hasB = MergeNumber(mine, &b);
                take = hasA && (!hasB || a >= b);
                if (take) taken = &value;
                break;
            }
            case MergeGroup::Union:
            {
                size_t l = 0;
                while (l < std::size(kMergeLists) && kMergeLists[l] != member)
                    ++l;
                if (value.Kind() != VALUE_ARRAY) break;
                // Both sets are sorted without duplicates: one pass unites them.
                const std::vector<int64_t>& theirs = sourceSets[l];
                const std::vector<int64_t>& own = targetSets[l];
                std::vector<int64_t> united(theirs.size() + own.size());
                united.erase(std::set_union(theirs.begin(), theirs.end(), own.begin(), own.end(), united.begin()),
                             united.end());
                take = true;
                made = MergeList(frame, united);
                taken = &made;
                break;
            }
            case MergeGroup::Kept:
                break;
            case MergeGroup::Selection:
                if (sourceNewer)
                {
                    take = true;
                    made = MergeCopyData(frame, value);
                    taken = &made;
                    selectionTaken = true;
                }
                break;
            case MergeGroup::Tickets:
            {
                double a = 0, b = 0;
                const bool hasA = MergeNumber(value, &a), hasB = MergeNumber(mine, &b);
                if (setsEqual)
                    take = hasA && (!hasB || a >= b);
                else
                    take = hasA && sourceCovers;
                if (take) taken = &value;
                break;
            }
            case MergeGroup::Default:
                if (sourcePlayedMore)
                {
                    take = true;
                    made = MergeCopyData(frame, value);
                    taken = &made;
                }
                break;
        }
        if (take) qfl::Set(to, *member, *taken);
    });
    frame.Line();
    if (selectionTaken) qfl::Set(to, var::characterTimeStamp, qfl::Real(sourceStamp));
    frame.Line();
    frame.Call(qfl_Script_repair_savedata, target, qfl::Text("merged save record"));
    return frame.Return();
}

// function should_overwritten_savedata(source, target) { return true; }
RValue* game::qfl_Script_should_overwritten_savedata(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_should_overwritten_savedata, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(true));
}

// scripts/overwrite_savedata (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_overwrite_savedata(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_overwrite_savedata, self, other, result, argc, args);
    return frame.Return();
}
