#include "tools/add_sec_dlg.h"

#include <gtest/gtest.h>

#include "ui/headless/headless_platform.h"

namespace morvane::tools {
namespace {

using ui::headless::HeadlessPlatform;
using ui::headless::HeadlessWindow;

class AddSecDlgTest : public ::testing::Test {
 protected:
  int Run(HeadlessPlatform::Script script) {
    platform.QueueModal(std::move(script));
    return dialog.DoModal();
  }
  const HeadlessWindow& Last() const { return *platform.ClosedWindows().back(); }

  HeadlessPlatform platform;
  CAddSecDlg dialog{platform};
};

TEST_F(AddSecDlgTest, ConfirmingTheDefaults) {
  EXPECT_EQ(Run({[](HeadlessWindow& w) {
              EXPECT_EQ(w.focus, res::IDC_ADDSEC_CONFIRM) << "the button is the first tab stop";
              w.ClickButton(res::IDC_ADDSEC_CONFIRM);
            }}),
            res::ID::OK);
  EXPECT_EQ(dialog.sectionName, ".Vek");
  EXPECT_EQ(dialog.sectionSize, 0x1000u);
  EXPECT_EQ(dialog.fillByte, 0);
  EXPECT_EQ(dialog.sectionCharacteristics, 0x600000E0u);
}

TEST_F(AddSecDlgTest, BoxesStartFromTheDefaultsAtEveryShowing) {
  Run({[](HeadlessWindow& w) {
    w.Type(res::IDC_ADDSEC_NAME, ".first");
    w.Type(res::IDC_ADDSEC_SIZE, "20");
    w.ClickButton(res::IDC_ADDSEC_CONFIRM);
  }});
  EXPECT_EQ(dialog.sectionName, ".first");
  EXPECT_EQ(Run({}), res::ID::CANCEL);
  EXPECT_EQ(Last().EditText(res::IDC_ADDSEC_NAME), ".Vek");
  EXPECT_EQ(Last().EditText(res::IDC_ADDSEC_SIZE), "00001000");
  EXPECT_EQ(Last().EditText(res::IDC_ADDSEC_FILL), "00");
  EXPECT_EQ(Last().EditText(res::IDC_ADDSEC_CHARACTERISTICS), "600000E0");
  EXPECT_EQ(dialog.sectionName, ".first") << "cancelling keeps the last confirmation";
  EXPECT_EQ(dialog.sectionSize, 0x20u);
}

TEST_F(AddSecDlgTest, CloseBoxAndEscapeCancelWithoutReading) {
  EXPECT_EQ(Run({[](HeadlessWindow& w) {
              w.Type(res::IDC_ADDSEC_NAME, ".closed");
              w.ClickCloseBox();
            }}),
            res::ID::CANCEL);
  EXPECT_EQ(Run({[](HeadlessWindow& w) {
              w.Type(res::IDC_ADDSEC_NAME, ".escaped");
              w.PressEscape();
            }}),
            res::ID::CANCEL);
  EXPECT_EQ(dialog.sectionName, "");
}

TEST_F(AddSecDlgTest, EnterConfirmsWhatTheBoxesHold) {
  EXPECT_EQ(Run({[](HeadlessWindow& w) {
              w.Type(res::IDC_ADDSEC_NAME, "长名字的区段名称");
              w.Type(res::IDC_ADDSEC_SIZE, "0x200");
              w.Type(res::IDC_ADDSEC_FILL, "FFF");
              w.Type(res::IDC_ADDSEC_CHARACTERISTICS, "0x600000E0");
              w.PressEnter();
            }}),
            res::ID::OK);
  EXPECT_EQ(dialog.sectionName.size(), 16u) << "GBK bytes, cut later by the appender";
  EXPECT_EQ(dialog.sectionSize, 0x200u);
  EXPECT_EQ(dialog.fillByte, 0xFF);
  EXPECT_EQ(dialog.sectionCharacteristics, 0x600000u);
}

}  // namespace
}  // namespace morvane::tools
