/*
 * Designs the factory program banks and writes them out as table images. Each Family is a recipe:
 * a base edit on a shared starting record, then one Option from each Aspect, whose words build the
 * display name and whose category may replace the family's. FamilyCursor walks one family's
 * combinations in a scattered order, keeps only names that fit the two-line display and are not
 * yet taken by any family, and adds small seeded jitter. designFactoryBanks fills each bankPlan
 * row from one cursor per family, and the cursors persist across rows. makeTables then writes each
 * table as fixed-size frames, with init banks in reserved places, followed by the names of that
 * table's last bank.
 */
#include "FactoryBankGenerator.h"
#include "FactoryBankTable.h"
#include "PackedProgram.h"
#include "PanelDump.h"
#include "ProgramDump.h"
#include "ZarnStelBanks.h"

#include <functional>
#include <numeric>
#include <set>

namespace FactoryBankGenerator
{
namespace
{
    //==============================================================================
    // Where the sound lives in a record.
    enum Index
    {
        // The two modulation slots: velocityTo fills the first and pressureTo the second, each
        // writing source, destination, direction and amount raw with set().
        PotMap1Src = 0, PotMap1Dst = 1, PotMap1Dir = 2, PotMap1Amt = 3,
        // In the second slot the direction comes before the destination, so the two slots do not
        // share a layout; code must go by these names, not by offsets from the slot start.
        PotMap2Src = 4, PotMap2Dir = 5, PotMap2Dst = 6, PotMap2Amt = 7,

        // Indices 17 (LfoRate) to 45 (MasterVolume) run without gaps and hold continuous controls,
        // which Patch writes with knob(); for example Cutoff is 32, FilterEnvAmt 34 and
        // MasterVolume 45.
        LfoRate = 17, GlideRate, ModWheelAmt, PedalAmt, Osc2Freq, Osc3Freq, Osc1Wave, Osc2Wave, Osc3Wave,
        FilterSpacing, ExtAudio, Osc1Level, Osc2Level, Osc3Level, NoiseLevel, Cutoff, Resonance, FilterEnvAmt,
        FilterKbAmt, HeadPhone, FilterAttack, FilterDecay, FilterSustain, FilterRelease,
        VolumeAttack, VolumeDecay, VolumeSustain, VolumeRelease, MasterVolume,

        // Indices 46 (LfoSync) to 68 (GlideOn) run without gaps and hold stepped controls and
        // switches, which are written raw with set(); Octave1..Octave3 are 53..55 and
        // Osc1On..Osc3On are 61..63.
        LfoSync = 46, WheelSrc, WheelDst, WheelShaping, PedalSrc, PedalDst, PedalShaping,
        Octave1, Octave2, Octave3, Sync12, Fm31, Osc3KbOff, Osc3Low, ExtOn, Osc1On, Osc2On, Osc3On, NoiseOn,
        FilterMode, EnvGateExternal, ReleaseOn, GlideOn,

        // Indices outside the two runs, all written raw. PoleA and PoleB are only ever written
        // together by poles(), so they always hold the same value.
        PoleA = 74, PoleB = 75, KeyMode = 76, MultiTrigger = 77,
        ClockDivider = 95, FilterGateSrc = 96, AmpGateSrc = 97,
        BendUp = 102, BendDown = 103, GlideMode = 111
    };

    // Settings of the stepped controls, by what they mean.
    enum Octave      { Oct1 = 2, Oct2 = 3, Oct4 = 4, Oct8 = 5, Oct16 = 6, Oct32 = 7 };
    // Raw codes for WheelSrc and PedalSrc; recipes here use SrcTriangle, SrcSampleHold, SrcSquare
    // and SrcMod2.
    enum WheelSource { SrcNoise = 2, SrcMod2 = 3, SrcSampleHold = 4, SrcOsc3 = 5, SrcSquare = 6, SrcTriangle = 7 };
    // Raw codes for WheelDst and PedalDst.
    enum WheelTarget { DstProgram = 2, DstWave = 3, DstFilter = 4, DstOsc3 = 5, DstOsc2 = 6, DstPitch = 7 };
    // Raw codes stored in WheelShaping and PedalShaping; wheel() and pedal() default to ShapeOn.
    enum Shaping     { ShapeOn = 0, ShapePressure = 1, ShapeVelocity = 2, ShapeFilterEnv = 3 };
    // Codes for the two modulation slots: ModPressure and ModVelocity are the sources fixed by
    // pressureTo and velocityTo, and the other three are the destinations recipes pick.
    enum Modulation  { ModPressure = 2, ModVelocity = 3, ModFilterCutoff = 25, ModFilterEnvAmount = 33, ModMasterVolume = 38 };
    // Stored raw in KeyMode; bass uses LowestKey, and the starting point and most families use
    // LastKey.
    enum KeyPriority { LowestKey = 0, HighestKey = 1, LastKey = 2 };
    // Stored in FilterGateSrc by clockedFilter().
    enum GateSource  { GateMidiClock = 3 };
    // Only TwoSemitones and OneOctave are used here, as bend ranges in BendUp and BendDown.
    enum Interval    { TwoSemitones = 1, Fifth = 5, OneOctave = 6, TwoOctaves = 8 };

    // Waveform knob positions: the shape morphs from triangle through saw and square to a narrow pulse.
    enum Wave { Triangle = 12, SoftSaw = 64, Saw = 96, Square = 168, Pulse = 214, NarrowPulse = 244 };

    // The oscillator frequency knobs are centred: 128 is in tune with oscillator 1.
    constexpr int inTune = 128;

    // Category codes count up from Piano = 1 (Organs 2, Strings 3, and so on); the code chosen for
    // a program is written raw into the record's category slot by designFactoryBanks.
    enum Category
    {
        Piano = 1, Organs, Strings, Clav, Pads, SoftLead, BrightLead, ResLead, Sync, Brass, Horn, Instruments,
        Evolution, Motion, IntervalCategory, Synth, Vox, Bells, Sequence, Percussion, Vantor, Classic, Generic,
        Harmonics, Ring, Noise, SoftBass, BrightBass, ResBass, SubBass, SoundFX
    };

    //==============================================================================
    /** A program record seen through the panel's controls. */
    struct Patch
    {
        // The whole program record. Patch keeps no state of its own, so copying a Patch copies the
        // sound.
        ProgramRecord r;

        // The continuous controls keep the panel's 8-bit value in the high byte.
        void knob (int index, int value)     { r.values[(size_t) index] = (juce::int16) (juce::uint16) (juce::jlimit (0, 255, value) << 8); }
        // Reads back only the high byte, the inverse of the writer above. A raw value stored by
        // set() would read as that value shifted right by 8.
        int knob (int index) const           { return ((juce::uint16) r.values[(size_t) index]) >> 8; }
        // Moves a knob relative to its current value, saturating through the clamp in knob(int,
        // int): nudging 250 by +12 stores 255, and nudging 10 by -30 stores 0.
        void nudge (int index, int delta)    { knob (index, knob (index) + delta); }
        // Stores the value unshifted, for stepped controls, switches and the modulation slots.
        void set (int index, int value)      { r.values[(size_t) index] = (juce::int16) value; }

        // Each switch is written as exactly 0 or 1, so a call fully decides which oscillators
        // sound.
        void oscillators (bool one, bool two, bool three)
        {
            set (Osc1On, one ? 1 : 0);
            set (Osc2On, two ? 1 : 0);
            set (Osc3On, three ? 1 : 0);
        }

        // Wave knob positions for oscillators 1, 2 and 3, usually from the Wave enum.
        void waves (int w1, int w2, int w3)       { knob (Osc1Wave, w1); knob (Osc2Wave, w2); knob (Osc3Wave, w3); }
        // Raw Octave codes for the three oscillators; the starting point uses Oct8 for all three.
        void octaves (int o1, int o2, int o3)     { set (Octave1, o1); set (Octave2, o2); set (Octave3, o3); }
        // Oscillator level knobs, each clamped to 0..255.
        void levels (int l1, int l2, int l3)      { knob (Osc1Level, l1); knob (Osc2Level, l2); knob (Osc3Level, l3); }
        // Offsets from the centred frequency knob: detune(4, -3) stores 132 in Osc2Freq and 125 in
        // Osc3Freq, and detune(0, 0) leaves both in tune.
        void detune (int d2, int d3)              { knob (Osc2Freq, inTune + d2); knob (Osc3Freq, inTune + d3); }

        // The envelope amount is centred at 128, so a negative envAmount gives a downward sweep:
        // effects' Zap passes -60, which stores 68. Values past ±128 saturate at 0 or 255.
        void filter (int cutoff, int resonance, int envAmount)
        {
            knob (Cutoff, cutoff);
            knob (Resonance, resonance);
            knob (FilterEnvAmt, 128 + envAmount);
        }

        // Filter attack, decay, sustain and release knob positions, each clamped to 0..255.
        void filterEnv (int a, int d, int s, int rel)  { knob (FilterAttack, a); knob (FilterDecay, d); knob (FilterSustain, s); knob (FilterRelease, rel); }
        // Amplitude attack, decay, sustain and release in the same form; a sustain of 0 makes the
        // sound die away while the key is held.
        void ampEnv (int a, int d, int s, int rel)     { knob (VolumeAttack, a); knob (VolumeDecay, d); knob (VolumeSustain, s); knob (VolumeRelease, rel); }

        // The switch follows the level. A level of 0 or less turns noise off and stores 0, and any
        // positive level turns it on at that level.
        void noise (int level)
        {
            set (NoiseOn, level > 0 ? 1 : 0);
            knob (NoiseLevel, juce::jmax (level, 0));
        }

        // Always switches glide on as well as setting its rate; mode stays 0 unless a recipe
        // passes another value (several pass 1).
        void glide (int rate, int mode = 0)
        {
            set (GlideOn, 1);
            knob (GlideRate, rate);
            set (GlideMode, mode);
        }

        // Routes the mod wheel: raw source, target and shaping codes, plus the depth as a knob. A
        // later call replaces all four settings.
        void wheel (int source, int target, int amount, int shaping = ShapeOn)
        {
            set (WheelSrc, source);
            set (WheelDst, target);
            set (WheelShaping, shaping);
            knob (ModWheelAmt, amount);
        }

        // Same as wheel() for the pedal controls.
        void pedal (int source, int target, int amount, int shaping = ShapeOn)
        {
            set (PedalSrc, source);
            set (PedalDst, target);
            set (PedalShaping, shaping);
            knob (PedalAmt, amount);
        }

        // Takes a pole count and stores it one lower in both pole controls: poles(4) stores 3, and
        // poles(1) stores 0.
        void poles (int p)                    { set (PoleA, p - 1); set (PoleB, p - 1); }

        // Puts velocity into modulation slot one with direction 0 and a small raw amount (recipes
        // pass 0 to 3). A later call replaces the routing rather than adding another one.
        void velocityTo (int destination, int amount)
        {
            set (PotMap1Src, ModVelocity);
            set (PotMap1Dst, destination);
            set (PotMap1Dir, 0);
            set (PotMap1Amt, amount);
        }

        // Puts pressure into modulation slot two in the same way; the starting point routes it to
        // cutoff at amount 0, and lead, brass and instruments raise that amount.
        void pressureTo (int destination, int amount)
        {
            set (PotMap2Src, ModPressure);
            set (PotMap2Dst, destination);
            set (PotMap2Dir, 0);
            set (PotMap2Amt, amount);
        }

