#include "cli/port_choice.h"

#include <vector>

#include "serial/port_identity.h"
#include "serial/port_identity_text.h"
#include "serial/port_selector.h"

namespace {

// The lines, each indented by two spaces, without the last line's end.
std::string Indented(const std::string& lines) {
    std::string text;
    bool lineStart = true;
    for (const char c : lines) {
        if (lineStart) {
            text += "  ";
        }
        text += c;
        lineStart = c == '\n';
    }
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

}  // namespace

bool ChoosePort(const std::string& text, std::string& name, std::string& error) {
    PortSelector selector;
    if (!ParsePortSelector(text, selector, error)) {
        return false;
    }
    if (selector.kind == PortSelector::Kind::Name) {
        name = selector.name;
        return true;
    }
    // Held ports count too: a port that another program holds is reported by the run, not
    // mistaken for an absent one.
    const std::vector<PortIdentity> present = ListPresentPorts();
    const std::vector<PortIdentity> matches = MatchingPorts(selector, present);
    if (matches.size() == 1) {
        name = matches.front().name;
        return true;
    }
    if (matches.empty()) {
        error = present.empty() ? "no serial port matches " + text + ": no serial port is present"
                                : "no serial port matches " + text + "; the ports present are:\n" +
                                      Indented(PortListText(present));
    } else {
        error = std::to_string(matches.size()) + " serial ports match " + text + "; " +
                NarrowingAdvice(text, matches) + ":\n" + Indented(PortListText(matches));
    }
    return false;
}
