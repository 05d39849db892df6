// A game of assembled byte code loaded through the real path (CODE, VARI, SCPT, FUNC and the two
// passes), with a few test built-ins registered before the engine's internal ones:
//   test_arg(n)      argument n of the values the test set (TestArgs())
//   test_raise(text) raises the script error text
//   test_perform(id) runs script id through Script_Perform with self and other of the call
//   test_count()     counts its calls (TestCalls())
//   test_myarg(n)    argument n of the running byte-code function
//   test_argkinds()  the kinds of the running function's arguments, as "0,5,5"
//   test_smash_frame() overwrites the guard word of the running byte-code function's frame record
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectCleanup.h"

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/GC_Bookkeeping.h"
#include "Code/Code_Running.h"
#include "Code/Code_Script.h"
#include "Code/Code_String.h"
#include "Code/VM_Exec.h"
#include "Code/VM_Internal.h"
#include "Code/Code_Variable.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Parse.h"
#include "DataFile/ByteCodeAssembler.h"
#include "DataFile/ByteCodeLoad.h"
#include "DataFile/GameLoad.h"
#include "Function/Function_Internal.h"
#include "Object/JS_Object.h"
#include "Quillfire.h"
#include "Runner/Runner_Code.h"
#include "Runner/Runner_Load.h"
#include "Runner/Runner_Scripts.h"

namespace bytecodegame
{
inline std::vector<RValue>& TestArgs()
{
    static std::vector<RValue> args;
    return args;
}
inline int& TestCalls()
{
    static int calls = 0;
    return calls;
}

inline void TestArg(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const int32_t n = argc > 0 ? RValue_ToInt32(&args[0]) : 0;
    if (n >= 0 && n < static_cast<int32_t>(TestArgs().size())) *result = TestArgs()[static_cast<size_t>(n)];
}
inline void TestRaise(RValue*, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    KQError("%s", argc > 0 && (args[0].kind & KIND_MASK) == VALUE_STRING ? RValue_StringText(&args[0]) : "raised");
}
inline void TestPerform(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    const int32_t id = argc > 0 ? RValue_ToInt32(&args[0]) : -1;
    Script_Perform(id, self, other, 0, result, nullptr);
}
inline void TestCount(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->SetReal(++TestCalls());
}

inline void TestMyArg(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const int32_t n = argc > 0 ? RValue_ToInt32(&args[0]) : 0;
    if (n >= 0 && n < g_VMArgumentCount) *result = g_pVMArguments[n];
}
inline void TestArgKinds(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    std::string kinds;
    for (int32_t i = 0; i < g_VMArgumentCount; ++i)
        kinds += (i > 0 ? "," : "") + std::to_string(g_pVMArguments[i].kind & KIND_MASK);
    RValue_SetString(result, kinds.c_str());
}

inline void TestSmashFrame(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    if (VM_CurrentFrame != nullptr && VM_CurrentFrame->frame != nullptr) VM_CurrentFrame->frame->canary = 0;
}

inline void RegisterTestBuiltins()
{
    Code_Function_Add("test_myarg", TestMyArg, 1);
    Code_Function_Add("test_argkinds", TestArgKinds, 0);
    Code_Function_Add("test_arg", TestArg, 1);
    Code_Function_Add("test_raise", TestRaise, 1);
    Code_Function_Add("test_perform", TestPerform, 1);
    Code_Function_Add("test_count", TestCount, 0);
    Code_Function_Add("test_smash_frame", TestSmashFrame, 0);
}
class ByteCodeGame : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Quillfire_MarkMainThread();
        datafile::FreeByteCodeGame();
        RValue self;
        JS_NewObject(&self);
        m_self = self.pObj;
        TestCalls() = 0;
    }
    void TearDown() override
    {
        TestArgs().clear();
        datafile::FreeByteCodeGame();
        datafile::RemoveLoadHooks();
        Code_SetRunning(false);
        // The game's global object goes with it (it is a collector root).
        GC_RemoveRoot(g_pGlobal);
        JS_SetGlobal(nullptr);
        // Freeing the game freed the variable name map too; the tests after this one take it for
        // granted (without it script errors go to the error box instead of being thrown).
        if (!Code_Variable_MapExists()) Code_Variable_Init(0, 0, 0);
    }

    // Builds and loads the game; false when a pass failed.
    bool Load(const datafile::AssembledGame& game)
    {
        m_file = game.Build();
        return datafile::LoadByteCodeGame(m_file, RegisterTestBuiltins);
    }
    // One script "qfl_Script_<name>" of that text.
    bool LoadScript(const std::string& name, const std::string& text, uint32_t locals = 0, uint32_t args = 0)
    {
        datafile::AssembledGame game;
        game.functions.push_back({"qfl_Script_" + name, text, locals, args});
        return Load(game);
    }

    // Runs the script of that name (without "qfl_Script_") through Script_Perform.
    RValue Run(const std::string& name, std::vector<RValue> args = {})
    {
        RValue result;
        const int32_t id = Script_FindId(name.c_str());
        EXPECT_GE(id, 0) << name;
        Script_Perform(id, m_self, m_self, static_cast<int32_t>(args.size()), &result, args.data());
        return result;
    }
    // The error text that running the script raises ("" when none).
    std::string ErrorOfRun(const std::string& name, std::vector<RValue> args = {}, RValue* result = nullptr)
    {
        try
        {
            RValue r = Run(name, std::move(args));
            if (result != nullptr) *result = r;
        }
        catch (const KQQFLException& e)
        {
            return e.Message();
        }
        return "";
    }
    // Runs the script into *result. Where `expectedError` is given the run must raise a message
    // holding it; true when the run went through cleanly and its result is there to check.
    bool RunsCleanly(const std::string& name, const char* expectedError, RValue* result)
    {
        const std::string error = ErrorOfRun(name, {}, result);
        if (expectedError != nullptr)
        {
            EXPECT_NE(error.find(expectedError), std::string::npos) << error;
            return false;
        }
        EXPECT_EQ(error, "");
        return error.empty();
    }
    // A result of the expected kind and value: text, int32 or real.
    static void ExpectValue(const RValue& r, const RValue& expected)
    {
        ASSERT_EQ(r.kind, expected.kind);
        if ((r.kind & KIND_MASK) == VALUE_STRING)
            EXPECT_STREQ(RValue_StringText(&r), RValue_StringText(&expected));
        else if ((r.kind & KIND_MASK) == VALUE_INT32)
            EXPECT_EQ(r.v32, expected.v32);
        else
            EXPECT_EQ(r.val, expected.val);
    }

    std::vector<uint8_t> m_file;
    QFLObject* m_self = nullptr;
};
} // namespace bytecodegame