        // Gates the filter envelope from MIDI clock at the given divider and sets LfoSync to 2.
        // Recipes pass dividers 6, 8 and 12.
        void clockedFilter (int divider)
        {
            set (FilterGateSrc, GateMidiClock);
            set (ClockDivider, divider);
            set (LfoSync, 2);
        }
    };

    using Change = std::function<void (Patch&)>;

    // One choice within an aspect. Its word joins the name, its category may replace the one
    // chosen so far, and apply edits the patch after the family's base and after every earlier
    // aspect's option, so a later absolute setting replaces an earlier one.
    struct Option
    {
        const char* word;      // empty: the option adds no word to the name
        int category;          // -1: keeps the category chosen so far
        // Run on every combination that picks this option, including those later dropped for their
        // name.
        Change apply;
    };

    using Aspect = std::vector<Option>;

    // A recipe of independent aspects. It can yield at most the product of the aspect sizes (bass:
    // 16 × 5 × 6 = 480), fewer once names that do not fit or are already taken are dropped.
    struct Family
    {
        const char* noun;      // the last word of every name; empty when an aspect names the thing itself
        // The starting category. Each option whose category is 0 or more replaces it, so the last
        // such option in aspect order wins.
        int category;
        // Applied to a fresh copy of the starting record before any option.
        Change base;
        // Applied in order. The first aspect gives the first word and changes fastest as
        // FamilyCursor decodes combinations.
        std::vector<Aspect> aspects;
    };

    //==============================================================================
    /** A small generator of its own, so that the jitter is the same with every standard library. */
    struct Random
    {
        // Mixes the seed by multiplying by an odd constant and adding another, so consecutive
        // seeds start far apart. A state of 0 is replaced by 1 because the xorshift step maps 0 to
        // 0 forever.
        explicit Random (juce::uint32 seed) : state (seed * 2654435761u + 0x9e3779b9u) { if (state == 0) state = 1; }

        // A 32-bit xorshift step with shifts 13, 17 and 5; the sequence depends only on the seed.
        juce::uint32 next()
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return state;
        }

        /** -range .. +range */
        int around (int range)   { return range <= 0 ? 0 : (int) (next() % (juce::uint32) (2 * range + 1)) - range; }

        // Nonzero after construction, and the xorshift step keeps a nonzero state nonzero.
        juce::uint32 state;
    };

    //==============================================================================
    /** The sound every recipe starts from: the init program, tidied into a playable
        one-oscillator voice with the usual performance routings. */
    ProgramRecord makeStartingPoint()
    {
        // The init dump is in packed form; it is unpacked here into a record, and makeTables takes
        // its first PackedProgram::numBytes bytes as the packed init program.
        const auto init = getInitProgramDump();
        Patch p { PackedProgram::unpack (init.begin(), (size_t) init.size()) };

        // Only oscillator 1 sounds by default; families and options switch on the others.
        p.oscillators (true, false, false);
        p.set (ExtOn, 0);
        p.knob (ExtAudio, 0);
        // noise(0) switches noise off and zeroes the level, and the next line then sets the level
        // to 90 with the switch still off. Percussion's Noisy reads this level back and uses the
        // larger of it and 120.
        p.noise (0);
        p.knob (NoiseLevel, 90);
        // Levels are set for all three oscillators even though only one is on, so an option that
        // only flips a switch still gets a sensible level.
        p.levels (200, 180, 160);
        p.octaves (Oct8, Oct8, Oct8);
        p.detune (0, 0);
        // Saw on every oscillator; most first-aspect options replace the waves.
        p.waves (Saw, Saw, Saw);
        p.set (Sync12, 0);
        p.set (Fm31, 0);
        p.set (Osc3KbOff, 0);
        p.set (Osc3Low, 0);

        // Cutoff 120, resonance 20 and an envelope amount of +60, which is stored as 188.
        p.filter (120, 20, 60);
        p.knob (FilterKbAmt, 190);
        p.knob (FilterSpacing, 128);
        p.set (FilterMode, 0);
        // Four poles, stored as 3 in both pole controls.
        p.poles (4);
        p.filterEnv (0, 90, 120, 40);
        p.ampEnv (0, 60, 230, 40);
        p.set (ReleaseOn, 1);
        p.set (EnvGateExternal, 0);
        p.knob (MasterVolume, 190);

        p.knob (LfoRate, 150);
        p.set (LfoSync, 0);
        // Wheel: triangle LFO to pitch at depth 60. Pedal: source SrcMod2 to the filter at depth
        // 110. Families and options override these.
        p.wheel (SrcTriangle, DstPitch, 60);
        p.pedal (SrcMod2, DstFilter, 110);
        p.set (GlideOn, 0);
        p.knob (GlideRate, 60);
        p.set (GlideMode, 0);

        // Last-key priority with retriggering; legato recipes later clear MultiTrigger.
        p.set (KeyMode, LastKey);
        p.set (MultiTrigger, 1);
        // Bend range of TwoSemitones in both directions; effects widen it to OneOctave.
        p.set (BendUp, TwoSemitones);
        p.set (BendDown, TwoSemitones);
        // Velocity goes to cutoff at amount 1, and pressure is routed to cutoff too but at amount
        // 0.
        p.velocityTo (ModFilterCutoff, 1);
        p.pressureTo (ModFilterCutoff, 0);
        // Only the record is returned; the Patch served as a temporary view onto it.
        return p.r;
    }

    //==============================================================================
    Family bass()
    {
        // 480 combinations with the noun "Bass". The second aspect's blank option adds no word,
        // and the third aspect always does. Sub and Unison clear Fm31 and Osc3Low again, because
        // they run after tones such as Growl that set them.
        return {
            "Bass", SoftBass,
            [] (Patch& p)
            {
                // An octave below the starting point: oscillators 1 and 2 at Oct16 and oscillator
                // 3 at Oct32.
                p.octaves (Oct16, Oct16, Oct32);
                // A lower keyboard tracking amount than the starting point's 190.
                p.knob (FilterKbAmt, 120);
                // Lowest-key priority, so held low notes win.
                p.set (KeyMode, LowestKey);
                p.wheel (SrcTriangle, DstFilter, 50);
                p.ampEnv (0, 90, 200, 30);
                // Velocity amount 2, one step above the starting point's 1.
                p.velocityTo (ModFilterCutoff, 2);
            },
            {
                {
                    { "Round",  SoftBass,   [] (Patch& p) { p.waves (Triangle, SoftSaw, Triangle); p.oscillators (true, true, false); p.filter (70, 20, 50); } },
                    { "Deep",   SoftBass,   [] (Patch& p) { p.waves (SoftSaw, Triangle, Square); p.filter (52, 10, 40); p.knob (MasterVolume, 200); } },
                    { "Punchy", BrightBass, [] (Patch& p) { p.waves (Saw, Saw, Saw); p.filter (60, 40, 95); p.filterEnv (0, 55, 40, 20); } },
                    { "Growl",  BrightBass, [] (Patch& p) { p.waves (Saw, Saw, Triangle); p.oscillators (true, true, false); p.detune (3, 0); p.filter (78, 95, 70); p.set (Fm31, 1); p.set (Osc3Low, 1); p.knob (Osc3Freq, 150); } },
                    { "Buzzy",  BrightBass, [] (Patch& p) { p.waves (Pulse, Saw, Pulse); p.filter (110, 30, 60); } },
                    { "Hollow", SoftBass,   [] (Patch& p) { p.waves (Square, Square, Square); p.filter (84, 50, 55); p.poles (2); } },
                    { "Rubber", ResBass,    [] (Patch& p) { p.waves (Triangle, Triangle, Triangle); p.filter (48, 150, 100); p.filterEnv (0, 80, 30, 30); } },
                    { "Fat",    BrightBass, [] (Patch& p) { p.oscillators (true, true, true); p.octaves (Oct16, Oct16, Oct16); p.detune (5, -5); p.filter (76, 30, 70); p.knob (MasterVolume, 175); } },
                    { "Acid",   ResBass,    [] (Patch& p) { p.waves (Saw, Saw, Saw); p.filter (42, 205, 112); p.filterEnv (0, 60, 10, 20); p.knob (MasterVolume, 170); } },
                    { "Woody",  SoftBass,   [] (Patch& p) { p.waves (Square, Triangle, Square); p.oscillators (true, true, false); p.filter (94, 60, 45); p.poles (2); } },
                    { "Smooth", SoftBass,   [] (Patch& p) { p.waves (Triangle, Square, Triangle); p.oscillators (true, true, false); p.levels (200, 120, 140); p.filter (64, 0, 30); } },
                    { "Dark",   SoftBass,   [] (Patch& p) { p.waves (Saw, SoftSaw, Saw); p.filter (34, 20, 30); p.knob (MasterVolume, 205); } },
                    { "Thick",  BrightBass, [] (Patch& p) { p.waves (Saw, Square, Saw); p.oscillators (true, true, false); p.detune (-4, 0); p.filter (88, 35, 65); } },
                    { "Mellow", SoftBass,   [] (Patch& p) { p.waves (SoftSaw, Triangle, SoftSaw); p.filter (58, 25, 35); p.poles (3); } },
                    { "Edgy",   BrightBass, [] (Patch& p) { p.waves (NarrowPulse, Saw, Pulse); p.filter (128, 55, 70); } },
                    { "Funk",   ResBass,    [] (Patch& p) { p.waves (Pulse, Square, Pulse); p.filter (56, 130, 105); p.filterEnv (0, 45, 20, 20); } },
                },
                {
                    { "",       -1,         [] (Patch&) {} },
                    { "Sub",    SubBass,    [] (Patch& p) { p.set (Osc3On, 1); p.set (Octave3, Oct32); p.knob (Osc3Wave, Square); p.knob (Osc3Level, 170); p.knob (Osc3Freq, inTune); p.set (Fm31, 0); p.set (Osc3Low, 0); } },
                    { "Unison", -1,         [] (Patch& p) { p.oscillators (true, true, true); p.octaves (Oct16, Oct16, Oct16); p.detune (4, -3); p.set (Fm31, 0); p.set (Osc3Low, 0); p.knob (MasterVolume, 178); } },
                    { "Octave", -1,         [] (Patch& p) { p.set (Osc2On, 1); p.set (Octave2, Oct8); p.knob (Osc2Level, 150); } },
                    { "Sync",   BrightBass, [] (Patch& p) { p.set (Osc2On, 1); p.set (Sync12, 1); p.knob (Osc2Freq, inTune + 34); p.nudge (FilterEnvAmt, 10); } },
                },
                {
                    { "Pluck",  -1,         [] (Patch& p) { p.filterEnv (0, 70, 30, 30); p.ampEnv (0, 110, 60, 40); p.set (ReleaseOn, 1); } },
                    { "Stab",   -1,         [] (Patch& p) { p.filterEnv (0, 45, 0, 20); p.ampEnv (0, 80, 0, 30); p.set (ReleaseOn, 1); } },
                    { "Held",   -1,         [] (Patch& p) { p.filterEnv (0, 120, 140, 40); p.ampEnv (0, 0, 255, 30); } },
                    { "Slide",  -1,         [] (Patch& p) { p.glide (70, 1); p.set (MultiTrigger, 0); p.set (KeyMode, LastKey); p.filterEnv (0, 90, 80, 30); } },
                    { "Thump",  -1,         [] (Patch& p) { p.noise (60); p.filterEnv (0, 30, 20, 20); p.ampEnv (0, 140, 120, 30); } },
                    { "Snap",   -1,         [] (Patch& p) { p.filterEnv (0, 22, 10, 15); p.nudge (FilterEnvAmt, 12); p.ampEnv (0, 60, 80, 25); } },
                },
            }
        };
    }

