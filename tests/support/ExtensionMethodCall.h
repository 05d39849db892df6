// Calls on extension objects for tests: a method found by its exact selector on the object's class,
// its arguments set from reals and texts by the method's encodings (Extension_SetArgument), invoked
// through the registry as a class call invokes it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "Extension/Extension_ClassRegistry.h"

using ExtensionCallArgument = std::variant<double, std::string>;

// The method the class itself declares with exactly this selector, null when none.
inline const ExtensionMethod* ExtensionMethodBySelector(const ExtensionClass* cls, const std::string& selector)
{
    if (cls == nullptr) return nullptr;
    for (const ExtensionMethod& method : cls->methods)
        if (method.selector == selector) return &method;
    return nullptr;
}

// Invokes the method; the result is empty (and the test fails) when the class has no such method.
inline ExtensionResult ExtensionCall(ExtensionClassObject& object, const std::string& selector,
                                     const std::vector<ExtensionCallArgument>& args = {})
{
    ExtensionResult result;
    const ExtensionMethod* method = ExtensionMethodBySelector(object.Class(), selector);
    if (method == nullptr)
    {
        ADD_FAILURE() << "no method " << selector;
        return result;
    }
    EXPECT_EQ(method->argumentEncodings.size(), args.size()) << selector;
    std::vector<ExtensionArgument> values(method->argumentEncodings.size());
    for (size_t k = 0; k < values.size() && k < args.size(); ++k)
    {
        const double* real = std::get_if<double>(&args[k]);
        const std::string* text = std::get_if<std::string>(&args[k]);
        Extension_SetArgument(values[k], method->argumentEncodings[k], real != nullptr ? *real : 0,
                              text != nullptr ? text->c_str() : nullptr);
    }
    method->invoke(object, values, result);
    return result;
}
