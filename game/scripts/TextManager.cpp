// scripts/TextManager: the text table with one map per locale, the current locale and its font, and
// the lookups every screen uses (get_text, get_text_ext), the localised font selection and the
// locale a new save starts with. The table file has a header line, then one row per text: the key
// and the texts of the 12 locales, separated by "|", with "\n" standing for a line feed.
#include "../Game.h"

namespace
{
constexpr int32_t kLocaleCount = 12;

// The locale index that a value names: a whole number 0..11 as it is; anything else (a saved
// locale of 12, -1, undefined) reads locale 0, so no lookup reaches outside the 12 entries.
[[gnu::always_inline]] inline int32_t TextManager_LocaleNumber(const RValue& value)
{
    if (!value.IsNumber()) return 0;
    double number = value.val;
    if (value.Kind() != VALUE_REAL)
    {
        RValue copy = value;
        number = RValue_ToReal(&copy);
    }
    if (!(number >= 0 && number < kLocaleCount)) return 0;
    return static_cast<int32_t>(number);
}
// The same index as a real.
[[gnu::always_inline]] inline RValue TextManager_LocaleIndex(const RValue& value)
{
    return qfl::Real(static_cast<double>(TextManager_LocaleNumber(value)));
}

// The pieces of `text` between the one-character separators, as a new list (the caller destroys
// it): an empty piece between two separators or after a last separator is an empty entry, and an
// empty text gives an empty list.
RValue TextManager_SplitFields(const qfl::Frame& frame, RValue text, const RValue& separator)
{
    const RValue list = frame.Call(game::fn::ds_list_create);
    if (qfl::Equal(text, qfl::Text(""))) return list;
    const RValue n = frame.Call(game::fn::string_count, separator, text) + 1;
    for (RValue i = qfl::Real(0); qfl::Less(i, n); i += 1)
    {
        RValue pos = frame.Call(game::fn::string_pos, separator, text) - 1;
        if (qfl::Equal(pos, qfl::Real(-1))) pos = frame.Call(game::fn::string_length, text);
        frame.Call(game::fn::ds_list_set, list, i,
                   frame.Call(game::fn::string_copy, text, qfl::Real(1), pos));
        text =
            frame.Call(game::fn::string_copy, text, pos + 2, frame.Call(game::fn::string_length, text) - pos);
    }
    return list;
}

// The map of mTexts for a locale index (already in range), `mTexts[locale]`: the element read in
// place when mTexts is an array, else what array_get gives.
RValue TextManager_Map(const qfl::Frame& frame, QFLObject* self, const RValue& locale)
{
    const RValue& texts = qfl::Get(self, game::var::mTexts);
    if (qfl::IsArray(texts)) return qfl::At(texts, static_cast<int32_t>(locale.val));
    return frame.Call(game::fn::array_get, texts, locale);
}

// The cells get_text reads in place, found once and kept while each can only be the same member:
// the cell epoch has not moved (no member cell anywhere was removed, moved or freed since), the
// global object is the one they were found on, its textManager still holds the same struct, and
// that struct has gained no own member (its GetText is still the one found) and has the same first
// prototype. Their values are read anew at every lookup. Game code runs on the main thread only.
struct TextManagerCells
{
    uint64_t epoch = 0;
    const QFLObject* global = nullptr;
    const RValue* manager = nullptr;   // global.textManager
    const QFLObject* object = nullptr; // the struct it held
    const QFLObject* prototype = nullptr;
    uint32_t stamp = 0;
    const RValue* method = nullptr; // GetText: the struct's own, else its first prototype's
    const RValue* locale = nullptr; // mLocale, own
    const RValue* texts = nullptr;  // mTexts, own
};
TextManagerCells g_textManagerCells;

// A plain cell of an object's member (no accessor), own or else of its first prototype, as qfl::Get
// reads it; null otherwise (also when the member is the first prototype's and `ownOnly`).
const RValue* TextManager_PlainCell(const QFLObject* object, int32_t slot, bool ownOnly)
{
    const RValue* cell = object->FindOwnSlot(slot);
    if (cell == nullptr && !ownOnly && object->m_prototype != nullptr)
        cell = object->m_prototype->FindOwnSlot(slot);
    return cell != nullptr && !qfl_object_detail::IsPropertyValue(cell) ? cell : nullptr;
}

// Finds the cells anew for the current global object; false when one of them is not a plain
// cell or textManager holds no struct.
[[gnu::noinline]] bool TextManager_FindCells(uint64_t epoch)
{
    TextManagerCells& cells = g_textManagerCells;
    cells = TextManagerCells{};
    const RValue* manager = TextManager_PlainCell(g_pGlobal, game::glob::textManager.slot, true);
    if (manager == nullptr || manager->Kind() != VALUE_OBJECT || manager->pObj == nullptr) return false;
    const QFLObject* object = manager->pObj;
    const RValue* method = TextManager_PlainCell(object, game::var::GetText.slot, false);
    const RValue* locale = TextManager_PlainCell(object, game::var::mLocale.slot, true);
    const RValue* texts = TextManager_PlainCell(object, game::var::mTexts.slot, true);
    if (method == nullptr || locale == nullptr || texts == nullptr) return false;
    cells = TextManagerCells{epoch,  g_pGlobal, manager, object, object->m_prototype, object->m_memberStamp,
                             method, locale,    texts};
    return true;
}

// get_text(key) without its two calls where they could do nothing else: the global textManager a
// struct whose GetText is still the class's own (unbound, or bound to the manager), its mLocale and
// mTexts plain own members (no accessor runs), mTexts an array and the locale's map a map's
// reference naming a map. The text found (or undefined when the key is absent) goes into *result,
// and true. Everything here only reads; false leaves *result alone for the calls, which read it all
// again and raise what they raise.
[[gnu::always_inline]] inline bool TextManager_GetTextInPlace(RValue* result, const RValue& key)
{
    const TextManagerCells& cells = g_textManagerCells;
    const uint64_t epoch = QFLObject::CellEpoch();
    if (cells.epoch != epoch || cells.global != g_pGlobal || cells.manager == nullptr ||
        cells.manager->Kind() != VALUE_OBJECT || cells.manager->pObj != cells.object ||
        cells.object->m_memberStamp != cells.stamp || cells.object->m_prototype != cells.prototype)
    {
        if (!TextManager_FindCells(epoch)) return false;
    }
    QFLObject* const manager = cells.manager->pObj;
    if (!qfl::IsMethodOf(*cells.method, game::qfl_Script_GetText_40_anon_40_100_40_TextManager_40_TextManager,
                         manager) ||
        qfl_object_detail::IsPropertyValue(cells.locale) || !qfl::IsArray(*cells.texts))
        return false;
    const RValue* map = qfl::ElementAt(*cells.texts, TextManager_LocaleNumber(*cells.locale));
    return map != nullptr && qfl::MapFindValue(result, *map, key);
}

// `return map[? key];` of a script frame: the value found straight into the frame's result when the
// map is a map's reference, else through ds_map_find_value (and its errors).
RValue* TextManager_ReturnFound(qfl::ScriptFrame& frame, const RValue& map, const RValue& key)
{
    if (qfl::MapFindValue(frame.Result(), map, key)) return frame.Result();
    return frame.Return(frame.Call(game::fn::ds_map_find_value, map, key));
}
} // namespace