    // 480 combinations with the noun "Lead". Combination 0 is Soft, blank and Solo, which lays out
    // as "Soft Solo   Lead". Unison copies Octave1's raw value into Octave3, so it follows
    // whatever octave the tone option chose.
    Family lead()
    {
        return {
            "Lead", SoftLead,
            [] (Patch& p)
            {
                // Oscillators 1 and 2 at Oct8 and oscillator 3 at Oct4.
                p.octaves (Oct8, Oct8, Oct4);
                // A high keyboard tracking amount (230) so brightness follows the played pitch.
                p.knob (FilterKbAmt, 230);
                p.set (KeyMode, LastKey);
                // No retrigger while notes overlap.
                p.set (MultiTrigger, 0);
                p.wheel (SrcTriangle, DstPitch, 70);
                // Pressure opens the cutoff at amount 1.
                p.pressureTo (ModFilterCutoff, 1);
                p.filterEnv (0, 110, 150, 60);
                p.ampEnv (0, 40, 240, 50);
                p.set (BendUp, TwoSemitones);
                p.set (BendDown, TwoSemitones);
            },
            {
                {
                    { "Soft",    SoftLead,   [] (Patch& p) { p.waves (Triangle, Triangle, Triangle); p.filter (110, 20, 30); } },
                    { "Bright",  BrightLead, [] (Patch& p) { p.waves (Saw, Saw, Saw); p.filter (182, 30, 50); } },
                    { "Singing", ResLead,    [] (Patch& p) { p.waves (Saw, Square, Saw); p.filter (130, 110, 45); p.wheel (SrcTriangle, DstPitch, 80, ShapePressure); } },
                    { "Scream",  ResLead,    [] (Patch& p) { p.waves (Saw, Saw, Saw); p.filter (150, 175, 60); p.knob (MasterVolume, 170); } },
                    { "Reedy",   BrightLead, [] (Patch& p) { p.waves (NarrowPulse, Pulse, Pulse); p.filter (140, 40, 35); p.poles (2); } },
                    { "Whistle", SoftLead,   [] (Patch& p) { p.waves (Triangle, Triangle, Triangle); p.filter (124, 220, 20); p.levels (120, 100, 100); p.knob (MasterVolume, 165); } },
                    { "Nasal",   BrightLead, [] (Patch& p) { p.waves (Pulse, Saw, Pulse); p.filter (150, 80, 30); p.set (FilterMode, 1); p.knob (FilterSpacing, 170); } },
                    { "Sharp",   BrightLead, [] (Patch& p) { p.waves (NarrowPulse, Saw, Pulse); p.filter (204, 45, 40); } },
                    { "Thick",   BrightLead, [] (Patch& p) { p.waves (Saw, Saw, Saw); p.oscillators (true, true, true); p.octaves (Oct8, Oct8, Oct8); p.detune (5, -6); p.filter (150, 40, 50); p.knob (MasterVolume, 176); } },
                    { "Glassy",  SoftLead,   [] (Patch& p) { p.waves (Square, Triangle, Square); p.octaves (Oct4, Oct4, Oct2); p.filter (170, 60, 20); } },
                    { "Warm",    SoftLead,   [] (Patch& p) { p.waves (SoftSaw, Saw, SoftSaw); p.filter (100, 35, 40); } },
                    { "Pure",    SoftLead,   [] (Patch& p) { p.waves (Triangle, Square, Triangle); p.filter (150, 0, 10); p.poles (2); } },
                    { "Fat",     BrightLead, [] (Patch& p) { p.waves (Saw, Square, Saw); p.oscillators (true, true, false); p.octaves (Oct8, Oct16, Oct8); p.filter (134, 50, 55); } },
                    { "Edgy",    BrightLead, [] (Patch& p) { p.waves (NarrowPulse, NarrowPulse, Saw); p.filter (176, 70, 50); } },
                    { "Thin",    SoftLead,   [] (Patch& p) { p.waves (NarrowPulse, Triangle, Triangle); p.filter (160, 25, 15); p.set (FilterMode, 1); } },
                    { "Liquid",  ResLead,    [] (Patch& p) { p.waves (Triangle, SoftSaw, Triangle); p.filter (96, 150, 70); } },
                },
                {
                    { "",        -1,   [] (Patch&) {} },
                    { "Sync",    Sync, [] (Patch& p) { p.set (Osc2On, 1); p.set (Sync12, 1); p.knob (Osc2Freq, inTune + 48); p.wheel (SrcTriangle, DstOsc2, 90); } },
                    { "Octave",  -1,   [] (Patch& p) { p.set (Osc2On, 1); p.set (Octave2, Oct4); p.knob (Osc2Level, 150); } },
                    { "Unison",  -1,   [] (Patch& p) { p.oscillators (true, true, true); p.set (Octave3, p.r.values[Octave1]); p.detune (4, -4); p.knob (MasterVolume, 175); } },
                    { "FM",      -1,   [] (Patch& p) { p.set (Osc3On, 0); p.set (Fm31, 1); p.knob (Osc3Freq, inTune + 20); } },
                    { "Noisy",   -1,   [] (Patch& p) { p.noise (80); } },
                },
                {
                    { "Solo",    -1,   [] (Patch& p) { p.ampEnv (0, 40, 240, 70); } },
                    { "Glide",   -1,   [] (Patch& p) { p.glide (80, 0); } },
                    { "Legato",  -1,   [] (Patch& p) { p.glide (55, 1); p.set (MultiTrigger, 0); } },
                    { "Pluck",   -1,   [] (Patch& p) { p.filterEnv (0, 60, 60, 40); p.ampEnv (0, 120, 90, 60); } },
                    { "Swell",   -1,   [] (Patch& p) { p.filterEnv (120, 140, 170, 80); p.ampEnv (110, 60, 230, 90); } },
                },
            }
        };
    }

    // 252 combinations. All first-aspect options keep the Pads category except Choral (Vox). In
    // the second aspect, Sweep and Rising set Evolution, and Pulse, Drift and Shimmer set Motion;
    // because it comes later, the second aspect's choice wins.
    Family pad()
    {
        return {
            "Pad", Pads,
            [] (Patch& p)
            {
                // Two oscillators at Oct8, detuned to 132 and 125.
                p.oscillators (true, true, false);
                p.octaves (Oct8, Oct8, Oct4);
                p.detune (4, -3);
                p.knob (FilterKbAmt, 150);
                // Slow filter and amplitude envelopes; the Slow option stretches the amplitude one
                // further.
                p.filterEnv (140, 180, 150, 160);
                p.ampEnv (150, 120, 220, 170);
                p.set (ReleaseOn, 1);
                p.wheel (SrcTriangle, DstFilter, 60);
                p.set (KeyMode, LastKey);
                p.set (MultiTrigger, 0);
                // Velocity goes to master volume rather than cutoff.
                p.velocityTo (ModMasterVolume, 1);
                // A master volume of 185, below the starting point's 190; options with more
                // oscillators lower it further.
                p.knob (MasterVolume, 185);
            },
            {
                {
                    { "Warm",   -1, [] (Patch& p) { p.waves (SoftSaw, Saw, SoftSaw); p.filter (90, 30, 35); } },
                    { "Dark",   -1, [] (Patch& p) { p.waves (Saw, Saw, Triangle); p.filter (58, 25, 30); p.octaves (Oct16, Oct8, Oct8); } },
                    { "Airy",   -1, [] (Patch& p) { p.waves (Triangle, Triangle, Triangle); p.noise (70); p.filter (150, 40, 20); p.set (FilterMode, 1); } },
                    { "Glass",  -1, [] (Patch& p) { p.waves (Square, Triangle, Square); p.octaves (Oct4, Oct2, Oct4); p.filter (160, 80, 20); } },
                    { "Velvet", -1, [] (Patch& p) { p.waves (SoftSaw, SoftSaw, SoftSaw); p.filter (84, 15, 25); p.poles (2); } },
                    { "Hazy",   -1, [] (Patch& p) { p.waves (Saw, Pulse, Saw); p.filter (100, 60, 30); p.detune (7, -6); } },
                    { "Silk",   -1, [] (Patch& p) { p.waves (Triangle, SoftSaw, Triangle); p.filter (120, 20, 20); } },
                    { "Wide",   -1, [] (Patch& p) { p.oscillators (true, true, true); p.octaves (Oct8, Oct8, Oct8); p.detune (8, -8); p.waves (Saw, Saw, Saw); p.filter (110, 30, 30); p.knob (MasterVolume, 170); } },
                    { "Hollow", -1, [] (Patch& p) { p.waves (Square, Square, Square); p.filter (96, 70, 30); p.poles (2); } },
                    { "Deep",   -1, [] (Patch& p) { p.octaves (Oct16, Oct16, Oct8); p.waves (SoftSaw, Saw, Triangle); p.filter (70, 35, 30); } },
                    { "Bright", -1, [] (Patch& p) { p.waves (Saw, Pulse, Saw); p.filter (176, 30, 20); } },
                    { "Choral", Vox, [] (Patch& p) { p.waves (Pulse, Saw, Pulse); p.set (FilterMode, 1); p.knob (FilterSpacing, 160); p.filter (120, 90, 20); p.poles (2); } },
                },
                {
                    { "",       -1,        [] (Patch&) {} },
                    { "Sweep",  Evolution, [] (Patch& p) { p.filterEnv (220, 230, 120, 200); p.nudge (FilterEnvAmt, 30); p.nudge (Cutoff, -25); } },
                    { "Pulse",  Motion,    [] (Patch& p) { p.clockedFilter (12); p.filterEnv (0, 70, 40, 60); p.nudge (FilterEnvAmt, 20); } },
                    { "Drift",  Motion,    [] (Patch& p) { p.set (Osc3On, 0); p.set (Fm31, 1); p.set (Osc3Low, 1); p.set (Osc3KbOff, 1); p.knob (Osc3Freq, 40); } },
                    { "Breath", -1,        [] (Patch& p) { p.noise (90); p.nudge (Resonance, 20); } },
                    { "Rising", Evolution, [] (Patch& p) { p.filterEnv (250, 255, 255, 200); p.ampEnv (230, 100, 240, 200); p.nudge (Cutoff, -30); } },
                    { "Shimmer", Motion,   [] (Patch& p) { p.set (Osc3On, 1); p.set (Octave3, Oct2); p.knob (Osc3Level, 90); p.wheel (SrcSampleHold, DstFilter, 70); } },
                },
                {
                    { "",       -1, [] (Patch&) {} },
                    { "Slow",   -1, [] (Patch& p) { p.ampEnv (220, 140, 230, 220); } },
                    { "Soft",   -1, [] (Patch& p) { p.nudge (Cutoff, -18); p.knob (MasterVolume, 175); } },
                },
            }
        };
    }

