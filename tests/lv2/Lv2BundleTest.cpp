// Zintra.lv2 in a host that is not JUCE (lilv: lv2/Lv2BundleHost), against Zintra.vst3 in the
// least VST3 host (tests/host/vst3/Vst3BundleHost): the description's parameters are the plug-in's six,
// the same input, parameters and blocks give the same output bits, and the state lilv saves is the
// one the VST3 stores, and restores the same parameters and output into a fresh instance.
#include "lv2/Lv2BundleHost.h"
#include "processor/Parameters.h"
#include "Vst3BundleHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

using lv2host::Lv2BundleHost;

namespace
{
    const std::string pluginUri = ZINTRA_LV2_URI;

    juce::NormalisableRange<float> rangeOf (const ParameterInfo& info)
    {
        return { info.minimum, info.maximum, info.interval, info.skew, false };
    }

    // A value on the parameter's grid at this fraction of its range, in its own units.
    float valueAt (const ParameterInfo& info, double fraction)
    {
        return rangeOf (info).snapToLegalValue (info.minimum + (float) fraction * (info.maximum - info.minimum));
    }

    // Each block's input: a sum of two sines and a little noise on each channel, the same for both hosts.
    void fillInput (std::vector<float>* input, int start, int length)
    {
        for (int c = 0; c < 2; ++c)
        {
            input[c].resize ((size_t) length);
            for (int n = 0; n < length; ++n)
            {
                const auto t = (float) (start + n);
                auto noise = (uint32_t) (start + n) * 2654435761u + (uint32_t) c * 40503u;
                noise ^= noise >> 13;
                input[c][(size_t) n] = 0.6f * std::sin (0.013f * t * (float) (c + 1)) + 0.3f * std::sin (0.0021f * t) + 1.0e-3f * (float) (noise % 1000) / 1000.0f;
            }
        }
    }

    bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
    {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }

    // Both formats' instances of the plug-in side by side, told the same parameters before each block.
    struct SideBySide
    {
        Lv2BundleHost lv2 { ZINTRA_LV2_BUNDLE_PATH, 48000.0, 4096 };
        Vst3BundleHost vst3 { ZINTRA_BUNDLE_BINARY, 48000.0, 4096 };
        std::vector<float> lv2Out[2], vst3Out[2];

        // Each parameter at a value of its own: to the LV2 as a patch:Set in its own units, to the
        // VST3 through its edit controller, normalised as the parameter normalises it.
        void setParameters (const std::vector<double>& fractions)
        {
            for (size_t i = 0; i < parameterCount; ++i)
            {
                const auto& info = parameterInfos[i];
                const auto value = valueAt (info, fractions[i]);
                lv2.setParameter (lv2.parameterIndex (info.name), value);
                vst3.setParameterFromController ((int) i, rangeOf (info).convertTo0to1 (value));
            }
        }

        void process (int start, int length)
        {
            std::vector<float> input[2], out[2][2];
            fillInput (input, start, length);
            for (auto& format : out)
                for (auto& channel : format)
                    channel.resize ((size_t) length);
            const float* lv2In[] { input[0].data(), input[1].data() };
            float* vst3In[] { input[0].data(), input[1].data() };
            float* lv2Outputs[] { out[0][0].data(), out[0][1].data() };
            float* vst3Outputs[] { out[1][0].data(), out[1][1].data() };
            lv2.process (lv2In, lv2Outputs, length);
            vst3.process (vst3In, vst3Outputs, length);
            for (int c = 0; c < 2; ++c)
            {
                lv2Out[c].insert (lv2Out[c].end(), out[0][c].begin(), out[0][c].end());
                vst3Out[c].insert (vst3Out[c].end(), out[1][c].begin(), out[1][c].end());
            }
        }
    };

    std::vector<double> fractionsForBlock (int block)
    {
        std::vector<double> fractions;
        for (size_t i = 0; i < parameterCount; ++i)
            fractions.push_back ((double) ((block * 7 + (int) i * 3) % 11) / 10.0);
        return fractions;
    }
}

