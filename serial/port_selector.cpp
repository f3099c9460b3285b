// Parsing and matching of port selectors.
#include "serial/port_selector.h"

#include <cctype>
#include <cstdio>

#include "serial/port_names.h"

namespace {

// The prefixes are arrays, so sizeof minus one is their length without the NUL: sizeof(kUsbPrefix)
// - 1 is 4, the offset where the ids start.
constexpr char kUsbPrefix[] = "usb:";
constexpr char kLocationPrefix[] = "location:";
constexpr char kInterfaceMark[] = ":if";
// USB interface numbers are one byte.
constexpr int kLastInterface = 255;

// Case-sensitive: "USB:0403:6001" does not start with "usb:" and is parsed as a name. A text
// shorter than the prefix compares unequal.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// One to four hex digits.
bool ParseHexId(const std::string& text, uint16_t& id) {
    // At most four digits keep value within 0xFFFF, so the cast to uint16_t loses nothing; "0403"
    // goes 0, 4, 64, 1027.
    if (text.empty() || text.size() > 4) {
        return false;
    }
    unsigned value = 0;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
        value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                       ? c - '0'
                                                       : std::tolower(c) - 'a' + 10);
    }
    id = static_cast<uint16_t>(value);
    return true;
}

// An identity's text may end with ":ifN", N the interface in decimal: it is taken off the
// text. False when the mark is there but no interface follows it.
bool TakeInterface(std::string& text, int& interfaceNumber) {
    // rfind takes the last ":if", and everything after it must be the digits: in
    // "usb:0403:6001:if1" they are "1", found at mark + 3. At most three digits keep stoi from
    // overflowing before the 255 check, and "if02" is read as 2. Without a mark, both text and
    // interfaceNumber are left as they were.
    const size_t mark = text.rfind(kInterfaceMark);
    if (mark == std::string::npos) {
        return true;
    }
    const std::string digits = text.substr(mark + sizeof(kInterfaceMark) - 1);
    if (digits.empty() || digits.size() > 3 ||
        digits.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(digits) > kLastInterface) {
        return false;
    }
    interfaceNumber = std::stoi(digits);
    text.erase(mark);
    return true;
}

// Suggests the text up to its last colon with ":if1" added: "usb:0403:6001:ifx" gives the example
// "usb:0403:6001:if1".
std::string NoInterface(const std::string& text) {
    return "'" + text + "' does not end with a USB interface: :if0 to :if" +
           std::to_string(kLastInterface) + ", e.g. " + text.substr(0, text.rfind(':')) +
           ":if1 (see --list)";
}

// ids is what follows "usb:": VID:PID, or VID:PID:SERIAL.
bool ParseUsb(const std::string& ids, PortSelector& selector, std::string& error) {
    // The first colon ends the VID; a second colon, when there is one, ends the PID and starts the
    // serial, which keeps any colons after it. For "0403:6001:A12345", first is 4, second is 9,
    // productLength is 4 and the serial is "A12345"; without a second colon productLength is npos
    // and the PID runs to the end.
    const size_t first = ids.find(':');
    const size_t second = first == std::string::npos ? first : ids.find(':', first + 1);
    const size_t productLength = second == std::string::npos ? second : second - first - 1;
    if (first == std::string::npos || !ParseHexId(ids.substr(0, first), selector.vendorId) ||
        !ParseHexId(ids.substr(first + 1, productLength), selector.productId)) {
        error = "'usb:" + ids +
                "' is not usb:VID:PID[:SERIAL][:ifN] with VID and PID in hex, e.g. usb:0403:6001";
        return false;
    }
    if (second != std::string::npos) {
        selector.serialNumber = ids.substr(second + 1);
        if (selector.serialNumber.empty()) {
            error = "'usb:" + ids + "' ends with an empty serial number";
            return false;
        }
    }
    // The kind becomes Usb only once both ids and any serial have passed.
    selector.kind = PortSelector::Kind::Usb;
    return true;
}

// Lengths must match first; then each byte is compared after tolower.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The selector is reset first so nothing from an earlier parse survives. The interface comes off
// before ParseUsb, or ":if1" would be read as a serial: "usb:0403:6001:A1:if1" gives ids
// "0403:6001:A1" and interface 1. For a location, the empty check follows TakeInterface, so
// "location::if1" is refused as empty.
bool ParsePortSelector(const std::string& text, PortSelector& selector, std::string& error) {
    selector = PortSelector();
    if (StartsWith(text, kUsbPrefix)) {
        std::string ids = text.substr(sizeof(kUsbPrefix) - 1);
        if (!TakeInterface(ids, selector.interfaceNumber)) {
            error = NoInterface(text);
            return false;
        }
        return ParseUsb(ids, selector, error);
    }
    if (StartsWith(text, kLocationPrefix)) {
        selector.location = text.substr(sizeof(kLocationPrefix) - 1);
        if (!TakeInterface(selector.location, selector.interfaceNumber)) {
            error = NoInterface(text);
            return false;
        }
        if (selector.location.empty()) {
            error = "'location:' needs a location, e.g. location:1-1.3 (see --list)";
            return false;
        }
        selector.kind = PortSelector::Kind::Location;
        return true;
    }
    // Any other text is a name, with kind left as Name and the interface left at -1.
    if (IsMisnumberedComName(text)) {
        error = "'" + text + "' is not a port name: a COM port's number has no leading zero";
        return false;
    }
    selector.name = CanonicalPortName(text);
    return true;
}