    // 192 combinations with the noun "Strings".
    Family strings()
    {
        return {
            "Strings", Strings,
            [] (Patch& p)
            {
                // All three oscillators on saws, with oscillator 3 at Oct4.
                p.oscillators (true, true, true);
                p.octaves (Oct8, Oct8, Oct4);
                p.waves (Saw, Saw, Saw);
                p.detune (5, -4);
                // Two poles, stored as 1; the Analog option puts four back.
                p.poles (2);
                p.knob (FilterKbAmt, 200);
                p.filterEnv (90, 160, 200, 140);
                p.ampEnv (100, 120, 230, 150);
                p.set (ReleaseOn, 1);
                // Wheel: triangle to pitch at depth 55.
                p.wheel (SrcTriangle, DstPitch, 55);
                // Velocity goes to master volume at amount 1.
                p.velocityTo (ModMasterVolume, 1);
                p.knob (MasterVolume, 178);
            },
            {
                {
                    { "Lush",     -1, [] (Patch& p) { p.filter (130, 20, 20); p.detune (7, -7); } },
                    { "Silk",     -1, [] (Patch& p) { p.filter (150, 10, 15); p.waves (SoftSaw, Saw, SoftSaw); } },
                    { "Dark",     -1, [] (Patch& p) { p.filter (82, 25, 20); p.octaves (Oct16, Oct8, Oct8); } },
                    { "Bright",   -1, [] (Patch& p) { p.filter (190, 15, 15); } },
                    { "Thin",     -1, [] (Patch& p) { p.waves (NarrowPulse, Saw, NarrowPulse); p.set (FilterMode, 1); p.filter (170, 30, 10); } },
                    { "Bowed",    -1, [] (Patch& p) { p.filter (120, 45, 40); p.filterEnv (70, 120, 150, 100); } },
                    { "Tremolo",  -1, [] (Patch& p) { p.filter (140, 20, 20); p.wheel (SrcTriangle, DstFilter, 120); p.knob (LfoRate, 190); } },
                    { "Analog",   -1, [] (Patch& p) { p.filter (116, 35, 30); p.poles (4); } },
                },
                {
                    { "",         -1, [] (Patch&) {} },
                    { "Small",    -1, [] (Patch& p) { p.oscillators (true, true, false); p.detune (3, 0); } },
                    { "Octave",   -1, [] (Patch& p) { p.set (Octave3, Oct16); } },
                    { "Slow",     -1, [] (Patch& p) { p.ampEnv (200, 140, 230, 200); } },
                    { "Pizz",     -1, [] (Patch& p) { p.filterEnv (0, 60, 0, 40); p.ampEnv (0, 70, 0, 60); } },
                    { "Swell",    Evolution, [] (Patch& p) { p.filterEnv (200, 220, 230, 160); p.ampEnv (180, 100, 240, 170); } },
                },
                {
                    { "",         -1, [] (Patch&) {} },
                    { "Full",     -1, [] (Patch& p) { p.detune (9, -8); } },
                    { "Solo",     -1, [] (Patch& p) { p.oscillators (true, true, false); p.detune (2, 0); p.glide (40, 1); } },
                    { "Low",      -1, [] (Patch& p) { p.octaves (Oct16, Oct16, Oct8); } },
                },
            }
        };
    }

    // The noun is empty, so the third aspect names the instrument (Brass, Horn, Trumpet, Tuba) and
    // sets the category. Bold, blank and Brass lays out as "Bold        Brass". 240 combinations.
    Family brass()
    {
        return {
            "", Brass,
            [] (Patch& p)
            {
                // Two saws, with oscillator 2 detuned to 131.
                p.oscillators (true, true, false);
                p.octaves (Oct8, Oct8, Oct4);
                p.waves (Saw, Saw, Saw);
                p.detune (3, 0);
                p.knob (FilterKbAmt, 210);
                // A short filter attack (35) gives the brass swell on each note.
                p.filterEnv (35, 110, 150, 60);
                p.ampEnv (12, 60, 230, 50);
                // Pressure opens the cutoff at amount 2.
                p.pressureTo (ModFilterCutoff, 2);
                // Velocity scales the filter envelope amount; Forte raises this to 3.
                p.velocityTo (ModFilterEnvAmount, 1);
                // Wheel vibrato whose depth follows pressure.
                p.wheel (SrcTriangle, DstPitch, 50, ShapePressure);
            },
            {
                {
                    { "Bold",    -1, [] (Patch& p) { p.filter (96, 25, 90); } },
                    { "Soft",    -1, [] (Patch& p) { p.filter (76, 10, 60); p.poles (2); } },
                    { "Bright",  -1, [] (Patch& p) { p.filter (130, 30, 80); } },
                    { "Punchy",  -1, [] (Patch& p) { p.filter (90, 35, 100); p.filterEnv (10, 70, 110, 40); } },
                    { "Warm",    -1, [] (Patch& p) { p.filter (84, 20, 70); p.waves (SoftSaw, Saw, SoftSaw); } },
                    { "Blaring", -1, [] (Patch& p) { p.filter (120, 50, 105); p.oscillators (true, true, true); p.octaves (Oct8, Oct8, Oct8); p.detune (4, -4); p.knob (MasterVolume, 176); } },
                    { "Muted",   -1, [] (Patch& p) { p.filter (60, 40, 60); p.set (FilterMode, 1); } },
                    { "Fat",     -1, [] (Patch& p) { p.filter (100, 30, 85); p.octaves (Oct8, Oct16, Oct8); } },
                    { "Mellow",  -1, [] (Patch& p) { p.filter (70, 15, 55); p.waves (SoftSaw, Square, SoftSaw); } },
                    { "Raspy",   -1, [] (Patch& p) { p.filter (110, 40, 95); p.waves (Saw, Pulse, Saw); } },
                },
                {
                    { "",        -1, [] (Patch&) {} },
                    { "Stab",    -1, [] (Patch& p) { p.filterEnv (5, 60, 40, 30); p.ampEnv (0, 90, 80, 30); } },
                    { "Swell",   -1, [] (Patch& p) { p.filterEnv (150, 160, 200, 90); p.ampEnv (120, 80, 235, 80); } },
                    { "Fall",    -1, [] (Patch& p) { p.glide (60, 0); p.filterEnv (20, 140, 90, 120); } },
                    { "Forte",   -1, [] (Patch& p) { p.nudge (FilterEnvAmt, 18); p.velocityTo (ModFilterEnvAmount, 3); } },
                    { "Section", -1, [] (Patch& p) { p.oscillators (true, true, true); p.set (Octave3, Oct8); p.detune (6, -5); } },
                },
                {
                    { "Brass",   Brass, [] (Patch&) {} },
                    { "Horn",    Horn,  [] (Patch& p) { p.poles (2); p.nudge (Cutoff, -10); p.octaves (Oct16, Oct8, Oct8); } },
                    { "Trumpet", Brass, [] (Patch& p) { p.oscillators (true, false, false); p.nudge (Cutoff, 12); p.set (MultiTrigger, 0); } },
                    { "Tuba",    Horn,  [] (Patch& p) { p.octaves (Oct16, Oct16, Oct16); p.nudge (Cutoff, -20); } },
                },
            }
        };
    }

    // 216 combinations. The noun is empty, and the third aspect names the instrument and sets its
    // category. That aspect runs last, so its filter(), waves and envelope calls are what those
    // controls end up holding.
    Family keys()
    {
        return {
            "", Piano,
            [] (Patch& p)
            {
                // Oscillator 2 at Oct4 over oscillator 1 at Oct8.
                p.oscillators (true, true, false);
                p.octaves (Oct8, Oct4, Oct8);
                p.knob (FilterKbAmt, 220);
                p.set (ReleaseOn, 1);
                // Velocity amount 2 to cutoff; Hard raises it to 3 and Organ sets it to 0.
                p.velocityTo (ModFilterCutoff, 2);
                p.set (MultiTrigger, 1);
                // A lighter wheel vibrato depth of 40.
                p.wheel (SrcTriangle, DstPitch, 40);
            },
            {
                {
                    { "Bright",  -1, [] (Patch& p) { p.nudge (Cutoff, 25); } },
                    { "Mellow",  -1, [] (Patch& p) { p.nudge (Cutoff, -20); p.poles (2); } },
                    { "Funky",   -1, [] (Patch& p) { p.nudge (Resonance, 60); p.nudge (FilterEnvAmt, 18); } },
                    { "Muted",   -1, [] (Patch& p) { p.nudge (Cutoff, -35); p.ampEnv (0, 55, 0, 25); } },
                    { "Soft",    -1, [] (Patch& p) { p.knob (MasterVolume, 178); p.nudge (FilterEnvAmt, -15); } },
                    { "Hard",    -1, [] (Patch& p) { p.nudge (FilterEnvAmt, 20); p.velocityTo (ModFilterCutoff, 3); } },
                    { "Vintage", -1, [] (Patch& p) { p.detune (3, 0); p.nudge (Cutoff, -10); } },
                    { "Glassy",  -1, [] (Patch& p) { p.octaves (Oct4, Oct2, Oct4); } },
                    { "Warm",    -1, [] (Patch& p) { p.nudge (Cutoff, -10); p.knob (Osc1Wave, SoftSaw); } },
                    { "Dark",    -1, [] (Patch& p) { p.nudge (Cutoff, -28); p.knob (MasterVolume, 200); } },
                    { "Sparkly", -1, [] (Patch& p) { p.set (Octave2, Oct2); p.nudge (Resonance, 30); } },
                    { "Round",   -1, [] (Patch& p) { p.knob (Osc1Wave, Triangle); p.poles (4); } },
                },
                {
                    { "",        -1, [] (Patch&) {} },
                    { "Elec",    -1, [] (Patch& p) { p.waves (Triangle, Square, Triangle); } },
                    { "Twin",    -1, [] (Patch& p) { p.set (Osc3On, 1); p.set (Octave3, Oct8); p.detune (0, 4); } },
                },
                {
                    { "Keys",    Piano,  [] (Patch& p) { p.waves (Triangle, SoftSaw, Triangle); p.filter (110, 10, 60); p.filterEnv (0, 120, 40, 90); p.ampEnv (0, 160, 40, 90); } },
                    { "Clav",    Clav,   [] (Patch& p) { p.waves (NarrowPulse, Pulse, Pulse); p.filter (120, 45, 55); p.poles (2); p.set (FilterMode, 1); p.filterEnv (0, 60, 60, 25); p.ampEnv (0, 90, 110, 20); } },
                    { "Organ",   Organs, [] (Patch& p) { p.oscillators (true, true, true); p.octaves (Oct8, Oct4, Oct16); p.waves (Triangle, Triangle, Square); p.levels (190, 150, 140); p.filter (170, 0, 0); p.filterEnv (0, 0, 255, 20); p.ampEnv (0, 0, 255, 12); p.set (ReleaseOn, 0); p.velocityTo (ModFilterCutoff, 0); p.wheel (SrcTriangle, DstPitch, 25); p.knob (LfoRate, 185); } },
                    { "Bell",    Bells,  [] (Patch& p) { p.waves (Triangle, Triangle, Triangle); p.set (Fm31, 1); p.set (Osc3On, 0); p.set (Octave3, Oct2); p.knob (Osc3Freq, inTune + 37); p.filter (170, 20, 40); p.filterEnv (0, 190, 30, 190); p.ampEnv (0, 200, 0, 200); } },
                    { "Chime",   Bells,  [] (Patch& p) { p.waves (Square, Triangle, Triangle); p.octaves (Oct4, Oct1, Oct2); p.set (Fm31, 1); p.set (Osc3On, 0); p.knob (Osc3Freq, inTune + 53); p.filter (190, 30, 30); p.filterEnv (0, 170, 20, 170); p.ampEnv (0, 180, 0, 190); } },
                    { "Piano",   Piano,  [] (Patch& p) { p.waves (SoftSaw, Triangle, SoftSaw); p.detune (2, 0); p.filter (100, 5, 70); p.filterEnv (0, 150, 30, 110); p.ampEnv (0, 190, 20, 100); } },
                },
            }
        };
    }

