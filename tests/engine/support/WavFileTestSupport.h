#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <memory>

namespace sorvane::test
{

/** Writes `total` samples of a rendered stereo buffer as a 24-bit WAV file in
    the temporary folder, reads it back and checks its length, channels and
    rate; when Debian's sox is installed it must read the file too. Returns
    the samples read back (empty when the file could not be written). */
inline juce::AudioBuffer<float> writeWavAndReadBack (const juce::String& fileName,
                                                     const juce::AudioBuffer<float>& audio,
                                                     double rate, int total)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (fileName);
    file.deleteFile();

    juce::WavAudioFormat wav;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (audio, 0, total))
        {
            ADD_FAILURE() << "could not write " << fileName;
            return {};
        }
    }

    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
    {
        ADD_FAILURE() << "could not read " << fileName << " back";
        return {};
    }
    EXPECT_EQ (reader->lengthInSamples, total);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, rate);

    juce::AudioBuffer<float> back (2, total);
    reader->read (&back, 0, total, 0, true, true);

    // A child that finds no program to run exits with 255: sox is optional.
    juce::ChildProcess sox;
    if (sox.start (juce::StringArray { "sox", "--i", "-s", file.getFullPathName() }))
    {
        const auto samples = sox.readAllProcessOutput().trim();
        if (const auto exitCode = sox.getExitCode(); exitCode != 255)
        {
            EXPECT_EQ (exitCode, 0u);
            EXPECT_EQ (samples, juce::String (total));
        }
    }
    return back;
}

} // namespace sorvane::test
