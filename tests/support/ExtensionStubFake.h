// The fake of the extensions this platform lacks, for the game's tests. The game calls such an
// extension through the stubs extension_stubfunc_real and extension_stubfunc_string with the call's
// role as the first argument ("gps_sign_in"); for as long as the fake lives it records each stub call
// (role and the arguments after it, on the built-in call recorder), answers a role given a value
// with that value (else the stub's own 0 or ""), and posts the answer maps a test gives as
// asynchronous social events (kind 70), or the desktop store's as store events (kind 69), which the
// next frame delivers. One at a time (it holds the one built-in recorder).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "App/OS_Device.h"
#include "BuiltinRecorder.h"
#include "Support/DS_EventMaps.h"

class ExtensionStubFake
{
  public:
    struct StubCall
    {
        std::string role;
        std::vector<RValue> args; // after the role
        double Real(size_t n) const
        {
            if (n >= args.size()) return 0;
            RValue copy = args[n];
            return RValue_ToReal(&copy);
        }
        std::string Text(size_t n) const { return n < args.size() ? TextOf(args[n]) : std::string(); }
    };
    using MapValue = std::variant<double, std::string>;

    ExtensionStubFake() : m_recorder({"extension_stubfunc_real", "extension_stubfunc_string"})
    {
        for (const char* stub : {"extension_stubfunc_real", "extension_stubfunc_string"})
            m_recorder.Answer(stub,
                              [this](const BuiltinRecorder::Call& call, RValue* result)
                              {
                                  auto value = m_values.find(call.Text(0));
                                  if (value == m_values.end()) return false;
                                  *result = value->second;
                                  return true;
                              });
    }

    // From now on the role answers `value`.
    void Answer(const std::string& role, const RValue& value) { m_values[role] = value; }

    // The stub calls so far, in order.
    std::vector<StubCall> Calls() const
    {
        std::vector<StubCall> calls;
        for (const BuiltinRecorder::Call& call : m_recorder.Calls())
        {
            StubCall stub{call.Text(0), {}};
            for (size_t i = 1; i < call.args.size(); ++i)
                stub.args.push_back(call.args[i]);
            calls.push_back(std::move(stub));
        }
        return calls;
    }
    std::vector<std::string> Roles() const
    {
        std::vector<std::string> roles;
        for (const StubCall& call : Calls())
            roles.push_back(call.role);
        return roles;
    }
    void Clear() { m_recorder.Clear(); }

    // An answer map of the extension, posted as an asynchronous social event.
    static void Post(const std::vector<std::pair<std::string, MapValue>>& entries)
    {
        const int32_t map = Map(entries);
        ASSERT_GE(map, 0);
        AsyncEvent_PostSocial(map);
    }
    // An answer map of the desktop store's extension, posted as an asynchronous store event (69).
    static void PostStore(const std::vector<std::pair<std::string, MapValue>>& entries)
    {
        const int32_t map = Map(entries);
        ASSERT_GE(map, 0);
        AsyncEvent_PostKind(map, 69);
    }

  private:
    static int32_t Map(const std::vector<std::pair<std::string, MapValue>>& entries)
    {
        const int32_t map = Ext_DsMapCreate();
        if (map < 0) return map;
        for (const auto& [key, value] : entries)
        {
            if (const double* real = std::get_if<double>(&value))
                Ext_DsMapAddReal(map, key.c_str(), *real);
            else
                Ext_DsMapAddString(map, key.c_str(), std::get<std::string>(value).c_str());
        }
        return map;
    }

    BuiltinRecorder m_recorder;
    std::map<std::string, RValue> m_values;
};
