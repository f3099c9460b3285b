// Port identities on Windows, as far as the machine has ports: a COM name that nothing
// stands behind, and REPAIRVELD_TEST_COM_A, a port the runner provides (skipped when unset).
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>
#include <setupapi.h>

#include <gtest/gtest.h>

#include "serial/port_identity.h"
#include "serial/port_names.h"

namespace {

// Uses SamePortName rather than string equality, so a listed name matches whatever spelling that
// function treats as the same port.
bool Lists(const std::vector<PortIdentity>& ports, const std::string& name) {
    for (const PortIdentity& port : ports) {
        if (SamePortName(port.name, name)) {
            return true;
        }
    }
    return false;
}

TEST(PortIdentityWin32, NameWithoutADeviceGivesOnlyTheName) {
    // A lowercase device-namespace spelling comes back as the canonical "COM254", even with no
    // device behind it.
    const PortIdentity port = DescribePort("\\\\.\\com254");
    EXPECT_EQ(port.name, "COM254");
    EXPECT_EQ(port.kind, PortIdentity::Kind::Unknown);
    EXPECT_TRUE(port.description.empty() && port.friendlyName.empty() && port.hardwareId.empty() &&
                port.location.empty());
    // The canonical name from the description is the one searched for in the present ports.
    EXPECT_FALSE(Lists(ListPresentPorts(), port.name));
}

TEST(PortIdentityWin32, PortOfTheRunnerIsListed) {
    const char* name = std::getenv("REPAIRVELD_TEST_COM_A");
    if (name == nullptr || name[0] == '\0') {
        GTEST_SKIP() << "REPAIRVELD_TEST_COM_A names no COM port";
    }
    // Whatever spelling the variable uses, DescribePort reports the canonical name.
    EXPECT_EQ(DescribePort(name).name, CanonicalPortName(name));
    EXPECT_TRUE(Lists(ListPresentPorts(), name));
    EXPECT_TRUE(Lists(ListPortIdentities(), name));
}

// Every test entry is created under this class, both in the info list and in each device.
const GUID kPortsClass = {
    0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

// The size passed to the property call is in bytes, hence the multiplication by sizeof(wchar_t).
void SetText(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property, const wchar_t* text) {
    const DWORD size = static_cast<DWORD>((wcslen(text) + 2) * sizeof(wchar_t));
    EXPECT_TRUE(SetupDiSetDeviceRegistryPropertyW(set, &device, property,
                                                  reinterpret_cast<const BYTE*>(text), size));
}

// One test device: its instance id, the four texts written as registry properties, and the COM
// name stored under PortName.
struct DeviceEntry {
    const char* instanceId;
    const wchar_t* hardwareId;
    const wchar_t* friendlyName;
    const wchar_t* manufacturer;
    const wchar_t* description;
    const wchar_t* portName;
};

// A port device entered into the device registry as its driver would enter it, for as long
// as the test runs.
class RegisteredPort {
public:
    // The && chain stops at the first failing step and leaves registered_ false. The test then
    // skips, and the destructor removes nothing.
    explicit RegisteredPort(const DeviceEntry& entry) {
        set_ = SetupDiCreateDeviceInfoList(&kPortsClass, nullptr);
        device_.cbSize = sizeof(device_);
        registered_ = set_ != INVALID_HANDLE_VALUE &&
                      SetupDiCreateDeviceInfoA(set_, entry.instanceId, &kPortsClass, nullptr,
                                               nullptr, 0, &device_) &&
                      SetupDiRegisterDeviceInfo(set_, &device_, 0, nullptr, nullptr, nullptr);
        if (!registered_) {
            return;
        }
        // These properties are set only after registration. A failed set is reported by EXPECT,
        // but the device stays registered and is still removed at the end.
        SetText(set_, device_, SPDRP_HARDWAREID, entry.hardwareId);
        SetText(set_, device_, SPDRP_FRIENDLYNAME, entry.friendlyName);
        SetText(set_, device_, SPDRP_MFG, entry.manufacturer);
        SetText(set_, device_, SPDRP_DEVICEDESC, entry.description);
        // The PortName value goes into the device's own key (DIREG_DEV), so the entry carries its
        // COM name the way a driver's entry would.
        HKEY key = SetupDiCreateDevRegKeyW(set_, &device_, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr,
                                           nullptr);
        EXPECT_NE(key, INVALID_HANDLE_VALUE);
        // The size counts the name plus its one terminating null, in bytes.
        RegSetValueExW(key, L"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(entry.portName),
                       static_cast<DWORD>((wcslen(entry.portName) + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    // The device is removed before its list is destroyed, because removal needs the list's handle.
    ~RegisteredPort() {
        if (registered_) {
            SetupDiRemoveDevice(set_, &device_);
        }
        if (set_ != INVALID_HANDLE_VALUE) {
            SetupDiDestroyDeviceInfoList(set_);
        }
    }
    bool registered() const { return registered_; }

private:
    // INVALID_HANDLE_VALUE marks that no list exists, which the destructor checks before
    // destroying one.
    HDEVINFO set_ = INVALID_HANDLE_VALUE;
    SP_DEVINFO_DATA device_ = {};
    bool registered_ = false;
};

// The port is found by its COM name in either form; a made-up instance id gives no serial
// number; a port that is not USB is described by its device text.
TEST(PortIdentityWin32, RegisteredPortsAreDescribed) {
    // These cover three cases. The FTDI entry's instance id ends in a serial number. The CH340's
    // instance id ends in a generated part full of '&' characters. The ACPI port is not USB at
    // all.
    const DeviceEntry entries[] = {
        {"USB\\VID_0403&PID_6001\\A12345", L"USB\\VID_0403&PID_6001&REV_0600",
         L"USB Serial Port (COM23)", L"FTDI", L"USB Serial Port", L"COM23"},
        {"USB\\VID_1A86&PID_7523\\5&2B6C1A0&0&2", L"USB\\VID_1A86&PID_7523&REV_0264",
         L"USB-SERIAL CH340 (COM7)", L"wch.cn", L"USB-SERIAL CH340", L"COM7"},
        {"ACPI\\PNP0501\\1", L"ACPI\\PNP0501", L"Communications Port (COM1)",
         L"(Standard port types)", L"Communications Port", L"COM1"},
    };
    // unique_ptr keeps each entry at one address and removes every registered one when the test
    // ends, including on a skip.
    std::vector<std::unique_ptr<RegisteredPort>> ports;
    for (const DeviceEntry& entry : entries) {
        ports.push_back(std::make_unique<RegisteredPort>(entry));
        // The test skips on the first entry the system refuses; entries already made are removed
        // by their destructors.
        if (!ports.back()->registered()) {
            GTEST_SKIP() << "this system does not let a test enter a device";
        }
    }

    const PortIdentity ftdi = DescribePort("\\\\.\\COM23");
    EXPECT_EQ(ftdi.name, "COM23");
    // The instance id has no MI_ part, so this is an adapter of one interface, which reads -1.
    EXPECT_EQ(ftdi.interfaceNumber, -1);
    EXPECT_EQ(ftdi.kind, PortIdentity::Kind::Usb);
    // The description is the generic USB text, while the device's own description becomes the
    // product.
    EXPECT_EQ(ftdi.description, "USB serial adapter");
    EXPECT_EQ(ftdi.vendorId, 0x0403);
    EXPECT_EQ(ftdi.productId, 0x6001);
    EXPECT_EQ(ftdi.serialNumber, "A12345");
    EXPECT_EQ(ftdi.manufacturer, "FTDI");
    EXPECT_EQ(ftdi.product, "USB Serial Port");
    EXPECT_EQ(ftdi.friendlyName, "USB Serial Port (COM23)");
    EXPECT_EQ(ftdi.hardwareId, "USB\\VID_0403&PID_6001&REV_0600");

    // The short lowercase spelling still finds COM7.
    const PortIdentity ch340 = DescribePort("com7");
    EXPECT_EQ(ch340.kind, PortIdentity::Kind::Usb);
    EXPECT_EQ(ch340.vendorId, 0x1a86);
    EXPECT_EQ(ch340.productId, 0x7523);
    // The last part of this instance id, 5&2B6C1A0&0&2, is not taken as a serial number, matching
    // the UsbDeviceId cases.
    EXPECT_EQ(ch340.serialNumber, "");
    EXPECT_EQ(ch340.manufacturer, "wch.cn");

    const PortIdentity uart = DescribePort("COM1");
    // The ACPI id carries no VID or PID, so the kind is Other, the ids stay zero, and the
    // description comes from the device text.
    EXPECT_EQ(uart.kind, PortIdentity::Kind::Other);
    EXPECT_EQ(uart.description, "Communications Port");
    EXPECT_EQ(uart.friendlyName, "Communications Port (COM1)");
    EXPECT_EQ(uart.vendorId, 0);
}

// The ports of a two-port adapter are functions of one composite device: each says its
// interface (MI_xx) in its device id or, below a vendor's bus driver, in its hardware id.
TEST(PortIdentityWin32, PortsOfAnAdapterOfSeveralTellTheirInterface) {
    // The first two entries share VID and PID and differ only in MI_00 and MI_01 in their instance
    // ids. The third has a vendor bus instance id with '+' separators and no MI_, and its MI_02
    // appears only in the hardware id.
    const DeviceEntry entries[] = {
        {"USB\\VID_0403&PID_6010&MI_00\\7&1A2B3C&0&0000", L"USB\\VID_0403&PID_6010&REV_0700&MI_00",
         L"USB Serial Port (COM31)", L"FTDI", L"USB Serial Port", L"COM31"},
        {"USB\\VID_0403&PID_6010&MI_01\\7&1A2B3C&0&0001", L"USB\\VID_0403&PID_6010&REV_0700&MI_01",
         L"USB Serial Port (COM32)", L"FTDI", L"USB Serial Port", L"COM32"},
        {"FTDIBUS\\VID_2E8A+PID_000A+E661B\\0000", L"USB\\VID_2E8A&PID_000A&REV_0100&MI_02",
         L"Bench Probe (COM33)", L"Example Works", L"Bench Probe", L"COM33"},
    };
    std::vector<std::unique_ptr<RegisteredPort>> ports;
    for (const DeviceEntry& entry : entries) {
        ports.push_back(std::make_unique<RegisteredPort>(entry));
        if (!ports.back()->registered()) {
            GTEST_SKIP() << "this system does not let a test enter a device";
        }
    }

    // The two spellings, short lowercase and device namespace, both come back canonical.
    const PortIdentity first = DescribePort("com31");
    const PortIdentity second = DescribePort("\\\\.\\COM32");
    EXPECT_EQ(first.name, "COM31");
    EXPECT_EQ(second.name, "COM32");
    for (const PortIdentity& port : {first, second}) {
        EXPECT_EQ(port.kind, PortIdentity::Kind::Usb);
        EXPECT_EQ(port.vendorId, 0x0403);
        EXPECT_EQ(port.productId, 0x6010);
    }
    EXPECT_EQ(first.interfaceNumber, 0);
    EXPECT_EQ(second.interfaceNumber, 1);
    // The interface 2 can only come from the hardware id, since this instance id has no MI_ part.
    const PortIdentity probe = DescribePort("COM33");
    EXPECT_EQ(probe.kind, PortIdentity::Kind::Usb);
    EXPECT_EQ(probe.vendorId, 0x2e8a);
    EXPECT_EQ(probe.interfaceNumber, 2);
}

}  // namespace
