#pragma once
// A seam for tests of code that asks the user something: answer ofSystemTextBoxDialog without a box. Only
// tests see this header; the dialog looks for an answer set here before it opens a box.

#include <functional>
#include <string>

namespace ofSystemDialogControl {

// Called with the question and the default text instead of showing a box; its result is the answer.
using TextBoxAnswer = std::function<std::string(const std::string& question, const std::string& text)>;

void setTextBoxAnswer(TextBoxAnswer answer);
// Back to real dialogs.
void useRealDialogs();

}  // namespace ofSystemDialogControl
