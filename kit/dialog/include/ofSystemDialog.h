#pragma once
// Native modal dialogs (GTK 3), shown beside the kit's window while the caller waits.

#include <string>

// Asks a question in a modal box with an edit field holding `text`, and returns what the user typed when
// they press "OK" or Enter. "Cancel", Escape and closing the box return `text` unchanged; so does a box
// that can't be shown (no display), after an error line in the log. The answer is at most 16383
// characters, UTF-8.
std::string ofSystemTextBoxDialog(std::string question, std::string text = "");
