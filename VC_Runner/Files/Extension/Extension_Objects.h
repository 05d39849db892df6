// The extension objects: the ordered list of objects the extensions create at launch, to which the
// application's lifecycle calls are forwarded. An object answers whether it handles a selector (a
// lifecycle call's name, "onPause", "applicationDidEnterBackground:" ...) and receives it with the
// call's arguments as texts. Main thread only.
#pragma once

#include <string>
#include <vector>

class ExtensionObject
{
  public:
    virtual ~ExtensionObject() = default;
    // Whether the object handles the selector.
    virtual bool RespondsToSelector(const char* selector) const = 0;
    // Whether the object's class is the application delegate's class or derives from it: such an
    // object is not sent the application-delegate calls (it receives them as the delegate).
    virtual bool IsAppDelegateClass() const { return false; }
    // Receives a selector it handles, with the call's arguments.
    virtual void Perform(const char* selector, const std::vector<std::string>& args) = 0;
};

// In creation order; empty until the extensions make their objects. The list does not own them.
extern std::vector<ExtensionObject*> g_ExtensionObjects;
