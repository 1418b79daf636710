#pragma once

#include "tools/render/AudioInput.h"
#include "tools/render/PcmLayout.h"

#include <memory>
#include <vector>

// Decodes the frames of an uncompressed WAV or AIFF file as the layout describes them, front to
// back from the layout's first frame, so a stream is never asked to seek back. Integer
// samples become floats exactly as JUCE's readers convert them: the sample, left-justified in 32
// bits, times 2^-31.
class PcmReader : public AudioInput
{
public:
    PcmReader (std::unique_ptr<juce::InputStream> stream, const PcmLayout& layout);

    int numChannels() const override { return layout.channels; }
    double sampleRate() const override { return layout.sampleRate; }
    std::optional<juce::int64> lengthInFrames() const override
    {
        return layout.lengthKnown ? std::optional<juce::int64> (layout.frames) : std::nullopt;
    }
    int read (float* const* channels, int frames) override;

private:
    float decode (const juce::uint8* sample) const;

    std::unique_ptr<juce::InputStream> stream;
    PcmLayout layout;
    juce::int64 framesLeft;
    std::vector<juce::uint8> bytes;
};
