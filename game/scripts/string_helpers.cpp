// scripts/string_helpers: the two string splitters, one into a new list at a one-character
// separator, one into a new array of the words between single spaces. Every separator found ends a
// piece, so adjacent separators and a final one give empty pieces.
#include "../Game.h"

// function string_split_list(text, separator) {
//     var list = ds_list_create();
//     if (text == "") return list;
//     var n = string_count(separator, text) + 1;
//     for (var i = 0; i < n; i++) {
//         var pos = string_pos(separator, text) - 1;
//         if (pos == -1) pos = string_length(text);
//         ds_list_set(list, i, string_copy(text, 1, pos));
//         text = string_copy(text, pos + 2, string_length(text) - pos);
//     }
//     return list;
// }
RValue* game::qfl_Script_string_split_list(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_string_split_list, self, other, result, argc, args);
    RValue text = frame.Arg(0);
    const RValue& separator = frame.Arg(1);
    frame.Line();
    const RValue list = frame.Call(fn::ds_list_create);
    frame.Line();
    if (qfl::Equal(text, qfl::Text(""))) return frame.Return(list);
    frame.Line();
    const RValue n = frame.Call(fn::string_count, separator, text) + 1;
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, n); ++i)
    {
        frame.Line();
        RValue pos = frame.Call(fn::string_pos, separator, text) - 1;
        frame.Line();
        if (qfl::Equal(pos, qfl::Real(-1))) pos = frame.Call(fn::string_length, text);
        frame.Line();
        frame.Call(fn::ds_list_set, list, i, frame.Call(fn::string_copy, text, qfl::Real(1), pos));
        frame.Line();
        text = frame.Call(fn::string_copy, text, pos + 2, frame.Call(fn::string_length, text) - pos);
    }
    frame.Line();
    return frame.Return(list);
}

// function to_string_array(text) {
//     var words = [];
//     var i = 0;
//     while (true) {
//         var pos = string_pos(" ", text);
//         if (pos == 0) {
//             words[i] = string_copy(text, 1, string_length(text));
//             break;
//         }
//         words[i] = string_copy(text, 1, pos - 1);
//         i++;
//         text = string_copy(text, pos + 1, string_length(text) - pos);
//     }
//     return words;
// }
RValue* game::qfl_Script_to_string_array(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_to_string_array, self, other, result, argc, args);
    RValue text = frame.Arg(0);
    const RValue space = qfl::Text(" ");
    frame.Line();
    const RValue words = frame.Call(fn::array_create, qfl::Real(0));
    frame.Line();
    RValue i = qfl::Real(0);
    frame.Line();
    while (true)
    {
        frame.Line();
        const RValue pos = frame.Call(fn::string_pos, space, text);
        frame.Line();
        if (qfl::Equal(pos, qfl::Real(0)))
        {
            frame.Line();
            frame.Call(fn::array_set, words, i,
                       frame.Call(fn::string_copy, text, qfl::Real(1), frame.Call(fn::string_length, text)));
            frame.Line();
            break;
        }
        frame.Line();
        frame.Call(fn::array_set, words, i, frame.Call(fn::string_copy, text, qfl::Real(1), pos - 1));
        frame.Line();
        ++i;
        frame.Line();
        text = frame.Call(fn::string_copy, text, pos + 1, frame.Call(fn::string_length, text) - pos);
    }
    frame.Line();
    return frame.Return(words);
}

// scripts/string_helpers (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_string_helpers(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_string_helpers, self, other, result, argc, args);
    return frame.Return();
}
