/*
 * Keeps a process ANSI code page and converts narrow text to UTF-8 through iconv.
 * SetProcessAnsiCodePage stores a code page only when iconv can open a converter for it, and
 * GetACP reports the stored page. AnsiToUtf8 uses that page for CP_ACP, returns valid UTF-8
 * unchanged, reads any other bytes labelled UTF-8 as code page 932, and returns the input as it
 * was when no converter opens.
 */
#include <iconv.h>

#include <cerrno>
#include <string>

#include "platform/win32/win_message_box.h"

namespace {

// UTF-8 until SetProcessAnsiCodePage stores another page.
UINT processCodePage = CP_UTF8;

// iconv's name for a Windows code page.
std::string IconvName(UINT codePage)
{
    switch (codePage) {
    case CP_UTF8:
        return "UTF-8";
    case 932:
        return "CP932";
    default:
        return "CP" + std::to_string(codePage);
    }
}

bool ValidUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        // The length comes from the lead byte: 0xC3 >> 5 is 0x6, so C3 A9 is read as two bytes,
        // while a lone continuation byte such as A9 gets 0 and fails.
        size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// Converts with iconv; a byte that does not convert becomes '?'.
bool Convert(const std::string& text, UINT codePage, std::string* utf8)
{
    iconv_t converter = iconv_open("UTF-8", IconvName(codePage).c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    utf8->clear();
    std::string input = text;
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[256];
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        // E2BIG only means the buffer filled; what was written is appended and the loop calls
        // again.
        size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        utf8->append(buffer, out - buffer);
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            // Any other failure costs exactly one input byte, which becomes one '?'; the
            // converter's shift state is then reset.
            utf8->push_back('?');
            ++in;
            --inLeft;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(converter);
    return true;
}

}  // namespace

UINT GetACP()
{
    return processCodePage;
}

BOOL SetProcessAnsiCodePage(UINT codePage)
{
    // CP_ACP names the process page itself, not a page to store.
    if (codePage == CP_ACP)
        return FALSE;
    iconv_t converter = iconv_open("UTF-8", IconvName(codePage).c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return FALSE;
    iconv_close(converter);
    processCodePage = codePage;
    return TRUE;
}

std::string AnsiToUtf8(const char* text, UINT codePage)
{
    if (text == nullptr)
        return {};
    std::string input = text;
    if (codePage == CP_ACP)
        codePage = processCodePage;
    // The program's Japanese texts are code page 932 bytes, never valid UTF-8.
    if (codePage == CP_UTF8 && ValidUtf8(input))
        return input;
    if (codePage == CP_UTF8)
        codePage = 932;
    std::string utf8;
    if (!Convert(input, codePage, &utf8))
        return input;
    return utf8;
}