    // 192 combinations with an empty noun. The second aspect has no blank option, so it always
    // names the sound, and Wind, Surf, Thunder, Drone, Riser and Ring set their own category.
    Family effects()
    {
        return {
            "", SoundFX,
            [] (Patch& p)
            {
                // Bend range of a full octave in both directions.
                p.set (BendUp, OneOctave);
                p.set (BendDown, OneOctave);
                p.set (ReleaseOn, 1);
                // Velocity routing is kept but at amount 0.
                p.velocityTo (ModFilterCutoff, 0);
                p.knob (MasterVolume, 175);
            },
            {
                {
                    { "Deep",     -1,   [] (Patch& p) { p.set (Octave1, Oct32); p.set (Octave2, Oct16); p.nudge (Cutoff, -20); } },
                    { "High",     -1,   [] (Patch& p) { p.set (Octave1, Oct2); p.set (Octave2, Oct1); } },
                    { "Slow",     -1,   [] (Patch& p) { p.knob (LfoRate, 60); p.ampEnv (150, 200, 200, 200); } },
                    { "Fast",     -1,   [] (Patch& p) { p.knob (LfoRate, 230); } },
                    { "Metallic", Ring, [] (Patch& p) { p.set (Fm31, 1); p.set (Osc3On, 0); p.set (Osc3Low, 0); p.knob (Osc3Freq, inTune + 61); p.set (Octave3, Oct2); } },
                    { "Random",   -1,   [] (Patch& p) { p.wheel (SrcSampleHold, DstPitch, 200); p.knob (LfoRate, 200); } },
                    { "Distant",  -1,   [] (Patch& p) { p.nudge (Cutoff, -40); p.knob (MasterVolume, 160); p.ampEnv (90, 200, 180, 220); } },
                    { "Wild",     -1,   [] (Patch& p) { p.nudge (Resonance, 90); p.wheel (SrcSampleHold, DstFilter, 220); } },
                    { "Dirty",    -1,   [] (Patch& p) { p.noise (110); p.nudge (Resonance, 40); } },
                    { "Tiny",     -1,   [] (Patch& p) { p.set (Octave1, Oct1); p.set (Octave2, Oct1); p.ampEnv (0, 50, 0, 40); } },
                    { "Huge",     -1,   [] (Patch& p) { p.oscillators (true, true, true); p.octaves (Oct32, Oct16, Oct32); p.detune (7, -6); p.knob (MasterVolume, 165); } },
                    { "Broken",   -1,   [] (Patch& p) { p.wheel (SrcSampleHold, DstPitch, 140); p.knob (LfoRate, 120); } },
                    { "Cosmic",   -1,   [] (Patch& p) { p.knob (LfoRate, 35); p.nudge (Resonance, 60); p.wheel (SrcTriangle, DstFilter, 150); } },
                    { "Hollow",   -1,   [] (Patch& p) { p.set (FilterMode, 1); p.poles (2); } },
                    { "Bright",   -1,   [] (Patch& p) { p.nudge (Cutoff, 40); } },
                    { "Dark",     -1,   [] (Patch& p) { p.nudge (Cutoff, -45); p.knob (MasterVolume, 190); } },
                },
                {
                    { "Zap",      -1,    [] (Patch& p) { p.waves (Saw, Saw, Saw); p.filter (200, 180, -60); p.glide (20); p.filterEnv (0, 50, 0, 30); p.ampEnv (0, 70, 0, 40); } },
                    { "Laser",    -1,    [] (Patch& p) { p.waves (Square, Square, Triangle); p.set (Fm31, 1); p.set (Osc3Low, 1); p.knob (Osc3Freq, 220); p.filter (170, 120, 40); p.ampEnv (0, 90, 0, 60); } },
                    { "Siren",    -1,    [] (Patch& p) { p.waves (Triangle, Triangle, Triangle); p.wheel (SrcTriangle, DstPitch, 255); p.knob (LfoRate, 110); p.filter (160, 40, 0); p.ampEnv (0, 0, 255, 80); } },
                    { "Wind",     Noise, [] (Patch& p) { p.oscillators (false, false, false); p.noise (220); p.filter (90, 200, 30); p.wheel (SrcSampleHold, DstFilter, 130); p.knob (LfoRate, 40); p.ampEnv (180, 0, 255, 200); } },
                    { "Surf",     Noise, [] (Patch& p) { p.oscillators (false, false, false); p.noise (230); p.filter (110, 60, 60); p.filterEnv (220, 230, 60, 230); p.ampEnv (210, 230, 60, 230); } },
                    { "Drone",    Evolution, [] (Patch& p) { p.oscillators (true, true, true); p.detune (2, -3); p.filter (80, 100, 20); p.wheel (SrcTriangle, DstFilter, 90); p.knob (LfoRate, 50); p.ampEnv (120, 0, 255, 220); } },
                    { "Alarm",    -1,    [] (Patch& p) { p.waves (Square, Square, Square); p.wheel (SrcSquare, DstPitch, 160); p.knob (LfoRate, 170); p.filter (180, 20, 0); p.ampEnv (0, 0, 255, 40); } },
                    { "Riser",    Evolution, [] (Patch& p) { p.noise (120); p.filter (30, 140, 120); p.filterEnv (250, 255, 255, 120); p.ampEnv (230, 0, 255, 120); } },
                    { "Bubbles",  -1,    [] (Patch& p) { p.waves (Triangle, Triangle, Triangle); p.filter (100, 200, 20); p.wheel (SrcSampleHold, DstFilter, 180); p.knob (LfoRate, 215); } },
                    { "Thunder",  Noise, [] (Patch& p) { p.oscillators (false, false, false); p.noise (255); p.filter (40, 80, 90); p.filterEnv (0, 240, 10, 240); p.ampEnv (0, 250, 0, 250); } },
                    { "Engine",   -1,    [] (Patch& p) { p.octaves (Oct32, Oct32, Oct32); p.oscillators (true, true, true); p.detune (6, -7); p.waves (Pulse, Saw, Pulse); p.filter (70, 60, 30); p.ampEnv (0, 0, 255, 50); } },
                    { "Ring",     Ring,  [] (Patch& p) { p.set (Fm31, 1); p.set (Osc3On, 0); p.knob (Osc3Freq, inTune + 77); p.waves (Square, Square, Square); p.filter (170, 30, 20); p.ampEnv (0, 160, 80, 150); } },
                },
            }
        };
    }

    // 160 combinations with an empty noun. The second aspect names the drum, and no option changes
    // the Percussion category.
    Family percussion()
    {
        return {
            "", Percussion,
            [] (Patch& p)
            {
                p.set (MultiTrigger, 1);
                // Release off, so notes stop at the end of the decay; Tuned turns it back on.
                p.set (ReleaseOn, 0);
                p.knob (FilterKbAmt, 160);
                // Velocity goes to master volume at amount 2 (Hard: 3).
                p.velocityTo (ModMasterVolume, 2);
                // A louder master volume (200) than the starting point's.
                p.knob (MasterVolume, 200);
            },
            {
                {
                    { "Tight",    -1, [] (Patch& p) { p.knob (VolumeDecay, 40); } },
                    { "Boomy",    -1, [] (Patch& p) { p.knob (VolumeDecay, 140); p.nudge (Cutoff, -15); } },
                    { "Snappy",   -1, [] (Patch& p) { p.nudge (FilterEnvAmt, 25); } },
                    { "Dry",      -1, [] (Patch& p) { p.knob (Resonance, 0); } },
                    { "Ringing",  -1, [] (Patch& p) { p.nudge (Resonance, 80); p.knob (VolumeDecay, 120); } },
                    { "Short",    -1, [] (Patch& p) { p.knob (VolumeDecay, 25); p.knob (FilterDecay, 20); } },
                    { "Deep",     -1, [] (Patch& p) { p.set (Octave1, Oct32); p.set (Octave2, Oct32); } },
                    { "Bright",   -1, [] (Patch& p) { p.nudge (Cutoff, 30); } },
                    { "Hard",     -1, [] (Patch& p) { p.velocityTo (ModMasterVolume, 3); p.nudge (FilterEnvAmt, 15); } },
                    { "Soft",     -1, [] (Patch& p) { p.nudge (FilterEnvAmt, -20); p.knob (MasterVolume, 180); } },
                    { "Noisy",    -1, [] (Patch& p) { p.noise (juce::jmax (p.knob (NoiseLevel), 120)); } },
                    { "Tuned",    -1, [] (Patch& p) { p.knob (FilterKbAmt, 255); p.set (ReleaseOn, 1); } },
                    { "Low",      -1, [] (Patch& p) { p.nudge (Cutoff, -25); } },
                    { "High",     -1, [] (Patch& p) { p.set (Octave1, Oct2); p.set (Octave2, Oct2); p.set (Octave3, Oct2); } },
                    { "Punchy",   -1, [] (Patch& p) { p.knob (FilterDecay, 30); p.nudge (FilterEnvAmt, 25); } },
                    { "Woody",    -1, [] (Patch& p) { p.poles (2); p.nudge (Resonance, 40); } },
                },
                {
                    { "Kick",     -1, [] (Patch& p) { p.octaves (Oct32, Oct32, Oct32); p.waves (Triangle, Triangle, Triangle); p.filter (50, 120, 120); p.filterEnv (0, 35, 0, 10); p.ampEnv (0, 90, 0, 20); } },
                    { "Tom",      -1, [] (Patch& p) { p.octaves (Oct16, Oct16, Oct16); p.waves (Triangle, Triangle, Triangle); p.glide (25); p.filter (70, 110, 90); p.filterEnv (0, 60, 0, 20); p.ampEnv (0, 110, 0, 30); } },
                    { "Snare",    -1, [] (Patch& p) { p.noise (220); p.filter (140, 30, 60); p.filterEnv (0, 40, 0, 10); p.ampEnv (0, 65, 0, 20); p.set (FilterMode, 1); } },
                    { "Hat",      -1, [] (Patch& p) { p.oscillators (false, false, false); p.noise (240); p.filter (230, 40, 20); p.set (FilterMode, 1); p.knob (FilterSpacing, 200); p.filterEnv (0, 20, 0, 10); p.ampEnv (0, 30, 0, 10); } },
                    { "Clap",     -1, [] (Patch& p) { p.oscillators (false, false, false); p.noise (240); p.filter (150, 70, 40); p.set (FilterMode, 1); p.filterEnv (0, 45, 0, 20); p.ampEnv (0, 55, 0, 25); } },
                    { "Block",    -1, [] (Patch& p) { p.octaves (Oct4, Oct4, Oct4); p.waves (Triangle, Triangle, Triangle); p.filter (120, 200, 60); p.filterEnv (0, 25, 0, 10); p.ampEnv (0, 35, 0, 10); } },
                    { "Conga",    -1, [] (Patch& p) { p.octaves (Oct8, Oct8, Oct8); p.waves (Triangle, SoftSaw, Triangle); p.filter (80, 170, 80); p.filterEnv (0, 40, 0, 10); p.ampEnv (0, 80, 0, 20); } },
                    { "Cowbell",  -1, [] (Patch& p) { p.oscillators (true, true, false); p.octaves (Oct4, Oct4, Oct4); p.waves (Square, Square, Square); p.detune (22, 0); p.filter (140, 90, 30); p.set (FilterMode, 1); p.ampEnv (0, 70, 0, 20); } },
                    { "Rim",      -1, [] (Patch& p) { p.octaves (Oct2, Oct2, Oct2); p.noise (80); p.filter (170, 150, 50); p.filterEnv (0, 15, 0, 5); p.ampEnv (0, 20, 0, 5); } },
                    { "Zap Drum", -1, [] (Patch& p) { p.octaves (Oct8, Oct8, Oct8); p.filter (90, 220, 120); p.filterEnv (0, 30, 0, 10); p.ampEnv (0, 60, 0, 20); } },
                },
            }
        };
    }

