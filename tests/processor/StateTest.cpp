/*
 * Checks how the processor saves its parameters to a binary blob and what it accepts back. Most
 * tests move a target away from its defaults, restore a blob and compare the values read before
 * and after, so a refused state and an applied one can be told apart. Input that might hang or
 * exhaust the stack is restored on a separate thread with a time limit. The last test, built only
 * where the state tree can be flushed on request, follows a value from the parameter into that
 * tree and separates flushed writes from timer writes.
 */
#include "support/MessageLoop.h"
#include "support/ProcessorHelpers.h"
#include "support/StateFrame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace testing_support;

namespace
{
    // This order is shared by allValues, the list in moveAwayFromDefaults and the table of
    // defaults; index 5 is taken to be dryWetKnob.
    const char* const ids[] { "detuneKnob", "bitDepthKnob", "modFreqKnob", "modDepthKnob", "saturationKnob", "dryWetKnob" };

    // Returns the values as the parameters hold them, in the order of ids, so whole states can be
    // compared with one EXPECT_EQ.
    std::vector<float> allValues (AudioPluginAudioProcessor& p)
    {
        std::vector<float> values;
        for (const auto* id : ids)
            values.push_back (parameterValue (p, id));
        return values;
    }

    void restore (AudioPluginAudioProcessor& p, const juce::MemoryBlock& blob)
    {
        p.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    // A processor whose parameters all sit away from their defaults.
    void moveAwayFromDefaults (AudioPluginAudioProcessor& p)
    {
        // The parameters may snap these to their intervals, so tests compare with values read back
        // afterwards and not with these literals.
        setAllParameters (p, { -0.42f, 7.25f, 12.5f, 0.85f, 33.0f, 0.25f });
    }
}

TEST (State, RoundTripsAllSixValuesIntoAFreshProcessor)
{
    AudioPluginAudioProcessor original;
    moveAwayFromDefaults (original);
    juce::MemoryBlock blob;
    original.getStateInformation (blob);

    AudioPluginAudioProcessor restored;
    restore (restored, blob);
    // Exact equality: the text form must keep enough digits to give back the same float.
    EXPECT_EQ (allValues (restored), allValues (original));
}

TEST (State, BlobIsTheFramedSingleLineXmlOfTheDefaults)
{
    AudioPluginAudioProcessor processor;
    juce::MemoryBlock blob;
    // Leftover bytes show that saving replaces the block's contents. If it appended, the header
    // would start five bytes in.
    blob.append ("stale", 5);
    processor.getStateInformation (blob);

    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    // The frame is 8 header bytes, the text and a terminating zero. A smaller block would make the
    // reads below run outside it and the subtraction of 9 wrap round.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length counts the text alone, without header or final zero, and is stored low byte first
    // on any machine.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    // The text is read up to its terminating zero, the byte checked just above.
    const juce::String xml (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + 8)));
    EXPECT_TRUE (xml.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (xml.containsChar ('\n'));

    const auto parsed = juce::parseXML (xml);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getTagName(), "Parameters");
    EXPECT_EQ (parsed->getNumChildElements(), 6);
    const float defaults[] { 0.0f, 16.0f, 5.0f, 0.5f, 1.0f, 0.5f };
    for (int i = 0; i < 6; ++i)
    {
        auto* param = parsed->getChildByAttribute ("id", ids[i]);
        ASSERT_NE (param, nullptr) << ids[i];
        EXPECT_EQ (param->getTagName(), "PARAM");
        EXPECT_EQ ((float) param->getDoubleAttribute ("value"), defaults[i]) << ids[i];
    }
}

TEST (State, MalformedBlobsChangeNothing)
{
    AudioPluginAudioProcessor source;
    juce::MemoryBlock valid;
    source.getStateInformation (valid); // all defaults: restoring it would visibly change the target

    std::vector<std::pair<const char*, juce::MemoryBlock>> cases;
    cases.push_back ({ "empty", {} });
    // A whole header with no text behind it.
    cases.push_back ({ "eight bytes", juce::MemoryBlock (valid.getData(), 8) });
    {
        auto wrongMagic = valid;
        static_cast<char*> (wrongMagic.getData())[0] = 0x57;
        cases.push_back ({ "wrong magic", wrongMagic });
    }
    // The second argument replaces the true length in the header, so the text and its stated
    // length can disagree.
    cases.push_back ({ "length zero", stateFrame ("<Parameters/>", 0u) });
    // As a signed 32-bit integer this length is negative, so a check for "too long" alone would
    // let it through.
    cases.push_back ({ "negative length", stateFrame ("<Parameters/>", 0x80000000u) });
    // The length claims more than there is and the text stops inside a value.
    // LengthFieldBeyondTheDataReadsWhatIsThere has the same kind of length over complete text,
    // which is accepted.
    cases.push_back ({ "long length over text that is cut short", stateFrame ("<Parameters><PARAM id=\"dryWetKnob\" value=\"0", 100000u) });
    cases.push_back ({ "not xml", stateFrame ("this is not xml at all") });
    cases.push_back ({ "other root", stateFrame ("<Settings><PARAM id=\"dryWetKnob\" value=\"0.1\"/></Settings>") });
    // The header still states the full length while half the bytes are gone.
    cases.push_back ({ "truncated", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) });

    for (const auto& [name, blob] : cases)
    {
        // A new target for each case, so one that wrongly applies a blob cannot spoil the next.
        AudioPluginAudioProcessor target;
        moveAwayFromDefaults (target);
        const auto before = allValues (target);
        restore (target, blob);
        EXPECT_EQ (allValues (target), before) << name;
    }

    AudioPluginAudioProcessor target;
    moveAwayFromDefaults (target);
    const auto before = allValues (target);
    // The size promises data that the null pointer does not have, so checking the size alone is
    // not enough.
    target.setStateInformation (nullptr, 100);
    EXPECT_EQ (allValues (target), before);
}

