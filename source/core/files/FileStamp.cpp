/*
 * Reads a file's size and modification time in nanoseconds, plus, off Windows, an identity made
 * from inode and device; a missing path or non-regular file leaves the default stamp, size -1.
 */
#include "core/files/FileStamp.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace sorvane
{

FileStamp FileStamp::of (const juce::File& file)
{
    FileStamp stamp;
   #if JUCE_WINDOWS
    if (file.existsAsFile())
    {
        stamp.size = file.getSize();
        // Milliseconds scaled to nanoseconds; identity stays 0 on Windows.
        stamp.modifiedNs = file.getLastModificationTime().toMilliseconds() * 1000000;
    }
   #else
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode))
    {
        stamp.size = (juce::int64) info.st_size;
        stamp.modifiedNs = (juce::int64) info.st_mtim.tv_sec * 1000000000 + (juce::int64) info.st_mtim.tv_nsec;
        // The device is shifted 48 bits before the XOR, so the same inode on another device gives
        // another identity.
        stamp.identity = (juce::uint64) info.st_ino ^ ((juce::uint64) info.st_dev << 48);
    }
   #endif
    return stamp;
}

} // namespace sorvane
