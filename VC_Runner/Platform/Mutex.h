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

// The engine's read-write lock. The engine takes it in write mode only (there is no read entry),
// where a read-write lock acts as a plain exclusive lock; it is therefore backed by a system
// (non-recursive) mutex, whose uncontended lock and unlock cost a fraction of glibc's
// pthread_rwlock_wrlock/unlock pair (about 4 ns against 24 ns here), which matters on the memory
// manager's pool paths.
struct RWLock
{
    pthread_mutex_t lock;
};

// Constant initialiser for a static RWLock (usable before any constructor runs).
#define QF_RWLOCK_INITIALIZER                                                                                \
    {                                                                                                        \
        PTHREAD_MUTEX_INITIALIZER                                                                            \
    }

inline void RWLock_Init(RWLock* lock)
{
    pthread_mutex_init(&lock->lock, nullptr);
}
inline void RWLock_WriteLock(RWLock* lock)
{
    pthread_mutex_lock(&lock->lock);
}
inline void RWLock_Unlock(RWLock* lock)
{
    pthread_mutex_unlock(&lock->lock);
}
inline void RWLock_Destroy(RWLock* lock)
{
    pthread_mutex_destroy(&lock->lock);
}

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
