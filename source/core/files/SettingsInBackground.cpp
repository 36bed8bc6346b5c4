#include "core/files/SettingsInBackground.h"

namespace sorvane
{

SettingsInBackground::SettingsInBackground (juce::PropertiesFile& f) : file (f)
{
    file.addChangeListener (this);
}

SettingsInBackground::~SettingsInBackground()
{
    file.removeChangeListener (this);
    finishWrites();
    // A write that failed is left to the file's own save at the end.
    if (writer.failedWrites() > 0)
        file.setNeedsToBeSaved (true);
}

void SettingsInBackground::changeListenerCallback (juce::ChangeBroadcaster*) { writeNow(); }

void SettingsInBackground::writeNow()
{
    if (! file.needsToBeSaved())
        return;

    writer.write (file.getFile(), textOf (file));
    file.setNeedsToBeSaved (false);
}

void SettingsInBackground::finishWrites()
{
    writeNow();
    writer.waitUntilWritten();
}

juce::MemoryBlock SettingsInBackground::textOf (juce::PropertiesFile& f)
{
    // The layout of PropertiesFile's XML, which reads it back.
    const juce::ScopedLock sl (f.getLock());
    juce::XmlElement doc ("PROPERTIES");
    const auto& props = f.getAllProperties();
    const auto keys = props.getAllKeys();
    const auto values = props.getAllValues();
    for (int i = 0; i < props.size(); ++i)
    {
        auto* e = doc.createNewChildElement ("VALUE");
        e->setAttribute ("name", keys[i]);

        // A value that reads as XML is stored as an element, as JUCE does.
        if (values[i].trimStart().startsWithChar ('<'))
            if (auto child = juce::parseXML (values[i]))
            {
                e->addChildElement (child.release());
                continue;
            }
        e->setAttribute ("val", values[i]);
    }

    juce::MemoryOutputStream out;
    doc.writeTo (out, {});
    return out.getMemoryBlock();
}

} // namespace sorvane