// function TextManager() constructor {
//     static GetText = ...; static GetTextExt = ...; static GetFont = ...;
//     static SetToNextLocale = ...; static Load = ...; static Destroy = ...;
//     mFont = [fnt_main, fnt_latin, fnt_latin, fnt_latin, fnt_latin, fnt_latin, fnt_latin,
//              fnt_cjk, fnt_cjk, fnt_cjk, fnt_latin, fnt_vi];
//     mRelativeScale = array_create(12, 1.0);
//     mLocale = saveData.locale;
//     mTexts = array_create(12);
//     for (var i = 0; i < 12; i++) mTexts[i] = ds_map_create();
// }
RValue* game::qfl_Script_TextManager(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_TextManager, self, other, result, argc, args);
    cls::TextManager.Prologue(self);
    frame.Line();
    const Asset<AssetKind::Font> fonts[kLocaleCount] = {
        fnt::fnt_main,  fnt::fnt_latin, fnt::fnt_latin, fnt::fnt_latin, fnt::fnt_latin, fnt::fnt_latin,
        fnt::fnt_latin, fnt::fnt_cjk,   fnt::fnt_cjk,   fnt::fnt_cjk,   fnt::fnt_latin, fnt::fnt_vi};
    const RValue fontArray = frame.Call(fn::array_create, qfl::Real(kLocaleCount));
    for (int32_t i = 0; i < kLocaleCount; ++i)
        frame.Call(fn::array_set, fontArray, qfl::Real(i), fonts[i].Ref());
    qfl::Set(self, var::mFont, fontArray);
    frame.Line();
    qfl::Set(self, var::mRelativeScale,
             frame.Call(fn::array_create, qfl::Real(kLocaleCount), qfl::Real(1.0)));
    frame.Line();
    qfl::Set(self, var::mLocale, qfl::Get(qfl::Global(glob::saveData), var::locale));
    frame.Line();
    const RValue texts = frame.Call(fn::array_create, qfl::Real(kLocaleCount));
    for (int32_t i = 0; i < kLocaleCount; ++i)
        frame.Call(fn::array_set, texts, qfl::Real(i), frame.Call(fn::ds_map_create));
    qfl::Set(self, var::mTexts, texts);
    return frame.Return();
}

