#include "processor/StateBlob.h"

namespace StateBlob
{
    namespace
    {
        constexpr juce::uint32 magicXmlNumber = 0x21324356;

        bool startsWith (juce::String::CharPointerType p, const char* prefix, bool ignoreCase = false)
        {
            const auto length = (int) std::strlen (prefix);
            const juce::CharPointer_ASCII ascii (prefix);
            return ignoreCase ? p.compareIgnoreCaseUpTo (ascii, length) == 0
                              : p.compareUpTo (ascii, length) == 0;
        }

        // Moves p past the first occurrence of terminator; false if the text ends first.
        bool skipPast (juce::String::CharPointerType& p, const char* terminator)
        {
            const auto length = (size_t) std::strlen (terminator);
            for (; ! p.isEmpty(); ++p)
            {
                if (startsWith (p, terminator))
                {
                    p += (int) length;
                    return true;
                }
            }
            return false;
        }
    }

    std::optional<juce::String> xmlTextOf (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
            return std::nullopt;

        const auto statedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        if (statedLength <= 0)
            return std::nullopt;

        return juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, statedLength));
    }

    bool isPlainXml (const juce::String& text)
    {
        int depth = 0;
        auto p = text.getCharPointer();

        while (! p.isEmpty())
        {
            if (*p != '<')
            {
                ++p;
                continue;
            }

            if (startsWith (p, "<!--"))
            {
                if (! skipPast (p, "-->"))
                    return true; // unterminated: the parser rejects it
                continue;
            }

            if (startsWith (p, "<![CDATA["))
            {
                if (! skipPast (p, "]]>"))
                    return true;
                continue;
            }

            if (startsWith (p, "<!DOCTYPE", true) || startsWith (p, "<!ENTITY", true))
                return false;

            if (startsWith (p, "<?"))
            {
                if (! skipPast (p, "?>"))
                    return true;
                continue;
            }

            if (startsWith (p, "</"))
            {
                depth = juce::jmax (0, depth - 1);
                ++p;
                continue;
            }

            // An opening tag: find its end, stepping over quoted attribute values.
            ++p;
            juce::juce_wchar quote = 0;
            juce::juce_wchar previous = 0;
            for (; ! p.isEmpty(); ++p)
            {
                const auto c = *p;
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    break;
                }
                previous = c;
            }

            if (p.isEmpty())
                return true;

            ++p; // past '>'
            if (previous != '/' && ++depth > maximumNesting)
                return false;
        }

        return true;
    }
}
