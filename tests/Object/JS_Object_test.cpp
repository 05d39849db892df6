/*
 * Exercises the script object model with Google Test: deleting, putting, reading and defining
 * properties, arguments and function objects, calls, and the text and JSON forms of structs.
 * Helpers build objects whose member cells and attribute bits are written directly, so a test can
 * start from a state the property functions might refuse; the test then calls the JS_ functions
 * and inspects the cells behind them. Numbered elements live in a separate element store, named
 * members in a hash, and several tests check which of the two a digit name reaches. State shared
 * between tests is the pair of globals filled by the test setter, reset after each test, and the
 * table of variable names, whose numbering decides the order of printed members.
 */
#include <gtest/gtest.h>

#include "ScriptTest.h"

#include <cmath>
#include <functional>
#include <json-c/json.h>
#include <limits>
#include <string>

#include "Code/Code_Code.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Script.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Support/Support_JSON.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "ObjectCleanup.h"

namespace
{
// The bits are 1 for enumerable, 2 for configurable and 4 for writable, so the bare 5 used in
// tables below means enumerable and writable but not configurable, and 4 means writable alone.
constexpr uint32_t kAll = 7;    // enumerable, configurable, writable
constexpr uint32_t kHidden = 6; // configurable, writable

// Returns the raw pointer that JS_NewObject left in the local value, for tests that work on the
// object itself and wrap it with ObjectValue when a value is needed.
QFLObject* NewPlain()
{
    RValue v;
    JS_NewObject(&v);
    return v.pObj;
}

// An object of class "Arguments" holding n elements 0, 1, 2, ...
QFLObject* NewArguments(int32_t n)
{
    // The fixed buffer limits n to 8; a larger count would write past it.
    RValue values[8];
    for (int32_t i = 0; i < n; ++i)
        values[i] = RValue::MakeReal(i);
    RValue v;
    // With no function given, the element count comes from n alone. The last argument asks for the
    // strict form, which gets no "callee" member.
    return JS_CreateArgumentsObject(&v, nullptr, n, values, 1);
}

// An object of class "Array" whose element store holds n elements 10, 20, 30, ...
QFLObject* NewArrayObject(int32_t n)
{
    // Starts from an arguments object because that already comes with an element store of n
    // entries, so n is limited to 8 here too.
    QFLObject* object = NewArguments(n);
    object->m_className = "Array";
    // Swapping the hook along with the class name matters: with the default lookup an element is
    // no longer an own property, so a put to a digit name takes a different path than on an
    // "Arguments" object.
    object->m_getOwnProperty = JS_DefaultGetOwnProperty;
    QFLObject* store = JS_GetElementStore(object);
    for (int32_t i = 0; i < n; ++i)
        store->m_fixed[i] = RValue::MakeReal(10.0 * (i + 1));
    return object;
}

// The hashed member of that name (null when absent).
RValue* Member(QFLObject* object, const char* name)
{
    // Looks at the object's own members without following the prototype chain. FindOrAdd registers
    // an unknown name as a side effect, which uses up a slot number in the name table.
    return object->FindOwnMember(Code_Variable_FindOrAdd(name));
}

// Writes the cell directly, past the writable, setter and extensibility checks that JS_Put and
// JS_DefineOwnProperty apply.
void SetMember(QFLObject* object, const char* name, const RValue& value, uint32_t attributes)
{
    RValue* cell = object->GetOrCreateMember(Code_Variable_FindOrAdd(name));
    *cell = value;
    // Set after the value is copied, so the requested attributes win over whatever flags the
    // copied value carried.
    cell->flags = attributes;
}

// Calls the text function directly with the object as self, so the result does not depend on
// finding a "toString" member first.
std::string StructText(QFLObject* object)
{
    RValue result;
    JS_Object_toString(&result, object, object, 0, nullptr);
    return RValue_StringText(&result);
}

// Accessor functions: the getter gives twice the member "base" of self, the setter stores its
// argument and its self.
RValue g_setterValue;
// Stays null until the setter runs, which lets a test tell which object the setter was run on.
QFLObject* g_setterSelf = nullptr;
void DoubleBase(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    // Reads the own member, so the result shows which object was passed as self: an object that
    // merely inherits "base" gives -1.
    RValue* base = Member(self, "base");
    result->SetReal(base != nullptr ? base->val * 2 : -1);
}
// The argument count is checked because args may hold nothing to read when the setter is called
// without a value.
void Remember(RValue*, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    g_setterSelf = self;
    if (argc > 0) g_setterValue = args[0];
}

// An accessor pair (object kind 2) with the two functions given (null: that half unset).
QFLObject* NewAccessor(BuiltinFunction getter, BuiltinFunction setter)
{
    // Two fixed slots: 0 for the getter, 1 for the setter. They start as unset, and a half that
    // was not given stays that way.
    QFLObject* accessor = QFLObject::AllocPooled(2, VALUE_UNSET, OBJECT_KIND_ACCESSOR, true);
    BuiltinFunction functions[2] = {getter, setter};
    for (int32_t i = 0; i < 2; ++i)
    {
        if (functions[i] == nullptr) continue;
        // The index doubles as the declared parameter count, since a getter takes none and a
        // setter takes one.
        accessor->m_fixed[i].pObj = JS_CreateFunctionObject(functions[i], i, false);
        accessor->m_fixed[i].kind = VALUE_ACCESSOR;
    }
    return accessor;
}

// Getter for AddProperty, in the compiled calling form that returns the result pointer. The
// constant 5 makes its output easy to find in the text and JSON checks.
RValue* PropertyValue(QFLObject*, QFLObject*, RValue* result, int32_t, RValue**)
{
    result->SetReal(5);
    return result;
}

class ObjectModel : public ::testing::Test
{
  protected:
    // Clears the marked error and the setter's record, so a test that never reaches the setter
    // cannot pass on values left by an earlier one.
    void TearDown() override
    {
        Error_ClearMarked();
        g_setterValue = RValue();
        g_setterSelf = nullptr;
    }
};
} // namespace

