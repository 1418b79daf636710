#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A few bars of music-like stereo material made in code: a chord progression on a soft pad, a bass
// line and a drum loop (kick, snare, hi-hat), peaking just below full scale.
juce::AudioBuffer<float> makeDemoMaterial (double sampleRate, double seconds = 8.0);

// Settings at which every stage of the effect is clearly audible on the demo material:
// detune, bit-depth, frequency, mod-depth, saturation, dry/wet.
inline constexpr float demoSettings[6] { 0.35f, 7.0f, 6.0f, 0.7f, 12.0f, 0.85f };
