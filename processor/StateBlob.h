#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The processor's state blob is the framework's binary XML frame:
//   4 bytes magic 0x21324356, 4 bytes length L (both little-endian), L bytes of UTF-8 XML, one zero byte.
// The processor writes only a flat "Parameters" element holding "PARAM" elements, so anything
// richer is refused before the XML parser sees it.
namespace StateBlob
{
    // The XML text exactly as the framework's reader would take it from the frame:
    // nothing when the blob is 8 bytes or shorter, has another magic number or a length of 0 or less,
    // or when the text (up to its first zero byte) is not well-formed UTF-8; otherwise the smaller of
    // the bytes present and the stated length.
    std::optional<juce::String> xmlTextOf (const void* data, int sizeInBytes);

    // Elements may nest this deep at most; the processor's own blobs nest two deep.
    inline constexpr int maximumNesting = 16;

    // False when the text declares a document type or entities (whose expansion the framework's
    // parser gets wrong and can loop on forever), holds a processing instruction after the root
    // element has opened (another endless loop), an '&' that starts neither a predefined entity nor
    // a complete character reference (read past the text's end, or parsed again as markup), or
    // nests elements deeper than maximumNesting (the parser descends recursively and would exhaust
    // the stack). Scans once, without recursion.
    bool isPlainXml (const juce::String& text);
}
