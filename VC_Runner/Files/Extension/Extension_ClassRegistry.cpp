/*
 * Keeps the table of extension classes and gives their objects selector lookup, inheritance and
 * argument conversion. Register fills the table, Create makes an object and ties it to its class
 * entry, and Perform later finds a method through that entry and its parents. Objects hold plain
 * pointers into the table, so entries must keep their addresses and outlive the objects.
 */
#include "Extension/Extension_ClassRegistry.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
// The registered classes. Held by pointer so a class's address stays put while others join.
std::vector<std::unique_ptr<ExtensionClass>>& RegisteredExtensionClasses()
{
    // Built on first use, so registering from another file's static initialiser works whatever the
    // initialisation order.
    static std::vector<std::unique_ptr<ExtensionClass>> classes;
    return classes;
}

// The method with exactly `selector` that the class or one of its ancestors declares.
const ExtensionMethod* FindExtensionMethodBySelector(const ExtensionClass* cls, const char* selector)
{
    // Bounded by the class count so a parent cycle among registered classes cannot loop forever.
    size_t steps = RegisteredExtensionClasses().size() + 1;
    // The nearest declaration wins, so a class overrides its parent's method of the same selector.
    // For two classes that name each other as parent, the limit is 3 steps: first, second, first,
    // then the search ends.
    for (; cls != nullptr && steps > 0; cls = ExtensionClassRegistry::Parent(cls), --steps)
        for (const ExtensionMethod& method : cls->methods)
            if (method.selector == selector) return &method;
    return nullptr;
}
} // namespace

bool Extension_SetArgument(ExtensionArgument& arg, const std::string& encoding, double real, const char* text)
{
    // Cleared first, so a false return leaves defaults and no value from an earlier use.
    arg = ExtensionArgument{};
    if (encoding.size() != 1) return false;
    // The narrow kinds go through signed 32-bit first, keeping the low bits.
    const int32_t asInt32 = Extension_SaturatedInteger<int32_t>(real);
    switch (encoding[0])
    {
    case 'd': arg.real = real; break;
    case 'f': arg.real = static_cast<float>(real); break;
    case '*':
    case '@': arg.text = text != nullptr ? text : ""; break;
    case 'i': arg.integer = asInt32; break;
    case 'I': arg.unsignedInteger = Extension_SaturatedInteger<uint32_t>(real); break;
    case 'l': arg.integer = Extension_SaturatedInteger<int64_t>(real); break;
    case 'L': arg.unsignedInteger = Extension_SaturatedInteger<uint64_t>(real); break;
    // The narrow kinds wrap instead of saturating: 70000 becomes 4464 for "s", and 200 becomes -56
    // for "c". For -1, "C" gives 255 while the wider "I" above gives 0.
    case 's': arg.integer = static_cast<int16_t>(asInt32 & 0xffff); break;
    case 'S': arg.unsignedInteger = static_cast<uint16_t>(asInt32 & 0xffff); break;
    case 'c': arg.integer = static_cast<int8_t>(asInt32 & 0xff); break;
    case 'C': arg.unsignedInteger = static_cast<uint8_t>(asInt32 & 0xff); break;
    default: return false;
    }
    arg.set = true;
    return true;
}

bool ExtensionClassObject::IsKindOf(const ExtensionClass* cls) const
{
    if (cls == nullptr) return false;
    size_t steps = RegisteredExtensionClasses().size() + 1;
    // Classes are compared by address, which works because a name has one entry and replacing it
    // keeps the address.
    for (const ExtensionClass* at = m_class; at != nullptr && steps > 0; at = ExtensionClassRegistry::Parent(at), --steps)
        if (at == cls) return true;
    return false;
}

bool ExtensionClassObject::RespondsToSelector(const char* selector) const
{
    return selector != nullptr && FindExtensionMethodBySelector(m_class, selector) != nullptr;
}

bool ExtensionClassObject::IsAppDelegateClass() const
{
    // While the delegate class is not registered, Find gives null and the answer is false.
    return IsKindOf(ExtensionClassRegistry::Find(EXTENSION_APP_DELEGATE_CLASS));
}

void ExtensionClassObject::Perform(const char* selector, const std::vector<std::string>& args)
{
    const ExtensionMethod* method = selector != nullptr ? FindExtensionMethodBySelector(m_class, selector) : nullptr;
    if (method == nullptr || !method->invoke) return;
    // Sized by the method's encodings, not by `args`, so the invoker gets one value per declared
    // parameter.
    std::vector<ExtensionArgument> values(method->argumentEncodings.size());
    for (size_t k = 0; k < values.size(); ++k)
    {
        const char* text = k < args.size() ? args[k].c_str() : "";
        // The text is passed both as a number and as itself, and the encoding picks one: "12abc"
        // gives 12 to a "d" argument and stays whole for "@". Text that is no number gives 0.
        Extension_SetArgument(values[k], method->argumentEncodings[k], std::strtod(text, nullptr), text);
    }
    ExtensionResult ignored;
    method->invoke(*this, values, ignored);
}

void ExtensionClassRegistry::Register(ExtensionClass cls)
{
    // Replacing assigns into the existing entry, so objects and class pointers stay valid and see
    // the new methods. Pointers to the old entry's methods do not survive it.
    for (std::unique_ptr<ExtensionClass>& existing : RegisteredExtensionClasses())
        if (existing->name == cls.name)
        {
            *existing = std::move(cls);
            return;
        }
    RegisteredExtensionClasses().push_back(std::make_unique<ExtensionClass>(std::move(cls)));
}

const ExtensionClass* ExtensionClassRegistry::Find(const char* name)
{
    if (name == nullptr) return nullptr;
    for (const std::unique_ptr<ExtensionClass>& cls : RegisteredExtensionClasses())
        if (cls->name == name) return cls.get();
    return nullptr;
}

const ExtensionClass* ExtensionClassRegistry::Parent(const ExtensionClass* cls)
{
    if (cls == nullptr || cls->parent.empty()) return nullptr;
    // The parent is looked up by name on each call, so it may be registered after its child.
    return Find(cls->parent.c_str());
}

std::unique_ptr<ExtensionClassObject> ExtensionClassRegistry::Create(const char* name)
{
    const ExtensionClass* cls = Find(name);
    if (cls == nullptr || !cls->create) return nullptr;
    std::unique_ptr<ExtensionClassObject> object = cls->create();
    // Set once the factory has returned, so Class() is still null inside the object's constructor.
    if (object != nullptr) object->m_class = cls;
    return object;
}

void ExtensionClassRegistry::Clear()
{
    RegisteredExtensionClasses().clear();
}
