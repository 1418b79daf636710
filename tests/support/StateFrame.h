#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace testing_support
{
    // XML text in the framework's binary state frame: magic number, stated length (the text's own
    // unless given), the text and a closing zero.
    inline juce::MemoryBlock stateFrame (const std::string& xml, std::optional<juce::uint32> statedLength = {})
    {
        juce::MemoryBlock blob;
        juce::MemoryOutputStream out (blob, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) statedLength.value_or ((juce::uint32) xml.size()));
        out.write (xml.data(), xml.size());
        out.writeByte (0);
        out.flush();
        return blob;
    }
}