TEST_F(ObjectModel, DeleteRemovesElementsAndConfigurableMembersOnly)
{
    auto withMember = [](const char* name, uint32_t attributes)
    {
        // Captures by value: the returned function runs later from the table, when the parameters
        // of withMember no longer exist.
        return [=]
        {
            QFLObject* o = NewPlain();
            SetMember(o, name, RValue::MakeReal(1), attributes);
            return o;
        };
    };
    struct Case
    {
        const char* what;
        std::function<QFLObject*()> make;
        const char* name;
        bool strict;
        bool result;
        // Deleting an element leaves its slot in the store as undefined, so the count does not
        // shrink; deleting a member leaves no live cell, which reads as unset.
        uint32_t kindAfter; // of the element or member named (unset: none)
        // Empty means no error is expected. When a text is given, the result column is not
        // checked.
        std::string error;
    } cases[] = {
        {"index 3 of 3 arguments", [] { return NewArguments(3); }, "3", false, false, VALUE_UNSET, ""},
        {"index 3 of 4 arguments", [] { return NewArguments(4); }, "3", false, true, VALUE_UNDEFINED, ""},
        {"index 0 of 1 argument", [] { return NewArguments(1); }, "0", true, true, VALUE_UNDEFINED, ""},
        {"index 7 of a 2-element array", [] { return NewArrayObject(2); }, "7", false, false, VALUE_UNSET,
         ""},
        {"a configurable member", withMember("gone", kAll), "gone", true, true, VALUE_UNSET, ""},
        {"a non-configurable member, lax", withMember("kept", 5), "kept", false, false, VALUE_REAL, ""},
        {"a non-configurable member, strict", withMember("kept", 5), "kept", true, false, VALUE_REAL,
         "Trying to delete a non-configurable variable in a strict mode script."},
        {"a missing member", [] { return NewPlain(); }, "neverSeenBeforeName", true, true, VALUE_UNSET, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QFLObject* object = c.make();
        // Starts as a real number, so a call that never writes its result fails the boolean check
        // below.
        RValue result = RValue::MakeReal(-1);
        EXPECT_EQ(ErrorOf([&] { JS_DeleteProperty(object, &result, c.name, c.strict); }), c.error);
        if (c.error.empty())
        {
            ASSERT_EQ(result.Kind(), VALUE_BOOL);
            EXPECT_EQ(result.val != 0, c.result);
        }
        uint32_t kind = VALUE_UNSET;
        QFLObject* store = JS_GetElementStore(object);
        const int32_t index = std::atoi(c.name);
        // The digit test has to guard the index, because atoi also gives 0 for names such as
        // "gone" and would point at element 0. A plain object may have no store.
        if (store != nullptr && c.name[0] >= '0' && c.name[0] <= '9')
        {
            if (index < store->m_fixedCount) kind = store->m_fixed[index].kind;
        }
        else if (const RValue* cell = Member(object, c.name))
            kind = cell->kind;
        // A member missing from the hash and a cell still present but marked unset both compare as
        // unset here.
        EXPECT_EQ(kind, c.kindAfter);
    }
}

TEST_F(ObjectModel, PutOnArrayAndArgumentsStoresGrowsAndFillsWithUndefined)
{
    // A digit name reaches an "Array" store only through an own member of that name.
    QFLObject* array = NewArrayObject(2);
    // The undefined value serves as a marker: its presence under "10" is what sends the put below
    // to the element store.
    SetMember(array, "10", RValue(), kAll);
    EXPECT_EQ(JS_Put(array, &gs_constTrue, "10", false), 1);
    QFLObject* store = JS_GetElementStore(array);
    // Writing index 10 into a store of two gives a count of 10 + 1 = 11; indexes 2 to 9 are the
    // gap to be filled.
    ASSERT_EQ(store->m_fixedCount, 11);
    EXPECT_EQ(store->m_fixed[0].val, 10);
    EXPECT_EQ(store->m_fixed[1].val, 20);
    for (int32_t i = 2; i < 10; ++i)
        EXPECT_EQ(store->m_fixed[i].Kind(), VALUE_UNDEFINED) << i;
    EXPECT_EQ(store->m_fixed[10].Kind(), VALUE_BOOL);
    // An element made through this path has attributes 6, without the enumerable bit, although the
    // marker member had 7.
    EXPECT_EQ(store->m_fixed[10].flags, kHidden);
    EXPECT_GE(store->m_fixedCapacity, 11);

    // Without one it becomes an ordinary member.
    RValue seven = RValue::MakeReal(7);
    EXPECT_EQ(JS_Put(array, &seven, "12", false), 1);
    // The count still at 11 shows that the put to "12" did not touch the store.
    EXPECT_EQ(store->m_fixedCount, 11);
    ASSERT_NE(Member(array, "12"), nullptr);
    EXPECT_EQ(Member(array, "12")->val, 7);
    EXPECT_EQ(Member(array, "12")->flags, kAll);

    // An "Arguments" element is an own property: a put replaces it and keeps its attributes.
    QFLObject* arguments = NewArguments(3);
    RValue text = Str("one");
    EXPECT_EQ(JS_Put(arguments, &text, "1", false), 1);
    QFLObject* elements = JS_GetElementStore(arguments);
    EXPECT_EQ(RValue_StringText(&elements->m_fixed[1]), std::string("one"));
    EXPECT_EQ(elements->m_fixed[1].flags, kAll);

    // Defining an element at or beyond the count grows the store instead of writing past it.
    RValue descriptor = Str("far");
    descriptor.flags = kAll;
    // The store holds three elements, so defining index 6 raises the count to 7 and leaves 3, 4
    // and 5 to be filled with undefined.
    EXPECT_EQ(JS_ArgumentsDefineOwnProperty(arguments, "6", &descriptor, false), 1);
    ASSERT_EQ(elements->m_fixedCount, 7);
    for (int32_t i = 3; i < 6; ++i)
        EXPECT_EQ(elements->m_fixed[i].Kind(), VALUE_UNDEFINED) << i;
    EXPECT_EQ(RValue_StringText(&elements->m_fixed[6]), std::string("far"));
    EXPECT_EQ(descriptor.pString->refCount, 2); // the store holds its own reference
    // Reads through JS_Get as well, so that the new element is shown to be reachable as a property
    // and not just present in the store.
    RValue read;
    JS_Get(arguments, &read, "6");
    EXPECT_EQ(RValue_StringText(&read), std::string("far"));
    // The source is element 6 of the same store. Index 3 is already below the count of 7, so this
    // copies within the store without growing it.
    EXPECT_EQ(ErrorOf([&] { JS_ArgumentsDefineOwnProperty(arguments, "3", &elements->m_fixed[6], false); }),
              "");
    EXPECT_EQ(RValue_StringText(&elements->m_fixed[3]), std::string("far"));
    // A store write from the store's own element survives the store growing.
    EXPECT_EQ(JS_ArgumentsDefineOwnProperty(arguments, "40", &elements->m_fixed[6], false), 1);
    EXPECT_EQ(RValue_StringText(&JS_GetElementStore(arguments)->m_fixed[40]), std::string("far"));
}

TEST_F(ObjectModel, PutFollowsWritableBitsSettersAndExtensibility)
{
    QFLObject* parent = NewPlain();
    SetMember(parent, "fixedValue", RValue::MakeReal(1), 1); // enumerable only
    SetMember(parent, "base", RValue::MakeReal(21), kAll);
    SetMember(parent, "twice", ObjectValue(NewAccessor(DoubleBase, Remember)), kAll);
    SetMember(parent, "readOnly", ObjectValue(NewAccessor(DoubleBase, nullptr)), kAll);
    QFLObject* child = NewPlain();
    // Replaces the child's default prototype, so lookups that miss on the child continue in
    // parent.
    child->m_prototype = parent;
    SetMember(child, "own", RValue::MakeReal(1), VALUE_FLAG_WRITABLE);

    RValue nine = RValue::MakeReal(9);
    struct Case
    {
        const char* name;
        bool throwFlag;
        int32_t result;
        std::string error;
    } cases[] = {
        {"fixedValue", false, 0, ""}, // inherited, not writable
        {"fixedValue", true, 0, "NoMessage"},
        {"readOnly", false, 1, ""},  // an inherited accessor without a setter: taken, nothing runs
        {"twice", false, 1, ""},     // the inherited setter runs on the child
        {"own", false, 1, ""},       // keeps its attributes
        {"newMember", false, 1, ""}, // gets attributes 7
    };
    // The rows share one child and run in order; the checks after the loop look at what all of
    // them left behind. Just the "twice" row can fill the setter record.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int32_t result = -1;
        EXPECT_EQ(ErrorOf([&] { result = JS_Put(child, &nine, c.name, c.throwFlag); }), c.error);
        if (c.error.empty())
        {
            EXPECT_EQ(result, c.result);
        }
    }
    // A refused put must not leave a shadowing member on the child, and a put taken by an accessor
    // must not create one either.
    EXPECT_EQ(Member(child, "fixedValue"), nullptr);
    EXPECT_EQ(Member(child, "readOnly"), nullptr);
    EXPECT_EQ(g_setterSelf, child);
    EXPECT_EQ(g_setterValue.val, 9);
    EXPECT_EQ(Member(child, "twice"), nullptr);
    EXPECT_EQ(Member(child, "own")->val, 9);
    EXPECT_EQ(Member(child, "own")->flags, VALUE_FLAG_WRITABLE);
    EXPECT_EQ(Member(child, "newMember")->flags, kAll);

    // Reads: data values as they are, accessors through their getter with the child as self.
    SetMember(child, "base", RValue::MakeReal(4), kAll);
    // Begins with a string, so a read that leaves the output alone is noticed.
    RValue out = Str("old");
    JS_Get(child, &out, "twice");
    EXPECT_EQ(out.val, 8);
    JS_Get(child, &out, "nothingNamedSo");
    // A missing name reads as unset, while an accessor without a getter reads as undefined;
    // callers can tell the two apart.
    EXPECT_EQ(out.kind, VALUE_UNSET);
    SetMember(parent, "noGetter", ObjectValue(NewAccessor(nullptr, Remember)), kAll);
    JS_Get(child, &out, "noGetter");
    EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(JS_HasProperty(child, "fixedValue"));
    // The lookup climbs from child to parent and never the other way.
    EXPECT_FALSE(JS_HasProperty(parent, "own"));

    // A non-extensible object takes no new members.
    child->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
    EXPECT_FALSE(JS_CanPut(child, "anotherNewMember"));
    EXPECT_EQ(JS_Put(child, &nine, "anotherNewMember", false), 0);
    EXPECT_EQ(Member(child, "anotherNewMember"), nullptr);
}

