/*
 * Wraps a recursive pthread mutex: the thread holding it may lock it again, and must unlock once
 * per lock.
 */
#include "Platform/Mutex.h"

Mutex::Mutex(const char* name)
{
    Init(name);
}

Mutex::~Mutex()
{
    if (m_initialised) pthread_mutex_destroy(&m_mutex);
}

void Mutex::Init(const char*)
{
    // Initialising a live pthread mutex again is undefined behaviour.
    if (m_initialised) return;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    m_initialised = true;
}

bool Mutex::Lock()
{
    return pthread_mutex_lock(&m_mutex) == 0;
}

void Mutex::Unlock()
{
    pthread_mutex_unlock(&m_mutex);
}