    // 192 combinations with the noun "Seq". 16ths, 8ths and Triplet clock the filter at dividers
    // 6, 12 and 8 and switch the category to Motion.
    Family sequence()
    {
        return {
            "Seq", Sequence,
            [] (Patch& p)
            {
                // Oscillators 1 and 2 at Oct8 and oscillator 3 at Oct4; the Octave option lifts
                // oscillator 2 to Oct4 as well.
                p.octaves (Oct8, Oct8, Oct4);
                p.set (MultiTrigger, 1);
                p.set (KeyMode, LastKey);
                // Short envelopes suited to repeated notes.
                p.filterEnv (0, 50, 20, 30);
                p.ampEnv (0, 80, 60, 40);
                p.knob (FilterKbAmt, 180);
                // Velocity amount 2 to cutoff.
                p.velocityTo (ModFilterCutoff, 2);
            },
            {
                {
                    { "Bright",  -1, [] (Patch& p) { p.waves (Saw, Saw, Saw); p.filter (120, 60, 80); } },
                    { "Acid",    -1, [] (Patch& p) { p.waves (Saw, Saw, Saw); p.filter (45, 200, 110); p.glide (30, 1); p.knob (MasterVolume, 172); } },
                    { "Pulse",   -1, [] (Patch& p) { p.waves (Pulse, Pulse, Pulse); p.filter (100, 50, 70); } },
                    { "Round",   -1, [] (Patch& p) { p.waves (Triangle, Square, Triangle); p.filter (80, 40, 70); } },
                    { "Dark",    -1, [] (Patch& p) { p.waves (Saw, Square, Saw); p.filter (55, 80, 60); } },
                    { "Glassy",  -1, [] (Patch& p) { p.waves (Square, Triangle, Square); p.octaves (Oct4, Oct2, Oct4); p.filter (160, 90, 40); } },
                    { "Fat",     -1, [] (Patch& p) { p.oscillators (true, true, true); p.octaves (Oct8, Oct8, Oct16); p.detune (4, -3); p.filter (90, 50, 80); } },
                    { "Bubbly",  -1, [] (Patch& p) { p.waves (Triangle, Triangle, Triangle); p.filter (70, 180, 90); } },
                },
                {
                    { "",        -1,     [] (Patch&) {} },
                    { "16ths",   Motion, [] (Patch& p) { p.clockedFilter (6); } },
                    { "8ths",    Motion, [] (Patch& p) { p.clockedFilter (12); } },
                    { "Triplet", Motion, [] (Patch& p) { p.clockedFilter (8); } },
                    { "Octave",  -1,     [] (Patch& p) { p.set (Osc2On, 1); p.set (Octave2, Oct4); } },
                    { "Random",  -1,     [] (Patch& p) { p.wheel (SrcSampleHold, DstFilter, 160); } },
                },
                {
                    { "",        -1, [] (Patch&) {} },
                    { "Mono",    -1, [] (Patch& p) { p.set (MultiTrigger, 0); } },
                    { "Short",   -1, [] (Patch& p) { p.filterEnv (0, 30, 0, 20); p.ampEnv (0, 45, 0, 20); } },
                    { "Long",    -1, [] (Patch& p) { p.filterEnv (0, 90, 40, 60); p.ampEnv (0, 130, 90, 70); } },
                },
            }
        };
    }

    // 81 combinations with the noun "Vox". The first aspect sets the vowel through cutoff,
    // resonance and FilterSpacing, and every option in both aspects adds a word.
    Family vox()
    {
        return {
            "Vox", Vox,
            [] (Patch& p)
            {
                p.oscillators (true, true, false);
                // Pulse, saw and pulse; with oscillator 3 off, only the first two sound until
                // Choir turns it on.
                p.waves (Pulse, Saw, Pulse);
                p.detune (3, 0);
                // FilterMode 1 with two poles (stored as 1), which the vowel options shape through
                // FilterSpacing.
                p.set (FilterMode, 1);
                p.poles (2);
                p.knob (FilterKbAmt, 200);
                p.filterEnv (60, 120, 200, 100);
                p.ampEnv (60, 80, 230, 110);
                p.set (ReleaseOn, 1);
                p.wheel (SrcTriangle, DstPitch, 60);
            },
            {
                {
                    { "Ah",      -1, [] (Patch& p) { p.filter (130, 110, 20); p.knob (FilterSpacing, 150); } },
                    { "Oh",      -1, [] (Patch& p) { p.filter (95, 120, 20); p.knob (FilterSpacing, 138); } },
                    { "Ee",      -1, [] (Patch& p) { p.filter (165, 110, 20); p.knob (FilterSpacing, 190); } },
                    { "Oo",      -1, [] (Patch& p) { p.filter (80, 130, 15); p.knob (FilterSpacing, 132); } },
                    { "Ay",      -1, [] (Patch& p) { p.filter (145, 120, 20); p.knob (FilterSpacing, 175); } },
                    { "Mm",      -1, [] (Patch& p) { p.filter (70, 60, 10); p.knob (FilterSpacing, 128); p.poles (1); } },
                    { "Eh",      -1, [] (Patch& p) { p.filter (140, 115, 20); p.knob (FilterSpacing, 168); } },
                    { "Ih",      -1, [] (Patch& p) { p.filter (158, 110, 20); p.knob (FilterSpacing, 182); } },
                    { "Uh",      -1, [] (Patch& p) { p.filter (105, 115, 20); p.knob (FilterSpacing, 142); } },
                },
                {
                    { "Breathy", -1, [] (Patch& p) { p.noise (90); } },
                    { "Choir",   -1, [] (Patch& p) { p.set (Osc3On, 1); p.set (Octave3, Oct8); p.detune (5, -5); p.ampEnv (130, 100, 230, 150); } },
                    { "Solo",    -1, [] (Patch& p) { p.glide (45, 1); p.set (MultiTrigger, 0); } },
                    { "Low",     -1, [] (Patch& p) { p.octaves (Oct16, Oct16, Oct16); } },
                    { "Robot",   -1, [] (Patch& p) { p.waves (NarrowPulse, NarrowPulse, Pulse); p.set (Fm31, 1); p.set (Osc3Low, 0); p.knob (Osc3Freq, inTune + 12); } },
                    { "Whisper", -1, [] (Patch& p) { p.oscillators (false, false, false); p.noise (200); } },
                    { "Sweet",   -1, [] (Patch& p) { p.waves (Triangle, Pulse, Triangle); p.nudge (Resonance, -30); } },
                    { "Airy",    -1, [] (Patch& p) { p.noise (60); p.octaves (Oct4, Oct4, Oct4); } },
                    { "Deep",    -1, [] (Patch& p) { p.octaves (Oct16, Oct8, Oct16); p.nudge (Cutoff, -12); } },
                },
            }
        };
    }

    // 160 combinations with the noun "Synth". Classic and Vintage select the Classic category,
    // Basic and Plain select Generic, and Sync in the third aspect sets Sync, which overrides
    // both.
    Family synth()
    {
        return {
            "Synth", Synth,
            [] (Patch& p)
            {
                p.oscillators (true, true, false);
                // Oscillator 2 detuned to 132 and oscillator 3 left in tune.
                p.detune (4, 0);
                p.knob (FilterKbAmt, 190);
                p.set (ReleaseOn, 1);
            },
            {
                {
                    { "Classic", Classic, [] (Patch& p) { p.waves (Saw, Saw, Saw); p.filter (110, 40, 70); } },
                    { "Basic",   Generic, [] (Patch& p) { p.waves (Saw, Square, Saw); p.filter (128, 0, 40); } },
                    { "Square",  -1,      [] (Patch& p) { p.waves (Square, Square, Square); p.filter (120, 30, 50); } },
                    { "Pulse",   -1,      [] (Patch& p) { p.waves (Pulse, NarrowPulse, Pulse); p.filter (125, 35, 55); } },
                    { "Saw",     -1,      [] (Patch& p) { p.waves (Saw, Saw, Saw); p.filter (140, 20, 50); } },
                    { "Reso",    -1,      [] (Patch& p) { p.waves (Saw, Pulse, Saw); p.filter (90, 170, 80); p.knob (MasterVolume, 172); } },
                    { "Vintage", Classic, [] (Patch& p) { p.waves (SoftSaw, Square, SoftSaw); p.filter (100, 50, 60); p.detune (6, 0); } },
                    { "Plain",   Generic, [] (Patch& p) { p.waves (Saw, Saw, Saw); p.filter (160, 0, 0); p.oscillators (true, false, false); } },
                },
                {
                    { "Pluck",   -1, [] (Patch& p) { p.filterEnv (0, 70, 30, 50); p.ampEnv (0, 120, 40, 60); } },
                    { "Stab",    -1, [] (Patch& p) { p.filterEnv (0, 50, 0, 30); p.ampEnv (0, 80, 0, 40); } },
                    { "Held",    -1, [] (Patch& p) { p.filterEnv (0, 120, 160, 70); p.ampEnv (0, 60, 240, 70); } },
                    { "Swell",   -1, [] (Patch& p) { p.filterEnv (130, 140, 180, 90); p.ampEnv (120, 60, 235, 100); } },
                    { "Bounce",  -1, [] (Patch& p) { p.filterEnv (0, 90, 60, 50); p.nudge (Resonance, 50); p.clockedFilter (12); } },
                },
                {
                    { "",        -1, [] (Patch&) {} },
                    { "Octave",  -1, [] (Patch& p) { p.set (Octave2, Oct4); } },
                    { "Duo",     -1, [] (Patch& p) { p.set (Osc3On, 1); p.set (Octave3, Oct16); p.detune (0, -3); } },
                    { "Sync",    Sync, [] (Patch& p) { p.set (Sync12, 1); p.knob (Osc2Freq, inTune + 40); } },
                },
            }
        };
    }