// static GetText = function(key) { return mTexts[mLocale][? key]; }
RValue* game::qfl_Script_GetText_40_anon_40_100_40_TextManager_40_TextManager(QFLObject* self,
                                                                              QFLObject* other,
                                                                              RValue* result, int32_t argc,
                                                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetText_40_anon_40_100_40_TextManager_40_TextManager, self, other,
                           result, argc, args);
    frame.Line();
    const RValue locale = TextManager_LocaleIndex(qfl::Get(self, var::mLocale));
    const RValue& texts = qfl::Get(self, var::mTexts);
    if (qfl::IsArray(texts))
    {
        // The locale's map read in place: undefined when mTexts is shorter.
        const RValue* map = qfl::ElementAt(texts, static_cast<int32_t>(locale.val));
        return TextManager_ReturnFound(frame, map != nullptr ? *map : g_undefinedRV, frame.Arg(0));
    }
    return TextManager_ReturnFound(frame, TextManager_Map(frame, self, locale), frame.Arg(0));
}

// static GetTextExt = function(key, locale) { return mTexts[locale][? key]; }
RValue* game::qfl_Script_GetTextExt_40_anon_40_200_40_TextManager_40_TextManager(QFLObject* self,
                                                                                 QFLObject* other,
                                                                                 RValue* result, int32_t argc,
                                                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetTextExt_40_anon_40_200_40_TextManager_40_TextManager, self,
                           other, result, argc, args);
    frame.Line();
    const RValue map = TextManager_Map(frame, self, TextManager_LocaleIndex(frame.Arg(1)));
    return TextManager_ReturnFound(frame, map, frame.Arg(0));
}

// static GetFont = function() { return mFont[mLocale]; }
RValue* game::qfl_Script_GetFont_40_anon_40_300_40_TextManager_40_TextManager(QFLObject* self,
                                                                              QFLObject* other,
                                                                              RValue* result, int32_t argc,
                                                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetFont_40_anon_40_300_40_TextManager_40_TextManager, self, other,
                           result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::array_get, qfl::Get(self, var::mFont),
                                   TextManager_LocaleIndex(qfl::Get(self, var::mLocale))));
}

// static SetToNextLocale = function() { mLocale = (mLocale + 1) mod 12; }
// (A locale outside 0..11 counts as 0 here too, so the next one is 1.)
RValue* game::qfl_Script_SetToNextLocale_40_anon_40_400_40_TextManager_40_TextManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SetToNextLocale_40_anon_40_400_40_TextManager_40_TextManager,
                           self, other, result, argc, args);
    frame.Line();
    RValue locale = TextManager_LocaleIndex(qfl::Get(self, var::mLocale));
    const int32_t next = (RValue_ToInt32(&locale) + 1) % kLocaleCount;
    qfl::Set(self, var::mLocale, qfl::Real(next));
    return frame.Return();
}

