// variable_clone: the deep copy of a script value. Arrays, plain structs and method objects are
// copied down to a depth; every other value is copied as a value or shared. Each container is
// cloned once per call, so shared references and cycles come out shared and cyclic; a fix-up pass
// then binds the copied methods to the clones of the structs they were bound to.
//
// Both passes walk with explicit stacks in the order a depth-first recursion would take, so a long
// chain of containers costs heap, not native stack.
#include "Function/Function_Misc.h"

#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/HashMap.h"
#include "Variable/Variable_Access.h"

namespace
{
constexpr int32_t kCloneDefaultDepth = 128;

// The pointer maps of one clone: hash (((key >> 6) * 7) + 1) in 32 bits.
struct ClonePointerTraits
{
    static uint32_t Hash(const void* key)
    {
        return static_cast<uint32_t>(((reinterpret_cast<uintptr_t>(key) >> 6) * 7) + 1);
    }
    static bool Equal(const void* a, const void* b) { return a == b; }
};
using ClonePointerMap = HashMap<const void*, QFLObject*, ClonePointerTraits>;

// Inserts `key` → `value` into a pointer map of one clone, or replaces the value of the same key;
// true when the key was new.
bool HashMap_InsertPtr(ClonePointerMap& map, const void* key, QFLObject* value)
{
    return map.Insert(key, value);
}

// The container of a value: an array's holder or an object; null for anything else.
const QFLObject* CloneContainerOf(const RValue* v)
{
    if (v->Kind() == VALUE_ARRAY) return v->pArray != nullptr ? v->pArray->holder : nullptr;
    if (v->Kind() == VALUE_OBJECT) return v->pObj;
    return nullptr;
}

// The value that refers to a container (an array value of a holder, an object value otherwise),
// with its own reference.
void CloneSetContainer(RValue* out, QFLObject* container)
{
    RValue wrapper;
    if (container->m_objectKind == OBJECT_KIND_ARRAY)
        RValue_SetArray(&wrapper, static_cast<QFLArrayObject*>(container)->m_array);
    else
    {
        wrapper.pObj = container;
        wrapper.kind = VALUE_OBJECT;
    }
    *out = wrapper;
    // The wrapper never owned a reference.
    wrapper.SetUndefined();
}

// The open fill of one new container: the source's elements (from the last down) or members (from
// bucket 0 up) still to copy.
struct CloneTask
{
    const QFLObject* source;
    QFLObject* clone;
    int32_t next;
    int32_t depth; // the depth of the container's contents
};

class CloneCopier
{
  public:
    explicit CloneCopier(ClonePointerMap& cloned) : m_cloned(cloned) {}

    void Copy(RValue* result, const RValue* source, int32_t depth)
    {
        CopyOne(result, source, depth);
        while (!m_tasks.empty())
        {
            CloneTask& task = m_tasks.back();
            if (task.source->m_objectKind == OBJECT_KIND_ARRAY)
                StepArray(task);
            else
                StepObject(task);
        }
    }

  private:
    void StepArray(CloneTask& task)
    {
        const QFLArray* from = static_cast<const QFLArrayObject*>(task.source)->m_array;
        if (task.next < 0 || task.next >= from->length)
        {
            m_tasks.pop_back();
            return;
        }
        const int32_t i = task.next--;
        const int32_t depth = task.depth;
        QFLArray* into = static_cast<QFLArrayObject*>(task.clone)->m_array;
        RValue scratch = RValue::MakeUnset();
        // May push a task: `task` is not used after this.
        CopyOne(&scratch, &from->items[i], depth);
        RValue target;
        RValue_SetArray(&target, into);
        Array_SetElement(&target, &scratch, nullptr, i);
        g_ArrayIndexError.pending = false;
        target.SetUndefined();
    }

