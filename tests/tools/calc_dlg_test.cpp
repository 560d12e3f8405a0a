/*
 * Checks the conversion between RVA, file offset and VA at two levels: as a plain function over a
 * parsed layout, and through the dialog that calls on it. Both levels work on the same two-section
 * image, built in memory and parsed, so a value that a table row proves can be met again in a box.
 * The dialog tests queue a script of steps, run the dialog modally and then look at the closed
 * window and at the source the dialog object remembers. Setting a box's text and typing into it
 * differ here: only typing moves the focus, and the focus decides which box is converted.
 */
#include "tools/calc_dlg.h"

#include <gtest/gtest.h>

#include "pe/loaded_image.h"
#include "support/pe_builder.h"
#include "ui/headless/headless_platform.h"

namespace morvane::tools {
namespace {

using ui::headless::HeadlessPlatform;
using ui::headless::HeadlessWindow;

// .text: RVA 0x1000, raw 0x400-0xA00; .data: RVA 0x2000, raw 0xA00-0xC00; headers 0x400;
// ImageBase 0x400000; SizeOfImage 0x2200.
pe::LoadedImage TwoSections() {
  pe::LoadedImage image;
  image.AdoptBuffer(test::BuildPe(test::TwoSectionPlan()));
  // ASSERT_EQ would return without a value, which this function's return type does not allow, so a
  // failed parse is recorded and the image is returned all the same.
  EXPECT_EQ(image.ParseImage(), pe::LoadFailure::None);
  return image;
}

TEST(AddressConversionTest, ConvertsFromEachSource) {
  const pe::LoadedImage image = TwoSections();
  // The rows for 1800 and 3000 rest on this bound: both lie in no section, but only the one below
  // 0x2200 gets a VA.
  ASSERT_EQ(image.layout().sizeOfImage(), 0x2200u);
  // RVA 1234 lies in .text, so its file offset is 0x1234 - 0x1000 + 0x400 = 0x634 and its VA
  // 0x400000 + 0x1234. RVA 1a lies in the headers, where offset and RVA are equal. An empty
  // expected string means that the box gets no value.
  const struct {
    AddressSource source;
    const char* text;
    const char *rva, *foa, *va;
  } cases[] = {
      {AddressSource::Rva, "1a", "0000001A", "0000001A", "0040001A"},
      {AddressSource::Rva, "1234", "00001234", "00000634", "00401234"},
      {AddressSource::Rva, "0", "00000000", "00000000", "00400000"},
      {AddressSource::Rva, "no digits", "00000000", "00000000", "00400000"},
      {AddressSource::Rva, "1800", "00001800", "", "00401800"},  // below SizeOfImage, in no section
      {AddressSource::Rva, "3000", "00003000", "", ""},          // beyond SizeOfImage, in no section
      {AddressSource::Foa, "0", "00000000", "00000000", "00400000"},
      {AddressSource::Foa, "634", "00001234", "00000634", "00401234"},
      {AddressSource::Foa, "C00", "", "00000C00", "00400000"},  // in no section: RVA 0, VA ImageBase
      {AddressSource::Va, "401234", "00001234", "00000634", "00401234"},
      {AddressSource::Va, "300000", "", "", "00300000"},  // below ImageBase
      {AddressSource::Va, "400000", "", "", "00400000"},  // RVA 0 and FOA 0 count as no result
      {AddressSource::Va, "0", "", "", ""},
      {AddressSource::Va, "10000000", "0FC00000", "", "10000000"},
      {AddressSource::None, "1234", "", "", ""},
  };
  for (const auto& c : cases) {
    const auto got = ConvertAddress(image.layout(), c.source, c.text);
    EXPECT_EQ(got.rva, c.rva) << c.text;
    EXPECT_EQ(got.foa, c.foa) << c.text;
    EXPECT_EQ(got.va, c.va) << c.text;
  }
}

TEST(AddressConversionTest, APe32PlusImageHasVirtualAddressesOfSixteenDigits) {
  test::ImagePlan plan = test::Pe32PlusPlan(test::TwoSectionPlan());
  // A base above 4 GiB makes a conversion that drops the upper half of the address fail here,
  // which the PE32 image could not show.
  plan.imageBase64 = 0x00007FF612340000;
  pe::LoadedImage image;
  image.AdoptBuffer(test::BuildPe(plan));
  ASSERT_EQ(image.ParseImage(), pe::LoadFailure::None);
  // The difference between 7FF712341234 and the base is 0x100001234. Cut to 32 bits it would be
  // 0x1234, a valid RVA in .text, so the row expects no RVA at all.
  const struct {
    AddressSource source;
    const char* text;
    const char *rva, *foa, *va;
  } cases[] = {
      {AddressSource::Rva, "1234", "00001234", "00000634", "00007FF612341234"},
      {AddressSource::Foa, "634", "00001234", "00000634", "00007FF612341234"},
      {AddressSource::Rva, "3000", "00003000", "", ""},  // beyond SizeOfImage
      {AddressSource::Va, "7FF612341234", "00001234", "00000634", "00007FF612341234"},
      {AddressSource::Va, "12341234", "", "", "0000000012341234"},            // below ImageBase
      {AddressSource::Va, "7FF712341234", "", "", "00007FF712341234"},        // 4 GiB above: no RVA
      {AddressSource::Va, "FFFFFFFFFFFFFFFFFF", "", "", "FFFFFFFFFFFFFFFF"},  // saturated
  };
  for (const auto& c : cases) {
    const auto got = ConvertAddress(image.layout(), c.source, c.text);
    EXPECT_EQ(got.rva, c.rva) << c.text;
    EXPECT_EQ(got.foa, c.foa) << c.text;
    EXPECT_EQ(got.va, c.va) << c.text;
  }
}

class CalcDlgTest : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, so platform is ready when calc takes it
  // and image is parsed before its layout is read.
  CalcDlgTest() : image(TwoSections()), calc(platform) { calc.layout = image.layout(); }
  // The steps have to be queued before DoModal, which works through them before it returns. The
  // result refers to the window closed last, so a test with two runs gets the second window from
  // the second call.
  const HeadlessWindow& Run(HeadlessPlatform::Script script) {
    platform.QueueModal(std::move(script));
    calc.DoModal();
    return *platform.ClosedWindows().back();
  }