TEST_F(ObjectModel, DefineKeepsTheAttributeRules)
{
    struct Case
    {
        const char* what;
        uint32_t currentFlags; // of a member holding 1
        RValue value;
        uint32_t flags;
        bool throwFlag;
        // 1 means the definition was accepted, 0 that it was refused, and 2 that it was refused
        // with the throw flag set.
        int32_t result;
        double after; // the member's value afterwards
    } cases[] = {
        {"same value and flags", 5, RValue::MakeReal(1), 5, false, 1, 1},
        {"configurable over non-configurable", 5, RValue::MakeReal(1), 7, false, 0, 1},
        {"the same, throw flag", 5, RValue::MakeReal(1), 7, true, 2, 1},
        {"enumerable over non-enumerable", 4, RValue::MakeReal(2), 5, false, 0, 1},
        {"new value, writable", 4, RValue::MakeReal(2), 4, false, 1, 2},
        {"new value, frozen", 1, RValue::MakeReal(2), 1, false, 0, 1},
        {"same value, frozen", 1, RValue::MakeReal(1), 1, false, 1, 1},
        {"writable over frozen", 1, RValue::MakeReal(1), 5, false, 0, 1},
    };
    // Worked case: current flags 5 lack the configurable bit 2, so a request for 7 is refused and
    // the member keeps 5. With current flags 4, value 2 replaces 1 because the writable bit is
    // set; with flags 1 the same change is refused.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QFLObject* object = NewPlain();
        SetMember(object, "m", RValue::MakeReal(1), c.currentFlags);
        RValue descriptor = c.value;
        descriptor.flags = c.flags;
        EXPECT_EQ(JS_DefineOwnProperty(object, "m", &descriptor, c.throwFlag), c.result);
        EXPECT_EQ(Member(object, "m")->val, c.after);
        // A refusal must leave the attributes as they were, not just the value.
        EXPECT_EQ(Member(object, "m")->flags, c.result == 1 ? c.flags : c.currentFlags);
    }

    // Missing members are made while the object is extensible.
    QFLObject* object = NewPlain();
    RValue descriptor = RValue::MakeReal(3);
    descriptor.flags = 1;
    EXPECT_EQ(JS_DefineOwnProperty(object, "made", &descriptor, false), 1);
    EXPECT_EQ(Member(object, "made")->flags, 1u);
    // Clearing the bit blocks new members; "made", defined before, is still there.
    object->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
    EXPECT_EQ(JS_DefineOwnProperty(object, "refused", &descriptor, true), 2);
    EXPECT_EQ(Member(object, "refused"), nullptr);

    // A data member turned accessor keeps enumerable and configurable only where it had them.
    object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    SetMember(object, "d", RValue::MakeReal(1), VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE);
    RValue accessor = ObjectValue(NewAccessor(DoubleBase, nullptr));
    accessor.flags = kAll;
    EXPECT_EQ(JS_DefineOwnProperty(object, "d", &accessor, false), 1);
    EXPECT_EQ(Member(object, "d")->pObj, accessor.pObj);
    // The member had 6 and the accessor asked for 7. The enumerable bit is not gained, so the
    // result is 6, with the writable bit still set.
    EXPECT_EQ(Member(object, "d")->flags, VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE);
    RValue other = ObjectValue(NewAccessor(nullptr, Remember));
    other.flags = VALUE_FLAG_CONFIGURABLE;
    EXPECT_EQ(ErrorOf([&] { JS_DefineOwnProperty(object, "d", &other, false); }),
              "these are both accessors i guess??");
}

