// The store-review extension class. This platform has no store prompt: a request is written to the
// system log and counted, and, as with the store's own prompt, nothing is reported back to the game.
#pragma once

#include <cstdint>

#include "Extension/Extension_ClassRegistry.h"

class MobileReview : public ExtensionClassObject
{
  public:
    // Asks for the review prompt.
    void Show();
    // The requests made through this object.
    int32_t Requests() const { return m_requests; }

  private:
    int32_t m_requests = 0;
};

// Registers the class "MobileReview" with its method.
void MobileReview_Register();
