#include "core/files/FileWriterThread.h"

#include <algorithm>

namespace sorvane
{

FileWriterThread::FileWriterThread() : thread ([this] { run(); }) {}

FileWriterThread::~FileWriterThread()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }
    changed.notify_all();
    thread.join();
}

void FileWriterThread::write (const juce::File& file, juce::MemoryBlock bytes)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        pending.erase (std::remove_if (pending.begin(), pending.end(), [&] (const Job& job) { return job.file == file; }),
                       pending.end());
        pending.push_back ({ file, std::move (bytes) });
    }
    changed.notify_all();
}

void FileWriterThread::waitUntilWritten()
{
    std::unique_lock<std::mutex> guard (lock);
    changed.wait (guard, [this] { return pending.empty() && ! writing; });
}

int FileWriterThread::failedWrites() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return failures;
}

void FileWriterThread::run()
{
    std::unique_lock<std::mutex> guard (lock);
    for (;;)
    {
        changed.wait (guard, [this] { return stopping || ! pending.empty(); });
        // Stopping still writes what was asked for: a quit never loses a write.
        if (pending.empty())
            return;

        auto job = std::move (pending.front());
        pending.pop_front();
        writing = true;
        guard.unlock();

        const bool written = replaceAtomically (job.file, job.bytes);

        guard.lock();
        writing = false;
        if (! written)
            ++failures;
        changed.notify_all();
    }
}

bool FileWriterThread::replaceAtomically (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // Through a symbolic link, the file it points to is replaced, the link kept.
    const auto target = file.isSymbolicLink() ? file.getLinkedTarget() : file;
    if (! target.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile());
        // An empty block has no data to point at: an empty file is written by writing nothing.
        if (! out.openedOk() || (bytes.getSize() > 0 && ! out.write (bytes.getData(), bytes.getSize())))
            return false;
        // Synced before the rename, here rather than on the caller's thread.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    // A short write (a full disk, a size limit) still reports success.
    if (temp.getFile().getSize() != static_cast<juce::int64> (bytes.getSize()))
        return false;

    return temp.overwriteTargetFileWithTemporary();
}

} // namespace sorvane
