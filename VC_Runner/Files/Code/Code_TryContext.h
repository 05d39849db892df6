// The collector context copy of compiled `try` blocks.
#pragma once

#include <cstdint>

class QFLObject;

// The collector context stack as a compiled `try` found it: a KQAlloc copy of its count and
// entries, made on entry. The catch handler calls Restore, which copies the entries back, restores
// the count and frees the copy; a try body that ends normally frees it (also the destructor).
class TryContextCopy
{
  public:
    TryContextCopy();
    ~TryContextCopy();
    TryContextCopy(const TryContextCopy&) = delete;
    TryContextCopy& operator=(const TryContextCopy&) = delete;

    void Restore();
    void Free();

  private:
    QFLObject** m_entries = nullptr;
    int32_t m_count = 0;
    bool m_held = false;
};
