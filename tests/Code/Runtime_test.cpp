/*
 * Checks three parts of the runtime layer against a small hand-made script table: the count of
 * pending `new` calls with the prototype links it guards, the static struct cached for each
 * script, and method values made from compiled functions. The fixture rebuilds two script records
 * before each case. A script's id is 100000 plus its index, so the cases reach the records as
 * 100000 and 100001. Script table, pending count and error mark are global state, hence the
 * clearing on both sides of a case. The last case needs no scripts and covers string helpers, the
 * bounded text output and the stack block pool.
 */
#include <gtest/gtest.h>

#include "ScriptTest.h"

#include <string>

#include "Code/Code_Code.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Script.h"
#include "Code/Code_Value.h"
#include "Code/VM_Exec.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "ObjectCleanup.h"
#include "Platform/MemoryManager.h"

namespace
{
const std::string kDirectCall =
    "calling a constructor directly - constructors should only be called using new\n";

// What matters about these three functions is their address, by which a script record is found.
// Two appear in the table below; the third is in no record, which gives the lookup a function it
// cannot find.
RValue* Constructor(QFLObject*, QFLObject*, RValue* result, int32_t, RValue**)
{
    return result;
}
RValue* Plain(QFLObject*, QFLObject*, RValue* result, int32_t, RValue**)
{
    return result;
}
RValue* Unlisted(QFLObject*, QFLObject*, RValue* result, int32_t, RValue**)
{
    return result;
}

// Entry order fixes the script indexes, since the fixture adds one record per entry in turn.
// Records keep pointers into this array, so it has to outlive them.
CompiledFunctionEntry g_entries[] = {
    {"qfl_Script_Vector", reinterpret_cast<CompiledFunctionPointer>(&Constructor), nullptr},
    {"qfl_Script_helper", reinterpret_cast<CompiledFunctionPointer>(&Plain), nullptr},
};

QFLObject* NewStruct()
{
    RValue v;
    return RValue_NewStruct(&v);
}

// Script 0 is the constructor "qfl_Script_Vector", script 1 the ordinary "qfl_Script_helper".
class Runtime : public ::testing::Test
{
  protected:
    // Also called in the middle of a case to refill a freed table, so it must not assume a fresh
    // fixture.
    void SetUp() override
    {
        Script_Free();
        // Prototypes made under an earlier case's name map hold their members under its slots.
        Script_ForgetPrototypes();
        for (int32_t i = 0; i < 2; ++i)
        {
            auto* record = new CScript(g_entries[i].name);
            record->m_compiled = &g_entries[i];
            // The top bit of the flags marks a constructor. Only script 0 has it, and method
            // values made from its function are expected to carry OBJECT_FLAG_CONSTRUCTOR.
            if (i == 0) record->m_flags = static_cast<int32_t>(0x80000000u);
            Script_Add(record);
        }
        Code_ClearPendingNew();
    }
    void TearDown() override
    {
        Script_Free();
        Code_ClearPendingNew();
        // The mark outlives the quiet scope that set it, so without this it would reach the next
        // case.
        Error_ClearMarked();
    }
};
} // namespace