// static Load = function(fileName) {
//     if (!file_exists(fileName)) throw fileName + " does not exists";
//     var file = file_text_open_read(fileName);
//     file_text_readln(file);
//     while (!file_text_eof(file)) {
//         var line = string_trim_end(file_text_readln(file));
//         line = string_replace_all(line, "\\n", "\n");
//         var fields = string_split_list(line, "|");
//         var key = fields[| 0];
//         for (var i = 0; i < 12; i++) ds_map_set(mTexts[i], key, fields[| i + 1]);
//         ds_list_destroy(fields);
//     }
//     file_text_close(file);
// }
// A blank line gives no key and is passed over.
RValue* game::qfl_Script_Load_40_anon_40_500_40_TextManager_40_TextManager(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Load_40_anon_40_500_40_TextManager_40_TextManager, self, other,
                           result, argc, args);
    const RValue& fileName = frame.Arg(0);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::file_exists, fileName)))
        qfl::Throw(fileName + qfl::Text(" does not exists"));
    frame.Line();
    const RValue file = frame.Call(fn::file_text_open_read, fileName);
    frame.Line();
    frame.Call(fn::file_text_readln, file);
    const RValue texts = qfl::Get(self, var::mTexts);
    RValue maps[kLocaleCount];
    for (int32_t i = 0; i < kLocaleCount; ++i)
        maps[i] = frame.Call(fn::array_get, texts, qfl::Real(i));
    const RValue separator = qfl::Text("|");
    const RValue escape = qfl::Text("\\n");
    const RValue lineFeed = qfl::Text("\n");
    frame.Line();
    while (!qfl::Truth(frame.Call(fn::file_text_eof, file)))
    {
        frame.Line();
        RValue line = frame.Call(fn::string_trim_end, frame.Call(fn::file_text_readln, file));
        frame.Line();
        line = frame.Call(fn::string_replace_all, line, escape, lineFeed);
        frame.Line();
        const RValue fields = TextManager_SplitFields(frame, line, separator);
        frame.Line();
        const RValue count = frame.Call(fn::ds_list_size, fields);
        if (qfl::Greater(count, qfl::Real(0)))
        {
            const RValue key = frame.Call(fn::ds_list_find_value, fields, qfl::Real(0));
            for (int32_t i = 0; i < kLocaleCount; ++i)
                frame.Call(fn::ds_map_set, maps[i], key,
                           frame.Call(fn::ds_list_find_value, fields, qfl::Real(i + 1)));
        }
        frame.Line();
        frame.Call(fn::ds_list_destroy, fields);
    }
    frame.Line();
    frame.Call(fn::file_text_close, file);
    return frame.Return();
}

// static Destroy = function() { for (var i = 0; i < 12; i++) ds_map_destroy(mTexts[i]); }
RValue* game::qfl_Script_Destroy_40_anon_40_600_40_TextManager_40_TextManager(QFLObject* self,
                                                                              QFLObject* other,
                                                                              RValue* result, int32_t argc,
                                                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Destroy_40_anon_40_600_40_TextManager_40_TextManager, self, other,
                           result, argc, args);
    frame.Line();
    for (int32_t i = 0; i < kLocaleCount; ++i)
        frame.Call(fn::ds_map_destroy, TextManager_Map(frame, self, qfl::Real(i)));
    return frame.Return();
}

// function get_text(key) { return textManager.GetText(key); }
// The lookup is made in place first, before the frame, when nothing in the calls could differ.
// The calls are a function of their own, so that the lookup in place saves no registers for them.
namespace
{
[[gnu::noinline]] RValue* TextManager_GetTextByCall(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(game::info::qfl_Script_get_text, self, other, result, argc, args);
    frame.Line();
    return frame.Return(
        frame.CallMember(qfl::Global(game::glob::textManager), game::var::GetText, frame.Arg(0)));
}
} // namespace

RValue* game::qfl_Script_get_text(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                  RValue** args)
{
    result->Clear();
    if (TextManager_GetTextInPlace(result, qfl::ScriptFrame::ArgOf(argc, args, 0))) return result;
    return TextManager_GetTextByCall(self, other, result, argc, args);
}

