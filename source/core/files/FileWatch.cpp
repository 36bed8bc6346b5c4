#include "core/files/FileWatch.h"

#include "core/files/ReadableDescriptor.h"

#if JUCE_LINUX || JUCE_BSD
 #include <sys/inotify.h>
 #include <unistd.h>
 #define SORVANE_HAS_INOTIFY 1
#else
 #define SORVANE_HAS_INOTIFY 0
#endif

#include <cstring>
#include <mutex>
#include <string>

namespace sorvane
{

class FileWatch::Poll : private juce::Timer
{
public:
    Poll (FileWatch& w, int milliseconds) : watch (w) { startTimer (milliseconds); }
    ~Poll() override { stopTimer(); }

private:
    void timerCallback() override
    {
        watch.onChange();
        // Last: it destroys this poll once the folder can be watched.
        watch.tryToWatch();
    }

    FileWatch& watch;
};

#if SORVANE_HAS_INOTIFY
/** One inotify descriptor watching one folder, read on the message thread
    when the kernel has news: a thread of its own sleeps until then. */
class FileWatch::Notifier
{
public:
    /** Null when the folder cannot be watched. */
    static std::unique_ptr<Notifier> watch (const juce::File& file, FileWatch& owner)
    {
        const int fd = inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
        if (fd < 0)
            return nullptr;

        constexpr auto kEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
                                 | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
        if (inotify_add_watch (fd, file.getParentDirectory().getFullPathName().toRawUTF8(), kEvents) < 0)
        {
            ::close (fd);
            return nullptr;
        }
        return std::unique_ptr<Notifier> (new Notifier (std::make_shared<Descriptor> (fd, file.getFileName().toStdString(), owner)));
    }

    ~Notifier()
    {
        waiter.reset();
        // A plug-in host may end an instance on its own thread while JUCE's
        // message thread of the plug-in is reading the descriptor: wait for
        // that read; a read already on its way finds no owner.
        const std::lock_guard<std::recursive_mutex> hold (descriptor->mutex);
        descriptor->owner = nullptr;
    }

private:
    /** What a read needs, kept by the waiter's call as long as it may run;
        the last holder closes the descriptor. */
    struct Descriptor
    {
        Descriptor (int d, std::string n, FileWatch& o) : fd (d), name (std::move (n)), owner (&o) {}
        ~Descriptor() { ::close (fd); }

        const int fd;
        const std::string name;
        FileWatch* owner; // null once the notifier is gone
        std::recursive_mutex mutex; // the owner may end the notifier from within its read
    };

    explicit Notifier (std::shared_ptr<Descriptor> d)
        : descriptor (std::move (d)),
          waiter (std::make_unique<ReadableDescriptor> (descriptor->fd, "file watch", [held = descriptor] { readEvents (*held); }))
    {
    }

    static void readEvents (Descriptor& d)
    {
        const std::lock_guard<std::recursive_mutex> hold (d.mutex);
        if (d.owner == nullptr)
            return;

        bool ours = false, lost = false;
        alignas (inotify_event) char buffer[4096];
        for (;;)
        {
            const auto got = ::read (d.fd, buffer, sizeof (buffer));
            if (got <= 0)
                break; // drained (EAGAIN), or the descriptor failed

            for (ssize_t at = 0; at + (ssize_t) sizeof (inotify_event) <= got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (buffer + at);
                // The folder went (moved, deleted) or events were dropped.
                if ((event->mask & IN_Q_OVERFLOW) != 0)
                    ours = true;
                else if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0)
                    lost = ours = true;
                else if (event->len > 0 && std::strcmp (event->name, d.name.c_str()) == 0)
                    ours = true;
                at += (ssize_t) sizeof (inotify_event) + (ssize_t) event->len;
            }
        }

        if (ours)
            d.owner->notified (lost); // last: it may destroy the notifier
    }

    std::shared_ptr<Descriptor> descriptor;
    std::unique_ptr<ReadableDescriptor> waiter;
};
#else
class FileWatch::Notifier
{
public:
    static std::unique_ptr<Notifier> watch (const juce::File&, FileWatch&) { return nullptr; }
};
#endif

FileWatch::FileWatch (const juce::File& f, std::function<void()> changedIn, int pollMs)
    : file (f), changed (std::move (changedIn)), pollMilliseconds (pollMs)
{
    tryToWatch();
}

FileWatch::~FileWatch() = default;

bool FileWatch::isNotified() const noexcept { return notifier != nullptr; }

void FileWatch::tryToWatch()
{
    if (notifier == nullptr)
        notifier = Notifier::watch (file, *this);

    if (notifier != nullptr)
        poll.reset();
    else if (poll == nullptr)
        poll = std::make_unique<Poll> (*this, pollMilliseconds);
}

void FileWatch::notified (bool folderLost)
{
    // A folder moved or deleted is watched no more: poll until a folder of
    // that name can be watched again.
    if (folderLost)
    {
        notifier.reset();
        tryToWatch();
    }
    onChange();
}

void FileWatch::onChange()
{
    if (changed)
        changed();
}

} // namespace sorvane