TEST_F(Runtime, ConstructorsRunOnlyUnderNew)
{
    QFLObject* statics = Code_GetStaticStruct(100000);
    QFLObject* built = NewStruct();

    // Each pending `new` lets one constructor through and the count returns to where it was.
    Code_BeginNew();
    // Two are pending now; the two prologues below take the count 2, 1, 0.
    Code_BeginNew();
    EXPECT_EQ(ErrorOf([&] { Code_ConstructorPrologue(built, statics); }), "");
    EXPECT_EQ(g_PendingNewCount, 1);
    EXPECT_EQ(ErrorOf([&] { Code_ConstructorPrologue(NewStruct(), statics); }), "");
    EXPECT_EQ(g_PendingNewCount, 0);
    EXPECT_EQ(built->m_prototype, statics);

    // A direct call is refused once; the count stays at 0 and a later `new` works.
    QFLObject* direct = NewStruct();
    // A refusal must come before the prototype is linked and must not lower the count. At -1, the
    // next Code_BeginNew would only bring it back to 0.
    EXPECT_EQ(ErrorOf([&] { Code_ConstructorPrologue(direct, statics); }), kDirectCall);
    EXPECT_EQ(g_PendingNewCount, 0);
    EXPECT_EQ(direct->m_prototype, nullptr);
    Code_BeginNew();
    EXPECT_EQ(ErrorOf([&] { Code_ConstructorPrologue(direct, statics); }), "");
    EXPECT_EQ(direct->m_prototype, statics);

    // With script errors only marked, the struct still gets its prototype.
    QFLObject* quiet = NewStruct();
    {
        ErrorQuietScope scope;
        Code_ConstructorPrologue(quiet, statics);
    }
    EXPECT_TRUE(Error_IsMarked());
    EXPECT_EQ(quiet->m_prototype, statics);
    EXPECT_EQ(g_PendingNewCount, 0);

    // Compiled constructors link their static struct under the parent's.
    QFLObject* parent = Code_GetStaticStruct(100001);
    QFLObject* child = NewStruct();
    // Makes a chain of two links, child to statics to parent, so the shared static struct itself
    // is changed, not just the child.
    JS_LinkPrototypes(child, statics, parent);
    EXPECT_EQ(child->m_prototype, statics);
    EXPECT_EQ(statics->m_prototype, parent);
}

TEST_F(Runtime, StaticStructsAreMadeOnceAndCached)
{
    // The ids sit on both sides of the valid range: with two scripts, 100000 and 100001 exist,
    // while 99999 and 100002 are just outside it. A bare index such as 0 is not accepted as an id.
    struct Case
    {
        int32_t id;
        bool exists;
        const char* className;
    } cases[] = {
        {0, false, nullptr},
        {99999, false, nullptr},
        {100000, true, "qfl_Script_Vector"},
        {100001, true, "qfl_Script_helper"},
        {100002, false, nullptr},
        {-1, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        QFLObject* first = Code_GetStaticStruct(c.id);
        EXPECT_EQ(first != nullptr, c.exists);
        // For an id without a script this compares null with null, so a failed lookup has to fail
        // again the second time.
        EXPECT_EQ(Code_GetStaticStruct(c.id), first);
        if (first == nullptr) continue;
        EXPECT_STREQ(first->m_className, c.className);
        EXPECT_TRUE(first->IsMethod());
        EXPECT_TRUE(GC_IsRoot(first));
        EXPECT_EQ(Script_GetRecord(c.id - 100000)->m_staticStruct, first);
    }

    // An index without a script record is looked for among the code objects.
    CCode code(7, 0);
    // Code index 7 answers to id 100007, as the table holds only indexes 0 and 1. The struct takes
    // its class name from the code object and is cached there.
    code.m_pName = "qfl_Script_loose";
    QFLObject* loose = Code_GetStaticStruct(100007);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(code.m_pStaticStruct, loose);
    EXPECT_STREQ(loose->m_className, "qfl_Script_loose");

    // The cache goes with the script table.
    QFLObject* before = Code_GetStaticStruct(100000);
    Script_Free();
    EXPECT_EQ(Code_GetStaticStruct(100000), nullptr);
    SetUp();
    QFLObject* after = Code_GetStaticStruct(100000);
    EXPECT_NE(after, nullptr);
    // `before` is compared only as an address; it is not read after the table was freed.
    EXPECT_NE(after, before);
}

TEST_F(Runtime, MethodValuesOfCompiledEntries)
{
    QFLObject* owner = NewStruct();
    struct Case
    {
        CompiledScriptFunction function;
        QFLObject* self;
        bool constructor;
        int32_t script; // -1: no record
        const char* text;
    } cases[] = {
        {&Constructor, nullptr, true, 0, "function Vector"},
        {&Plain, owner, false, 1, "function helper"},
        {&Unlisted, owner, false, -1, "function"},
    };
    // The text drops the "qfl_Script_" prefix, so "qfl_Script_helper" reads "function helper".
    // Without a record there is no name and just "function" is left.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        RValue value;
        auto* method = static_cast<QFLMethod*>(RValue_NewMethod(&value, c.function, c.self));
        EXPECT_EQ(value.Kind(), VALUE_OBJECT);
        EXPECT_EQ(value.pObj, method);
        EXPECT_EQ(method->m_compiled, c.function);
        EXPECT_EQ((method->m_flags & OBJECT_FLAG_CONSTRUCTOR) != 0, c.constructor);
        if (c.self != nullptr)
        {
            EXPECT_EQ(method->m_boundSelf.Kind(), VALUE_OBJECT);
            EXPECT_EQ(method->m_boundSelf.pObj, c.self);
        }
        else
            EXPECT_EQ(method->m_boundSelf.kind, VALUE_UNSET);
        // The construction prototype is the script's static struct.
        EXPECT_EQ(method->m_constructPrototype,
                  c.script < 0 ? nullptr : Code_GetStaticStruct(100000 + c.script));
        EXPECT_EQ(TextOf(value), c.text);
    }
    EXPECT_EQ(Script_FindByFunction(reinterpret_cast<CompiledFunctionPointer>(&Plain)), Script_GetRecord(1));
    EXPECT_EQ(Script_FindByFunction(nullptr), nullptr);
}

