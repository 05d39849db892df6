// The engine's locks: `Mutex`, a recursive mutex, and `RWLock`, a read-write lock that the engine
// takes in write mode only.
#pragma once

#include <pthread.h>

class Mutex
{
  public:
    // The name documents the lock's purpose; it is not stored.
    explicit Mutex(const char* name = nullptr);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Makes the recursive mutex (the constructor calls it; calling it again is harmless).
    void Init(const char* name);
    bool Lock();
    void Unlock();

  private:
    pthread_mutex_t m_mutex;
    bool m_initialised = false;
};

// Scoped lock for a Mutex.
class MutexLock
{
  public:
    explicit MutexLock(Mutex& m) : m_mutex(m) { m_mutex.Lock(); }
    ~MutexLock() { m_mutex.Unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

  private:
    Mutex& m_mutex;
};

struct RWLock
{
    pthread_rwlock_t lock;
};

void RWLock_Init(RWLock* lock);
void RWLock_WriteLock(RWLock* lock);
void RWLock_Unlock(RWLock* lock);
void RWLock_Destroy(RWLock* lock);

class RWLockWriteScope
{
  public:
    explicit RWLockWriteScope(RWLock* l) : m_lock(l) { RWLock_WriteLock(m_lock); }
    ~RWLockWriteScope() { RWLock_Unlock(m_lock); }
    RWLockWriteScope(const RWLockWriteScope&) = delete;
    RWLockWriteScope& operator=(const RWLockWriteScope&) = delete;

  private:
    RWLock* m_lock;
};
