// What the cloud-save handlers share: the record a cloud text holds, read as save.dat is read
// (parsed, upgraded, checked), the text of a caught error, and the failure message struct.
#pragma once

#include "../Game.h"

namespace cloudsave
{
// var copy = json_parse(text); HandleSaveDataVersionUpgrade(copy); repair_savedata(copy, "cloud save");
// A text that is no JSON or no record throws, for the caller's catch.
inline RValue Record(const qfl::Frame& frame, const RValue& text)
{
    using namespace game;
    const RValue copy = frame.Call(fn::json_parse, text);
    if (!qfl::Truth(frame.Call(fn::is_struct, copy)))
        qfl::Throw(qfl::Text("the cloud data is no save record"));
    frame.Call(qfl_Script_HandleSaveDataVersionUpgrade, copy);
    frame.Call(qfl_Script_repair_savedata, copy, qfl::Text("cloud save"));
    return copy;
}

// json_parse(json_stringify(record)): a copy of the record that shares nothing with it.
inline RValue Copy(const qfl::Frame& frame, const RValue& record)
{
    using namespace game;
    return frame.Call(fn::json_parse, frame.Call(fn::json_stringify, record));
}

// The text of a caught error: its message when it has one.
inline RValue ErrorText(const qfl::Frame& frame, const RValue& error)
{
    using namespace game;
    if (qfl::Truth(frame.Call(fn::is_struct, error)) &&
        qfl::Truth(frame.Call(fn::variable_struct_exists, error, qfl::Text("message"))))
        return frame.Call(fn::string, qfl::Get(error, var::message));
    return frame.Call(fn::string, error);
}

// { msg: text }
inline RValue Message(const RValue& text)
{
    RValue made;
    QFLObject* message = RValue_NewStruct(&made);
    Struct_InitPlain(message);
    qfl::Set(message, game::var::msg, text);
    return made;
}

// The record of a cloud text, or undefined with *failure set to the parser's message.
inline RValue TryRecord(const qfl::Frame& frame, const RValue& text, RValue* failure)
{
    RValue copy;
    qfl::TryCatch([&] { copy = Record(frame, text); },
                  [&](const RValue& e) { *failure = ErrorText(frame, e); });
    return copy;
}
} // namespace cloudsave
