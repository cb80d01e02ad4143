// See RealTimeProbe.h. The counters are thread-local plain values: counting takes no lock and
// allocates nothing, and other threads' work is not counted.
#include "tests/common/RealTimeProbe.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// Set only while a probe lives on this thread; the counters then take each operator new call and
// each call to the four lock functions below.
thread_local bool tProbing = false;
thread_local long tAllocations = 0;
thread_local long tLocks = 0;

void* countedAlloc(std::size_t size)
{
  if (tProbing)
    ++tAllocations;
  // A zero-size request asks for one byte, so new still returns a distinct non-null pointer
  // instead of whatever malloc(0) gives.
  if (void* p = std::malloc(size == 0 ? 1 : size))
    return p;
  // The throwing forms report failure this way; the nothrow forms below catch it and return
  // nullptr.
  throw std::bad_alloc();
}

void* countedAlignedAlloc(std::size_t size, std::align_val_t align)
{
  if (tProbing)
    ++tAllocations;
  const auto alignment = static_cast<std::size_t>(align);
  // aligned_alloc wants a size that is a multiple of the alignment: 20 bytes at alignment 16 round
  // to 32, and 0 becomes one alignment's worth.
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  if (void* p = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded))
    return p;
  throw std::bad_alloc();
}

/// Counts one lock acquisition and forwards it to the C library's function, found on first use.
template <class Lock>
int countedLock(std::atomic<int (*)(Lock*)>& real, const char* name, Lock* lock)
{
  if (tProbing)
    ++tLocks;
  // Relaxed ordering is enough: racing threads each get the same symbol from dlsym, so storing it
  // twice does no harm.
  auto fn = real.load(std::memory_order_relaxed);
  if (!fn)
  {
    // RTLD_NEXT skips this file's definition and finds the next one in lookup order, so the call
    // reaches the real function rather than recursing.
    fn = reinterpret_cast<int (*)(Lock*)>(dlsym(RTLD_NEXT, name));
    real.store(fn, std::memory_order_relaxed);
  }
  return fn(lock);
}
} // namespace

// Zeroes this thread's counters, so a probe counts from its construction; any probe's destruction
// sets tProbing false, even while another probe on the thread still lives.
RealTimeProbe::RealTimeProbe()
{
  tAllocations = 0;
  tLocks = 0;
  tProbing = true;
}

RealTimeProbe::~RealTimeProbe() { tProbing = false; }

long RealTimeProbe::Allocations() const { return tAllocations; }
long RealTimeProbe::Locks() const { return tLocks; }

// ---- allocation ----
void* operator new(std::size_t size) { return countedAlloc(size); }
void* operator new[](std::size_t size) { return countedAlloc(size); }
void* operator new(std::size_t size, std::align_val_t align) { return countedAlignedAlloc(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return countedAlignedAlloc(size, align); }
// The non-throwing forms too: a library's own would pair with ours for the delete.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  try
  {
    return countedAlloc(size);
  }
  catch (...)
  {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
  try
  {
    return countedAlignedAlloc(size, align);
  }
  catch (...)
  {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t& tag) noexcept
{
  return operator new(size, align, tag);
}
// Every form frees with free, as every new form here takes its memory from malloc or
// aligned_alloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

// ---- locks ----
extern "C"
{
  int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
  {
    static std::atomic<int (*)(pthread_mutex_t*)> real{nullptr};
    return countedLock(real, "pthread_mutex_lock", mutex);
  }
  // The count rises before the call, so a trylock that fails is counted too.
  int pthread_mutex_trylock(pthread_mutex_t* mutex) noexcept
  {
    static std::atomic<int (*)(pthread_mutex_t*)> real{nullptr};
    return countedLock(real, "pthread_mutex_trylock", mutex);
  }
  // Read and write acquisitions of a reader-writer lock count alike.
  int pthread_rwlock_rdlock(pthread_rwlock_t* lock) noexcept
  {
    static std::atomic<int (*)(pthread_rwlock_t*)> real{nullptr};
    return countedLock(real, "pthread_rwlock_rdlock", lock);
  }
  int pthread_rwlock_wrlock(pthread_rwlock_t* lock) noexcept
  {
    static std::atomic<int (*)(pthread_rwlock_t*)> real{nullptr};
    return countedLock(real, "pthread_rwlock_wrlock", lock);
  }
} // extern "C"
