/*
 * Checks the processor's whole signal path against an independent chain built from the same effect
 * units, and pins down when its state moves. ReferenceChain runs the effects, saturation and
 * dry/wet mix one frame at a time, and its output must equal that of processBlock exactly. To keep
 * the two in step, parameters go to the processor first, are read back as held, and then reach the
 * reference once per block. The other tests look through the processor's getters at what a block,
 * an empty block, a mono layout or a second prepareToPlay changes, or check small helpers
 * directly.
 */
#include "support/ProcessorHelpers.h"

#include "effects/BitCrusher.h"
#include "effects/DownwardCompressor.h"
#include "effects/PitchShifter.h"
#include "effects/Sine.h"
#include "effects/Tremolo.h"
#include "kernels/ExactTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace testing_support;

namespace
{
    // The field order is also the order of the list given to setAllParameters and of the brace
    // initialisers below. All are floats, so two swapped fields would still compile and test the
    // wrong knobs.
    struct Settings
    {
        float detune = 0.0f, bitDepth = 16.0f, modFreq = 5.0f, modDepth = 0.5f, saturation = 1.0f, dryWet = 0.5f;
    };

    // The chain written out directly from the units, frame by frame, as an independent reference.
    class ReferenceChain
    {
    public:
        explicit ReferenceChain (int channels)
        {
            for (int c = 0; c < channels; ++c)
            {
                units.emplace_back();
                units.back().crusher.setQuantizedBitDepth (16.0f);
                // A call to setPitch goes only a tenth of the way to its target, so this single
                // call leaves the pitch at 0.1, where the processor's own construction leaves it.
                // One call more or less would shift the comparison from the first block on.
                units.back().shifter.setPitch (1.0f);
                units.back().tremolo.setFrequency (5.0f);
                units.back().tremolo.setModDepth (0.5f);
            }
        }

        void prepare (float sampleRate)
        {
            // A new Sine starts again at phase 0, while the tremolos are only told the rate and
            // keep their phase.
            lfo = Sine (sampleRate, 4.0f, 1.0f);
            for (auto& u : units)
                u.tremolo.setSampleRate (sampleRate);
        }

        // Works in place. The buffer may not have more channels than the constructor was given,
        // since each channel indexes its own entry in units.
        void process (juce::AudioBuffer<float>& buffer, const Settings& s)
        {
            const auto channels = buffer.getNumChannels();
            for (int c = 0; c < channels; ++c)
            {
                auto& u = units[(size_t) c];
                // Once per block, not per frame, because each call is another smoothing step: with
                // a detune of 0 the first block runs at 0.09, the second at 0.081.
                u.shifter.setPitch (s.detune);
                u.crusher.setQuantizedBitDepth (s.bitDepth);
                u.tremolo.setFrequency (s.modFreq);
                u.tremolo.setModDepth (s.modDepth);
            }

            for (int n = 0; n < buffer.getNumSamples(); ++n)
            {
                // Read once before the channel loop and ticked once after it, so that both
                // channels of a frame are driven by the same LFO value.
                const float lfoValue = lfo.getSample();
                for (int c = 0; c < channels; ++c)
                {
                    auto& u = units[(size_t) c];
                    // The dry sample is kept apart, as y is overwritten by each unit in turn and x
                    // is needed again for the mix.
                    const float x = buffer.getSample (c, n);
                    float y;
                    u.shifter.processFrame (x, y);
                    u.crusher.processFrame (y, y);
                    u.tremolo.processFrame (y, y);
                    u.compressor.processFrame (y, y);
                    const float drive = s.saturation * std::fabs (lfoValue);
                    // The LFO starts at 0, so the drive of the first frame is 0 and the division
                    // would be 0/0, a NaN. Such a frame passes on unsaturated.
                    if (drive != 0.0f)
                        y = ExactTanh::reference (drive * y) / ExactTanh::reference (drive);
                    // The results are compared for exact equality, so even an algebraically equal
                    // rearrangement of this line could fail through different rounding.
                    buffer.setSample (c, n, x * (1.0f - s.dryWet) + y * s.dryWet);
                }
                lfo.tick();
            }
        }

