// The key prompt of a single repair on the console: asked on standard error, answered with
// Enter on standard input.
#pragma once

#include "console/console_output.h"
#include "observe/reporting_window.h"

KeyPromptAnswer AnswerWithEnter(ConsoleOutput& output);
