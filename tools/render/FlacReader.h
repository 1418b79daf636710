#pragma once

#include "tools/render/AudioInput.h"

#include <memory>

// Reads FLAC a frame at a time with the system's libFLAC (Debian's JUCE sources carry no FLAC
// decoder). Only the decoded frames not yet taken are held. A stream whose STREAMINFO gives a
// total length must decode to exactly that many frames.

// Throws UnreadableAudio when the stream is not a FLAC file it can decode.
std::unique_ptr<AudioInput> openFlac (std::unique_ptr<juce::InputStream> stream);
