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

        // True when the bytes before the first zero (or all n of them) are well-formed UTF-8.
        // The framework's strings and its XML parser step over a lead byte's continuation bytes
        // without looking at them, so text that breaks off inside a sequence would be read past
        // its terminating zero.
        bool isWellFormedUtf8 (const unsigned char* bytes, int n)
        {
            for (int i = 0; i < n && bytes[i] != 0;)
            {
                const auto lead = bytes[i];
                const int continuations = lead < 0x80 ? 0
                    : lead >= 0xc2 && lead <= 0xdf    ? 1
                    : lead >= 0xe0 && lead <= 0xef    ? 2
                    : lead >= 0xf0 && lead <= 0xf4    ? 3
                                                      : -1;
                if (continuations < 0 || i + continuations >= n)
                    return false;

                for (int k = 1; k <= continuations; ++k)
                    if ((bytes[i + k] & 0xc0) != 0x80)
                        return false;

                i += continuations + 1;
            }
            return true;
        }

        // False when p is at an '&' that does not begin a well-formed reference: one of the five
        // predefined entities, or a character reference ("&#" digits or "&#x" hex digits, closed by ';')
        // naming a code point from 1 to 0x10FFFF. The framework's parser steps past the character after
        // a malformed reference without looking (past the text's end when it is cut short), and treats
        // any other name as an external entity whose expansion it parses again as markup; the
        // processor's own state never holds either.
        bool isCompleteIfCharacterReference (juce::String::CharPointerType p)
        {
            if (*p != '&')
                return true;

            for (const auto* entity : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
                if (startsWith (p, entity))
                    return true;

            if (! startsWith (p, "&#"))
                return false;

            p += 2;
            const auto hex = *p == 'x' || *p == 'X';
            if (hex)
                ++p;

            long long code = 0;
            int digits = 0;
            for (;; ++p, ++digits)
            {
                const auto value = hex ? juce::CharacterFunctions::getHexDigitValue (*p)
                                       : (juce::CharacterFunctions::isDigit (*p) ? (int) (*p - '0') : -1);
                if (value < 0 || digits > 8)
                    break;
                code = code * (hex ? 16 : 10) + value;
            }

            return digits > 0 && digits <= 8 && *p == ';' && code >= 1 && code <= 0x10FFFF;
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

        const auto* text = static_cast<const char*> (data) + 8;
        const auto length = juce::jmin (sizeInBytes - 8, statedLength);
        if (! isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (text), length))
            return std::nullopt;

        return juce::String::fromUTF8 (text, length);
    }

    bool isPlainXml (const juce::String& text)
    {
        int depth = 0;
        bool rootOpened = false;
        auto p = text.getCharPointer();

        while (! p.isEmpty())
        {
            if (*p != '<')
            {
                if (! isCompleteIfCharacterReference (p))
                    return false;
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

            // Processing instructions belong before the root element (the XML declaration). After
            // it, one followed by text sends the framework's parser into an endless loop.
            if (startsWith (p, "<?"))
            {
                if (rootOpened)
                    return false;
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

            // An opening tag: find its end, stepping over quoted attribute values. The parser's idea
            // of where a malformed tag ends can differ from this one, so "<?" refuses the text
            // anywhere in it, quoted or not (the processor writes '<' in values as "&lt;").
            rootOpened = true;
            ++p;
            juce::juce_wchar quote = 0;
            juce::juce_wchar previous = 0;
            for (; ! p.isEmpty(); ++p)
            {
                const auto c = *p;
                if (startsWith (p, "<?") || ! isCompleteIfCharacterReference (p))
                    return false;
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
