// The library's copy for hosts' projects, kept on disk for the next process:
// used only for the file it was made of, and only whole.

#include "core/document/LibraryCopyOnDisk.h"
#include "core/document/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace sorvane
{
namespace
{
using test::ScopedLibraryHome;

// Each case writes the library and its copy afresh, disturbs one thing, then reads with the
// library's stamp as it is now. Only the undisturbed case may get the copy back, and then byte for
// byte.
TEST (LibraryCopyOnDisk, AKeptCopyIsTakenOnlyForTheFileAsItWasMadeOfAndOnlyWhole)
{
    ScopedLibraryHome home;
    const auto library = ScopedLibraryHome::libraryFile();
    const auto kept = LibraryCopyOnDisk::fileFor (library);

    // 5000 ints make 20000 bytes of copy, so flipping a bit 100 bytes from the end or cutting the
    // last byte changes the copy's body.
    juce::MemoryBlock copy;
    for (int i = 0; i < 5000; ++i)
        copy.append (&i, sizeof (i));

    // Loads the kept file, lets a case change its bytes, and writes them back under the same name,
    // so only the content differs.
    const auto rewriteKept = [&] (std::function<void (juce::MemoryBlock&)> change)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (kept.loadFileAsData (bytes));
        change (bytes);
        ASSERT_TRUE (kept.replaceWithData (bytes.getData(), bytes.getSize()));
    };

    struct Case
    {
        const char* label;
        std::function<void (const FileStamp&)> after; // what happens once the copy is kept
        bool taken;
    };
    const Case cases[] = {
        { "as kept", [] (const FileStamp&) {}, true },
        { "the library replaced since", [&] (const FileStamp&) { ASSERT_TRUE (library.replaceWithText ("<Saved/>")); }, false },
        { "a byte of the copy changed",
          [&] (const FileStamp&) { rewriteKept ([] (juce::MemoryBlock& b) { b[b.getSize() - 100] ^= 1; }); }, false },
        { "the copy cut short", [&] (const FileStamp&) { rewriteKept ([] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 1); }); },
          false },
        { "a copy of another library under its name",
          [&] (const FileStamp& stamp)
          {
              // Same stamp and same bytes, moved over the kept file: only the library it was made
              // for differs, so a refusal can come from nothing else.
              const auto other = library.getSiblingFile ("other.xml");
              LibraryCopyOnDisk::write (other, stamp, copy);
              ASSERT_TRUE (LibraryCopyOnDisk::fileFor (other).moveFileTo (kept));
          },
          false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ASSERT_TRUE (library.replaceWithText ("<Saved><SavedProgression id=\"a\" name=\"A\"/></Saved>"));
        const auto stamp = FileStamp::of (library);
        LibraryCopyOnDisk::write (library, stamp, copy);
        ASSERT_TRUE (kept.existsAsFile());

        c.after (stamp);
        // The stamp is taken again here, so a library replaced since no longer matches the stamp
        // the copy was written with.
        const auto taken = LibraryCopyOnDisk::read (library, FileStamp::of (library));
        ASSERT_EQ (taken != nullptr, c.taken);
        if (taken != nullptr)
            EXPECT_EQ (*taken, copy);
    }
}

} // namespace
} // namespace sorvane
