/*
 * Answers a key prompt by asking on standard error and reading standard input up to a line break
 * or end of input; when input is not a terminal, an empty line ends the question's line.
 */
#include "console/enter_prompt.h"

#include <cstdio>

#include "console/console_text.h"
#include "observe/utf8_text.h"

KeyPromptAnswer AnswerWithEnter(ConsoleOutput& output) {
    return [&output](const std::string&) {
        output.Ask(ToUtf8("Нажмите Enter, когда клавиши отпущены... "));
        int c;
        do {
            c = std::getchar();
        } while (c != '\n' && c != EOF);
        if (!IsTerminal(stdin)) {
            output.WriteErr("");  // nothing echoed the line break
        }
    };
}
