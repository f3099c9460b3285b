// Port identities on Windows, from SetupAPI: the device of the Ports class whose PortName is
// the COM name, its registry properties, and for USB adapters the ids parsed from its device
// id or that of the USB device above it (a vendor driver's port hangs below the USB device
// that reported the serial number). Windows 5.1 has every function used here; the location
// paths are asked for and may be refused, as systems before Vista do.
#include <windows.h>
#include <cfgmgr32.h>
#include <setupapi.h>

#include <cctype>

#include "serial/port_identity.h"
#include "serial/port_names.h"
#include "serial/port_presence.h"
#include "serial/usb_device_id.h"

namespace {

// GUID_DEVCLASS_PORTS, spelt out so that no GUID library is linked for it.
const GUID kPortsClass = {
    0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
// CM_DRP_LOCATION_PATHS: known from Vista on.
constexpr ULONG kLocationPaths = 0x24;
// A composite device's interface, the vendor driver's bus device and the USB device: how far
// up the device tree the USB device is looked for.
constexpr int kAncestorsSearched = 3;

// The COM name without the device-namespace prefix that names from COM10 on carry.
std::string ComName(const std::string& name) {
    const std::string prefix = "\\\\.\\";
    return name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : name;
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The identity's texts are UTF-8 on every platform; Windows gives them as UTF-16.
std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return std::string();
    }
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

bool IsText(DWORD type) {
    return type == REG_SZ || type == REG_MULTI_SZ;
}

// A text property; of a list of texts, the first. Empty when the device has none. Two
// characters kept zero end the text even when it was stored without its end.
std::string DeviceProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
    wchar_t buffer[512] = {};
    DWORD type = 0;
    return SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type,
                                             reinterpret_cast<BYTE*>(buffer),
                                             sizeof(buffer) - 2 * sizeof(wchar_t), nullptr) &&
                   IsText(type)
               ? Utf8(buffer)
               : std::string();
}

std::string NodeProperty(DEVINST node, ULONG property) {
    wchar_t buffer[512] = {};
    ULONG type = 0;
    ULONG size = sizeof(buffer) - 2 * sizeof(wchar_t);
    return CM_Get_DevNode_Registry_PropertyW(node, property, &type, buffer, &size, 0) ==
                       CR_SUCCESS &&
                   IsText(type)
               ? Utf8(buffer)
               : std::string();
}

std::string NodeId(DEVINST node) {
    char id[MAX_DEVICE_ID_LEN + 1] = {};
    return CM_Get_Device_IDA(node, id, MAX_DEVICE_ID_LEN, 0) == CR_SUCCESS ? std::string(id)
                                                                           : std::string();
}

std::string PortNameOf(HDEVINFO set, SP_DEVINFO_DATA& device) {
    HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE) {
        return std::string();
    }
    wchar_t value[64] = {};
    DWORD size = sizeof(value) - sizeof(wchar_t);
    DWORD type = 0;
    const LONG result =
        RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_SZ ? Utf8(value) : std::string();
}

// The USB device of the port: the port's own node when that is a whole USB device, else the
// nearest one above it. On the way up, the interface of the composite device's function that
// the port belongs to (MI_xx), unless one is known already. False when there is none.
bool FindUsbDevice(DEVINST port, DEVINST& usbDevice, UsbDeviceId& id, int& interfaceNumber) {
    DEVINST node = port;
    for (int level = 0; level <= kAncestorsSearched; ++level) {
        const std::string nodeId = NodeId(node);
        const bool usb = nodeId.compare(0, 4, "USB\\") == 0 && ParseUsbDeviceId(nodeId, id);
        if (usb && id.interfaceNumber < 0) {
            usbDevice = node;
            return true;
        }
        if (usb && interfaceNumber < 0) {
            interfaceNumber = id.interfaceNumber;
        }
        DEVINST parent = 0;
        if (CM_Get_Parent(&parent, node, 0) != CR_SUCCESS) {
            return false;
        }
        node = parent;
    }
    return false;
}

void DescribeUsb(DEVINST port, const UsbDeviceId& ownIds, PortIdentity& identity) {
    identity.kind = PortIdentity::Kind::Usb;
    identity.description = "USB serial adapter";
    identity.vendorId = ownIds.vendorId;
    identity.productId = ownIds.productId;
    identity.interfaceNumber = ownIds.interfaceNumber;
    DEVINST usbDevice = port;
    UsbDeviceId usbIds;
    if (FindUsbDevice(port, usbDevice, usbIds, identity.interfaceNumber)) {
        identity.vendorId = usbIds.vendorId;
        identity.productId = usbIds.productId;
        identity.serialNumber = usbIds.serialNumber;
    }
    identity.locationPath = NodeProperty(usbDevice, kLocationPaths);
    identity.location = identity.locationPath.empty()
                            ? NodeProperty(usbDevice, CM_DRP_LOCATION_INFORMATION)
                            : identity.locationPath;
}

void Describe(HDEVINFO set, SP_DEVINFO_DATA& device, PortIdentity& identity) {
    identity.friendlyName = DeviceProperty(set, device, SPDRP_FRIENDLYNAME);
    identity.hardwareId = DeviceProperty(set, device, SPDRP_HARDWAREID);
    identity.manufacturer = DeviceProperty(set, device, SPDRP_MFG);
    identity.driver = DeviceProperty(set, device, SPDRP_SERVICE);
    const std::string deviceText = DeviceProperty(set, device, SPDRP_DEVICEDESC);

    // A function of a composite device says its interface (MI_xx) in its own id or in its
    // hardware id; a whole device of one interface says none.
    UsbDeviceId ids;
    UsbDeviceId hardwareIds;
    const bool ownUsb = ParseUsbDeviceId(NodeId(device.DevInst), ids);
    const bool hardwareUsb = ParseUsbDeviceId(identity.hardwareId, hardwareIds);
    if (ownUsb || hardwareUsb) {
        if (!ownUsb) {
            ids = hardwareIds;
        } else if (ids.interfaceNumber < 0) {
            ids.interfaceNumber = hardwareIds.interfaceNumber;
        }
        DescribeUsb(device.DevInst, ids, identity);
        identity.product = deviceText;
        return;
    }
    identity.kind = SameTextIgnoringCase(identity.driver, "Serial") ? PortIdentity::Kind::Uart
                                                                    : PortIdentity::Kind::Other;
    identity.description = deviceText;
    identity.locationPath = NodeProperty(device.DevInst, kLocationPaths);
}

}  // namespace

PortIdentity DescribePort(const std::string& name) {
    PortIdentity identity;
    identity.name = CanonicalPortName(name);
    const std::string comName = ComName(name);
    HDEVINFO set = SetupDiGetClassDevsA(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) {
        return identity;
    }
    SP_DEVINFO_DATA device;
    device.cbSize = sizeof(device);
    for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
        if (!comName.empty() && SameTextIgnoringCase(PortNameOf(set, device), comName)) {
            Describe(set, device, identity);
            break;
        }
    }
    SetupDiDestroyDeviceInfoList(set);
    return identity;
}

bool PortDevicePresent(const char* name) {
    char target[1024];
    return QueryDosDeviceA(ComName(name).c_str(), target, sizeof(target)) != 0;
}