// What the description says a host can set: the six parameters, each under the plug-in's URI with
// its ID, with the name, range and default the processor gives it.
TEST (Lv2Bundle, DescriptionHasTheSixParametersWithTheirNamesRangesAndDefaults)
{
    Lv2BundleHost host (ZINTRA_LV2_BUNDLE_PATH, 48000.0, 512);
    EXPECT_EQ (host.pluginUri(), pluginUri);
    ASSERT_EQ (host.parameters().size(), parameterCount);
    for (const auto& info : parameterInfos)
    {
        SCOPED_TRACE (info.id);
        const auto& p = host.parameters()[host.parameterIndex (info.name)];
        EXPECT_EQ (p.uri, pluginUri + ":" + info.id);
        EXPECT_EQ (p.minimum, info.minimum);
        EXPECT_EQ (p.maximum, info.maximum);
        EXPECT_EQ (p.defaultValue, info.defaultValue);
    }
}

// The same input, the same parameter values set between blocks and the same block lengths give the
// same output, bit for bit, through the LV2 and the VST3: at the defaults, with every parameter
// changing before every block, at a steady block length and at lengths from 1 to the maximum.
TEST (Lv2Bundle, OutputIsTheVst3sBitForBit)
{
    struct Case
    {
        const char* name;
        std::vector<int> blockLengths;
        bool changeEveryBlock;
    };
    const Case cases[] { { "defaults, blocks of 512", std::vector<int> (8, 512), false },
                         { "changes before every block of 256", std::vector<int> (12, 256), true },
                         { "changes before blocks of 1 to 4096", { 1, 2, 3, 64, 1, 333, 4096, 17, 1024, 5, 2048, 100 }, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SideBySide hosts;
        int start = 0, block = 0;
        for (const auto length : c.blockLengths)
        {
            if (c.changeEveryBlock)
                hosts.setParameters (fractionsForBlock (block++));
            hosts.process (start, length);
            start += length;
        }
        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_TRUE (sameBits (hosts.lv2Out[channel], hosts.vst3Out[channel])) << "channel " << channel;
            std::vector<float> input[2];
            fillInput (input, 0, start);
            EXPECT_FALSE (sameBits (hosts.lv2Out[channel], input[channel])) << "the effect did nothing";
        }
    }
}

// The parameter changes reach the sound: the same blocks with other values give other output.
TEST (Lv2Bundle, ParameterChangesReachTheSound)
{
    SideBySide first, second;
    first.setParameters (fractionsForBlock (1));
    second.setParameters (fractionsForBlock (2));
    first.process (0, 1024);
    second.process (0, 1024);
    EXPECT_FALSE (sameBits (first.lv2Out[0], second.lv2Out[0]));
}

namespace
{
    // What Zintra.vst3's IComponent::getState gives after its edit controller has set each
    // parameter to these normalised values, as a host's own window would.
    std::vector<char> vst3StateWith (const std::vector<double>& normalised)
    {
        Vst3BundleHost vst3 { ZINTRA_BUNDLE_BINARY, 48000.0, 512 };
        for (size_t i = 0; i < normalised.size() && (int) i < vst3.parameterCount(); ++i)
            vst3.setParameterFromController ((int) i, normalised[i]);
        return vst3.state();
    }

    // The parameter values a state blob holds, by ID.
    std::map<std::string, float> valuesIn (const juce::MemoryBlock& blob)
    {
        std::map<std::string, float> values;
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
            for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                values[param->getStringAttribute ("id").toStdString()] = (float) param->getDoubleAttribute ("value");
        return values;
    }

    // The state blob the LV2 state holds: the framework's text form of the processor's state, under
    // the plug-in's state property.
    juce::MemoryBlock blobInLv2State (const std::string& turtle)
    {
        const auto text = Lv2BundleHost::propertyInState (turtle, pluginUri + ":StateString");
        juce::MemoryBlock blob;
        EXPECT_FALSE (text.empty()) << turtle;
        EXPECT_TRUE (blob.fromBase64Encoding (text));
        return blob;
    }
}

