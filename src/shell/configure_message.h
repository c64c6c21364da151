// The one message configure mode shows: the saver has no settings. The text
// lives in the program only in scrambled form.
#pragma once

#include <cstdint>

constexpr int messageLength = 250;

extern int32_t messageTable[messageLength];

struct MessageCheck {
    int position;
    int32_t expected;
};
// Entries of the filled table that must hold their values for the text to show.
extern const MessageCheck messageChecks[9];

// Stores the scrambled text.
void FillMessageTable();
// Checks the filled table and unscrambles it into text (250 characters and a
// terminating zero); false, with text untouched, when a check entry differs.
bool UnscrambleMessage(char (&text)[messageLength + 1]);
// Shows the table's text in a message box unless a check fails.
void ShowMessageFromTable();
// Fills the table and shows its text.
void ShowConfigureMessage();
