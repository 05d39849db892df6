// scripts/MergeCSVState: the developer tool that imports one locale's translation file into the
// text tables (textManager.mTexts, in memory only) and writes all twelve locales out as one text
// table of the text manager's format. The whole job runs in OnEnter, between two file dialogs; the
// state pops itself at its next update.
#include "../Game.h"

namespace
{
// The locale files by locale index 1 to 11 (English, 0, has none).
constexpr const char* kMergeCsvLocaleFiles[] = {"pt_br.csv", "de.csv", "es.csv",    "fr.csv",
                                                "it.csv",    "ru.csv", "zh_cn.csv", "zh_tw.csv",
                                                "ja.csv",    "ko.csv", "vi.csv"};

RValue MergeCsv_Table(const qfl::Frame& frame, const RValue& locale)
{
    return frame.Call(game::fn::array_get, qfl::Get(qfl::Global(game::glob::textManager), game::var::mTexts),
                      locale);
}

// The import of file f into the locale named by its last path component (after position p).
void MergeCsv_Import(qfl::Frame& frame, const RValue& f, const RValue& p, const RValue& files)
{
    using namespace game;
    frame.Line();
    const RValue name = frame.Call(fn::string_copy, f, p + 1, frame.Call(fn::string_length, f) - p);
    frame.Line();
    const RValue file = frame.Call(fn::file_text_open_read, f);
    frame.Line();
    qfl::TryFinally(
        [&]
        {
            while (!qfl::Truth(frame.Call(fn::file_text_eof, file)))
            {
                frame.Line();
                RValue line = frame.Call(fn::file_text_readln, file);
                line = frame.Call(fn::string_replace_all, line, qfl::Text("\\n"), qfl::Text("\n"));
                line = frame.Call(fn::string_replace, line, qfl::Text(","), qfl::Text("|"));
                line = frame.Call(fn::string_replace_all, line, qfl::Text("\""), qfl::Text(""));
                line = frame.Call(fn::string_trim_end, line);
                frame.Line();
                const RValue parts = frame.Call(qfl_Script_string_split_list, line, qfl::Text("|"));
                const RValue key = frame.Call(fn::ds_list_find_value, parts, qfl::Real(0));
                const RValue text = frame.Call(fn::ds_list_find_value, parts, qfl::Real(1));
                frame.Line();
                frame.Call(fn::ds_map_set,
                           MergeCsv_Table(frame, frame.Call(fn::ds_map_find_value, files, name)), key, text);
                frame.Line();
                frame.Call(fn::ds_list_destroy, parts);
            }
            return qfl::Flow::Next;
        },
        [&]
        {
            frame.Line();
            frame.Call(fn::file_text_close, file);
            return qfl::Flow::Next;
        });
}

// The merged table into file g.
void MergeCsv_Export(qfl::Frame& frame, const RValue& g)
{
    using namespace game;
    frame.Line();
    const RValue file = frame.Call(fn::file_text_open_write, g);
    frame.Call(fn::file_text_write_string, file, qfl::Text("|en|br|de|es|fr|it|ru|cn|tw|jp|kr|vi"));
    frame.Call(fn::file_text_writeln, file);
    frame.Line();
    const RValue english = MergeCsv_Table(frame, qfl::Real(0));
    const RValue n = frame.Call(fn::ds_map_size, english);
    RValue key = frame.Call(fn::ds_map_find_first, english);
    for (RValue i = qfl::Real(0); qfl::Less(i, n); i += 1)
    {
        frame.Line();
        frame.Call(fn::file_text_write_string, file, key);
        frame.Call(fn::file_text_write_string, file, qfl::Text("|"));
        for (RValue j = qfl::Real(0); qfl::LessEqual(j, qfl::Real(11)); j += 1)
        {
            frame.Line();
            RValue t = frame.Call(fn::ds_map_find_value, MergeCsv_Table(frame, j), key);
            t = frame.Call(fn::string_replace_all, t, qfl::Text("\n"), qfl::Text("\\n"));
            frame.Call(fn::file_text_write_string, file, t);
            if (qfl::Less(j, qfl::Real(11))) frame.Call(fn::file_text_write_string, file, qfl::Text("|"));
        }
        frame.Line();
        frame.Call(fn::file_text_writeln, file);
        key = frame.Call(fn::ds_map_find_next, english, key);
    }
    frame.Line();
    frame.Call(fn::file_text_close, file);
}
} // namespace

