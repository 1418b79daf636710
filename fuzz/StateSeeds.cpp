// Writes the fuzz target's seed blobs into the directory given as the argument: the processor's own
// blobs, each malformed shape of the frame, and the documents the state reader refuses.
// fuzz/corpus holds its output (beside found-*, the inputs the fuzzer found faults with); run it again
// when the state's format changes.

#include "processor/PluginProcessor.h"
#include "SeedFiles.h"
#include "support/StateFrame.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <string>

using testing_support::stateFrame;

namespace
{
    // Returns the blob by value, so a seed keeps its bytes when the processor's parameters change
    // afterwards.
    juce::MemoryBlock stateOf (AudioPluginAudioProcessor& processor)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    // The root counts as level one and both loops start at 1, so a depth of 16 writes fifteen
    // nested <a> elements inside <Parameters>. The PARAM comes before them, giving a reader that
    // accepts the document a value to restore.
    std::string nested (int depth)
    {
        std::string xml = "<Parameters><PARAM id=\"dryWetKnob\" value=\"0.9\"/>";
        for (int i = 1; i < depth; ++i)
            xml += "<a>";
        for (int i = 1; i < depth; ++i)
            xml += "</a>";
        return xml + "</Parameters>";
    }
}

int main (int argc, char** argv)
{
    // Must outlive the processor below, whose parameter tree runs a timer.
    juce::ScopedJuceInitialiser_GUI juce;
    Seeds seeds;

    {
        AudioPluginAudioProcessor processor;
        // Has to come before any parameter moves, and to stay the first seed: the damaged blobs
        // below are made from seeds.front().
        seeds.push_back ({ "valid-defaults", stateOf (processor) });

        // Plain values, not normalised ones, in the order of getParameters(). The index counts
        // parameters of every type, so a float parameter at position 6 or later needs this list
        // extended.
        const float moved[] { -0.42f, 7.25f, 12.5f, 0.85f, 33.0f, 0.25f };
        const auto parameters = processor.getParameters();
        for (int i = 0; i < parameters.size(); ++i)
            if (auto* p = dynamic_cast<juce::AudioParameterFloat*> (parameters[i]))
                p->setValueNotifyingHost (p->convertTo0to1 (moved[i]));
        seeds.push_back ({ "valid-moved", stateOf (processor) });

        for (auto* p : parameters)
            p->setValueNotifyingHost (1.0f);
        seeds.push_back ({ "valid-maximum", stateOf (processor) });
    }

    // A copy, not a reference: the push_backs that follow may reallocate the vector.
    const auto valid = seeds.front().second;
    seeds.push_back ({ "short-header-only", juce::MemoryBlock (valid.getData(), 8) });
    seeds.push_back ({ "short-truncated", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) });
    {
        // Only the first byte differs from the valid blob, so nothing but a check of that byte can
        // tell them apart.
        auto wrongMagic = valid;
        static_cast<char*> (wrongMagic.getData())[0] = 0x57;
        seeds.push_back ({ "wrong-magic", wrongMagic });
    }
    seeds.push_back ({ "length-zero", stateFrame ("<Parameters/>", 0u) });
    // As a signed 32-bit number this length is -2147483648.
    seeds.push_back ({ "length-negative", stateFrame ("<Parameters/>", 0x80000000u) });
    // The text has 43 characters and breaks off inside an attribute value, far short of the stated
    // 100000.
    seeds.push_back ({ "length-too-long", stateFrame ("<Parameters><PARAM id=\"dryWetKnob\" value=\"0", 100000u) });
    seeds.push_back ({ "not-xml", stateFrame ("this is not xml at all") });
    seeds.push_back ({ "other-root", stateFrame ("<Settings><PARAM id=\"dryWetKnob\" value=\"0.1\"/></Settings>") });
    // Not a number, a double too large for a float, an infinity, and a PARAM without a value.
    seeds.push_back ({ "partial-odd-values", stateFrame ("<PARAMETERS><PARAM id=\"dryWetKnob\" value=\"nan\"/>"
                                                         "<PARAM id=\"detuneKnob\" value=\"-1e300\"/>"
                                                         "<PARAM id=\"bitDepthKnob\" value=\"inf\"/>"
                                                         "<PARAM id=\"modFreqKnob\"/></PARAMETERS>") });
    // The PARAM inside the CDATA section is character data, not an element.
    seeds.push_back ({ "markup-around", stateFrame ("<?xml version=\"1.0\"?><!-- saved by a host --><Parameters>"
                                                    "<PARAM id=\"dryWetKnob\" value=\"0.35\" note=\"a &gt; b &#x41; &amp;\"/>"
                                                    "<![CDATA[ <PARAM id=\"x\"/> ]]></Parameters>") });
    // a1 is ten times the ten characters of a0, so the note expands to 100 characters.
    seeds.push_back ({ "doctype-entities", stateFrame ("<?xml version=\"1.0\"?>\n<!DOCTYPE Parameters [\n"
                                                       "<!ENTITY a0 \"AAAAAAAAAA\">\n"
                                                       "<!ENTITY a1 \"&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;\">\n]>\n"
                                                       "<Parameters><PARAM id=\"dryWetKnob\" value=\"0.9\" note=\"&a1;\"/></Parameters>") });
    // XML keywords are case-sensitive, so a search for the capitals alone misses this one.
    seeds.push_back ({ "doctype-lowercase", stateFrame ("<!doctype Parameters><Parameters><PARAM id=\"dryWetKnob\" value=\"0.9\"/></Parameters>") });
    seeds.push_back ({ "nesting-at-limit", stateFrame (nested (16)) });
    seeds.push_back ({ "nesting-past-limit", stateFrame (nested (17)) });

    // Names become file names, so they must differ: a repeated one would overwrite the earlier
    // seed.
    return writeSeedFiles (argc, argv, seeds);
}
