#pragma once

#include <atomic>
#include <thread>

namespace sorvane
{

/** A pointer that the message thread changes and a real-time cycle reads,
    without a lock on either side: once `exchange` returns, no cycle still
    uses the pointer it replaced, which may then be changed or let go of.
    The waiting side is the message thread's, for at most the rest of one
    cycle; the cycle only counts itself in and out. Meant for one reading
    thread at a time (a JACK client's), which never waits. */
template <typename T>
class CycleHandOver
{
public:
    explicit CycleHandOver (T* initial = nullptr) noexcept : current (initial) {}

    /** The cycle's view: the pointer as it was when the cycle began, valid
        until this ends. Sequentially consistent on both sides: either the
        writer sees the cycle counted in, or the cycle sees the new pointer. */
    class Reading
    {
    public:
        explicit Reading (CycleHandOver& h) noexcept : owner (h)
        {
            owner.readers.fetch_add (1);
            value = owner.current.load();
        }
        ~Reading() { owner.readers.fetch_sub (1); }
        T* get() const noexcept { return value; }

        Reading (const Reading&) = delete;
        Reading& operator= (const Reading&) = delete;

    private:
        CycleHandOver& owner;
        T* value = nullptr;
    };

    /** Any thread but the cycle's: sets the pointer, waits out the cycle
        that may still use the old one, and returns it. */
    T* exchange (T* next) noexcept
    {
        auto* old = current.exchange (next);
        while (readers.load() != 0)
            std::this_thread::yield();
        return old;
    }

    T* peek() const noexcept { return current.load(); }

private:
    std::atomic<T*> current;
    std::atomic<int> readers { 0 };
};

} // namespace sorvane
