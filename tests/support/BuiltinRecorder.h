// The built-in call recorder for the game's tests: for as long as it lives, the named built-ins'
// table entries are swapped (Code_Function_Replace) for a shim that logs the entry's name and its
// arguments, then calls the kept original or, for a name given a scripted value or an answerer,
// returns what that gives instead. Compiled game code reaches every built-in through the table, so its calls
// are seen as it makes them. All entries are restored when the recorder ends. One recorder at a time.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "ScriptTest.h"

class BuiltinRecorder
{
  public:
    struct Call
    {
        std::string name;
        std::vector<RValue> args;

        double Real(size_t n) const
        {
            if (n >= args.size()) return 0;
            RValue copy = args[n];
            return RValue_ToReal(&copy);
        }
        std::string Text(size_t n) const { return n < args.size() ? TextOf(args[n]) : std::string(); }
    };

    explicit BuiltinRecorder(const std::vector<std::string>& names)
    {
        EXPECT_EQ(Active(), nullptr) << "one built-in recorder at a time";
        Active() = this;
        for (const std::string& name : names)
        {
            int32_t id = -1;
            if (!Code_Function_Find(name.c_str(), &id) || id < 0 || id >= Code_Function_Count())
            {
                ADD_FAILURE() << "no built-in named " << name;
                continue;
            }
            const char* entryName = nullptr;
            BuiltinFunction original = nullptr;
            Code_Function_GetEntry(id, &entryName, &original, nullptr);
            if (original == Shim) continue; // named twice
            m_originals[name] = original;
            Code_Function_Replace(entryName, Shim);
        }
    }
    ~BuiltinRecorder()
    {
        for (const auto& [name, original] : m_originals)
            Code_Function_Replace(name.c_str(), original);
        Active() = nullptr;
    }
    BuiltinRecorder(const BuiltinRecorder&) = delete;
    BuiltinRecorder& operator=(const BuiltinRecorder&) = delete;

    // From now on the recorded built-in `name` returns `value` instead of running.
    void Script(const std::string& name, const RValue& value) { m_scripted[name] = value; }

    // From now on each call of the recorded built-in `name` is offered to `answer` first: when it
    // returns true, the result it set is the call's result; otherwise the call goes on as above.
    using Answerer = std::function<bool(const Call& call, RValue* result)>;
    void Answer(const std::string& name, Answerer answer) { m_answers[name] = std::move(answer); }

    const std::vector<Call>& Calls() const { return m_calls; }
    // The calls of one built-in, in order.
    std::vector<Call> CallsOf(const std::string& name) const
    {
        std::vector<Call> calls;
        for (const Call& call : m_calls)
            if (call.name == name) calls.push_back(call);
        return calls;
    }
    // The names of all calls, in order.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Call& call : m_calls)
            names.push_back(call.name);
        return names;
    }
    void Clear() { m_calls.clear(); }

  private:
    static BuiltinRecorder*& Active()
    {
        static BuiltinRecorder* active = nullptr;
        return active;
    }

    // The entry now running names itself through the current built-in pointer.
    static void Shim(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
    {
        BuiltinRecorder* recorder = Active();
        const char* name = Code_Function_GetName(g_pCurrentBuiltin);
        if (recorder == nullptr) return;
        Call call{name, {}};
        for (int32_t i = 0; i < argc; ++i)
            call.args.push_back(args[i]);
        recorder->m_calls.push_back(std::move(call));
        auto answer = recorder->m_answers.find(name);
        if (answer != recorder->m_answers.end() && answer->second &&
            answer->second(recorder->m_calls.back(), result))
            return;
        auto scripted = recorder->m_scripted.find(name);
        if (scripted != recorder->m_scripted.end())
        {
            *result = scripted->second;
            return;
        }
        auto original = recorder->m_originals.find(name);
        if (original != recorder->m_originals.end() && original->second != nullptr)
            original->second(result, self, other, argc, args);
    }

    std::map<std::string, BuiltinFunction> m_originals;
    std::map<std::string, RValue> m_scripted;
    std::map<std::string, Answerer> m_answers;
    std::vector<Call> m_calls;
};