TEST_F(ObjectModel, ArgumentsObjectsAndFunctionObjects)
{
    QFLObject* function = JS_CreateFunctionObject(DoubleBase, 3, true);
    auto* method = static_cast<QFLMethod*>(function);
    EXPECT_STREQ(function->m_className, "Function");
    EXPECT_EQ(function->m_prototype, Method_GetPrototype());
    EXPECT_EQ(Member(function, "length")->val, 3);
    EXPECT_EQ(Member(function, "length")->flags, 0u);
    // The third argument of JS_CreateFunctionObject decides whether the function gets a construct
    // hook; with false it stays null, as the next check shows.
    EXPECT_EQ(method->m_construct, &JS_NewObject);
    EXPECT_EQ(static_cast<QFLMethod*>(JS_CreateFunctionObject(DoubleBase, 0, false))->m_construct, nullptr);

    RValue values[2] = {Str("x"), RValue::MakeReal(2)};
    for (int32_t strict : {0, 1})
    {
        SCOPED_TRACE(strict);
        RValue out;
        QFLObject* arguments = JS_CreateArgumentsObject(&out, function, 2, values, strict);
        EXPECT_EQ(out.pObj, arguments);
        EXPECT_STREQ(arguments->m_className, "Arguments");
        // "length" counts the two arguments passed, not the three parameters declared by the
        // function; the store below has three slots and the last one is undefined.
        EXPECT_EQ(Member(arguments, "length")->val, 2);
        EXPECT_EQ(Member(arguments, "length")->flags, kHidden);
        // The store holds as many elements as the function declares parameters.
        QFLObject* store = JS_GetElementStore(arguments);
        ASSERT_EQ(store->m_fixedCount, 3);
        EXPECT_EQ(RValue_StringText(&store->m_fixed[0]), std::string("x"));
        EXPECT_EQ(store->m_fixed[0].flags, kAll);
        EXPECT_EQ(store->m_fixed[2].Kind(), VALUE_UNDEFINED);
        RValue* callee = Member(arguments, "callee");
        // Strict arguments objects expose no callee. Both an absent member and an unset cell are
        // accepted as that.
        if (strict)
            EXPECT_TRUE(callee == nullptr || callee->kind == VALUE_UNSET);
        else
        {
            ASSERT_NE(callee, nullptr);
            EXPECT_EQ(callee->pObj, function);
            EXPECT_EQ(callee->flags, kHidden);
        }
        RValue element;
        JS_Get(arguments, &element, "1");
        EXPECT_EQ(element.val, 2);
    }
    // The string is held by values[0] and by the stores of the two arguments objects made in the
    // loop: 1 + 2 = 3.
    EXPECT_EQ(values[0].pString->refCount, 3); // one reference per store

    // The default has-instance hook looks for fixed member 0 on the value's prototype chain.
    QFLObject* prototype = NewPlain();
    QFLObject* instance = NewPlain();
    instance->m_prototype = prototype;
    RValue instanceValue = ObjectValue(instance);
    RValue number = RValue::MakeReal(1);
    // A value that is not an object gives 0 before the missing fixed member can matter; an object
    // gives 2 in that state.
    EXPECT_EQ(JS_DefaultHasInstance(function, &number), 0);
    EXPECT_EQ(JS_DefaultHasInstance(function, &instanceValue), 2); // no fixed member 0
    // Zeroed memory is needed because the assignment to slot 0 below goes to an RValue on which no
    // constructor has run.
    method->m_fixed = static_cast<RValue*>(MEM_ALLOC_ZERO(sizeof(RValue)));
    method->m_fixedCount = method->m_fixedCapacity = 1;
    method->m_fixed[0] = ObjectValue(prototype);
    EXPECT_EQ(JS_DefaultHasInstance(function, &instanceValue), 1);
    RValue prototypeValue = ObjectValue(prototype);
    // The search starts at the value's prototype, not at the value, so the prototype object is not
    // an instance of itself.
    EXPECT_EQ(JS_DefaultHasInstance(function, &prototypeValue), 0);
}