  HeadlessPlatform platform;
  pe::LoadedImage image;
  CCalcDlg calc;
};

TEST_F(CalcDlgTest, RvaBoxHasTheFocusWhenTheDialogOpens) {
  const auto& closed = Run({[](HeadlessWindow& w) {
    w.SetDlgItemTextUtf8(res::IDC_CALC_RVA, "1a");  // typed without moving the focus
    w.ClickButton(res::IDC_CALC_CONVERT);
  }});
  // No step has typed into a box, so this source can only come from the focus set at opening.
  EXPECT_EQ(calc.source(), AddressSource::Rva);
  EXPECT_EQ(closed.EditText(res::IDC_CALC_RVA), "0000001A");
  EXPECT_EQ(closed.caption, "RVA <==> FOA 计算器 ");
}

TEST_F(CalcDlgTest, LastFocusedBoxIsTheSourceAndClearKeepsIt) {
  // The second step converts without touching a box. The source it uses must therefore be the FOA
  // box from the first step, kept through the clear.
  const auto& closed = Run({[](HeadlessWindow& w) {
                              w.Type(res::IDC_CALC_FOA, "634");
                              w.ClickButton(res::IDC_CALC_CONVERT);
                              EXPECT_EQ(w.EditText(res::IDC_CALC_RVA), "00001234");
                              EXPECT_EQ(w.EditText(res::IDC_CALC_VA), "00401234");
                              w.ClickButton(res::IDC_CALC_CLEAR);
                              EXPECT_EQ(w.EditText(res::IDC_CALC_FOA), "");
                            },
                            [](HeadlessWindow& w) { w.ClickButton(res::IDC_CALC_CONVERT); }});
  EXPECT_EQ(calc.fromFoa, 1);
  // The empty FOA box counts as 0: every box is filled.
  EXPECT_EQ(closed.EditText(res::IDC_CALC_RVA), "00000000");
  EXPECT_EQ(closed.EditText(res::IDC_CALC_FOA), "00000000");
  EXPECT_EQ(closed.EditText(res::IDC_CALC_VA), "00400000");
}

TEST_F(CalcDlgTest, ClearedVaSourceLeavesEveryBoxEmpty) {
  const auto& closed = Run({[](HeadlessWindow& w) {
    w.Type(res::IDC_CALC_VA, "401234");
    w.ClickButton(res::IDC_CALC_CLEAR);
    w.ClickButton(res::IDC_CALC_CONVERT);
  }});
  // An empty VA box reads as 0, and a VA of 0 gives no result, not even itself. An empty FOA box
  // differs: offset 0 maps to RVA 0 and fills all three boxes.
  EXPECT_EQ(closed.EditText(res::IDC_CALC_RVA), "");
  EXPECT_EQ(closed.EditText(res::IDC_CALC_FOA), "");
  EXPECT_EQ(closed.EditText(res::IDC_CALC_VA), "");
}

TEST_F(CalcDlgTest, ReopeningStartsEmptyWithTheRvaSource) {
  Run({[](HeadlessWindow& w) {
    w.Type(res::IDC_CALC_VA, "401234");
    w.ClickButton(res::IDC_CALC_CONVERT);
  }});
  EXPECT_EQ(calc.source(), AddressSource::Va);
  // Both boxes hold text, so the result tells which one was read: RVA 10 gives 00400010, while the
  // VA box as source would have kept 00401234. The earlier run on the same object left Va as
  // source, and opening must reset that.
  const auto& closed = Run({[](HeadlessWindow& w) {
    EXPECT_EQ(w.EditText(res::IDC_CALC_VA), "");
    w.SetDlgItemTextUtf8(res::IDC_CALC_VA, "401234");
    w.SetDlgItemTextUtf8(res::IDC_CALC_RVA, "10");
    w.ClickButton(res::IDC_CALC_CONVERT);
  }});
  EXPECT_EQ(calc.source(), AddressSource::Rva);
  EXPECT_EQ(closed.EditText(res::IDC_CALC_VA), "00400010");
}

TEST_F(CalcDlgTest, InvalidLayoutTranslatesNothing) {
  // This replaces the layout set by the fixture and has to happen before the dialog runs.
  calc.layout = pe::PeLayout();
  const auto& closed = Run({[](HeadlessWindow& w) {
    w.Type(res::IDC_CALC_RVA, "1234");
    w.ClickButton(res::IDC_CALC_CONVERT);
  }});
  // The text is still the four digits typed. A conversion would have written it back padded to
  // 00001234, so the box was not touched.
  EXPECT_EQ(closed.EditText(res::IDC_CALC_RVA), "1234");
  EXPECT_EQ(closed.EditText(res::IDC_CALC_FOA), "");
}

}  // namespace
}  // namespace morvane::tools
