#pragma once

#include "tools/render/AudioInput.h"

#include <memory>

// Reads FLAC a frame at a time with libFLAC. Only the decoded frames not yet taken are held. A
// stream whose STREAMINFO gives a total length must decode to exactly that many frames; one that
// gives 0 (an encoder that could not go back to fill it in) is read to its end.

// Decodes from `start`, the offset of the "fLaC" marker, which may follow tags. A stream that
// cannot seek (getTotalLength() is -1) must stand no more than a few bytes past it (see
// ForwardInputStream). Throws UnreadableAudio when the stream is not a FLAC file it can decode.
std::unique_ptr<AudioInput> openFlac (std::unique_ptr<juce::InputStream> stream, juce::int64 start);