TEST (State, LengthFieldBeyondTheDataReadsWhatIsThere)
{
    AudioPluginAudioProcessor target;
    restore (target, stateFrame ("<Parameters><PARAM id=\"dryWetKnob\" value=\"0.2\"/></Parameters>", 5000u));
    EXPECT_FLOAT_EQ (parameterValue (target, "dryWetKnob"), 0.2f);
}

TEST (State, PartialStatesSetOnlyTheParametersTheyName)
{
    struct Case
    {
        const char* name;
        const char* xml;
        float expectedDryWet;
    };
    // A finite number outside the range is clamped, so 5 becomes 1. NaN, the infinities and 1e300,
    // which exceeds the largest float of about 3.4e38, count as no value and give the default of
    // 0.5. No expected value is 0.25, where the target starts, so an ignored state fails too.
    const Case cases[] {
        { "value given", "<Parameters><PARAM id=\"dryWetKnob\" value=\"0.3\"/></Parameters>", 0.3f },
        { "no value: default", "<Parameters><PARAM id=\"dryWetKnob\"/></Parameters>", 0.5f },
        { "root in other case", "<PARAMETERS><PARAM id=\"dryWetKnob\" value=\"0.7\"/></PARAMETERS>", 0.7f },
        { "beyond range: clamped", "<Parameters><PARAM id=\"dryWetKnob\" value=\"5\"/></Parameters>", 1.0f },
        { "nan: default", "<Parameters><PARAM id=\"dryWetKnob\" value=\"nan\"/></Parameters>", 0.5f },
        { "infinity: default", "<Parameters><PARAM id=\"dryWetKnob\" value=\"inf\"/></Parameters>", 0.5f },
        { "minus infinity: default", "<Parameters><PARAM id=\"dryWetKnob\" value=\"-inf\"/></Parameters>", 0.5f },
        { "too big for a float", "<Parameters><PARAM id=\"dryWetKnob\" value=\"1e300\"/></Parameters>", 0.5f },
    };

    for (const auto& c : cases)
    {
        AudioPluginAudioProcessor target;
        moveAwayFromDefaults (target);
        auto expected = allValues (target);
        expected[5] = c.expectedDryWet;
        restore (target, stateFrame (c.xml));
        const auto actual = allValues (target);
        // All six are compared, so the five parameters the text does not name must have kept their
        // moved values.
        for (size_t i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ (actual[i], expected[i]) << c.name << ": " << ids[i];
    }
}

TEST (State, NanDetuneNeverReachesTheAudio)
{
    AudioPluginAudioProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    restore (processor, stateFrame ("<Parameters><PARAM id=\"detuneKnob\" value=\"nan\"/></Parameters>"));
    // The NaN is replaced by the default during the restore, before any audio runs.
    EXPECT_EQ (parameterValue (processor, "detuneKnob"), 0.0f);

    juce::AudioBuffer<float> buffer (2, 256);
    fillSignal (buffer, 0);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int n = 0; n < 256; ++n)
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, n)));
    // The pitch is smoothed from its previous value, so a single NaN would stay in it for good;
    // finite output of one block alone would not rule that out.
    EXPECT_TRUE (std::isfinite (processor.getPitchShifter (0).getPitch()));
}

namespace
{
    // Runs the restore on its own thread with a small stack, as a host's worker thread might have,
    // and fails instead of hanging.
    class RestoreThread : public juce::Thread
    {
    public:
        // Processor and blob are held by reference and must outlive the thread;
        // restoreFinishesOnSmallStack waits for it before returning.
        RestoreThread (AudioPluginAudioProcessor& p, const juce::MemoryBlock& b)
            : juce::Thread ("restore", 512 * 1024), processor (p), blob (b) {}

