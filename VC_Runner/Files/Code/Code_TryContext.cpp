/*
 * Snapshots g_GCContextStack on construction so that Restore can put back the contexts a try block
 * started with, while Free, reached from Restore and the destructor alike, gives up the copy once.
 */
#include "Code/Code_TryContext.h"

#include <cstring>

#include "Code/Code_Function.h"
#include "Code/Code_GC.h"

TryContextCopy::TryContextCopy() : m_count(g_GCContextStack.count), m_held(true)
{
    if (m_count > 0)
    {
        m_entries = static_cast<QFLObject**>(KQAlloc(sizeof(QFLObject*) * static_cast<size_t>(m_count)));
        std::memcpy(m_entries, g_GCContextStack.items, sizeof(QFLObject*) * static_cast<size_t>(m_count));
    }
}

TryContextCopy::~TryContextCopy()
{
    Free();
}

void TryContextCopy::Restore()
{
    if (!m_held) return;
    // The stack only grows its capacity, so the entries fit where they were.
    if (m_count > 0 && m_count <= g_GCContextStack.capacity)
        std::memcpy(g_GCContextStack.items, m_entries, sizeof(QFLObject*) * static_cast<size_t>(m_count));
    // Set for an empty copy too: a try entered at count 0 goes back to 0.
    if (m_count <= g_GCContextStack.capacity) g_GCContextStack.count = m_count;
    Free();
}

void TryContextCopy::Free()
{
    if (!m_held) return;
    if (m_entries != nullptr) KQFree(m_entries);
    m_entries = nullptr;
    m_held = false;
}
