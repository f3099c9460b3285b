// The USB ids, interface and serial number in Windows device ids.
#include <gtest/gtest.h>

#include "serial/usb_device_id.h"

namespace {

TEST(UsbDeviceId, IdsInterfaceAndSerialNumber) {
    struct Case {
        const char* id;
        uint16_t vendorId;
        uint16_t productId;
        int interfaceNumber;
        const char* serialNumber;
    };
    const Case cases[] = {
        {"USB\\VID_0403&PID_6001\\A12345", 0x0403, 0x6001, -1, "A12345"},
        {"usb\\vid_0403&pid_6001\\a12345", 0x0403, 0x6001, -1, "a12345"},
        {"USB\\VID_1A86&PID_7523\\5&2B6C1A0&0&2", 0x1a86, 0x7523, -1, ""},
        {"USB\\VID_2E8A&PID_000A&MI_00\\6&1F2E3D&0&0000", 0x2e8a, 0x000a, 0, ""},
        {"USB\\VID_0403&PID_6010&MI_01\\7&ABC&0&0001", 0x0403, 0x6010, 1, ""},
        {"FTDIBUS\\VID_0403+PID_6001+A12345A\\0000", 0x0403, 0x6001, -1, ""},
        {"FTDIBUS\\COMPORT&VID_0403&PID_6001", 0x0403, 0x6001, -1, ""},
        {"USB\\VID_0403&PID_6001&REV_0600", 0x0403, 0x6001, -1, ""},
        {"USB\\VID_0403&PID_6001\\", 0x0403, 0x6001, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        UsbDeviceId parsed;
        ASSERT_TRUE(ParseUsbDeviceId(c.id, parsed));
        EXPECT_EQ(parsed.vendorId, c.vendorId);
        EXPECT_EQ(parsed.productId, c.productId);
        EXPECT_EQ(parsed.interfaceNumber, c.interfaceNumber);
        EXPECT_EQ(parsed.serialNumber, c.serialNumber);
    }
}

TEST(UsbDeviceId, IdsWithoutBothUsbIdsAreRefused) {
    // Each id is refused: one lacking VID or PID, three hex digits, a non-hex digit, a sign, no
    // bus part, or an empty id.
    for (const char* id :
         {"ACPI\\PNP0501\\0", "*PNP0501", "USB\\VID_0403\\A12345", "USB\\PID_6001\\A12345",
          "USB\\VID_403&PID_6001\\X", "USB\\VID_04G3&PID_6001\\X", "USB\\VID_+403&PID_6001\\X",
          "VID_0403&PID_6001", ""}) {
        SCOPED_TRACE(id);
        UsbDeviceId parsed;
        // The preset text shows that a refused id also clears the serial number, and the vendor id
        // is left at 0.
        parsed.serialNumber = "left over";
        EXPECT_FALSE(ParseUsbDeviceId(id, parsed));
        EXPECT_EQ(parsed.vendorId, 0);
        EXPECT_TRUE(parsed.serialNumber.empty());
    }
}

}  // namespace
