// A recording game-service extension class for the game's tests: for as long as it lives, the
// registered class "GameCenter" keeps its methods' selectors and argument encodings, but each method
// records its name and arguments and answers the value scripted for it. A method with no scripted
// value answers 1 (the service's calls answer at once) without reaching the local service, or, on a
// recorder made to pass calls through, runs the real method on the local service. The class is
// replaced in place, so the running game's extension object answers through it; the real methods
// come back when the recorder ends.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "Extension/Extension_ClassRegistry.h"

class GameCenterRecorder
{
  public:
    struct Call
    {
        std::string name;
        std::vector<std::variant<double, std::string>> args;
        double Real(size_t n) const
        {
            const double* real = n < args.size() ? std::get_if<double>(&args[n]) : nullptr;
            return real != nullptr ? *real : -999;
        }
        std::string Text(size_t n) const
        {
            const std::string* text = n < args.size() ? std::get_if<std::string>(&args[n]) : nullptr;
            return text != nullptr ? *text : "<none>";
        }
    };

    // `className` names another registered extension class to record the same way ("GoogleMobileAdsQF").
    explicit GameCenterRecorder(bool passThrough = false, const char* className = "GameCenter")
    {
        const ExtensionClass* real = ExtensionClassRegistry::Find(className);
        EXPECT_NE(real, nullptr) << "the extension class " << className << " is registered";
        if (real == nullptr) return;
        m_saved = std::make_unique<ExtensionClass>(*real);
        ExtensionClass recording = *real;
        for (ExtensionMethod& method : recording.methods)
        {
            const std::string name = method.selector.substr(0, method.selector.find(':'));
            const std::vector<std::string> encodings = method.argumentEncodings;
            ExtensionMethodInvoker original = passThrough ? method.invoke : ExtensionMethodInvoker();
            method.invoke = [this, name, encodings, original](ExtensionClassObject& self,
                                                              const std::vector<ExtensionArgument>& args,
                                                              ExtensionResult& result)
            {
                Call call{name, {}};
                for (size_t i = 0; i < args.size(); ++i)
                {
                    const std::string& encoding = i < encodings.size() ? encodings[i] : "d";
                    if (encoding == "@" || encoding == "*")
                        call.args.emplace_back(args[i].text);
                    else if (encoding == "d" || encoding == "f")
                        call.args.emplace_back(args[i].real);
                    else if (encoding == "I" || encoding == "L" || encoding == "S" || encoding == "C")
                        call.args.emplace_back(static_cast<double>(args[i].unsignedInteger));
                    else
                        call.args.emplace_back(static_cast<double>(args[i].integer));
                }
                if (m_log != nullptr) m_log->push_back("gc:" + call.name);
                m_calls.push_back(std::move(call));
                auto scripted = m_results.find(name);
                if (scripted != m_results.end())
                    result.real = scripted->second;
                else if (original)
                    original(self, args, result);
                else
                    result.real = 1;
            };
        }
        ExtensionClassRegistry::Register(std::move(recording));
    }
    ~GameCenterRecorder()
    {
        if (m_saved != nullptr) ExtensionClassRegistry::Register(std::move(*m_saved));
    }
    GameCenterRecorder(const GameCenterRecorder&) = delete;
    GameCenterRecorder& operator=(const GameCenterRecorder&) = delete;

    // From now on the method `name` ("GameCenter_PresentView_Default") answers `value`.
    void Answer(const std::string& name, double value) { m_results[name] = value; }
    // ... and from now on again as the recorder was made to.
    void Unscript(const std::string& name) { m_results.erase(name); }
    const std::vector<Call>& Calls() const { return m_calls; }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Call& call : m_calls)
            names.push_back(call.name);
        return names;
    }
    void Clear() { m_calls.clear(); }
    // From now on each call also adds "gc:<name>" to `log` (null: no more).
    void LogTo(std::vector<std::string>* log) { m_log = log; }

  private:
    std::unique_ptr<ExtensionClass> m_saved;
    std::vector<Call> m_calls;
    std::map<std::string, double> m_results;
    std::vector<std::string>* m_log = nullptr;
};