// sameInterface holds when the selector's interface is -1 or equal to the port's; a Name selector
// ignores it. An empty name and a port without a location never match, so two unknown values are
// not taken as equal.
bool PortMatches(const PortSelector& selector, const PortIdentity& port) {
    const bool sameInterface =
        selector.interfaceNumber < 0 || selector.interfaceNumber == port.interfaceNumber;
    switch (selector.kind) {
        case PortSelector::Kind::Name:
            return !selector.name.empty() &&
                   (SamePortName(port.name, selector.name) || port.byId == selector.name ||
                    port.byPath == selector.name);
        case PortSelector::Kind::Usb:
            return port.kind == PortIdentity::Kind::Usb && port.vendorId == selector.vendorId &&
                   port.productId == selector.productId &&
                   (selector.serialNumber.empty() ||
                    EqualIgnoringCase(port.serialNumber, selector.serialNumber)) &&
                   sameInterface;
        case PortSelector::Kind::Location:
            return !port.location.empty() && port.location == selector.location && sameInterface;
    }
    // Reached only for a kind outside the enum.
    return false;
}

// Ids are written as four lower-case hex digits, which ParseHexId reads back: vendor 0x403 gives
// "0403". A Name returns before any interface is added, since a parsed name never carries one.
std::string PortSelectorText(const PortSelector& selector) {
    std::string text;
    switch (selector.kind) {
        case PortSelector::Kind::Name:
            return selector.name;
        case PortSelector::Kind::Usb: {
            char ids[16];
            std::snprintf(ids, sizeof(ids), "%04x:%04x", selector.vendorId, selector.productId);
            text = kUsbPrefix + std::string(ids) +
                   (selector.serialNumber.empty() ? "" : ":" + selector.serialNumber);
            break;
        }
        case PortSelector::Kind::Location:
            text = kLocationPrefix + selector.location;
            break;
    }
    if (selector.interfaceNumber >= 0) {
        text += kInterfaceMark + std::to_string(selector.interfaceNumber);
    }
    return text;
}

// Serial numbers are compared without letter case, as in PortMatches, and the interface only for
// the kinds that carry one.
bool SameSelector(const PortSelector& a, const PortSelector& b) {
    if (a.kind != b.kind) {
        return false;
    }
    switch (a.kind) {
        case PortSelector::Kind::Name:
            return SamePortName(a.name, b.name);
        case PortSelector::Kind::Usb:
            return a.vendorId == b.vendorId && a.productId == b.productId &&
                   EqualIgnoringCase(a.serialNumber, b.serialNumber) &&
                   a.interfaceNumber == b.interfaceNumber;
        case PortSelector::Kind::Location:
            return a.location == b.location && a.interfaceNumber == b.interfaceNumber;
    }
    return false;
}

// oneAdapter holds only with two or more matches, each with an interface and all at the first
// match's non-empty location; the size check also keeps matches[1] in range. Ports 0 and 1 of one
// adapter at 1-1, with text "usb:0403:6010", give "e.g. usb:0403:6010:if1".
std::string NarrowingAdvice(const std::string& text, const std::vector<PortIdentity>& matches) {
    bool oneAdapter = matches.size() > 1;
    for (const PortIdentity& port : matches) {
        oneAdapter = oneAdapter && port.interfaceNumber >= 0 && !port.location.empty() &&
                     port.location == matches.front().location;
    }
    if (!oneAdapter) {
        return "name one by its serial number, location or name";
    }
    return "name one by its interface, e.g. " + text + kInterfaceMark +
           std::to_string(matches[1].interfaceNumber) + ", or by its name";
}

// Keeps the order of ports; each match is a copy.
std::vector<PortIdentity> MatchingPorts(const PortSelector& selector,
                                        const std::vector<PortIdentity>& ports) {
    std::vector<PortIdentity> matches;
    for (const PortIdentity& port : ports) {
        if (PortMatches(selector, port)) {
            matches.push_back(port);
        }
    }
    return matches;
}
