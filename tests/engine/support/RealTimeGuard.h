#pragma once

// A sanitizer brings its own allocator, whose calls this guard cannot see.
#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define SORVANE_SANITIZER_ALLOCATOR 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define SORVANE_SANITIZER_ALLOCATOR 1
#endif

// What a real-time thread must never do, seen from inside the test program:
// a heap call (malloc, free and the rest, which operator new and JUCE's heap
// blocks end in) or a mutex lock (which JUCE's CriticalSection and
// std::mutex end in; the project's spin locks are not mutexes). Only the
// threads that hold a Watch are seen.

namespace sorvane::test::realtime
{

/** Whether this build sees heap calls (not under every sanitizer) and mutex
    locks (not under a sanitizer, which brings its own). */
bool seesHeapCalls() noexcept;
bool seesLocks() noexcept;

/** Heap calls and locks made so far by watched threads, all together. */
long heapCalls() noexcept;
long lockCalls() noexcept;

/** Watches the thread that makes it, for as long as it lives. */
class Watch
{
public:
    Watch() noexcept;
    ~Watch();
    Watch (const Watch&) = delete;
    Watch& operator= (const Watch&) = delete;
};

} // namespace sorvane::test::realtime
