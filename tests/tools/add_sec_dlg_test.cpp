/*
 * Drives the add-section dialog on a headless platform, with a script playing the user inside the
 * modal call. The tests then compare the returned command, the values the dialog object holds and
 * the last state of the closed window. One dialog object serves several showings within a test,
 * which is how they tell the boxes, reset at every showing, from the confirmed values, which stay.
 */
#include "tools/add_sec_dlg.h"

#include <gtest/gtest.h>

#include "ui/headless/headless_platform.h"

namespace morvane::tools {
namespace {

using ui::headless::HeadlessPlatform;
using ui::headless::HeadlessWindow;

class AddSecDlgTest : public ::testing::Test {
 protected:
  // The script has to be queued before DoModal, which does not return until the dialog has ended.
  int Run(HeadlessPlatform::Script script) {
    platform.QueueModal(std::move(script));
    return dialog.DoModal();
  }
  // The window closed most recently; needs a Run before it, as back() has nothing to return
  // otherwise.
  const HeadlessWindow& Last() const { return *platform.ClosedWindows().back(); }

  // Declared before the dialog, which is built on it and so is also destroyed first.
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
  // An empty script touches nothing, and the showing ends as cancelled.
  EXPECT_EQ(Run({}), res::ID::CANCEL);
  EXPECT_EQ(Last().EditText(res::IDC_ADDSEC_NAME), ".Vek");
  EXPECT_EQ(Last().EditText(res::IDC_ADDSEC_SIZE), "00001000");
  EXPECT_EQ(Last().EditText(res::IDC_ADDSEC_FILL), "00");
  EXPECT_EQ(Last().EditText(res::IDC_ADDSEC_CHARACTERISTICS), "600000E0");
  EXPECT_EQ(dialog.sectionName, ".first") << "cancelling keeps the last confirmation";
  // The size box is read as hexadecimal: "20" is 32 bytes.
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
  // Neither showing was confirmed, so the name is still the empty one the object started with, not
  // the box's default.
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
  // Eight characters of two bytes each in GBK.
  EXPECT_EQ(dialog.sectionName.size(), 16u) << "GBK bytes, cut later by the appender";
  EXPECT_EQ(dialog.sectionSize, 0x200u);
  // Three digits were typed, and the result is that of the first two.
  EXPECT_EQ(dialog.fillByte, 0xFF);
  // The result of the first eight characters, "0x600000": the prefix takes up two of them and the
  // final E0 is lost. The shorter "0x200" is read whole.
  EXPECT_EQ(dialog.sectionCharacteristics, 0x600000u);
}

// The placement: the box "对齐放置" starts cleared at every showing, with the line that says what
// the unaligned placement gives; for a PE32+ image it is checked, greyed and stays so.
TEST_F(AddSecDlgTest, ThePlacementBoxChoosesTheAlignedPlacement) {
  struct Case {
    const char* name;
    bool alignedOnly;
    // A click toggles, so two bring the box back to cleared; on the greyed box a click must change
    // nothing.
    int clicks;  // on the box
    bool enter;  // confirmed with Enter instead of the button
    SectionPlacement placement;
    const char* note;
  };
  constexpr const char* kUnalignedNote = "未对齐放置的文件 Windows 无法加载";
  constexpr const char* kAlignedOnlyNote = "64位PE文件只能对齐放置";
  const Case cases[] = {
      {"default", false, 0, false, SectionPlacement::Unaligned, kUnalignedNote},
      {"checked", false, 1, false, SectionPlacement::Aligned, kUnalignedNote},
      {"checked with Enter", false, 1, true, SectionPlacement::Aligned, kUnalignedNote},
      {"checked and cleared", false, 2, false, SectionPlacement::Unaligned, kUnalignedNote},
      {"PE32+", true, 0, false, SectionPlacement::Aligned, kAlignedOnlyNote},
      {"PE32+, clicked", true, 1, true, SectionPlacement::Aligned, kAlignedOnlyNote},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the showing, since the box's state and note are decided when the dialog opens.
    dialog.alignedOnly = c.alignedOnly;
    // The last confirmation's placement is the other one, so that each case shows it was read.
    dialog.placement =
        c.placement == SectionPlacement::Aligned ? SectionPlacement::Unaligned : SectionPlacement::Aligned;
    // Taken inside the script, before the clicks can change it, and compared once the dialog has
    // closed.
    bool checkedAtStart = false;
    ASSERT_EQ(Run({[&](HeadlessWindow& w) {
                checkedAtStart = w.IsButtonChecked(res::IDC_ADDSEC_ALIGNED);
                EXPECT_EQ(w.focus, res::IDC_ADDSEC_CONFIRM) << "the button stays the first tab stop";
                for (int i = 0; i < c.clicks; ++i) w.ClickButton(res::IDC_ADDSEC_ALIGNED);
                if (c.enter)
                  w.PressEnter();
                else
                  w.ClickButton(res::IDC_ADDSEC_CONFIRM);
              }}),
              res::ID::OK);
    EXPECT_EQ(checkedAtStart, c.alignedOnly);
    EXPECT_EQ(dialog.placement, c.placement);
    // The closed window keeps its controls' state, so greying and texts can still be read here.
    EXPECT_EQ(Last().disabled.count(res::IDC_ADDSEC_ALIGNED) == 1, c.alignedOnly);
    EXPECT_EQ(Last().GetDlgItemTextUtf8(res::IDC_ADDSEC_PLACEMENT_NOTE), c.note);
    EXPECT_EQ(Last().GetDlgItemTextUtf8(res::IDC_ADDSEC_ALIGNED), "对齐放置");
  }
  // Cancelling keeps the last confirmation's placement.
  EXPECT_EQ(Run({[](HeadlessWindow& w) { w.ClickCloseBox(); }}), res::ID::CANCEL);
  // The last case confirmed Aligned, so that is what has to be left.
  EXPECT_EQ(dialog.placement, SectionPlacement::Aligned);
}

// The message after the appender returns: the unaligned placement's texts as they always were.
TEST(AddSectionMessageTest, NamesTheAlignedPlacement) {
  EXPECT_EQ(AddSectionMessage(pe::AddSectionFailure::None, SectionPlacement::Unaligned), "新增节成功");
  // The text does not tell the reason: this failure and EmptySection below share the same wording,
  // and the aligned placement adds its suffix to success and failure alike.
  EXPECT_EQ(AddSectionMessage(pe::AddSectionFailure::NoRoomForHeader, SectionPlacement::Unaligned),
            "新增节失败");
  EXPECT_EQ(AddSectionMessage(pe::AddSectionFailure::None, SectionPlacement::Aligned),
            "新增节成功(对齐放置)");
  EXPECT_EQ(AddSectionMessage(pe::AddSectionFailure::EmptySection, SectionPlacement::Aligned),
            "新增节失败(对齐放置)");
}

}  // namespace
}  // namespace morvane::tools