// lilv saves the plug-in's state through its state interface; restored into a fresh instance it
// gives the parameters they had (the plug-in reports them on its output port) and, for the same
// input, the output of an instance whose parameters a host set to those values. What the state
// holds is the processor state the VST3's getState() stores, which JUCE's VST3 wrapper follows
// with its own private data (bypass and program).
TEST (Lv2Bundle, StateRestoresParametersAndSoundAndIsTheVst3s)
{
    const auto fractions = fractionsForBlock (3);
    std::vector<float> values;
    std::vector<double> normalised;
    for (size_t i = 0; i < parameterCount; ++i)
    {
        values.push_back (valueAt (parameterInfos[i], fractions[i]));
        normalised.push_back (rangeOf (parameterInfos[i]).convertTo0to1 (values.back()));
    }

    const auto run = [] (Lv2BundleHost& host, int length) {
        std::vector<float> input[2], out[2] { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
        fillInput (input, 0, length);
        const float* inputs[] { input[0].data(), input[1].data() };
        float* outputs[] { out[0].data(), out[1].data() };
        host.process (inputs, outputs, length);
        return out[0];
    };

    std::string saved;
    {
        Lv2BundleHost original (ZINTRA_LV2_BUNDLE_PATH, 48000.0, 1024);
        for (size_t i = 0; i < parameterCount; ++i)
            original.setParameter (original.parameterIndex (parameterInfos[i].name), values[i]);
        run (original, 256);
        saved = original.saveState();
    }

    Lv2BundleHost restored (ZINTRA_LV2_BUNDLE_PATH, 48000.0, 1024), setByHost (ZINTRA_LV2_BUNDLE_PATH, 48000.0, 1024),
        atDefaults (ZINTRA_LV2_BUNDLE_PATH, 48000.0, 1024);
    restored.restoreState (saved);
    for (size_t i = 0; i < parameterCount; ++i)
        setByHost.setParameter (setByHost.parameterIndex (parameterInfos[i].name), values[i]);

    const auto restoredOut = run (restored, 1024);
    EXPECT_TRUE (sameBits (restoredOut, run (setByHost, 1024)));
    EXPECT_FALSE (sameBits (restoredOut, run (atDefaults, 1024)))
        << "the restored state should not sound like the defaults";

    // The restored values, as the plug-in reports them to the host after the restore.
    std::map<std::string, float> reported;
    for (const auto& report : restored.reportsOfLastBlock())
        reported[restored.urids().unmap (report.property)] = report.value;
    for (size_t i = 0; i < parameterCount; ++i)
    {
        if (values[i] != parameterInfos[i].defaultValue)
        {
            EXPECT_EQ (reported[pluginUri + ":" + parameterInfos[i].id], values[i]) << parameterInfos[i].id;
        }
    }
    // Saved again, it holds the same values (the processor writes them in its table's order now).
    EXPECT_EQ (valuesIn (blobInLv2State (restored.saveState())), valuesIn (blobInLv2State (saved)));

    // The same values set in the VST3: its state starts with the very bytes the LV2 state holds.
    const auto lv2Blob = blobInLv2State (saved);
    const auto vst3State = vst3StateWith (normalised);
    ASSERT_GT (vst3State.size(), lv2Blob.getSize());
    EXPECT_EQ (0, std::memcmp (vst3State.data(), lv2Blob.getData(), lv2Blob.getSize()));
    const std::string privateData (vst3State.begin() + (long) lv2Blob.getSize(), vst3State.end());
    EXPECT_EQ (privateData.substr (0, 8), std::string (8, '\0'));
    EXPECT_EQ (privateData.substr (privateData.size() - 15), "JUCEPrivateData");

    // And that is the processor's XML, with the six values.
    const auto inBlob = valuesIn (lv2Blob);
    ASSERT_EQ (inBlob.size(), parameterCount);
    for (size_t i = 0; i < parameterCount; ++i)
        EXPECT_EQ (inBlob.at (parameterInfos[i].id), values[i]) << parameterInfos[i].id;
}
