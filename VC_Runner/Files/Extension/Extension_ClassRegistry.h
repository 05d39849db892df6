// The extension class registry: the classes the extension layer can create by name, each with its
// parent class, a factory and the methods it declares itself, in declaration order. A method is a
// selector text ("GameCenter_Leaderboard_Submit:score:dcontext:"), one type encoding per argument
// and one for the result ("d" double, "f" float, "i"/"I" 32-bit, "l"/"L" 64-bit, "s"/"S" 16-bit,
// "c"/"C" 8-bit, "*" C text, "@" string object, "v" nothing), and an invoker. The objects it makes
// are extension objects (Extension_Objects.h), so the application's lifecycle calls reach them.
// Only registered classes can ever be created. Main thread only.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Extension/Extension_Objects.h"

class ExtensionClassObject;

// One argument as a method receives it: set from the call's real or text by the method's encoding
// of that argument. Numbers come converted to the encoding's width (saturating, NaN as 0).
struct ExtensionArgument
{
    double real = 0;              // "d", "f"
    int64_t integer = 0;          // "i", "l", "s", "c"
    uint64_t unsignedInteger = 0; // "I", "L", "S", "C"
    std::string text;             // "*", "@" ("" when the call passed no text)
    bool set = false;             // false for an encoding the call cannot set
};

// What a method returns: a number or a text, read by the method's result encoding.
struct ExtensionResult
{
    double real = 0;
    std::string text;
};

using ExtensionMethodInvoker =
    std::function<void(ExtensionClassObject& self, const std::vector<ExtensionArgument>& args, ExtensionResult& result)>;

struct ExtensionMethod
{
    std::string selector;
    std::vector<std::string> argumentEncodings;
    std::string resultEncoding;
    ExtensionMethodInvoker invoke;
};

struct ExtensionClass
{
    std::string name;
    std::string parent; // "" for a root class
    std::function<std::unique_ptr<ExtensionClassObject>()> create;
    std::vector<ExtensionMethod> methods; // declared by this class, in declaration order
};

// An object of a registered class.
class ExtensionClassObject : public ExtensionObject
{
  public:
    // The object's class; null until the registry has made it.
    const ExtensionClass* Class() const { return m_class; }
    // Whether the object's class is `cls` or derives from it.
    bool IsKindOf(const ExtensionClass* cls) const;
    // Answers selectors of its class and of the classes it derives from.
    bool RespondsToSelector(const char* selector) const override;
    bool IsAppDelegateClass() const override;
    // A lifecycle call: the method with exactly this selector (inherited ones included) receives the
    // texts as its arguments (numbers read from the texts); extra texts are dropped, missing ones
    // are empty.
    void Perform(const char* selector, const std::vector<std::string>& args) override;

  private:
    friend class ExtensionClassRegistry;
    const ExtensionClass* m_class = nullptr;
};

class ExtensionClassRegistry
{
  public:
    // Adds a class, or replaces the one of the same name.
    static void Register(ExtensionClass cls);
    // The class named `name` (exact match), else null.
    static const ExtensionClass* Find(const char* name);
    // The parent of `cls`, else null (a root class, or a parent that is not registered).
    static const ExtensionClass* Parent(const ExtensionClass* cls);
    // A new, plainly initialised object of the class named `name`; null for a name not registered.
    static std::unique_ptr<ExtensionClassObject> Create(const char* name);
    // Forgets every class. Objects made from them must be gone first: they point at their class.
    static void Clear();
};

// The name of the application delegate's class: objects of it (or derived from it) receive the
// application-delegate calls as the delegate.
constexpr const char* EXTENSION_APP_DELEGATE_CLASS = "iPad_RunnerAppDelegate";

// A real converted to an integer type: truncated toward zero, saturating at the type's limits, NaN
// as 0 (a negative real gives an unsigned 0).
template <class T> T Extension_SaturatedInteger(double value)
{
    if (std::isnan(value)) return 0;
    value = std::trunc(value);
    if (value <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (value >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// Sets argument `arg` from a real or a text by `encoding`; false (nothing set) for an encoding not
// in the table above, or "v".
bool Extension_SetArgument(ExtensionArgument& arg, const std::string& encoding, double real, const char* text);

// Typed methods: ExtensionMethodFor<GameCenter>("GameCenter_Authenticate", &GameCenter::Authenticate)
// derives the encodings from the member function's C++ types (double "d", float "f", int32_t "i",
// uint32_t "I", int64_t "l", uint64_t "L", int16_t "s", uint16_t "S", int8_t "c", uint8_t "C",
// const char* "*", std::string "@", void "v").
namespace ExtensionTypes
{
template <class T> struct Encoding;
template <> struct Encoding<double> { static constexpr const char* text = "d"; };
template <> struct Encoding<float> { static constexpr const char* text = "f"; };
template <> struct Encoding<int32_t> { static constexpr const char* text = "i"; };
template <> struct Encoding<uint32_t> { static constexpr const char* text = "I"; };
template <> struct Encoding<int64_t> { static constexpr const char* text = "l"; };
template <> struct Encoding<uint64_t> { static constexpr const char* text = "L"; };
template <> struct Encoding<int16_t> { static constexpr const char* text = "s"; };
template <> struct Encoding<uint16_t> { static constexpr const char* text = "S"; };
template <> struct Encoding<int8_t> { static constexpr const char* text = "c"; };
template <> struct Encoding<uint8_t> { static constexpr const char* text = "C"; };
template <> struct Encoding<const char*> { static constexpr const char* text = "*"; };
template <> struct Encoding<std::string> { static constexpr const char* text = "@"; };
template <> struct Encoding<void> { static constexpr const char* text = "v"; };

template <class T> T FromArgument(const ExtensionArgument& arg)
{
    if constexpr (std::is_same_v<T, std::string>) return arg.text;
    else if constexpr (std::is_same_v<T, const char*>) return arg.text.c_str();
    else if constexpr (std::is_floating_point_v<T>) return static_cast<T>(arg.real);
    else if constexpr (std::is_signed_v<T>) return static_cast<T>(arg.integer);
    else return static_cast<T>(arg.unsignedInteger);
}

template <class R> void ToResult(R value, ExtensionResult& result)
{
    if constexpr (std::is_same_v<R, std::string>) result.text = std::move(value);
    else if constexpr (std::is_same_v<R, const char*>) result.text = value != nullptr ? value : "";
    else result.real = static_cast<double>(value);
}
} // namespace ExtensionTypes

template <class T, class R, class... A>
ExtensionMethod ExtensionMethodFor(std::string selector, R (T::*method)(A...))
{
    ExtensionMethod m;
    m.selector = std::move(selector);
    m.argumentEncodings = {ExtensionTypes::Encoding<std::decay_t<A>>::text...};
    m.resultEncoding = ExtensionTypes::Encoding<R>::text;
    m.invoke = [method](ExtensionClassObject& self, const std::vector<ExtensionArgument>& args, ExtensionResult& result) {
        static const ExtensionArgument kMissing;
        T& object = static_cast<T&>(self);
        auto call = [&]<size_t... I>(std::index_sequence<I...>) -> R {
            return (object.*method)(ExtensionTypes::FromArgument<std::decay_t<A>>(
                I < args.size() ? args[I] : kMissing)...);
        };
        if constexpr (std::is_void_v<R>) call(std::index_sequence_for<A...>{});
        else ExtensionTypes::ToResult<R>(call(std::index_sequence_for<A...>{}), result);
    };
    return m;
}
