#pragma once
// The fixture of the Qt front end's tests: a platform, a watchdog that ends modal loops left
// running by a test that went wrong, and failures of the helpers reported to GoogleTest.

#include <gtest/gtest.h>

#include <QtCore/QTimer>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "qt_test_support.h"
#include "ui/qt/qt_platform.h"

namespace morvane::test::qt {

class QtFrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFailureReporter([](const std::string& what) { ADD_FAILURE() << what; });
    watchdog_ = std::make_unique<QTimer>();
    watchdog_->setSingleShot(true);
    QObject::connect(watchdog_.get(), &QTimer::timeout, [] {
      ADD_FAILURE() << "the test did not finish: ending every modal loop";
      CloseEverything();
    });
    watchdog_->start(60000);
  }
  void TearDown() override {
    CloseEverything();
    watchdog_.reset();
  }

  ui::qt::QtPlatform platform{"Morvane"};

 private:
  std::unique_ptr<QTimer> watchdog_;
};

// A dialog over any template whose message map records every event it receives, as
// "<event> <id>", without acting on them (Enter and Esc do not end it).
class RecordingDialog : public ui::Dialog {
 public:
  RecordingDialog(int templateId, ui::Platform& platform);
  std::vector<std::string> log;
  std::vector<ui::Point> points;                          // of the right-clicks
  std::vector<int> items;                                 // the rows of ItemChanged
  std::vector<std::vector<std::filesystem::path>> drops;  // the files of each drop

 protected:
  const MessageMap& GetMessageMap() const override { return map_; }

 private:
  MessageMap map_;
};

}  // namespace morvane::test::qt