    void StepObject(CloneTask& task)
    {
        const QFLMemberHash* members = task.source->m_members;
        while (members != nullptr && task.next < members->capacity && members->entries[task.next].hash == 0)
            ++task.next;
        if (members == nullptr || task.next >= members->capacity)
        {
            m_tasks.pop_back();
            return;
        }
        const QFLMemberEntry entry = members->entries[task.next++];
        QFLObject* clone = task.clone;
        const int32_t depth = task.depth;
        if (entry.cell->kind == VALUE_UNSET) return;
        RValue scratch = RValue::MakeUnset();
        CopyOne(&scratch, entry.cell, depth);
        Variable_SetValue(clone, static_cast<int32_t>(entry.slot), ARRAY_INDEX_NONE, &scratch);
    }

    // One value at `depth`: copied, shared, or a new container whose contents a task fills.
    void CopyOne(RValue* result, const RValue* source, int32_t depth)
    {
        if (const QFLObject* container = CloneContainerOf(source))
            if (QFLObject* const* clone = m_cloned.Find(container))
            {
                CloneSetContainer(result, *clone);
                return;
            }
        if (depth <= 0)
        {
            *result = *source;
            return;
        }
        const uint32_t kind = source->Kind();
        if (kind == VALUE_UNSET)
        {
            KQError("variable_clone :: argument is unset");
            return;
        }
        if (KindIn(kind, 0xA4AB))
        {
            *result = *source;
            return;
        }
        if (kind == VALUE_ARRAY)
        {
            if (source->pArray == nullptr)
            {
                *result = *source;
                return;
            }
            QFLArray* array = Array_Create();
            array->owner = g_pArrayOwner;
            CloneSetContainer(result, array->holder);
            // The result's reference is the one the new array was made with.
            if (g_ArrayCopyOnWrite) --array->refCount;
            HashMap_InsertPtr(m_cloned, source->pArray->holder, array->holder);
            m_tasks.push_back({source->pArray->holder, array->holder, source->pArray->length - 1, depth - 1});
            return;
        }
        if (kind != VALUE_OBJECT) return;
        const QFLObject* object = source->pObj;
        if (object == nullptr)
        {
            KQError("variable_clone(): Trying to clone variable of object type but object pointer is null");
            return;
        }
        QFLObject* clone = nullptr;
        switch (object->m_objectKind)
        {
            case OBJECT_KIND_STRUCT:
                clone = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
                Struct_InitPlain(clone);
                break;
            case OBJECT_KIND_METHOD:
            {
                const QFLMethod* from = static_cast<const QFLMethod*>(object);
                QFLMethod* method = new QFLMethod(0, VALUE_UNSET);
                method->m_flags = from->m_flags;
                method->m_getOwnProperty = from->m_getOwnProperty;
                method->m_deleteProperty = from->m_deleteProperty;
                method->m_defineOwnProperty = from->m_defineOwnProperty;
                method->m_script = from->m_script;
                method->m_native = from->m_native;
                method->m_extensionIndex = from->m_extensionIndex;
                method->m_compiled = from->m_compiled;
                method->m_closureScope = from->m_closureScope;
                method->m_boundSelf = from->m_boundSelf;
                method->m_constructPrototype = from->m_constructPrototype;
                method->m_hasInstance = from->m_hasInstance;
                method->m_construct = from->m_construct;
                GC_WriteBarrier(method, method->m_constructPrototype);
                if (method->m_boundSelf.Kind() == VALUE_OBJECT) GC_WriteBarrier(method, method->m_boundSelf.pObj);
                clone = method;
                break;
            }
            case OBJECT_KIND_PROTOTYPE:
                KQError("variable_clone(): Unable to clone a static structure");
                return;
            default:
                g_ConsoleOutput.Output(
                    "variable_clone(): Trying to clone unsupported object type - object will only be shallow copied\n");
                *result = *source;
                return;
        }
        clone->m_className = object->m_className;
        clone->m_prototype = object->m_prototype;
        GC_WriteBarrier(clone, clone->m_prototype);
        CloneSetContainer(result, clone);
        HashMap_InsertPtr(m_cloned, object, clone);
        m_tasks.push_back({object, clone, 0, depth - 1});
    }

