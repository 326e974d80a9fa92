// clean_pc.h - a freshly powered PC on a virtual clock for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/adapter.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/machine.h"

class CleanPc : public testing::Test {
protected:
    void SetUp() override
    {
        PowerOn();
        SetHost(&host);
        ConsoleStart();
    }
    void TearDown() override { SetHost(nullptr); }

    int64_t NowNs() const { return host.nowNs; }

    VirtualClockHost host;
};

// DAC entry `entry`, component k (0 red, 1 green, 2 blue), as the ports give it.
inline uint8_t DacByte(int entry, int k)
{
    OutB(kPortDacReadIndex, static_cast<uint8_t>(entry));
    uint8_t value = 0;
    for (int i = 0; i <= k; ++i) value = InB(kPortDacData);
    return value;
}
