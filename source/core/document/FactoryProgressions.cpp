// The three example progressions a new user's library starts with, as a
// library document. Plain ASCII: the flat sign is written "&#9837;" and the
// degree sign "&#176;". The chords carry no ids, so each start that seeds
// them gives fresh ones, which the immediate write then keeps.

#include "core/document/LibraryFile.h"

namespace sorvane::LibraryFile
{

// Returns the seed library as one XML text: a Saved root holding three SavedProgression entries,
// keyed in C major, C major and A major. Every chord lists the same attributes, with empty strings
// where a field is unused. The first entry holds 16 chords of duration 4.0 (64.0 in all), and the
// second holds 8 (32.0). Only the third sets bpm. Its chords move in steps of 3.0: 13 of them at
// 3.0, plus Bm at 1.0 and Bm7 at 2.0, which together fill one step, for 42.0 in all.
juce::String factoryText()
{
    // A raw string literal ends at the first )" it meets, so the XML must never hold those two
    // characters side by side. Polychords keep their upper triad in upperRoot and upperQuality and
    // show it before a bar in display, as "G | Cmaj7"; Am/G instead names its lower note in bass.
    // Added tones are kept apart from quality, so E9 is quality 7 with extensions 9.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<Saved>
  <SavedProgression id="d399bd593e794405a5ccba8d11782f03" name="Jazzy C Maj" keyRoot="C" keyMode="major">
    <Chord root="C" quality="maj" extensions="" display="C" type="diatonic" numeral="I" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="4.0"/>
    <Chord root="Db" quality="min7" extensions="" display="Dbm7" type="sub_related_ii7" numeral="ii7" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="4.0"/>
    <Chord root="Gb" quality="7" extensions="" display="Gb7" type="tritone_sub" numeral="SubV7/IV" inversion="2" octave="-1" bass="" upperRoot="" upperQuality="" duration="4.0"/>
    <Chord root="F" quality="maj" extensions="" display="F" type="diatonic" numeral="IV" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="4.0"/>
    <Chord root="G" quality="7" extensions="" display="G7" type="diatonic" numeral="V7" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="4.0"/>
    <Chord root="Db" quality="7" extensions="" display="Db7" type="tritone_sub" numeral="SubV7" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="4.0"/>
    <Chord root="C" quality="maj" extensions="" display="C" type="diatonic" numeral="I" inversion="1" octave="0" bass="" upperRoot="" upperQuality="" duration="4.0"/>
    <Chord root="E" quality="7" extensions="" display="E7" type="secondary_dominant" numeral="V7/vi" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="4.0"/>
    <Chord root="Eb" quality="maj7" extensions="" display="Ebmaj7" type="chromatic" numeral="&#9837;IIImaj7" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="4.0"/>
    <Chord root="D" quality="7" extensions="" display="D7" type="secondary_dominant" numeral="V7/V" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="4.0"/>
    <Chord root="Db" quality="maj7" extensions="" display="Dbmaj7" type="chromatic" numeral="&#9837;IImaj7" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="4.0"/>
    <Chord root="C" quality="7" extensions="" display="C7" type="modal" numeral="I" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="4.0"/>
    <Chord root="C" quality="dim7" extensions="" display="C&#176;7" type="chromatic" numeral="I&#176;7" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="4.0"/>
    <Chord root="Bb" quality="maj7" extensions="" display="Bbmaj7" type="modal" numeral="&#9837;VII" inversion="1" octave="-1" bass="" upperRoot="" upperQuality="" duration="4.0"/>
    <Chord root="Ab" quality="7" extensions="" display="Ab7" type="secondary_dominant" numeral="V7/N" inversion="1" octave="-1" bass="" upperRoot="" upperQuality="" duration="4.0"/>
    <Chord root="C" quality="maj" extensions="" display="C" type="diatonic" numeral="I" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="4.0"/>
  </SavedProgression>
  <SavedProgression id="de85f79161c54def89aaba47de6789e2" name="Polychord Fun" keyRoot="C" keyMode="major">
    <Chord root="C" quality="maj7" extensions="" display="G | Cmaj7" type="polychord" numeral="V | Imaj7" inversion="0" octave="0" bass="" upperRoot="G" upperQuality="maj" duration="4.0"/>
    <Chord root="D" quality="min7" extensions="" display="Am | Dm7" type="polychord" numeral="v | ii7" inversion="0" octave="0" bass="" upperRoot="A" upperQuality="min" duration="4.0"/>
    <Chord root="G" quality="7" extensions="" display="E | G7" type="polychord" numeral="VI | V7" inversion="0" octave="0" bass="" upperRoot="E" upperQuality="maj" duration="4.0"/>
    <Chord root="A" quality="min" extensions="" display="Am/G" type="chromatic" numeral="Hyb V7" inversion="0" octave="0" bass="G" upperRoot="" upperQuality="" duration="4.0"/>
    <Chord root="F" quality="maj7" extensions="" display="G | Fmaj7" type="polychord" numeral="II | IVmaj7" inversion="0" octave="0" bass="" upperRoot="G" upperQuality="maj" duration="4.0"/>
    <Chord root="C" quality="6" extensions="" display="G | C6" type="polychord" numeral="V | I6" inversion="0" octave="0" bass="" upperRoot="G" upperQuality="maj" duration="4.0"/>
    <Chord root="E" quality="7" extensions="" display="E7" type="secondary_dominant" numeral="V7/vi" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="4.0"/>
    <Chord root="A" quality="min" extensions="" display="Am" type="diatonic" numeral="vi" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="4.0"/>
  </SavedProgression>
  <SavedProgression id="cf71ae3206d7496b9c6740851300e96b" name="Prelude in A" bpm="85.0" keyRoot="A" keyMode="major">
    <Chord root="E" quality="7" extensions="" display="E7" type="" numeral="" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="3.0"/>
    <Chord root="E" quality="7" extensions="" display="E7" type="" numeral="" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="3.0"/>
    <Chord root="A" quality="maj" extensions="" display="A" type="" numeral="" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="3.0"/>
    <Chord root="A" quality="maj" extensions="" display="A" type="" numeral="" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="3.0"/>
    <Chord root="E" quality="7" extensions="9" display="E9" type="" numeral="" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="3.0"/>
    <Chord root="A" quality="maj" extensions="" display="A" type="" numeral="" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="3.0"/>
    <Chord root="A" quality="maj" extensions="" display="A" type="" numeral="" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="3.0"/>
    <Chord root="E" quality="7" extensions="" display="E7" type="" numeral="" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="3.0"/>
    <Chord root="E" quality="7" extensions="" display="E7" type="" numeral="" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="3.0"/>
    <Chord root="A" quality="maj" extensions="" display="A" type="" numeral="" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="3.0"/>
    <Chord root="F#" quality="7" extensions="" display="F#7" type="secondary_dominant" numeral="V7/ii" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="3.0"/>
    <Chord root="B" quality="min" extensions="" display="Bm" type="" numeral="" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="1.0"/>
    <Chord root="B" quality="min7" extensions="" display="Bm7" type="" numeral="" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="2.0"/>
    <Chord root="E" quality="7" extensions="9" display="E9" type="" numeral="" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="3.0"/>
    <Chord root="A" quality="maj" extensions="" display="A" type="" numeral="" inversion="0" octave="0" bass="" upperRoot="" upperQuality="" duration="3.0"/>
  </SavedProgression>
</Saved>
)";
}

} // namespace sorvane::LibraryFile
