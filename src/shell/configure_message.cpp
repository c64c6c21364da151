/*
 * Holds a message only in scrambled form and shows it in a message box. FillMessageTable copies
 * the constant scrambled array into the global table. UnscrambleMessage first compares nine table
 * entries with messageChecks, then subtracts OffsetAt of each position and keeps the low byte.
 * Order matters: until it is filled, the table is a zero-filled static, and each check expects a
 * non-zero value, so showing before filling fails the checks and shows nothing.
 */
#include "shell/configure_message.h"

#include "platform/win32/windows.h"

#include <algorithm>
#include <iterator>

int32_t messageTable[messageLength];

const MessageCheck messageChecks[9] = {
    {3, -154}, {29, 84}, {58, 317}, {91, 371}, {122, 94}, {150, 407}, {177, 523}, {203, 450}, {241, 407},
};

namespace {

// The text, one entry a character, each offset by OffsetAt of its position.
constexpr int32_t scrambledText[messageLength] = {
    -146, -180, -258, -154, -278, -8,  -48, -11, 12,  -91, -42, -88,  74,   26,  1,   -4,  -9,  -33, -14, -29, -10,
    110,  -153, -70,  -113, -17,  3,   47,  67,  84,  127, 6,   -197, -208, -79, -5,  52,  122, 219, 289, 199, 276,
    43,   224,  330,  249,  112,  232, 267, 282, 162, 214, 400, 49,   273,  416, 135, 287, 317, 156, 313, 179, 185,
    346,  119,  204,  301,  237,  256, 224, 251, 207, 235, 216, 182,  222,  292, 85,  242, 137, 379, 214, 295, 299,
    384,  227,  414,  308,  173,  212, 233, 371, 284, 74,  448, 323,  227,  188, 153, 52,  299, 288, 184, 364, 269,
    173,  104,  278,  224,  93,   -1,  196, 194, 193, 162, 35,  298,  249,  243, 137, 107, 177, 94,  336, 265, 181,
    165,  172,  186,  211,  156,  -3,  64,  137, 159, -39, 337, 390,  362,  280, 378, 452, 25,  131, 153, 275, 370,
    270,  296,  467,  407,  443,  344, 531, 418, 372, 301, 438, 407,  541,  427, 650, 364, 342, 431, 490, 668, 397,
    403,  560,  500,  344,  517,  557, 538, 254, 424, 523, 352, 394,  608,  342, 463, 451, 262, 435, 584, 403, 485,
    326,  331,  503,  352,  371,  383, 470, 323, 441, 323, 364, 308,  460,  345, 450, 166, 314, 138, 379, 271, 357,
    351,  521,  449,  193,  374,  315, 440, 444, 156, 431, 392, 346,  339,  260, 326, 557, 373, 342, 514, 419, 405,
    397,  383,  470,  300,  324,  595, 434, 388, 333, 366, 407, 519,  399,  401, 269, 514, 467, 548, 379,
};

// Remainders truncate toward zero, as the table was made with.
int32_t OffsetAt(int32_t p)
{
    // For small p some products are negative, and with truncating remainders those terms are
    // negative too, so the offset can fall below zero.
    return ((p - 37) * (p + 11)) % 251 + ((p + 93) * (p - 144)) % 173 + p % 7 + p % 13 + p % 29 + p % 61 + p % 97;
}

}  // namespace

bool UnscrambleMessage(char (&text)[messageLength + 1])
{
    for (const MessageCheck& check : messageChecks) {
        if (messageTable[check.position] != check.expected)
            return false;
    }
    for (int32_t p = 0; p < messageLength; ++p)
        text[p] = static_cast<char>((messageTable[p] - OffsetAt(p)) & 0xFF);
    text[messageLength] = '\0';
    return true;
}

void ShowMessageFromTable()
{
    char text[messageLength + 1];
    // A failed check shows no box and reports nothing.
    if (UnscrambleMessage(text))
        MessageBoxA(nullptr, text, "Quib", MB_OK);
}

void ShowConfigureMessage()
{
    FillMessageTable();
    ShowMessageFromTable();
}

void FillMessageTable()
{
    // Overwrites all 250 entries, so calling it again restores the table.
    std::copy(std::begin(scrambledText), std::end(scrambledText), messageTable);
}
