// A port's identity as JSON and as a line of text.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "records/identity_json.h"
#include "records/json_text.h"
#include "serial/port_identity_text.h"

namespace {

PortIdentity Ftdi() {
    PortIdentity port;
    port.name = "/dev/ttyUSB0";
    port.kind = PortIdentity::Kind::Usb;
    port.description = "USB serial adapter";
    port.driver = "ftdi_sio";
    port.vendorId = 0x0403;
    port.productId = 0x6001;
    port.manufacturer = "FTDI";
    port.product = "FT232R USB UART";
    port.serialNumber = "A12345";
    port.location = "1-1.3";
    port.devicePath = "/dev/ttyUSB0";
    port.byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A12345-if00-port0";
    port.byPath = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.3:1.0-port0";
    return port;
}

PortIdentity PseudoTerminal() {
    PortIdentity port;
    port.name = "/tmp/ports/ttyS5";
    port.kind = PortIdentity::Kind::PseudoTerminal;
    port.description = "pseudo-terminal";
    port.devicePath = "/dev/pts/7";
    return port;
}

TEST(IdentityJson, KeysInOrderUnknownOnesLeftOut) {
    PortIdentity noSerial = Ftdi();
    // The second port clears manufacturer, serial number and by-id, and its JSON (list[1]) is
    // expected to hold none of those keys, so an empty text is left out rather than written as "".
    noSerial.vendorId = 0x1a86;
    noSerial.productId = 0x7523;
    noSerial.manufacturer.clear();
    noSerial.serialNumber.clear();
    noSerial.byId.clear();
    const nlohmann::ordered_json list = PortListJson({Ftdi(), noSerial, PseudoTerminal()});

    // Keys come in a fixed order, and the ids are written as strings of four lowercase hex digits:
    // 0x0403 becomes "0403".
    EXPECT_EQ(JsonText(list[0]),
              R"({"name":"/dev/ttyUSB0","kind":"usb","description":"USB serial adapter",)"
              R"("driver":"ftdi_sio","vendor_id":"0403","product_id":"6001",)"
              R"("manufacturer":"FTDI","product":"FT232R USB UART","serial_number":"A12345",)"
              R"("location":"1-1.3","device":"/dev/ttyUSB0",)"
              R"("by_id":"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A12345-if00-port0",)"
              R"("by_path":"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.3:1.0-port0"})");
    // 0x1a86 keeps its letters lowercase, so the text is "1a86".
    EXPECT_EQ(list[1]["vendor_id"], "1a86");
    EXPECT_FALSE(list[1].contains("serial_number") || list[1].contains("manufacturer") ||
                 list[1].contains("by_id"));
    // The pseudo-terminal's vendor and product ids are zero and its interface is unset, and none
    // of them appears among its keys.
    EXPECT_EQ(JsonText(list[2]), R"({"name":"/tmp/ports/ttyS5","kind":"pseudo-terminal",)"
                                 R"("description":"pseudo-terminal","device":"/dev/pts/7"})");
    // An empty list gives an empty JSON array.
    EXPECT_EQ(JsonText(PortListJson({})), "[]");
}

// An adapter may report texts that are not UTF-8; the output stays valid JSON.
TEST(IdentityJson, TextsThatAreNotUtf8AreReplaced) {
    PortIdentity port = Ftdi();
    // 0xC0 and 0xFF can never occur in UTF-8, so both bytes must be replaced.
    port.product = "Adapter \xC0\xFF";
    const std::string text = JsonText(PortIdentityJson(port));
    // With no callback and exceptions off, a parse failure gives a discarded value rather than
    // throwing, and the ASSERT then prints the text.
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << text;
    // Each invalid byte becomes its own three-byte sequence, so two bad bytes give the same
    // sequence twice.
    EXPECT_EQ(parsed["product"], "Adapter \xEF\xBF\xBD\xEF\xBF\xBD");
}

// The third port of a four-port adapter: the interface follows the location, in the JSON as a
// number, in the line in words, and in the operator's words; an adapter of one interface
// says none.
TEST(IdentityOutput, AnAdapterOfSeveralPortsTellsTheInterface) {
    PortIdentity quad = Ftdi();
    quad.productId = 0x6011;
    quad.location = "1-1.5";
    // Interfaces count from zero, so 2 is the third port of the adapter.
    quad.interfaceNumber = 2;
    quad.byId.clear();
    quad.byPath.clear();
    // With devicePath, byId and byPath cleared, the JSON ends at the interface: the "interface"
    // key follows "location" and is a JSON number, not a hex string like the ids.
    quad.devicePath.clear();
    EXPECT_EQ(JsonText(PortIdentityJson(quad)),
              R"({"name":"/dev/ttyUSB0","kind":"usb","description":"USB serial adapter",)"
              R"("driver":"ftdi_sio","vendor_id":"0403","product_id":"6011",)"
              R"("manufacturer":"FTDI","product":"FT232R USB UART","serial_number":"A12345",)"
              R"("location":"1-1.5","interface":2})");
    // In the summary line the interface likewise follows the location and comes before the driver.
    EXPECT_EQ(IdentitySummary(quad),
              "USB 0403:6011 FTDI FT232R USB UART, serial A12345, location 1-1.5, interface 2, "
              "driver ftdi_sio");
    EXPECT_EQ(InterfaceWords(quad), u8"интерфейс 2");
    // Ftdi() never sets interfaceNumber, and that default means no interface: no JSON key and
    // empty words.
    EXPECT_FALSE(PortIdentityJson(Ftdi()).contains("interface"));
    EXPECT_EQ(InterfaceWords(Ftdi()), "");
}

TEST(IdentityText, OneLinePerPortNamesAligned) {
    PortIdentity noSerial = Ftdi();
    noSerial.name = "/dev/ttyUSB12";
    noSerial.vendorId = 0x1a86;
    noSerial.productId = 0x7523;
    noSerial.manufacturer.clear();
    noSerial.product = "USB Serial";
    noSerial.serialNumber.clear();
    noSerial.driver = "ch341";
    noSerial.byId.clear();
    noSerial.byPath.clear();
    PortIdentity uart;
    uart.name = "/dev/ttyS0";
    uart.kind = PortIdentity::Kind::Uart;
    uart.description = "16550A UART";
    uart.driver = "serial";
    uart.devicePath = "/dev/ttyS0";
    PortIdentity unknown;
    unknown.name = "COM7";

    // Names are padded to the longest one plus two spaces. "/tmp/ports/ttyS5" has 16 characters,
    // so every description starts at column 18, e.g. "COM7" plus 14 spaces. A USB port without a
    // serial number says so, the stable names follow the driver, a port with nothing known says
    // "nothing known", and each line, the last included, ends in a newline.
    EXPECT_EQ(PortListText({Ftdi(), noSerial, uart, PseudoTerminal(), unknown}),
              "/dev/ttyUSB0      USB 0403:6001 FTDI FT232R USB UART, serial A12345, location "
              "1-1.3, driver ftdi_sio, "
              "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A12345-if00-port0, "
              "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.3:1.0-port0\n"
              "/dev/ttyUSB12     USB 1a86:7523 USB Serial, no serial number, location 1-1.3, "
              "driver ch341\n"
              "/dev/ttyS0        16550A UART, driver serial\n"
              "/tmp/ports/ttyS5  pseudo-terminal, /dev/pts/7\n"
              "COM7              nothing known\n");
    // An empty list gives an empty string, not a lone newline.
    EXPECT_EQ(PortListText({}), "");
}

}  // namespace
