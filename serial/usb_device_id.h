// What a Windows device id tells of a USB device: vendor and product id, the interface of a
// composite device, and the serial number the device reported. Device instance ids look like
// USB\VID_0403&PID_6001\A12345; a device without a serial number gets an id that Windows
// makes up (USB\VID_1A86&PID_7523\5&2B6C1A0&0&2), and so does each interface of a
// composite device (USB\VID_2E8A&PID_000A&MI_00\6&1F2E3D&0&0000). Hardware ids and other
// buses' ids (FTDIBUS\VID_0403+PID_6001+A12345A\0000) carry the ids too.
#pragma once

#include <cstdint>
#include <string>

struct UsbDeviceId {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    int interfaceNumber = -1;  // MI_xx of a composite device's interface; -1 for a device
    std::string serialNumber;  // only from a USB device's own instance id
};

// False when the id names no vendor and product id.
bool ParseUsbDeviceId(const std::string& id, UsbDeviceId& parsed);