        void run() override
        {
            restore (processor, blob);
            // Set only after restore has returned, so it tells a completed restore from a thread
            // that merely ended.
            finished = true;
        }

        AudioPluginAudioProcessor& processor;
        const juce::MemoryBlock& blob;
        std::atomic<bool> finished { false };
    };

    bool restoreFinishesOnSmallStack (AudioPluginAudioProcessor& p, const juce::MemoryBlock& blob)
    {
        RestoreThread thread (p, blob);
        thread.startThread();
        // The limit is 20 seconds, in milliseconds.
        if (! thread.waitForThreadToExit (20000))
        {
            // Stuck in the parser: there is no way to stop it, so fail loudly rather than hang the suite.
            std::abort();
        }
        return thread.finished;
    }
}

TEST (State, EntityExpansionIsRefusedWithoutHanging)
{
    // The two levels expand to only 10 times 10 letters, so the refusal cannot depend on the
    // expansion being large. Both parameters carry values other than the target's, so applying
    // either would show.
    const std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE Parameters [\n<!ENTITY a0 \"AAAAAAAAAA\">\n"
                            "<!ENTITY a1 \"&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;\">\n]>\n"
                            "<Parameters><PARAM id=\"detuneKnob\" value=\"0\"/><PARAM id=\"dryWetKnob\" value=\"0.9\" note=\"&a1;\"/></Parameters>";
    AudioPluginAudioProcessor target;
    moveAwayFromDefaults (target);
    const auto before = allValues (target);
    ASSERT_TRUE (restoreFinishesOnSmallStack (target, stateFrame (xml)));
    EXPECT_EQ (allValues (target), before);

    // The declaration alone is enough to refuse the blob, whatever its letter case.
    restore (target, stateFrame ("<!doctype Parameters><Parameters><PARAM id=\"dryWetKnob\" value=\"0.9\"/></Parameters>"));
    EXPECT_EQ (allValues (target), before);
}

TEST (State, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    std::string xml = "<Parameters><PARAM id=\"dryWetKnob\" value=\"0.9\"/>";
    // With 512 KiB of stack, 100000 levels leave about 5 bytes each, so a parser that recursed
    // once per level would overflow. The elements are all closed, so only their depth can be the
    // reason for refusal.
    for (int i = 0; i < 100000; ++i)
        xml += "<a>";
    for (int i = 0; i < 100000; ++i)
        xml += "</a>";
    xml += "</Parameters>";

    AudioPluginAudioProcessor target;
    moveAwayFromDefaults (target);
    const auto before = allValues (target);
    ASSERT_TRUE (restoreFinishesOnSmallStack (target, stateFrame (xml)));
    EXPECT_EQ (allValues (target), before);
}

TEST (State, OrdinaryMarkupAroundTheParametersIsStillRead)
{
    AudioPluginAudioProcessor target;
    // A declaration and a comment before the root are allowed, and the escaped '>' and the slash
    // inside the attribute must not be taken for the end of a tag. The default of 0.5 differs from
    // 0.35, so the value must come from the text.
    restore (target, stateFrame ("<?xml version=\"1.0\"?><!-- saved by a host --><Parameters>"
                                 "<PARAM id=\"dryWetKnob\" value=\"0.35\" note=\"a &gt; b / c\"/></Parameters>"));
    EXPECT_FLOAT_EQ (parameterValue (target, "dryWetKnob"), 0.35f);
}

TEST (State, RandomizedBlobsNeverCrashOrLeaveAParameterOutOfRange)
{
    AudioPluginAudioProcessor source;
    moveAwayFromDefaults (source);
    juce::MemoryBlock valid;
    source.getStateInformation (valid);

    const std::vector<std::string> tokens { "<", ">", "/>", "</", "<PARAM", "id=\"", "value=\"", "\"", "nan", "-1e9",
                                            "inf", "&a;", "&#0;", "<![CDATA[", "]]>", "<!--", "-->", "<?", "?>",
                                            "<!DOCTYPE", "<!ENTITY", "Parameters", "dryWetKnob", "detuneKnob", "\xff\xfe" };

    // One target serves all rounds, so each blob meets whatever state the earlier ones left.
    AudioPluginAudioProcessor target;
    // The fixed seed repeats the same blobs on each run, so the round number in a failure is
    // enough to find the blob again.
    juce::Random random (20261216);
    for (int round = 0; round < 4000; ++round)
    {
        juce::MemoryBlock blob (valid);
        auto* bytes = static_cast<char*> (blob.getData());
        // The four kinds take turns, 1000 rounds each.
        switch (round % 4)
        {
            case 0: // truncated
                // The added 1 makes both ends possible: an empty block and the untouched blob.
                blob.setSize ((size_t) random.nextInt ((int) valid.getSize() + 1));
                break;
            case 1: // bytes flipped, header included
                for (int k = 0, flips = 1 + random.nextInt (8); k < flips; ++k)
                    bytes[random.nextInt ((int) blob.getSize())] = (char) random.nextInt (256);
                break;
            case 2: // XML tokens spliced into the text, framed again
            {
                // Leaves out the 8 header bytes and the final zero, which stateFrame adds again
                // around the edited text.
                std::string xml (bytes + 8, valid.getSize() - 9);
                // The position may be the very end, and it is drawn from the text as already
                // edited, so a later token can split an earlier one.
                for (int k = 0, edits = 1 + random.nextInt (6); k < edits; ++k)
                    xml.insert ((size_t) random.nextInt ((int) xml.size() + 1), tokens[(size_t) random.nextInt ((int) tokens.size())]);
                blob = stateFrame (xml);
                break;
            }
            default: // random bytes behind a valid header
            {
                std::string junk;
                // From 0 to 199 bytes, zeros among them, so the text may be empty or end early.
                for (int k = 0, n = random.nextInt (200); k < n; ++k)
                    junk += (char) random.nextInt (256);
                blob = stateFrame (junk);
                break;
            }
        }

        restore (target, blob);
        for (size_t i = 0; i < 6; ++i)
        {
            const auto& parameter = floatParameter (target, ids[i]);
            const auto value = parameterValue (target, ids[i]);
            ASSERT_TRUE (std::isfinite (value)) << "round " << round;
            // Any value the blobs set must lie in the parameter's own range, whether it was
            // clamped, defaulted or read as it stood.
            ASSERT_GE (value, parameter.range.start) << "round " << round;
            ASSERT_LE (value, parameter.range.end) << "round " << round;
        }
    }
}

#if JUCE_VALUE_TREE_STATE_FLUSHES_ON_REQUEST
// An open editor writes the parameters into the state's tree at each frame of its display. The
// state's own timer then slows down as it does when nothing changes, though the audio thread keeps
// changing them; once the frames stop, its next tick finds the change and writes it.
TEST (State, FlushedAtEachFrameTheTreeSlowsItsOwnTimerUntilTheFramesStop)
{
    AudioPluginAudioProcessor processor;
    auto& valueTreeState = processor.getValueTreeState();
    auto& parameter = floatParameter (processor, "detuneKnob");
    // A ValueTree is a handle to shared data, so this one sees later writes without being fetched
    // again.
    const auto tree = valueTreeState.state.getChildWithProperty ("id", "detuneKnob");
    const auto valueInTree = [&] { return (float) tree.getProperty ("value"); };
    // The thread is joined at once, so the change comes from another thread yet is complete before
    // the next statement.
    const auto setOnAudioThread = [&] (float normalised) { std::thread ([&] { parameter.setValueNotifyingHost (normalised); }).join(); };

    struct TimerWrites : juce::ValueTree::Listener
    {
        // Writes made while a frame flushes the tree are left out, so the count holds only those
        // that came from elsewhere, which here is the timer.
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { count += frame ? 0 : 1; }
        bool frame = false;
        int count = 0;
    } timerWrites;
    valueTreeState.state.addListener (&timerWrites);
    const auto frame = [&] {
        timerWrites.frame = true;
        valueTreeState.flushParameterValuesToValueTreeNow();
        timerWrites.frame = false;
    };

    setOnAudioThread (0.25f);
    frame();
    // No messages have been delivered since the change, so the flush itself must have written the
    // value.
    EXPECT_FLOAT_EQ (valueInTree(), parameter.convertFrom0to1 (0.25f));

    // A second of frames at 60 Hz, the value changing before each. At 50 Hz the timer would find a
    // change at almost every tick and write it; slowing down it ticks about eight times.
    for (int n = 0; n < 60; ++n)
    {
        setOnAudioThread (n % 2 == 0 ? 0.3f : 0.7f);
        testing_support::deliverMessagesFor (std::chrono::milliseconds (16));
        frame();
    }
    // The bound lies between the roughly eight ticks of a slowed timer and the nearly fifty of one
    // at full speed, with room for uneven scheduling.
    EXPECT_LE (timerWrites.count, 15);

    setOnAudioThread (0.9f);
    // Longer than the timer's slowest interval of half a second, so at least one tick falls within
    // it with no frame to help.
    testing_support::deliverMessagesFor (std::chrono::milliseconds (700));
    EXPECT_FLOAT_EQ (valueInTree(), parameter.convertFrom0to1 (0.9f)) << "the timer alone, at most half a second later";
    // The listener is destroyed before the processor, which was declared first, so it must be
    // taken off the tree here.
    valueTreeState.state.removeListener (&timerWrites);
}
#endif
