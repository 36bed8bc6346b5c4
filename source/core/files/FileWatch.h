#pragma once

// Hears that a file changed without asking again and again: on Linux the
// kernel says so (inotify), so nothing runs while the file rests; elsewhere,
// or where the kernel cannot watch it, the file is looked at on a timer.

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace sorvane
{

/** Calls `changed` on the message thread after the file may have changed:
    written, created, replaced by a rename, moved away or deleted. It may
    also be called when nothing did (a burst of events, a poll): the caller
    compares what it knows. On Linux the file's folder is watched, since a
    save that replaces the file gives it a new identity; events about other
    files of the folder are read and dropped. Until the folder can be watched
    (it does not exist yet, the kernel's watches are used up) and where there
    is no inotify, `changed` is called every `pollMilliseconds` instead, and
    the watch is tried again on each call. Message thread only, but for
    its end, which a plug-in host may bring about on a thread of its own. */
class FileWatch
{
public:
    FileWatch (const juce::File& file, std::function<void()> changed, int pollMilliseconds);
    ~FileWatch();

    /** Whether the kernel reports changes now (else the file is polled). */
    bool isNotified() const noexcept;

private:
    class Notifier;
    class Poll;

    void tryToWatch();
    /** The kernel told of the file, or that the folder is watched no more. */
    void notified (bool folderLost);
    void onChange();

    const juce::File file;
    const std::function<void()> changed;
    const int pollMilliseconds;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<Poll> poll;

    JUCE_DECLARE_NON_COPYABLE (FileWatch)
};

} // namespace sorvane
