// Replaces the C allocator and pthread_mutex_lock for the whole test program
// and forwards to glibc, counting the calls of watched threads. Under the
// address sanitizer, which brings its own allocator, the sanitizer's
// allocation hooks count instead, and locks are not counted.

#include "engine/support/RealTimeGuard.h"

#include <atomic>
#include <cstddef>

#include <dlfcn.h>
#include <pthread.h>

#if ! defined(SORVANE_SANITIZER_ALLOCATOR)
 // Without a sanitizer allocator, this file defines malloc, free and the rest itself, so every
 // heap call in the program passes through the counters below.
 #define SORVANE_COUNTS_HEAP_CALLS 1
#elif defined(__has_include)
 #if __has_include(<sanitizer/allocator_interface.h>)
  #include <sanitizer/allocator_interface.h>
  // Under a sanitizer, heap calls are counted only when its allocator header is there to install
  // hooks; otherwise the next block sets the count to zero.
  #define SORVANE_COUNTS_HEAP_CALLS 1
 #endif
#endif
#if ! defined(SORVANE_COUNTS_HEAP_CALLS)
 #define SORVANE_COUNTS_HEAP_CALLS 0
#endif

namespace
{
// Set by Watch on the thread that makes it, so calls from other threads pass uncounted.
thread_local bool watched = false;
// Relaxed order is enough: readers want only the totals, not their order against other memory.
std::atomic<long> heapCallCount { 0 };
std::atomic<long> lockCallCount { 0 };

[[maybe_unused]] inline void noteHeapCall() noexcept
{
    if (watched)
        heapCallCount.fetch_add (1, std::memory_order_relaxed);
}

[[maybe_unused]] inline void noteLock() noexcept
{
    if (watched)
        lockCallCount.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

#if SORVANE_COUNTS_HEAP_CALLS && defined(SORVANE_SANITIZER_ALLOCATOR)
namespace
{
void onSanitizerMalloc (const volatile void*, size_t) { noteHeapCall(); }

// free(nullptr) does nothing, so it is not counted as a heap call; the replacement free below
// keeps the same rule.
void onSanitizerFree (const volatile void* p)
{
    if (p != nullptr)
        noteHeapCall();
}

// Installing the hooks in a namespace-scope initialiser puts them in place during static
// initialisation, before any test makes a Watch.
[[maybe_unused]] const int sanitizerHooks = __sanitizer_install_malloc_and_free_hooks (onSanitizerMalloc, onSanitizerFree);
} // namespace
#elif SORVANE_COUNTS_HEAP_CALLS
extern "C"
{
    // glibc's internal entry points let the replacements forward without calling themselves again.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

extern "C"
{
    void* malloc (size_t size)
    {
        noteHeapCall();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteHeapCall();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size)
    {
        noteHeapCall();
        return __libc_realloc (p, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteHeapCall();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** out, size_t alignment, size_t size)
    {
        noteHeapCall();
        void* p = __libc_memalign (alignment, size);
        // posix_memalign reports failure through its return value and leaves out untouched.
        if (p == nullptr)
            return 12; // ENOMEM
        *out = p;
        return 0;
    }

    void free (void* p)
    {
        if (p != nullptr)
            noteHeapCall();
        __libc_free (p);
    }
}
#endif

#if ! defined(SORVANE_SANITIZER_ALLOCATOR)
 #define SORVANE_COUNTS_LOCKS 1
namespace
{
using MutexCall = int (*) (pthread_mutex_t*);

// glibc's own, found on first use: a lock may come before static initialisation.
MutexCall glibc (std::atomic<MutexCall>& call, const char* name) noexcept
{
    auto found = call.load();
    if (found == nullptr)
    {
        // RTLD_NEXT skips this file's definition and finds the next one, glibc's.
        found = reinterpret_cast<MutexCall> (dlsym (RTLD_NEXT, name));
        call = found;
    }
    return found;
}

// Atomics rather than a mutex, since taking a mutex here would call these same replacements.
std::atomic<MutexCall> glibcLock { nullptr }, glibcTryLock { nullptr };
} // namespace

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
    {
        // Counted before forwarding, so a lock that blocks is counted too.
        noteLock();
        return glibc (glibcLock, "pthread_mutex_lock") (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
    {
        noteLock();
        return glibc (glibcTryLock, "pthread_mutex_trylock") (mutex);
    }
}
#else
 #define SORVANE_COUNTS_LOCKS 0
#endif

namespace sorvane::test::realtime
{
// Tests read these to skip checks that this build cannot see.
bool seesHeapCalls() noexcept { return SORVANE_COUNTS_HEAP_CALLS != 0; }
bool seesLocks() noexcept { return SORVANE_COUNTS_LOCKS != 0; }
long heapCalls() noexcept { return heapCallCount.load(); }
long lockCalls() noexcept { return lockCallCount.load(); }

Watch::Watch() noexcept { watched = true; }
Watch::~Watch() { watched = false; }
} // namespace sorvane::test::realtime
