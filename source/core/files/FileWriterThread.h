#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace sorvane
{

/** Writes files on a thread of its own, so that no write, and the sync to
    disk each ends with, holds the thread that asks for it (a slow disk would
    freeze the window).

    Writes run in the order they were asked for. A file asked for again
    before its earlier write started is written once, with the latest bytes,
    in the place of the latest request: only the latest bytes of a file are
    worth the disk's time, and no older bytes ever land after newer ones.
    Each write replaces its file atomically (a temporary file beside it,
    synced, checked and renamed over it), so a kill leaves the old file or
    the new one, never half of one. */
class FileWriterThread
{
public:
    FileWriterThread();
    /** Finishes every write asked for before it returns. */
    ~FileWriterThread();

    /** Asks for `file` to hold `bytes`; returns at once. Any thread. */
    void write (const juce::File& file, juce::MemoryBlock bytes);

    /** Returns once every write asked for before the call is done. */
    void waitUntilWritten();

    /** How many writes failed so far (a full disk, a folder that cannot be
        written); the file keeps what it held before each. */
    int failedWrites() const;

    /** The atomic replacement each write makes, on the calling thread. */
    static bool replaceAtomically (const juce::File& file, const juce::MemoryBlock& bytes);

private:
    struct Job
    {
        juce::File file;
        juce::MemoryBlock bytes;
    };

    void run();

    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<Job> pending;
    bool writing = false;
    bool stopping = false;
    int failures = 0;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (FileWriterThread)
};

} // namespace sorvane