TEST_F(ObjectModel, CallsReachNativeCompiledAndScriptFunctions)
{
    QFLObject* self = NewPlain();
    SetMember(self, "base", RValue::MakeReal(5), kAll);
    QFLObject* bound = NewPlain();
    SetMember(bound, "base", RValue::MakeReal(50), kAll);

    // A native function, unbound and bound.
    RValue function = ObjectValue(JS_CreateFunctionObject(DoubleBase, 0, false));
    RValue result;
    EXPECT_EQ(JS_CallMethod(self, &result, &function, 0, nullptr), 0);
    // Unbound, the getter doubles the caller's 5. Once m_boundSelf is set it doubles the bound
    // object's 50 instead, although the caller still passes self.
    EXPECT_EQ(result.val, 10);
    static_cast<QFLMethod*>(function.pObj)->m_boundSelf = ObjectValue(bound);
    EXPECT_EQ(JS_CallMethod(self, &result, &function, 0, nullptr), 0);
    EXPECT_EQ(result.val, 100);
    RValue number = RValue::MakeReal(3);
    // Calling a value that is not a function returns 1 instead of 0.
    EXPECT_EQ(JS_CallMethod(self, &result, &number, 0, nullptr), 1);

    // A compiled entry gets pointers to the argument values.
    RValue compiled;
    auto* method = static_cast<QFLMethod*>(RValue_NewMethodObject(&compiled));
    // The lambda captures nothing, so it converts to the plain function pointer that m_compiled
    // needs.
    method->m_compiled = [](QFLObject*, QFLObject*, RValue* out, int32_t argc, RValue** args) -> RValue*
    {
        double sum = 0;
        for (int32_t i = 0; i < argc; ++i)
            sum += args[i]->val;
        out->SetReal(sum);
        return out;
    };
    RValue args[10];
    for (int32_t i = 0; i < 10; ++i)
        args[i] = RValue::MakeReal(i + 1);
    EXPECT_EQ(JS_CallFunction(self, self, &result, method, 10, args), 0);
    // 1 + 2 + ... + 10 = 55, so a lost, repeated or misplaced argument pointer would show in the
    // sum.
    EXPECT_EQ(result.val, 55);

    // A byte-code script without byte code reaches the machine, which runs nothing.
    CScript script("byteCodeScript");
    CCode code(0, 0);
    code.m_pName = "qfl_Script_byteCodeScript";
    code.m_localCount = 2;
    script.m_code = &code;
    RValue scripted;
    auto* scriptMethod = static_cast<QFLMethod*>(RValue_NewMethodObject(&scripted));
    scriptMethod->m_script = &script;
    // Declares four parameters while the call passes one argument, so the call also covers the
    // case of too few arguments.
    SetMember(scriptMethod, "length", RValue::MakeReal(4), 0);
    EXPECT_EQ(ErrorOf([&] { JS_CallFunction(self, self, &result, scriptMethod, 1, args); }), "");
    // The script is a local of this test. The method object may outlive it, so the pointer is
    // cleared before the script is destroyed.
    scriptMethod->m_script = nullptr;
}