    ClonePointerMap& m_cloned;
    std::vector<CloneTask> m_tasks;
};

// The fix-up pass: methods reachable from the copy that are bound to a cloned struct are bound to
// its clone.
class CloneFixup
{
  public:
    CloneFixup(ClonePointerMap& cloned, ClonePointerMap& visited) : m_cloned(cloned), m_visited(visited) {}

    void Run(const RValue* value, int32_t depth)
    {
        Enter(value, depth);
        while (!m_frames.empty())
        {
            Frame& frame = m_frames.back();
            const RValue* child = frame.array != nullptr ? NextElement(frame) : NextMember(frame);
            if (child == nullptr)
            {
                m_frames.pop_back();
                continue;
            }
            const int32_t depth = frame.depth;
            if (child->Kind() == VALUE_OBJECT && child->pObj != nullptr &&
                child->pObj->m_objectKind == OBJECT_KIND_METHOD)
            {
                HashMap_InsertPtr(m_visited, child->pObj, child->pObj);
                Rebind(static_cast<QFLMethod*>(child->pObj));
            }
            else
                Enter(child, depth - 1);
        }
    }

  private:
    struct Frame
    {
        const QFLArray* array;
        const QFLObject* object;
        int32_t next;
        int32_t depth;
    };

    const RValue* NextElement(Frame& frame)
    {
        if (frame.next < 0 || frame.next >= frame.array->length) return nullptr;
        return &frame.array->items[frame.next--];
    }

    const RValue* NextMember(Frame& frame)
    {
        const QFLMemberHash* members = frame.object->m_members;
        while (members != nullptr && frame.next < members->capacity)
        {
            const QFLMemberEntry& entry = members->entries[frame.next++];
            if (entry.hash != 0) return entry.cell;
        }
        return nullptr;
    }

    void Enter(const RValue* value, int32_t depth)
    {
        if (depth <= 0) return;
        if (value->Kind() == VALUE_ARRAY)
        {
            if (value->pArray == nullptr || value->pArray->holder == nullptr)
            {
                KQError("Fixup_Scriptrefs: NULL array pointer");
                return;
            }
            if (!HashMap_InsertPtr(m_visited, value->pArray->holder, value->pArray->holder)) return;
            m_frames.push_back({value->pArray, nullptr, value->pArray->length - 1, depth});
        }
        else if (value->Kind() == VALUE_OBJECT)
        {
            if (value->pObj == nullptr)
            {
                KQError("Fixup_Scriptrefs: NULL object pointer");
                return;
            }
            if (!HashMap_InsertPtr(m_visited, value->pObj, value->pObj)) return;
            m_frames.push_back({nullptr, value->pObj, 0, depth});
        }
    }

    void Rebind(QFLMethod* method)
    {
        RValue& bound = method->m_boundSelf;
        if (bound.Kind() != VALUE_OBJECT || bound.pObj == nullptr) return;
        if (QFLObject* const* clone = m_cloned.Find(bound.pObj))
            if (*clone != nullptr) bound.pObj = *clone;
        GC_WriteBarrier(method, bound.pObj);
    }

    ClonePointerMap& m_cloned;
    ClonePointerMap& m_visited;
    std::vector<Frame> m_frames;
};

// The copy of the value in `source` into `result` down to `depth`, each container cloned once per
// `cloned` map (source container → clone). Self and other take no part in the copy.
void Variable_CloneValue(RValue* result, QFLObject* self, QFLObject* other, const RValue* source, int32_t depth,
                         ClonePointerMap& cloned)
{
    (void)self;
    (void)other;
    CloneCopier(cloned).Copy(result, source, depth);
}

void F_VariableClone(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    int32_t depth = argc < 2 ? kCloneDefaultDepth : KQGetInt32(args, 1);
    if (depth < 0) depth = 0;
    const RValue source = argc > 0 ? args[0] : g_undefinedRV;
    ClonePointerMap cloned;
    ClonePointerMap visited;
    Variable_CloneValue(result, self, other, &source, depth, cloned);
    CloneFixup(cloned, visited).Run(result, depth);
}
} // namespace

void InitCloneFunctions()
{
    Code_Function_Add("variable_clone", F_VariableClone, -1);
}