    // 144 combinations with an empty noun. The third aspect names the stack, and some names do not
    // fit: "Hollow Pluck" is exactly 12 characters and "Pluck Organ Stack" is 17, so Hollow, Pluck
    // and Organ Stack is dropped.
    Family stack()
    {
        return {
            "", IntervalCategory,
            [] (Patch& p)
            {
                // All three oscillators sound; the third aspect sets their octave intervals.
                p.oscillators (true, true, true);
                p.knob (FilterKbAmt, 200);
                p.filterEnv (0, 110, 140, 70);
                p.ampEnv (0, 60, 230, 70);
                p.set (ReleaseOn, 1);
                // A master volume of 176, lowered for three oscillators.
                p.knob (MasterVolume, 176);
            },
            {
                {
                    { "Saw",      -1, [] (Patch& p) { p.waves (Saw, Saw, Saw); p.filter (130, 30, 50); } },
                    { "Square",   -1, [] (Patch& p) { p.waves (Square, Square, Square); p.filter (120, 30, 50); } },
                    { "Soft",     -1, [] (Patch& p) { p.waves (Triangle, Triangle, SoftSaw); p.filter (110, 10, 30); } },
                    { "Reso",     -1, [] (Patch& p) { p.waves (Saw, Pulse, Saw); p.filter (100, 160, 60); } },
                    { "Bright",   -1, [] (Patch& p) { p.waves (Pulse, Saw, Pulse); p.filter (190, 20, 30); } },
                    { "Hollow",   -1, [] (Patch& p) { p.waves (Square, Triangle, Square); p.filter (100, 60, 40); p.poles (2); } },
                },
                {
                    { "",          -1, [] (Patch&) {} },
                    { "Lead",      -1, [] (Patch& p) { p.set (MultiTrigger, 0); p.glide (50, 1); } },
                    { "Pad",       -1, [] (Patch& p) { p.filterEnv (130, 160, 170, 150); p.ampEnv (140, 100, 225, 160); } },
                    { "Pluck",     -1, [] (Patch& p) { p.filterEnv (0, 60, 20, 50); p.ampEnv (0, 110, 30, 60); } },
                },
                {
                    { "Octaves",     -1,        [] (Patch& p) { p.octaves (Oct8, Oct4, Oct16); } },
                    { "Two Octaves", -1,        [] (Patch& p) { p.octaves (Oct16, Oct4, Oct8); } },
                    { "Wide Stack",  -1,        [] (Patch& p) { p.octaves (Oct32, Oct8, Oct2); } },
                    { "Organ Stack", -1,        [] (Patch& p) { p.octaves (Oct8, Oct2, Oct4); } },
                    { "Harmonics",   Harmonics, [] (Patch& p) { p.octaves (Oct8, Oct2, Oct1); p.levels (200, 120, 90); } },
                    { "Sync Stack",  Harmonics, [] (Patch& p) { p.octaves (Oct8, Oct4, Oct2); p.set (Sync12, 1); p.knob (Osc2Freq, inTune + 25); } },
                },
            }
        };
    }

    // 132 combinations with an empty noun. The second aspect names the instrument, and no option
    // changes the category. Warm lowers oscillator 1's wave by 20 and floors it at 0, so it reads
    // the wave set by the base and not the instrument's.
    Family instruments()
    {
        return {
            "", Instruments,
            [] (Patch& p)
            {
                // Only oscillator 1 sounds, at Oct8, with no retrigger, like a single monophonic
                // player.
                p.oscillators (true, false, false);
                p.octaves (Oct8, Oct8, Oct8);
                p.set (MultiTrigger, 0);
                p.set (ReleaseOn, 1);
                // Vibrato depth 60 that follows pressure; Expressive deepens it to 90 and Vibrant
                // makes it unconditional.
                p.wheel (SrcTriangle, DstPitch, 60, ShapePressure);
                // Pressure opens the cutoff at amount 1.
                p.pressureTo (ModFilterCutoff, 1);
            },
            {
                {
                    { "Soft",    -1, [] (Patch& p) { p.nudge (Cutoff, -15); } },
                    { "Breathy", -1, [] (Patch& p) { p.noise (70); } },
                    { "Bright",  -1, [] (Patch& p) { p.nudge (Cutoff, 20); } },
                    { "Legato",  -1, [] (Patch& p) { p.glide (40, 1); } },
                    { "Dark",    -1, [] (Patch& p) { p.nudge (Cutoff, -30); } },
                    { "Expressive", -1, [] (Patch& p) { p.velocityTo (ModFilterCutoff, 3); p.wheel (SrcTriangle, DstPitch, 90, ShapePressure); } },
                    { "Warm",    -1, [] (Patch& p) { p.nudge (Cutoff, -8); p.knob (Osc1Wave, juce::jmax (0, p.knob (Osc1Wave) - 20)); } },
                    { "Reedy",   -1, [] (Patch& p) { p.set (FilterMode, 1); p.nudge (Resonance, 35); } },
                    { "Gentle",  -1, [] (Patch& p) { p.nudge (VolumeAttack, 30); p.knob (MasterVolume, 178); } },
                    { "Staccato", -1, [] (Patch& p) { p.knob (VolumeSustain, 0); p.knob (VolumeDecay, 70); p.knob (VolumeRelease, 40); } },
                    { "Vibrant", -1, [] (Patch& p) { p.wheel (SrcTriangle, DstPitch, 110, ShapeOn); p.knob (LfoRate, 165); } },
                },
                {
                    { "Flute",    -1, [] (Patch& p) { p.waves (Triangle, Triangle, Triangle); p.filter (140, 10, 20); p.filterEnv (40, 80, 200, 60); p.ampEnv (35, 40, 230, 60); p.poles (2); } },
                    { "Oboe",     -1, [] (Patch& p) { p.waves (NarrowPulse, Pulse, Pulse); p.filter (150, 70, 30); p.set (FilterMode, 1); p.poles (2); p.ampEnv (20, 40, 230, 40); } },
                    { "Clarinet", -1, [] (Patch& p) { p.waves (Square, Square, Square); p.filter (120, 30, 30); p.poles (2); p.ampEnv (25, 40, 230, 40); } },
                    { "Bassoon",  -1, [] (Patch& p) { p.octaves (Oct16, Oct16, Oct16); p.waves (Pulse, Pulse, Pulse); p.filter (90, 50, 30); p.set (FilterMode, 1); p.poles (2); } },
                    { "Cello",    -1, [] (Patch& p) { p.octaves (Oct16, Oct16, Oct16); p.waves (Saw, Saw, Saw); p.filter (100, 30, 40); p.filterEnv (60, 120, 170, 90); p.ampEnv (70, 60, 230, 90); } },
                    { "Fiddle",   -1, [] (Patch& p) { p.waves (Saw, Saw, Saw); p.filter (150, 40, 40); p.filterEnv (40, 110, 170, 80); p.ampEnv (50, 60, 230, 80); } },
                    { "Recorder", -1, [] (Patch& p) { p.octaves (Oct4, Oct4, Oct4); p.waves (Triangle, Triangle, Triangle); p.filter (120, 0, 10); p.noise (40); } },
                    { "Harp",     -1, [] (Patch& p) { p.waves (Triangle, Triangle, Triangle); p.filter (130, 20, 50); p.filterEnv (0, 160, 0, 160); p.ampEnv (0, 180, 0, 180); p.set (MultiTrigger, 1); } },
                    { "Marimba",  -1, [] (Patch& p) { p.waves (Triangle, Triangle, Triangle); p.filter (110, 90, 50); p.filterEnv (0, 70, 0, 70); p.ampEnv (0, 95, 0, 90); p.set (MultiTrigger, 1); } },
                    { "Kalimba",  -1, [] (Patch& p) { p.octaves (Oct4, Oct4, Oct4); p.waves (Triangle, Square, Triangle); p.filter (130, 120, 40); p.filterEnv (0, 60, 0, 60); p.ampEnv (0, 80, 0, 80); p.set (MultiTrigger, 1); } },
                    { "Tuba",     -1, [] (Patch& p) { p.octaves (Oct32, Oct16, Oct16); p.waves (Saw, Saw, Saw); p.filter (70, 20, 60); p.filterEnv (20, 90, 140, 50); } },
                    { "Sitar",    -1, [] (Patch& p) { p.waves (NarrowPulse, Saw, Saw); p.filter (150, 170, 40); p.set (FilterMode, 1); p.filterEnv (0, 150, 60, 120); p.ampEnv (0, 170, 40, 120); } },
                },
            }
        };
    }

    //==============================================================================
    enum FamilyId { BassF, LeadF, PadF, StringsF, BrassF, KeysF, EffectsF, PercussionF, SequenceF, VoxF, SynthF, StackF, InstrumentsF, numFamilies };

    // The order must match FamilyId, because designFactoryBanks indexes its cursors by FamilyId.
    std::vector<Family> allFamilies()
    {
        return { bass(), lead(), pad(), strings(), brass(), keys(), effects(), percussion(), sequence(), vox(), synth(), stack(), instruments() };
    }

    /** Which families fill each factory bank, in slot order; each bank totals 128. */
    struct Share { FamilyId family; int count; };

    // Thirteen rows, consumed in order by makeTables for every bank that isInitBank does not
    // reserve. Each row sums to 128: the first gives 18+18+14+8+12+16+8+8+6+8+4+4+4. Across all
    // rows, bass and lead are each asked for 262 programs of their 480 combinations, and vox for
    // 48 of 81.
    std::vector<std::vector<Share>> bankPlan()
    {
        return {
            // table 0: a tour of everything, then the basses, leads, pads, brass and keys, effects and rhythm
            { { BassF, 18 }, { LeadF, 18 }, { PadF, 14 }, { StringsF, 8 }, { BrassF, 12 }, { KeysF, 16 }, { SynthF, 8 },
              { EffectsF, 8 }, { PercussionF, 6 }, { SequenceF, 8 }, { VoxF, 4 }, { StackF, 4 }, { InstrumentsF, 4 } },
            { { BassF, 128 } },
            { { LeadF, 128 } },
            { { PadF, 80 }, { StringsF, 48 } },
            { { BrassF, 56 }, { KeysF, 72 } },
            { { EffectsF, 48 }, { PercussionF, 40 }, { SequenceF, 40 } },
            // tables 1, 2, 3
            { { BassF, 96 }, { SynthF, 32 } },
            { { LeadF, 96 }, { InstrumentsF, 32 } },
            { { PadF, 64 }, { StringsF, 32 }, { VoxF, 32 } },
            // table 4
            { { SynthF, 48 }, { StackF, 40 }, { InstrumentsF, 40 } },
            // tables 5, 6, 7
            { { SequenceF, 64 }, { PercussionF, 64 } },
            { { EffectsF, 80 }, { KeysF, 48 } },
            { { BassF, 20 }, { LeadF, 20 }, { BrassF, 20 }, { PadF, 16 }, { KeysF, 16 }, { SynthF, 12 }, { VoxF, 12 }, { StackF, 12 } },
        };
    }