TEST_F(ObjectModel, StructTextForm)
{
    // The text follows the member hash's order: give "a" and "b" neighbouring buckets in this order.
    for (int32_t n = 0; Code_Variable_Find("a") < 0; ++n)
    {
        // Slot numbers are handed out in sequence, so the number after the padding name is the one
        // "a" would get next.
        const int32_t next = Code_Variable_FindOrAdd(("textPadding" + std::to_string(n)).c_str()) + 1;
        // The masked sum is the bucket "a" would land in out of eight. For next = 5 it is 6 and
        // "b" follows in 7; for next = 6 it is 7 and "b" would wrap to 0 and print first, so
        // another padding name is added.
        if (((next + 1) & 7) != 7)
        {
            Code_Variable_FindOrAdd("a");
            Code_Variable_FindOrAdd("b");
        }
    }
    // The loop does nothing if "a" was registered earlier, so the neighbouring numbers are checked
    // here instead of being taken for granted.
    ASSERT_EQ(Code_Variable_Find("b"), Code_Variable_Find("a") + 1);

    QFLObject* parent = NewPlain();
    parent->AddProperty("computed", false, PropertyValue, nullptr, kAll);
    struct Case
    {
        const char* what;
        std::function<void(QFLObject*)> fill;
        const char* text;
    } cases[] = {
        {"two members",
         [](QFLObject* o)
         {
             SetMember(o, "a", RValue::MakeReal(1), kAll);
             SetMember(o, "b", RValue::MakeReal(2), kAll);
         },
         "{ a : 1, b : 2 }"},
        {"nothing", [](QFLObject*) {}, "{  }"},
        {"hidden members only",
         [](QFLObject* o)
         {
             SetMember(o, "@@hiddenMember@@", RValue::MakeReal(1), kAll);
             *o->GetOrCreateMember(JS_STATIC_INIT_SLOT) = gs_constTrue;
             SetMember(o, "deleted", RValue::MakeReal(1), kAll);
             // Keeps the cell in the hash and marks it unset, so the writer has to skip a cell
             // that is present but dead.
             Member(o, "deleted")->kind = VALUE_UNSET;
         },
         "{  }"},
        {"a string and undefined", [](QFLObject* o) { SetMember(o, "s", Str("x y"), kAll); },
         "{ s : \"x y\" }"},
        {"undefined", [](QFLObject* o) { SetMember(o, "u", RValue(), kAll); }, "{ u : undefined }"},
        {"itself", [](QFLObject* o) { SetMember(o, "me", ObjectValue(o), kAll); },
         "{ me : \"Warning: recursive struct found\" }"},
        {"a nested struct",
         [](QFLObject* o)
         {
             QFLObject* inner = NewPlain();
             SetMember(inner, "x", Str("in"), kAll);
             SetMember(o, "inner", ObjectValue(inner), kAll);
         },
         "{ inner : { x : \"in\" } }"},
        {"an inherited property", [&](QFLObject* o) { o->m_prototype = parent; }, "{ computed : 5 }"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QFLObject* object = NewPlain();
        c.fill(object);
        // An inherited computed property is printed by its getter's value, and an object found
        // inside itself by a fixed warning string, which ends the recursion.
        EXPECT_EQ(StructText(object), c.text);
        // The value writer prints a struct through its "toString", the same text.
        EXPECT_EQ(TextOf(ObjectValue(object)), c.text);
    }

    // Plain structs of the script runtime print the same way through their shared prototype.
    QFLObject* plain = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    // Has to run before the text is taken, since it gives the bare pooled object its struct set-up
    // and the prototype it prints through.
    Struct_InitPlain(plain);
    SetMember(plain, "a", RValue::MakeReal(1), kAll);
    EXPECT_EQ(TextOf(ObjectValue(plain)), "{ a : 1 }");
    EXPECT_EQ(Member(Struct_GetPrototype(), "toString")->flags, kHidden);
    EXPECT_EQ(Member(g_pObjectPrototype, "toString")->flags, kHidden);
}

TEST_F(ObjectModel, StructToJSONSkipsTheStaticMarkerAndMethods)
{
    QFLObject* parent = NewPlain();
    SetMember(parent, "x", RValue::MakeReal(9), kAll);
    SetMember(parent, "inherited", RValue::MakeReal(2), kAll);
    parent->AddProperty("computed", false, PropertyValue, nullptr, kAll);
    QFLObject* object = NewPlain();
    // Puts parent between the object and the root prototype, so the conversion meets own,
    // inherited and root members on one chain.
    object->m_prototype = parent;
    SetMember(object, "x", RValue::MakeReal(1), kAll);
    SetMember(object, "name", Str("kq"), kAll);
    SetMember(object, "method", ObjectValue(JS_CreateFunctionObject(DoubleBase, 0, false)), kAll);
    SetMember(object, "self", ObjectValue(object), kAll);
    *object->GetOrCreateMember(JS_STATIC_INIT_SLOT) = gs_constTrue;

    json_object* json = JS_StructToJSON(object);
    struct Key
    {
        const char* name;
        const char* text; // null: absent
    } keys[] = {
        {"x", "1.0"}, // the own member shadows the inherited one
        {"name", "\"kq\""},  {"inherited", "2.0"},
        {"computed", "5.0"},                        // a property accessor gives its getter's value
        {"method", nullptr}, {"toString", nullptr}, // the root prototype's method
        {"self", nullptr},                          // checked below
    };
    for (const Key& k : keys)
    {
        SCOPED_TRACE(k.name);
        json_object* value = nullptr;
        // "self" has no text in the table but must be present, so it is excepted from the rule
        // that a null text means an absent key. The pointer obtained is borrowed from json and
        // must not be released.
        EXPECT_EQ(json_object_object_get_ex(json, k.name, &value),
                  k.text != nullptr || std::string(k.name) == "self");
        if (k.text != nullptr)
        {
            EXPECT_STREQ(json_object_to_json_string(value), k.text);
        }
    }
    // Counts x, name, inherited, computed and self. This also proves that the static marker slot
    // is not written out under some name of its own.
    EXPECT_EQ(json_object_object_length(json), 5);
    // The struct inside itself is converted once more, and no further.
    json_object* self = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(json, "self", &self));
    json_object* again = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(self, "self", &again));
    // json-c represents JSON null as a null pointer. The lookup succeeding with a null result
    // therefore means the key exists and holds null.
    EXPECT_EQ(again, nullptr);
    // Releases the whole tree, so self and the other borrowed pointers are invalid from here on.
    json_object_put(json);

    // Values JSON cannot hold become marker strings.
    struct Marker
    {
        RValue value;
        const char* text;
    } markers[] = {
        {RValue::MakeReal(std::nan("")), "\"@@nan$$\""},
        {RValue::MakeReal(std::numeric_limits<double>::infinity()), "\"@@infinity$$\""},
        {RValue::MakeReal(-std::numeric_limits<double>::infinity()), "\"@@-infinity$$\""},
        {RValue::MakeInt64(2147483646), "2147483646"},
        {RValue::MakeInt64(2147483647), "2147483647.0"},
        {RValue::MakeInt64(0x123456789ABCDEFLL), "\"@i64@123456789abcdef$i64$\""},
        {RValue::MakeInt32(-4), "-4"},
        {gs_constTrue, "true"},
        {RValue(), "null"},
        {RValue::MakeRef(0x2000002, 3), "\"@ref ds_map(3)\""},
    };
    // 64-bit integers take three forms: 2147483646 stays an integer, 2147483647 is written as a
    // real, and 0x123456789ABCDEF, which a double cannot hold exactly, becomes a tagged
    // hexadecimal string.
    for (const Marker& m : markers)
    {
        SCOPED_TRACE(m.text);
        json_object* node = JSON_FromRValue("", &m.value);
        EXPECT_STREQ(json_object_to_json_string_ext(node, JSON_C_TO_STRING_PLAIN), m.text);
        // The text compared above belongs to the node, so the release must come after the check.
        // For undefined, json-c accepts a null pointer in both calls.
        json_object_put(node);
    }
}