// function get_text_ext(key, locale = 0) {
//     if (locale == undefined) locale = 0;
//     return textManager.GetTextExt(key, locale);
// }
RValue* game::qfl_Script_get_text_ext(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_text_ext, self, other, result, argc, args);
    frame.Line();
    const RValue locale = qfl::IsUndefined(frame.Arg(1)) ? qfl::Real(0) : frame.Arg(1);
    frame.Line();
    return frame.Return(
        frame.CallMember(qfl::Global(glob::textManager), var::GetTextExt, frame.Arg(0), locale));
}

// function draw_set_font_localized() { draw_set_font(textManager.mFont[textManager.mLocale]); }
RValue* game::qfl_Script_draw_set_font_localized(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_draw_set_font_localized, self, other, result, argc, args);
    frame.Line();
    const RValue manager = qfl::Global(glob::textManager);
    const RValue locale = TextManager_LocaleIndex(qfl::Get(manager, var::mLocale));
    frame.Call(fn::draw_set_font, frame.Call(fn::array_get, qfl::Get(manager, var::mFont), locale));
    return frame.Return();
}

// function get_system_locale() {
//     if (is_targeting_steam()) {
//         var name = <the store client's game language>;
//         for each (name, index) of [["japanese", 9], ["koreana", 10], ["russian", 6], ["german", 2],
//             ["spanish", 3], ["french", 4], ["italian", 5], ["brazilian", 1], ["schinese", 7],
//             ["tchinese", 8], ["vi", 11]]: if (name == that name) return index;
//         return 0;
//     }
//     var language = os_get_language();
//     for each (code, index) of [["ja", 9], ["ko", 10], ["ru", 6], ["de", 2], ["es", 3], ["fr", 4],
//         ["it", 5], ["pt", 1], ["zh", -1], ["vi", 11]]:
//         if (language == code) {
//             if (code == "zh") return string_lower(os_get_region()) == "tw" ? 8 : 7;
//             return index;
//         }
//     return 0;
// }
// This build carries no store extension: its language call is the extension stub, whose answer is
// the empty string, which matches no name.
RValue* game::qfl_Script_get_system_locale(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_system_locale, self, other, result, argc, args);
    struct Entry
    {
        const char* name;
        int64_t locale;
    };
    static const Entry kStoreNames[] = {{"japanese", 9}, {"koreana", 10}, {"russian", 6}, {"german", 2},
                                        {"spanish", 3},  {"french", 4},   {"italian", 5}, {"brazilian", 1},
                                        {"schinese", 7}, {"tchinese", 8}, {"vi", 11}};
    static const Entry kLanguageCodes[] = {{"ja", 9}, {"ko", 10}, {"ru", 6}, {"de", 2},  {"es", 3},
                                           {"fr", 4}, {"it", 5},  {"pt", 1}, {"zh", -1}, {"vi", 11}};
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_steam)))
    {
        frame.Line();
        const RValue name = qfl::Text("");
        for (const Entry& entry : kStoreNames)
            if (qfl::Equal(name, qfl::Text(entry.name))) return frame.Return(RValue::MakeInt64(entry.locale));
        return frame.Return(RValue::MakeInt64(0));
    }
    frame.Line();
    const RValue language = frame.Call(fn::os_get_language);
    for (const Entry& entry : kLanguageCodes)
    {
        if (!qfl::Equal(language, qfl::Text(entry.name))) continue;
        frame.Line();
        if (entry.locale < 0)
        {
            const RValue region = frame.Call(fn::string_lower, frame.Call(fn::os_get_region));
            return frame.Return(RValue::MakeInt64(qfl::Equal(region, qfl::Text("tw")) ? 8 : 7));
        }
        return frame.Return(RValue::MakeInt64(entry.locale));
    }
    return frame.Return(RValue::MakeInt64(0));
}

// scripts/TextManager (top-level code): the file only declares its constructor and functions.
RValue* game::qfl_GlobalScript_TextManager(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_TextManager, self, other, result, argc, args);
    return frame.Return();
}
