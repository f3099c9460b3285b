// Port identities on Windows, as far as the machine has ports: a COM name that nothing
// stands behind, and REPAIRVELD_TEST_COM_A, a port the runner provides (skipped when unset).
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serial/port_identity.h"

namespace {

bool Lists(const std::vector<PortIdentity>& ports, const std::string& name) {
    for (const PortIdentity& port : ports) {
        if (port.name == name) {
            return true;
        }
    }
    return false;
}

TEST(PortIdentityWin32, NameWithoutADeviceGivesOnlyTheName) {
    const PortIdentity port = DescribePort("\\\\.\\COM254");
    EXPECT_EQ(port.name, "\\\\.\\COM254");
    EXPECT_EQ(port.kind, PortIdentity::Kind::Unknown);
    EXPECT_TRUE(port.description.empty() && port.friendlyName.empty() && port.hardwareId.empty() &&
                port.location.empty());
    EXPECT_FALSE(Lists(ListPresentPorts(), port.name));
}

TEST(PortIdentityWin32, PortOfTheRunnerIsListed) {
    const char* name = std::getenv("REPAIRVELD_TEST_COM_A");
    if (name == nullptr || name[0] == '\0') {
        GTEST_SKIP() << "REPAIRVELD_TEST_COM_A names no COM port";
    }
    EXPECT_EQ(DescribePort(name).name, name);
    EXPECT_TRUE(Lists(ListPresentPorts(), name));
    EXPECT_TRUE(Lists(ListPortIdentities(), name));
}

}  // namespace