    //==============================================================================
    /** The name as the display shows it: two lines of 12 characters, broken only between two
        options' words (an option such as "Organ Stack" stays on one line), the first line padded
        with spaces (the init program reads "Preset      Default PROG"). The first line takes as
        many options as fit and leaves at least one for the second. It also keeps its last
        character a space, so that the name still reads as words where the 24 characters are
        shown in a row (menus, the host's program list). Empty when the words cannot be laid out
        so; such a combination is not used. */
    juce::String layOutName (const juce::StringArray& words)
    {
        // Characters per display line: half the record's name length.
        constexpr int lineLength = ProgramRecord::nameLength / 2;

        // Tries the split with the most words on the first line first, then moves words down one
        // at a time. With fewer than two words the loop never runs and the result is empty.
        for (int split = words.size() - 1; split >= 1; --split)
        {
            // first gets words 0 .. split-1 and second gets the rest, so an option such as "Organ
            // Stack" stays on one line.
            juce::StringArray first, second;
            first.addArray (words, 0, split);
            second.addArray (words, split);

            const auto firstLine = first.joinIntoString (" ");
            const auto secondLine = second.joinIntoString (" ");

            // The strict < keeps room for the trailing space. "Round Sub Pluck" (15) fails, then
            // "Round Sub" (9) with "Pluck Bass" (10) gives "Round Sub   Pluck Bass". The result is
            // at most 12 + 12 characters.
            if (firstLine.length() < lineLength && secondLine.length() <= lineLength)
                return firstLine.paddedRight (' ', lineLength) + secondLine;
        }

        // Every split failed; the caller drops this combination.
        return {};
    }

    //==============================================================================
    /** Walks a family's combinations in a scattered order, so that neighbouring slots differ
        in more than one word, and never gives the same combination twice. */
    class FamilyCursor
    {
    public:
        // The cursor keeps a reference to the family, so the family must outlive it.
        explicit FamilyCursor (const Family& f) : family (f)
        {
            // total starts at 1, so this leaves the product of the aspect sizes.
            for (auto& aspect : family.aspects)
                total *= (int) aspect.size();

            // Starts near a third of total and steps up to the first value coprime with total.
            // Then position × stride mod total visits each of 0..total-1 exactly once: bass (480)
            // gets stride 161, vox (81) gets 28.
            stride = total / 3 + 1;

            while (std::gcd (stride, total) != 1)
                ++stride;
        }

        /** The next combination whose name fits and is new; false when none is left. */
        bool next (std::set<juce::String>& usedNames, const ProgramRecord& start, Program& program)
        {
            // position persists between calls, so a family's later banks continue where its
            // earlier ones stopped. Once total is reached, every call returns false.
            while (position < total)
            {
                // The 64-bit product avoids int overflow. For vox, positions 0, 1 and 2 give
                // combinations 0, 28 and 56.
                const auto combination = (int) (((juce::int64) position++ * stride) % total);
                // Decoded as a mixed-radix number with the first aspect least significant. Vox
                // combination 28 picks option 28 % 9 = 1 (Oh), then 3 % 9 = 3 (Low), giving "Oh
                // Low      Vox".
                auto choice = combination;

                // Each combination starts from a fresh copy of the starting record, so no edit
                // carries over from the previous one.
                Patch patch { start };
                family.base (patch);

                juce::StringArray words;
                auto category = family.category;

                for (auto& aspect : family.aspects)
                {
                    // This aspect's digit picks the option.
                    auto& option = aspect[(size_t) (choice % (int) aspect.size())];
                    // Dividing by the aspect size moves on to the next digit.
                    choice /= (int) aspect.size();

                    // A blank option adds no word, so the name never gets an empty word or a
                    // double space.
                    if (*option.word != 0)
                        words.add (option.word);

                    // Later aspects overwrite categories set by earlier ones.
                    if (option.category >= 0)
                        category = option.category;

                    option.apply (patch);
                }

                // The noun always comes last, on the second line.
                if (*family.noun != 0)
                    words.add (family.noun);

                const auto name = layOutName (words);

                // A dropped combination uses up its position but takes no name and gets no jitter.
                // The name set is shared by every cursor, so a name one family already gave is
                // taken for all the others.
                if (name.isEmpty() || usedNames.count (name) != 0)
                    continue;

                // The name is fixed by the words alone, before any jitter.
                usedNames.insert (name);
                // The seed depends only on the combination and the noun's first character, so the
                // same design jitters the same way on every run. Every family with an empty noun
                // uses a multiplier of 7919 × 1.
                addJitter (patch, (juce::uint32) combination + 7919u * (juce::uint32) (family.noun[0] + 1));

                // The caller still writes the name and category into the record.
                program.record = patch.r;
                program.name = name;
                program.category = category;
                return true;
            }

            // Every combination has been visited; any names that did not fit or were taken are
            // simply lost.
            return false;
        }

    private:
        /** Small, audible-but-safe differences between programs of one recipe. */
        static void addJitter (Patch& p, juce::uint32 seed)
        {
            // Only knobs strictly between 8 and 247 move, each by -4..+4, so a nudged value stays
            // within 5..250 and is never clamped. A control at 0 or 255, such as a full sustain,
            // keeps its exact setting.
            Random random (seed);

            // A random number is drawn only for a knob that qualifies, so which knobs qualify also
            // changes the offsets the later ones receive.
            for (auto index : { Cutoff, FilterEnvAmt, Osc1Wave, Osc2Wave, FilterDecay, VolumeDecay, LfoRate })
                if (p.knob (index) > 8 && p.knob (index) < 247)
                    p.nudge (index, random.around (4));
        }

        // Refers to an element of designFactoryBanks' families vector.
        const Family& family;
        // total and stride are fixed in the constructor; position counts the combinations tried so
        // far.
        int total = 1, stride = 1, position = 0;
    };

    // Writes nameLength codes from normaliseName into the record, starting at nameIndex.
    void setName (ProgramRecord& record, const juce::String& name)
    {
        const auto codes = ProgramRecord::normaliseName (name);

        for (int j = 0; j < ProgramRecord::nameLength; ++j)
            record.values[(size_t) (ProgramRecord::nameIndex + j)] = codes[(size_t) j];
    }

    //==============================================================================
    // A table frame is a panel dump, or bytes 1..149 of a program dump; either way the frame's own
    // head and tail around the given packed bytes, which are copied as they are.
    void appendFrame (juce::MemoryOutputStream& out, const juce::MemoryBlock& packed, int program, bool panelDumpShape)
    {
        // Builds an empty frame of the right shape first; the program number only matters for
        // program-dump frames.
        auto frame = panelDumpShape ? PanelDump::build ({}, 0) : ProgramDump::build ({}, program, 0);
        const auto packedOffset = panelDumpShape ? PanelDump::packedOffset : ProgramDump::packedOffset;
        // The packed program overwrites the frame's body at that shape's own offset, leaving its
        // head and tail as built.
        frame.copyFrom (packed.getData(), packedOffset, (size_t) PackedProgram::numBytes);

        // Program-dump frames are written from their second byte and panel-dump frames from their
        // first. Either way exactly frameSize bytes are written.
        const auto first = panelDumpShape ? 0 : 1;
        out.write (static_cast<const char*> (frame.getData()) + first, (size_t) FactoryBankTable::frameSize);
    }
}

//==============================================================================
bool isInitBank (int table, int bank) noexcept
{
    // Table 0's bank 6 and every bank of table 4 after its first hold copies of the init program
    // instead of a designed bank.
    return (table == 0 && bank == 6) || (table == 4 && bank >= 1);
}

bool usesPanelDumpFrames (int table, int bank) noexcept
{
    // Only table 4's init banks use panel-dump frames. Table 0's init bank and every designed bank
    // use program-dump frames, because a designed bank never falls where this is true.
    return table == 4 && bank >= 1;
}

// Returns one bank per bankPlan row, in row order. A bank is shorter than its row's total when a
// family runs out of usable combinations.
std::vector<std::vector<Program>> designFactoryBanks()
{
    const auto families = allFamilies();
    // Every recipe starts from this record.
    const auto start = makeStartingPoint();

    // One cursor per family, indexed by FamilyId. Each holds a reference into families, which
    // lives until this function returns.
    std::vector<FamilyCursor> cursors;

    for (auto& f : families)
        cursors.emplace_back (f);

    // Shared by every cursor, so each name appears only once across all the banks returned.
    std::set<juce::String> usedNames;
    std::vector<std::vector<Program>> banks;

    // Cursors carry over between rows, so a family drawn in several rows never repeats a
    // combination.
    for (auto& plan : bankPlan())
    {
        std::vector<Program> bank;

        for (auto& share : plan)
        {
            // Takes share.count programs from one family in a row, so neighbouring slots come from
            // the same family.
            for (int i = 0; i < share.count; ++i)
            {
                Program program;

                // Running out of combinations is a design error that the table test reports
                // as a short bank.
                if (! cursors[(size_t) share.family].next (usedNames, start, program))
                    break;

                // The display name and category live inside the record too, so they travel with
                // the packed bytes.
                setName (program.record, program.name);
                // Stored raw, as the Category code or the family's own code.
                program.record.values[ProgramRecord::categoryIndex] = (juce::int16) program.category;
                bank.push_back (program);
            }
        }

        // A short bank is still kept, so the bank's index still matches its plan row.
        banks.push_back (std::move (bank));
    }

    return banks;
}

std::array<juce::MemoryBlock, 8> makeTables()
{
    // All the design work runs here once, before any bytes are written.
    const auto designed = designFactoryBanks();
    const auto init = getInitProgramDump();
    // The first numBytes bytes of the init dump, used as the packed init program.
    const juce::MemoryBlock initPacked (init.getRawDataPointer(), (size_t) PackedProgram::numBytes);

    std::array<juce::MemoryBlock, 8> tables;
    // Index of the next designed bank. It advances only on non-init banks, across all tables in
    // turn.
    size_t nextDesigned = 0;

    for (int t = 0; t < FactoryBankTable::numTables; ++t)
    {
        // Writes into tables[t] from its start instead of appending to what it holds.
        juce::MemoryOutputStream out (tables[(size_t) t], false);
        // Cleared at the start of each bank, so after the loop it holds only the names of the
        // table's last bank, which are written after all the frames.
        juce::StringArray lastBankNames;

        for (int b = 0; b < FactoryBankTable::getNumBanks (t); ++b)
        {
            lastBankNames.clear();

            if (isInitBank (t, b))
            {
                // Each slot's frame carries its slot number j as the program number.
                for (int j = 0; j < FactoryBankTable::programsPerBank; ++j)
                {
                    appendFrame (out, initPacked, j, usesPanelDumpFrames (t, b));
                    // Init slots are listed under the init program's own name.
                    lastBankNames.add ("Preset      Default PROG");
                }

                // An init bank uses up no designed bank.
                continue;
            }

            // If more non-init banks are needed than bankPlan provides, the last designed bank is
            // reused for the rest.
            const auto& programs = designed[juce::jmin (nextDesigned++, designed.size() - 1)];

            for (int j = 0; j < FactoryBankTable::programsPerBank; ++j)
            {
                // Slot j takes program j modulo the bank's size, so a short bank repeats its first
                // programs to fill the remaining slots.
                const auto& program = programs[(size_t) j % programs.size()];
                // Each record is packed afresh; the name and category set in designFactoryBanks
                // are inside it.
                appendFrame (out, packProgram (program.record.toArray()), j, usesPanelDumpFrames (t, b));
                lastBankNames.add (program.name);
            }
        }

        // Each name is padded with spaces to FactoryBankTable::nameLength and written as exactly
        // that many bytes.
        for (auto& name : lastBankNames)
            out.write (name.paddedRight (' ', FactoryBankTable::nameLength).toRawUTF8(), (size_t) FactoryBankTable::nameLength);
    }

    // Each block holds one table's frames followed by its last bank's names.
    return tables;
}
}
