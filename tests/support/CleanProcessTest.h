#pragma once
// A test that starts with every process-wide value at its default and the log quiet, and leaves
// them so for the next.
#include <gtest/gtest.h>

#include "platform/engine/Debug.h"
#include "platform/engine/ProcessState.h"

namespace support {

class CleanProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetQuiet(true);
        engine::ResetProcessState();
    }
    void TearDown() override {
        engine::ResetProcessState();
        engine::Debug::SetQuiet(false);
    }
};

} // namespace support