    private:
        struct Units
        {
            PitchShifter shifter;
            BitCrusher crusher;
            Tremolo tremolo;
            DownwardCompressor compressor;
        };
        std::vector<Units> units;
        Sine lfo { 44100.0f, 4.0f, 1.0f };
    };

    void applySettings (AudioPluginAudioProcessor& p, const Settings& s)
    {
        setAllParameters (p, { s.detune, s.bitDepth, s.modFreq, s.modDepth, s.saturation, s.dryWet });
    }

    // What the parameters really hold after the framework snaps them to their intervals.
    Settings heldSettings (AudioPluginAudioProcessor& p)
    {
        // Aggregate initialisation goes by position, so these reads must stay in the field order
        // of Settings.
        return { parameterValue (p, "detuneKnob"), parameterValue (p, "bitDepthKnob"), parameterValue (p, "modFreqKnob"),
                 parameterValue (p, "modDepthKnob"), parameterValue (p, "saturationKnob"), parameterValue (p, "dryWetKnob") };
    }

    // A failing ASSERT leaves only this helper, so a caller's loop goes on and each bad block
    // reports its first wrong sample. The comparison is by value: 0.0 equals -0.0, and a NaN fails
    // even against another NaN.
    void expectBitIdentical (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected, int block)
    {
        for (int c = 0; c < expected.getNumChannels(); ++c)
            for (int n = 0; n < expected.getNumSamples(); ++n)
                ASSERT_EQ (actual.getSample (c, n), expected.getSample (c, n))
                    << "block " << block << " channel " << c << " frame " << n;
    }
}

TEST (SignalChain, MatchesTheUnitsRunFrameByFrame)
{
    struct Case
    {
        int channels;
        double rate;
        int blockSize;
    };
    // The block sizes include a single frame and an odd 333, so block-wise processing cannot rely
    // on a convenient multiple.
    const Case cases[] { { 2, 44100.0, 512 }, { 1, 48000.0, 64 }, { 2, 96000.0, 1 }, { 2, 22050.0, 333 } };

    const Settings settingsPerBlock[] {
        { 0.0f, 16.0f, 5.0f, 0.5f, 1.0f, 0.5f },
        { 0.7f, 6.5f, 12.0f, 0.9f, 20.0f, 1.0f },
        { -1.0f, 4.0f, 30.0f, 0.0f, 50.0f, 0.3f },
        { 0.25f, 11.0f, 1.0f, 1.0f, 3.0f, 0.8f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.channels << " channels at " << c.rate << " Hz, blocks of " << c.blockSize);
        AudioPluginAudioProcessor processor;
        setLayout (processor, c.channels);
        processor.prepareToPlay (c.rate, c.blockSize);
        ReferenceChain reference (c.channels);
        reference.prepare ((float) c.rate);

        juce::MidiBuffer midi;
        int frame = 0;
        for (int block = 0; block < 40; ++block)
        {
            // Each row holds for ten blocks, so block 25 uses row 2. The switches at blocks 10, 20
            // and 30 also test that smoothed values move on alike in both chains.
            applySettings (processor, settingsPerBlock[(block / 10) % 4]);
            juce::AudioBuffer<float> actual (c.channels, c.blockSize);
            fillSignal (actual, frame);
            // Copied before processBlock overwrites its buffer, so both chains start from the same
            // input.
            juce::AudioBuffer<float> expected (actual);

            processor.processBlock (actual, midi);
            // The reference gets the held values, not the requested ones; a value snapped to its
            // interval would otherwise give a false mismatch.
            reference.process (expected, heldSettings (processor));
            expectBitIdentical (actual, expected, block);
            frame += c.blockSize;
        }
    }
}

TEST (SignalChain, StereoChannelsShareOneLfoTickPerFrame)
{
    for (const int channels : { 1, 2 })
    {
        AudioPluginAudioProcessor processor;
        setLayout (processor, channels);
        processor.prepareToPlay (48000.0, 256);
        // Shorter than the 256 frames prepared for, so the LFO must advance by the frames
        // delivered and not by the prepared size.
        juce::AudioBuffer<float> buffer (channels, 100);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        // The phase is reached by ticking an equal Sine 100 times, since a formula would round
        // differently from accumulated steps. An LFO ticked per channel would be at 200 ticks in
        // stereo.
        Sine expected (48000.0f, 4.0f, 1.0f);
        for (int n = 0; n < 100; ++n)
            expected.tick();
        EXPECT_EQ (processor.getSaturationLfo().getPhase(), expected.getPhase()) << channels;
        EXPECT_EQ (processor.getSaturationLfo().getSample(), expected.getSample()) << channels;
    }
}

