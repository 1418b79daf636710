#include "tools/render/DemoMaterial.h"

#include <cmath>

namespace
{
    constexpr double tempo = 120.0; // beats per minute
    constexpr double twoPi = 6.283185307179586;

    double midiToHz (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

    // C major, A minor, F major, G major; one chord per bar of four beats.
    constexpr int chords[4][3] { { 60, 64, 67 }, { 57, 60, 64 }, { 53, 57, 60 }, { 55, 59, 62 } };
    constexpr int bassNotes[4] { 36, 33, 29, 31 };

    // A bright but gentle tone: the first six harmonics of a sawtooth.
    double padTone (double phase)
    {
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin (twoPi * phase * h) / h;
        return v * 0.5;
    }
}

juce::AudioBuffer<float> makeDemoMaterial (double sampleRate, double seconds)
{
    const auto frames = (int) (sampleRate * seconds);
    juce::AudioBuffer<float> out (2, frames);
    out.clear();

    const auto beatLength = 60.0 / tempo;
    const auto barLength = beatLength * 4.0;
    juce::Random noise (12345);

    for (int n = 0; n < frames; ++n)
    {
        const auto t = n / sampleRate;
        const auto bar = (int) (t / barLength) % 4;
        const auto inBar = std::fmod (t, barLength);
        const auto beat = std::fmod (t, beatLength);
        const auto eighth = std::fmod (t, beatLength / 2.0);
        const auto beatIndex = (int) (t / beatLength) % 4;

        // Pad: each chord tone slightly detuned between left and right, swelling in at each bar.
        const auto swell = std::min (1.0, inBar / 0.25) * (0.75 + 0.25 * std::cos (twoPi * inBar / barLength));
        double left = 0.0, right = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            const auto f = midiToHz (chords[bar][k]);
            left += padTone (f * 0.999 * t) * 0.11 * swell;
            right += padTone (f * 1.001 * t) * 0.11 * swell;
        }

        // Bass: root on every beat, plucked.
        const auto bass = std::sin (twoPi * midiToHz (bassNotes[bar]) * t) * 0.22 * std::exp (-beat * 6.0);

        // Kick on beats 1 and 3: a falling sine thump.
        double drums = 0.0;
        if (beatIndex == 0 || beatIndex == 2)
        {
            const auto sweep = 50.0 + 120.0 * std::exp (-beat * 30.0);
            drums += std::sin (twoPi * sweep * beat) * 0.55 * std::exp (-beat * 9.0);
        }
        // Snare on beats 2 and 4: noise with a little tone.
        if (beatIndex == 1 || beatIndex == 3)
            drums += ((noise.nextDouble() * 2.0 - 1.0) * 0.3 + std::sin (twoPi * 190.0 * beat) * 0.12) * std::exp (-beat * 18.0);
        // Hi-hat on every eighth: short bright noise, a touch to the right.
        const auto hat = (noise.nextDouble() * 2.0 - 1.0) * 0.1 * std::exp (-eighth * 60.0);

        out.setSample (0, n, (float) (left + bass + drums + hat * 0.7));
        out.setSample (1, n, (float) (right + bass + drums + hat));
    }

    const auto peak = out.getMagnitude (0, frames);
    if (peak > 0.0f)
        out.applyGain (0.92f / peak);

    // Short fades so the file starts and ends without clicks.
    const auto fade = juce::jmin (frames / 2, (int) (sampleRate * 0.01));
    for (int c = 0; c < 2; ++c)
    {
        out.applyGainRamp (c, 0, fade, 0.0f, 1.0f);
        out.applyGainRamp (c, frames - fade, fade, 1.0f, 0.0f);
    }
    return out;
}
