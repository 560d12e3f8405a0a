#pragma once
// The fixture of the Win32 front end's tests: a platform whose helpers report to GoogleTest, and
// actions left waiting by a test that went wrong forgotten at its end.

#include <gtest/gtest.h>

#include "win32_test_support.h"

namespace morvane::test::win32 {

class Win32FrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFailureReporter([](const std::string& what) { ADD_FAILURE() << what; });
  }
  void TearDown() override {
    EXPECT_EQ(PendingActions(), 0) << "a window, box or menu that the test waited for never opened";
    ForgetPendingActions();
  }

  Win32Platform platform{"Morvane"};
};

}  // namespace morvane::test::win32