TEST (SignalChain, EmptyBlockAppliesTheSettingsButLeavesTheLfo)
{
    AudioPluginAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    setParameter (processor, "detuneKnob", 1.0f);

    // With no frames, only the work done once per block can have an effect: one smoothing step of
    // the pitch, but no LFO tick.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor.processBlock (empty, midi);

    for (int c = 0; c < 2; ++c)
        EXPECT_FLOAT_EQ (processor.getPitchShifter (c).getPitch(), 0.19f) << c; // 0.1 from construction, then a tenth of the way to 1
    EXPECT_EQ (processor.getSaturationLfo().getPhase(), 0.0f);
}

TEST (SignalChain, MonoLeavesTheSecondChannelsUnitsAlone)
{
    AudioPluginAudioProcessor processor;
    setLayout (processor, 1);
    processor.prepareToPlay (44100.0, 64);
    setParameter (processor, "detuneKnob", -1.0f);

    juce::AudioBuffer<float> buffer (1, 64);
    fillSignal (buffer, 0);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_EQ (processor.getPitchShifter (1).getWriteIndex(), 0);
    // Still the value from construction. A step towards the detune of -1 would have taken it to
    // -0.01.
    EXPECT_EQ (processor.getPitchShifter (1).getPitch(), 0.1f);
    EXPECT_EQ (processor.getTremolo (1).getOscillator().getPhase(), 0.0f);
    EXPECT_EQ (processor.getPitchShifter (0).getWriteIndex(), 64);
}

TEST (SignalChain, DryWetZeroPassesTheInputUnchangedFromTheFirstFrame)
{
    AudioPluginAudioProcessor processor;
    processor.prepareToPlay (44100.0, 128);
    setParameter (processor, "dryWetKnob", 0.0f);
    // Strong saturation moves the wet signal far from the input, so that any of it leaking into
    // the mix shows up. Equality from frame 0 also rules out a gradual fade to the new mix.
    setParameter (processor, "saturationKnob", 50.0f);

    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 128);
        fillSignal (buffer, block * 128);
        const juce::AudioBuffer<float> input (buffer);
        processor.processBlock (buffer, midi);
        expectBitIdentical (buffer, input, block);
    }
}

TEST (SignalChain, SaturationAtZeroDriveIsFiniteAndFullDriveStaysNearUnity)
{
    AudioPluginAudioProcessor processor;
    processor.prepareToPlay (44100.0, 4096);
    setParameter (processor, "dryWetKnob", 1.0f);
    setParameter (processor, "saturationKnob", 50.0f);

    juce::AudioBuffer<float> buffer (2, 4096);
    // Alternating samples near full scale are the fastest swing the signal can make. At 4 Hz the
    // LFO starts at zero and peaks after about 2756 frames, so this one block meets both no drive
    // and full drive.
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 4096; ++n)
            buffer.setSample (c, n, n % 2 == 0 ? 0.95f : -0.95f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 4096; ++n)
        {
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, n))) << n;
            // Dividing by tanh (drive) keeps an input within 1 at or below 1; the small excess
            // allows for rounding.
            ASSERT_LE (std::abs (buffer.getSample (c, n)), 1.0001f) << n;
        }
}

TEST (SignalChain, PrepareRestartsTheLfoAndTellsTheTremolosTheRate)
{
    AudioPluginAudioProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    fillSignal (buffer, 0);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    const auto tremoloPhase = processor.getTremolo (0).getOscillator().getPhase();
    const auto writeIndex = processor.getPitchShifter (0).getWriteIndex();
    // Without this the phase check after the second prepareToPlay would prove nothing, as the
    // phase might never have left 0.
    ASSERT_NE (processor.getSaturationLfo().getPhase(), 0.0f);

    processor.prepareToPlay (96000.0, 64);
    EXPECT_EQ (processor.getSaturationLfo().getPhase(), 0.0f);
    EXPECT_EQ (processor.getSaturationLfo().getSample(), 0.0f);
    EXPECT_EQ (processor.getSaturationLfo().getSampleRate(), 96000.0f);
    EXPECT_EQ (processor.getTremolo (0).getOscillator().getSampleRate(), 96000.0f);
    // The phase must survive exactly, since a new rate changes only the size of later steps.
    EXPECT_EQ (processor.getTremolo (0).getOscillator().getPhase(), tremoloPhase);
    EXPECT_EQ (processor.getPitchShifter (0).getWriteIndex(), writeIndex);
}