// function MergeCSVState() : GameState() constructor {
//     mName = "MergeCSVState";
//     static OnEnter = function() { ... };
//     static OnUpdate = function(_dt) { gameStateManager.PopState(); };
// }
RValue* game::qfl_Script_MergeCSVState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MergeCSVState, self, other, result, argc, args);
    cls::MergeCSVState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("MergeCSVState"));
    return frame.Return();
}

// static OnEnter = function() {
//     var f = get_open_filename("CSV file|*.csv", "");
//     if (f == "") return;
//     var files = ds_map_create();
//     ds_map_set(files, "pt_br.csv", 1); ... ds_map_set(files, "vi.csv", 11);
//     var p = string_last_pos("\\", f);
//     try {
//         if (p != 0) {
//             var name = string_copy(f, p + 1, string_length(f) - p);
//             var file = file_text_open_read(f);
//             try {
//                 while (!file_text_eof(file)) {
//                     var line = file_text_readln(file);
//                     line = string_replace_all(line, "\\n", "\n");
//                     line = string_replace(line, ",", "|");
//                     line = string_replace_all(line, "\"", "");
//                     line = string_trim_end(line);
//                     var parts = string_split_list(line, "|");
//                     ds_map_set(textManager.mTexts[files[? name]], parts[| 0], parts[| 1]);
//                     ds_list_destroy(parts);
//                 }
//             } finally { file_text_close(file); }
//         }
//     } finally { ds_map_destroy(files); }
//     var g = get_save_filename("CSV file|*.csv", "");
//     if (g == "") return;
//     <the merged table into g>
// }
// A file of no locale (English, or another name) stops the import with the script error of its
// index; the file is closed and the table destroyed on that way out too.
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_MergeCSVState_40_MergeCSVState(QFLObject* self,
                                                                                  QFLObject* other,
                                                                                  RValue* result,
                                                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_MergeCSVState_40_MergeCSVState, self,
                           other, result, argc, args);
    frame.Line();
    const RValue f = frame.Call(fn::get_open_filename, qfl::Text("CSV file|*.csv"), qfl::Text(""));
    if (qfl::Equal(f, qfl::Text(""))) return frame.Return();
    frame.Line();
    const RValue files = frame.Call(fn::ds_map_create);
    double index = 1;
    for (const char* name : kMergeCsvLocaleFiles)
        frame.Call(fn::ds_map_set, files, qfl::Text(name), qfl::Real(index++));
    frame.Line();
    const RValue p = frame.Call(fn::string_last_pos, qfl::Text("\\"), f);
    qfl::TryFinally(
        [&]
        {
            if (qfl::NotEqual(p, qfl::Real(0))) MergeCsv_Import(frame, f, p, files);
            return qfl::Flow::Next;
        },
        [&]
        {
            frame.Line();
            frame.Call(fn::ds_map_destroy, files);
            return qfl::Flow::Next;
        });
    frame.Line();
    const RValue g = frame.Call(fn::get_save_filename, qfl::Text("CSV file|*.csv"), qfl::Text(""));
    if (qfl::Equal(g, qfl::Text(""))) return frame.Return();
    MergeCsv_Export(frame, g);
    return frame.Return();
}

// static OnUpdate = function(_dt) { gameStateManager.PopState(); }
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_MergeCSVState_40_MergeCSVState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_200_40_MergeCSVState_40_MergeCSVState, self,
                           other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    return frame.Return();
}

// static OnEvent = function(message) {}
// Every state of the stack hears the bus messages that reach it.
RValue* game::qfl_Script_OnEvent_40_anon_40_900_40_MergeCSVState_40_MergeCSVState(QFLObject* self,
                                                                                  QFLObject* other,
                                                                                  RValue* result,
                                                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_900_40_MergeCSVState_40_MergeCSVState, self,
                           other, result, argc, args);
    return frame.Return();
}

// scripts/MergeCSVState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_MergeCSVState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_MergeCSVState, self, other, result, argc, args);
    return frame.Return();
}