TEST_F(Runtime, TextCopiesLengthsAndTheBufferOutput)
{
    struct Length
    {
        const char* buffer;
        int32_t n;
        int32_t length;
    } lengths[] = {{"abc", 10, 3}, {"abcdef", 4, 4}, {"", 5, 0}, {"abc", 0, 0}, {nullptr, 8, 0}};
    // The result is the smaller of the limit and the text's length: 3 for "abc" within 10, 4 for
    // "abcdef" within 4. The message replaces a null buffer, which must not be streamed as text.
    for (const Length& l : lengths)
        EXPECT_EQ(Str_BoundedLength(l.buffer, l.n), l.length) << (l.buffer ? l.buffer : "null") << " " << l.n;

    EXPECT_EQ(VM_StrDup(nullptr), nullptr);
    char* copy = VM_StrDup("copied text");
    EXPECT_STREQ(copy, "copied text");
    VM_Free(copy);

    BufferOutput output(16);
    EXPECT_TRUE(output.IsEnabled());
    EXPECT_STREQ(output.Text(), "");
    output.Output("%s %d\n", "line", 1);
    output.Output("%s", "tail");
    EXPECT_STREQ(output.Text(), "line 1\ntail");
    // What does not fit is cut off; the text stays terminated within the capacity.
    output.Output("%s", "0123456789");
    EXPECT_EQ(output.Length(), 15);
    EXPECT_STREQ(output.Text(), "line 1\ntail0123");
    output.Output("more");
    EXPECT_EQ(output.Length(), 15);
    output.Clear();
    output.Output("%d", 42);
    EXPECT_STREQ(output.Text(), "42");
    ConsoleOutput* base = new BufferOutput(102400);
    base->Output("through the base");
    EXPECT_STREQ(static_cast<BufferOutput*>(base)->Text(), "through the base");
    delete base;

    // The machine's stack blocks come from their own pool, which the statistics count.
    EXPECT_EQ(g_VMStackPool.ElementSize(), VM_STACK_BLOCK_BYTES);
    void* block = g_VMStackPool.Allocate(true);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(MemoryManager::PoolBytes(), static_cast<int64_t>(31) * VM_STACK_BLOCK_BYTES);
    g_VMStackPool.Free(block);
}
