// Ports named by identity: the texts that form a selector, and which ports each matches.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serial/port_names.h"
#include "serial/port_selector.h"

namespace {

using Kind = PortSelector::Kind;

TEST(PortSelectorParse, FormsAndTheirParts) {
    struct Case {
        const char* text;
        Kind kind;
        uint16_t vendorId;
        uint16_t productId;
        const char* serialNumber;
        const char* location;
        int interfaceNumber;
    };
    // The cases show several rules. Hex ids ignore case and may be shorter than four digits ("403"
    // gives 0x0403, "a" gives 0x000a). A serial number keeps its colons. A location may be a Linux
    // or a Windows path. A trailing ":ifN" sets the interface, up to 255.
    const Case cases[] = {
        {"usb:0403:6001", Kind::Usb, 0x0403, 0x6001, "", "", -1},
        {"usb:1A86:7523", Kind::Usb, 0x1a86, 0x7523, "", "", -1},
        {"usb:403:a:A12345", Kind::Usb, 0x0403, 0x000a, "A12345", "", -1},
        {"usb:0403:6001:SER:WITH:COLONS", Kind::Usb, 0x0403, 0x6001, "SER:WITH:COLONS", "", -1},
        {"location:1-1.3", Kind::Location, 0, 0, "", "1-1.3", -1},
        {"location:PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(3)", Kind::Location, 0, 0, "",
         "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(3)", -1},
        {"usb:0403:6011:FT4ABCDE:if2", Kind::Usb, 0x0403, 0x6011, "FT4ABCDE", "", 2},
        {"usb:0403:6011:if0", Kind::Usb, 0x0403, 0x6011, "", "", 0},
        {"usb:0403:6011:SER:WITH:COLONS:if3", Kind::Usb, 0x0403, 0x6011, "SER:WITH:COLONS", "", 3},
        {"location:1-1.5:if1", Kind::Location, 0, 0, "", "1-1.5", 1},
        {"location:PCIROOT(0)#USBROOT(0)#USB(3):if255", Kind::Location, 0, 0, "",
         "PCIROOT(0)#USBROOT(0)#USB(3)", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PortSelector selector;
        std::string error;
        ASSERT_TRUE(ParsePortSelector(c.text, selector, error)) << error;
        EXPECT_EQ(selector.kind, c.kind);
        EXPECT_EQ(selector.vendorId, c.vendorId);
        EXPECT_EQ(selector.productId, c.productId);
        EXPECT_EQ(selector.serialNumber, c.serialNumber);
        EXPECT_EQ(selector.location, c.location);
        EXPECT_EQ(selector.interfaceNumber, c.interfaceNumber);
        // An identity form leaves the name empty.
        EXPECT_TRUE(selector.name.empty());
        // Written out again, the selector reads back as itself.
        PortSelector again;
        // The round trip needs only an equal selector, not the original spelling. For example,
        // "usb:403:a:A12345" may be written back in another form.
        ASSERT_TRUE(ParsePortSelector(PortSelectorText(selector), again, error)) << error;
        EXPECT_TRUE(SameSelector(selector, again)) << PortSelectorText(selector);
    }
}

// Anything that does not start with an identity prefix is a name, in its canonical form.
TEST(PortSelectorParse, OtherTextsAreNames) {
    // "USB:0403:6001" is a name, so the prefix only counts in lowercase. The by-path link contains
    // colons but starts with no prefix, so it too is a name.
    for (const char* text : {"/dev/ttyUSB0", "COM3", "\\\\.\\COM12", "USB:0403:6001",
                             "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.3:1.0-port0"}) {
        PortSelector selector;
        std::string error;
        ASSERT_TRUE(ParsePortSelector(text, selector, error)) << text;
        EXPECT_EQ(selector.kind, Kind::Name);
        EXPECT_EQ(selector.name, CanonicalPortName(text));
        // A name selector's text is the canonical name.
        EXPECT_EQ(PortSelectorText(selector), CanonicalPortName(text));
    }
}

TEST(PortSelectorParse, MalformedIdentitiesAreRefusedWithAReason) {
    // Each of these is refused: an empty or missing part, more than four hex digits, a non-hex
    // digit, a 0x prefix, a trailing colon, "if" without digits, with a letter or a sign, and an
    // interface above 255 (if256, if1234).
    for (const char* text : {"usb:", "usb:0403", "usb:0403:", "usb::6001", "usb:04030:6001",
                             "usb:0403:60g1", "usb:0x403:6001", "usb:0403:6001:", "location:",
                             "usb:0403:6011:if", "usb:0403:6011:A1:if256", "usb:0403:6011:ifx",
                             "location:1-1.5:if-1", "location:1-1.5:if1234"}) {
        SCOPED_TRACE(text);
        PortSelector selector;
        std::string error;
        EXPECT_FALSE(ParsePortSelector(text, selector, error));
        // The reason quotes the whole text, so the user sees what was refused.
        EXPECT_NE(error.find(text), std::string::npos) << error;
    }
}

// Every spelling Windows reads as one COM port is that port's one name; a number with a
// leading zero names no port and is refused rather than read as the port it resembles.
TEST(ComNameSpellings, EachIsOneNameOrRefused) {
    struct Case {
        const char* written;
        const char* canonical;  // null: refused as a port name
    };
    // Case, a trailing colon, both device-namespace prefixes and surrounding whitespace all reduce
    // to one name. COM0 is a single zero and is accepted, while COM05, COM012 and com00 are
    // refused. Texts outside that pattern (a double colon, a space, a trailing letter, a bare
    // prefix, a path) come back unchanged.
    const Case cases[] = {
        {"COM5", "COM5"},
        {"com5", "COM5"},
        {"COM5:", "COM5"},
        {"\\\\.\\com5", "COM5"},
        {"\\\\?\\COM5", "COM5"},
        {"\\\\?\\com5:", "COM5"},
        {"  com5\t", "COM5"},
        {" COM12: ", "COM12"},
        {"COM0", "COM0"},
        {"COM05", nullptr},
        {"\\\\.\\COM012", nullptr},
        {" com00:", nullptr},
        {"COM5::", "COM5::"},
        {"COM 5", "COM 5"},
        {"COM5x", "COM5x"},
        {"\\\\?\\", "\\\\?\\"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/COM5:", "/dev/COM5:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // IsMisnumberedComName is true exactly for the refused spellings.
        EXPECT_EQ(IsMisnumberedComName(c.written), c.canonical == nullptr);
        PortSelector selector;
        std::string error;
        // A refused spelling fails to parse, and every other text parses, as a name.
        EXPECT_EQ(ParsePortSelector(c.written, selector, error), c.canonical != nullptr) << error;
        if (c.canonical != nullptr) {
            EXPECT_EQ(CanonicalComName(c.written), c.canonical);
        } else {
            // The reason quotes the text as written, whitespace included.
            EXPECT_EQ(error, "'" + std::string(c.written) +
                                 "' is not a port name: a COM port's number has no leading zero");
        }
    }
}

// Fields not passed in, such as the stable names and the interface, keep their defaults.
PortIdentity Usb(const char* name, uint16_t vendorId, uint16_t productId, const char* serial,
                 const char* location) {
    PortIdentity port;
    port.name = name;
    port.kind = PortIdentity::Kind::Usb;
    port.vendorId = vendorId;
    port.productId = productId;
    port.serialNumber = serial;
    port.location = location;
    return port;
}

// Parses the text, which must succeed, and returns the names of the matching ports in list order.
std::vector<std::string> Matches(const char* text, const std::vector<PortIdentity>& ports) {
    PortSelector selector;
    std::string error;
    EXPECT_TRUE(ParsePortSelector(text, selector, error)) << error;
    std::vector<std::string> names;
    for (const PortIdentity& port : MatchingPorts(selector, ports)) {
        names.push_back(port.name);
    }
    return names;
}

TEST(PortSelectorMatch, PicksPortsByIdsSerialLocationOrName) {
    std::vector<PortIdentity> ports = {
        Usb("/dev/ttyUSB0", 0x0403, 0x6001, "A12345", "1-1.1"),
        Usb("/dev/ttyUSB1", 0x1a86, 0x7523, "", "1-1.2"),
        Usb("/dev/ttyUSB2", 0x1a86, 0x7523, "", "1-1.3"),
        Usb("/dev/ttyUSB3", 0x0403, 0x6001, "B777", "1-2"),
    };
    PortIdentity uart;
    uart.name = "/dev/ttyS0";
    uart.kind = PortIdentity::Kind::Uart;
    ports.push_back(uart);
    // Only these two ports get stable names, so a by-id or by-path selector can match only them.
    ports[0].byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A12345-if00-port0";
    ports[2].byPath = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.3:1.0-port0";

    using Names = std::vector<std::string>;
    // Ids alone match every port that has them, in list order.
    EXPECT_EQ(Matches("usb:0403:6001", ports), (Names{"/dev/ttyUSB0", "/dev/ttyUSB3"}));
    // A short vendor id and a lowercase serial number still pick ttyUSB0.
    EXPECT_EQ(Matches("usb:403:6001:a12345", ports), Names{"/dev/ttyUSB0"});
    // The serial number must match whole: a prefix matches nothing.
    EXPECT_EQ(Matches("usb:0403:6001:A1234", ports), Names{});
    EXPECT_EQ(Matches("usb:1a86:7523", ports), (Names{"/dev/ttyUSB1", "/dev/ttyUSB2"}));
    // The UART's ids are zero, yet usb:0000:0000 does not match it.
    EXPECT_EQ(Matches("usb:0000:0000", ports), Names{}) << "a non-USB port has no ids";
    EXPECT_EQ(Matches("location:1-1.3", ports), Names{"/dev/ttyUSB2"});
    // A location must match whole, so "1-1" matches none of 1-1.1, 1-1.2 or 1-1.3.
    EXPECT_EQ(Matches("location:1-1", ports), Names{});
    EXPECT_EQ(Matches("/dev/ttyS0", ports), Names{"/dev/ttyS0"});
    // A stable name matches the port that carries it in byId or byPath, not only a port of that
    // name.
    EXPECT_EQ(Matches(ports[0].byId.c_str(), ports), Names{"/dev/ttyUSB0"});
    EXPECT_EQ(Matches(ports[2].byPath.c_str(), ports), Names{"/dev/ttyUSB2"});
}

// A four-port adapter: its ports share ids, serial number and socket, and their interfaces
// tell them apart; an identity without one matches them all.
TEST(PortSelectorMatch, TheInterfacePicksOnePortOfAnAdapter) {
    // Builds ttyUSB3 to ttyUSB6 with interfaces 0 to 3, then a single-port adapter whose interface
    // stays at its default.
    std::vector<PortIdentity> ports;
    for (int interfaceNumber = 0; interfaceNumber < 4; ++interfaceNumber) {
        const std::string name = "/dev/ttyUSB" + std::to_string(interfaceNumber + 3);
        ports.push_back(Usb(name.c_str(), 0x0403, 0x6011, "FT4ABCDE", "1-1.5"));
        ports.back().interfaceNumber = interfaceNumber;
    }
    ports.push_back(Usb("/dev/ttyUSB0", 0x0403, 0x6001, "A12345", "1-1.1"));

    using Names = std::vector<std::string>;
    const Names all = {"/dev/ttyUSB3", "/dev/ttyUSB4", "/dev/ttyUSB5", "/dev/ttyUSB6"};
    // Without an interface, ids, serial number or location each match all four ports.
    EXPECT_EQ(Matches("usb:0403:6011", ports), all);
    EXPECT_EQ(Matches("usb:0403:6011:ft4abcde", ports), all);
    EXPECT_EQ(Matches("location:1-1.5", ports), all);
    EXPECT_EQ(Matches("usb:0403:6011:if1", ports), Names{"/dev/ttyUSB4"});
    EXPECT_EQ(Matches("usb:0403:6011:FT4ABCDE:if2", ports), Names{"/dev/ttyUSB5"});
    EXPECT_EQ(Matches("location:1-1.5:if3", ports), Names{"/dev/ttyUSB6"});
    // No port has interface 4, so nothing matches.
    EXPECT_EQ(Matches("location:1-1.5:if4", ports), Names{});
    // ttyUSB0's interface is unset, so not even if0 matches it.
    EXPECT_EQ(Matches("location:1-1.1:if0", ports), Names{}) << "an adapter of one says none";

    // With the single-port adapter in the list, the advice is to name a port by serial number,
    // location or name. With only the four ports left, it suggests an interface, appending ":if1"
    // to the selector as the example.
    EXPECT_EQ(NarrowingAdvice("usb:0403:6011", ports),
              "name one by its serial number, location or name");
    ports.pop_back();
    EXPECT_EQ(NarrowingAdvice("usb:0403:6011", ports),
              "name one by its interface, e.g. usb:0403:6011:if1, or by its name");
}

}  // namespace