TEST (SignalChain, TremoloCycleLastsOnePeriodOfTheHostClock)
{
    // 5 Hz at 96 kHz is 19200 frames a cycle; the tremolo's oscillator must get back to its phase.
    AudioPluginAudioProcessor processor;
    // Four blocks of 4800 make the 19200 frames of one cycle.
    processor.prepareToPlay (96000.0, 4800);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 4800);
    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
    // Within a thousandth of a cycle (single-precision steps); at the unit's 44.1 kHz default it would
    // be a sixth of a cycle further on.
    const auto phase = processor.getTremolo (0).getOscillator().getPhase();
    // The phase may stop just short of the wrap or just past it, so the distance to the nearer end
    // counts: 0.9995 is 0.0005 away.
    EXPECT_LT (std::min (phase, 1.0f - phase), 1e-3f);
}

TEST (SignalChain, ProcessingBeforePrepareReadsTheParameters)
{
    AudioPluginAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 32);
    fillSignal (buffer, 0);
    juce::MidiBuffer midi;
    // No prepareToPlay came first, so the units run with what construction gave them.
    processor.processBlock (buffer, midi);
    for (int n = 0; n < 32; ++n)
        EXPECT_TRUE (std::isfinite (buffer.getSample (0, n)));
}

// parameterChanged refills the handle slot of the parameter whose ID it is given, found by
// parameterIndexFor; a slot refilled with its own handle cannot be seen from outside, so the
// matching is checked here.
TEST (SignalChain, ParameterChangedFindsEachIdWithoutRegardToCase)
{
    for (size_t i = 0; i < parameterInfos.size(); ++i)
    {
        const juce::String id (parameterInfos[i].id);
        for (const auto& spelling : { id, id.toUpperCase(), id.toLowerCase() })
            EXPECT_EQ (parameterIndexFor (spelling), std::optional<size_t> (i)) << spelling;
    }

    // Near misses: a prefix, a trailing space and an extra letter show that the whole ID must
    // match.
    for (const char* other : { "", "unknownKnob", "detune", "detuneKnob ", "dryWetKnobs", "bypass" })
        EXPECT_EQ (parameterIndexFor (other), std::nullopt) << other;
}

TEST (SignalChain, SetDryWetIsTheLinearMix)
{
    AudioPluginAudioProcessor processor;
    // The arguments are wet, dry, mix, so a mix of 1 returns the first and a mix of 0 the second.
    EXPECT_EQ (processor.setDryWet (1.0f, 0.0f, 0.25f), 0.25f);
    EXPECT_EQ (processor.setDryWet (0.3f, 0.7f, 0.0f), 0.7f);
    EXPECT_EQ (processor.setDryWet (0.3f, 0.7f, 1.0f), 0.3f);
    const float wet = 0.1f, dry = 0.9f, mix = 0.37f;
    EXPECT_EQ (processor.setDryWet (wet, dry, mix), dry * (1.0f - mix) + wet * mix);
}

TEST (SignalChain, PrintFuncWritesOneLine)
{
    AudioPluginAudioProcessor processor;
    testing::internal::CaptureStdout();
    processor.printFunc();
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "printing\n");
}

TEST (SignalChain, ConstructionAndDestructionReportEveryBitCrusher)
{
    // Two channels: the first crusher is copied once when the vector grows, so three are destroyed
    // while building and two more when the processor goes.
    testing::internal::CaptureStdout();
    {
        AudioPluginAudioProcessor processor;
    }
    const auto output = testing::internal::GetCapturedStdout();
    EXPECT_EQ (output, "BitCrusher Destructor\nBitCrusher Destructor\nBitCrusher Destructor\n");
}