TEST_F(ObjectModel, SameValueAndElementOrMemberReads)
{
    QFLObject* one = NewPlain();
    QFLObject* two = NewPlain();
    struct Same
    {
        RValue a, b;
        bool same;
    } sames[] = {
        {RValue::MakeReal(1.5), RValue::MakeReal(1.5), true},
        {RValue::MakeReal(0.0), RValue::MakeReal(-0.0), true},
        {RValue::MakeReal(std::nan("")), RValue::MakeReal(std::nan("")), false},
        {RValue::MakeReal(1), RValue::MakeInt32(1), false},
        {Str("ab"), Str("ab"), true},
        {Str("ab"), Str("ac"), false},
        {RValue(), RValue(), true},
        {ObjectValue(one), ObjectValue(one), true},
        {ObjectValue(one), ObjectValue(two), false},
    };
    for (const Same& s : sames)
    {
        SCOPED_TRACE(TextOf(s.a) + " / " + TextOf(s.b));
        // Kinds must match before values count, so real 1 and int32 1 differ. Zero equals negative
        // zero, NaN does not equal itself, strings compare by content and objects by identity.
        EXPECT_EQ(JS_SameValue(&s.a, &s.b), s.same);
    }

    RValue array = ObjectValue(NewArrayObject(3));
    SetMember(one, "member", RValue::MakeReal(4), kAll);
    RValue plain = ObjectValue(one);
    struct Read
    {
        // Points at values outside the table, among them a plain number from the table above, so
        // those must stay alive while the loop runs.
        const RValue* value;
        RValue key;
        // 1 means the read was handled, even if it found no element: index 3 of three elements
        // gives 1 with undefined. A missing member or a value that is not an object gives 0.
        int32_t result;
        double element; // NaN: undefined
    } reads[] = {
        {&array, RValue::MakeReal(1.9), 1, 20},
        {&array, RValue::MakeInt32(2), 1, 30},
        {&array, RValue::MakeReal(-1), 1, NAN},
        {&array, RValue::MakeReal(3), 1, NAN},
        {&array, RValue(), 1, NAN},
        {&plain, Str("member"), 1, 4},
        {&plain, Str("noSuchMemberHere"), 0, NAN},
        {&sames[0].a, Str("member"), 0, NAN},
    };
    // A real key is cut to its integer part, so 1.9 reads index 1, which holds 20.
    for (const Read& r : reads)
    {
        SCOPED_TRACE(TextOf(r.key));
        // The -7 occurs nowhere in the expected results, so it shows whether a failed read left
        // the output alone.
        RValue out = RValue::MakeReal(-7);
        EXPECT_EQ(JS_GetElementOrMember(r.value, &r.key, &out), r.result);
        if (r.result == 0)
            EXPECT_EQ(out.val, -7); // untouched
        else if (std::isnan(r.element))
            EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);
        else
            EXPECT_EQ(out.val, r.element);
    }

    // A copied reference holds the string.
    RValue source = Str("held");
    RValue copy;
    JS_CopyReference(&copy, &source);
    // Source and copy share one string, so the count goes from 1 to 2.
    EXPECT_EQ(source.pString->refCount, 2);
    EXPECT_EQ(RValue_StringText(&copy), std::string("held"));
}
