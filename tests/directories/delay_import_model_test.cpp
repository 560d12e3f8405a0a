/*
 * Writes delay-load descriptors into a small image and checks the two tables read from them:
 * BuildDelayDllTable gives one row per descriptor, and BuildDelayThunkTable the name-table entries
 * of the descriptor at a given index. DelayImage supplies the directory, the DLL names and one
 * hint and name; a test adds descriptors with PutDescriptor, and name tables where it needs them,
 * before loading. Attributes 1 marks fields that are RVAs, 0 the old form, whose addresses have to
 * be placed first.
 */
#include "directories/delay_import_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "directories/directory_inputs.h"
#include "directories/test_image.h"
#include "support/pe_builder.h"

namespace morvane::directories {
namespace {

using test::Put16;
using test::Put32;
using test::PutString;
using testing::DataFoa;
using testing::Load;
using Bytes = std::vector<std::uint8_t>;
using Rows = std::vector<std::vector<std::string>>;

// A descriptor at RVA 0x2000 + 32·k: Attributes, DllNameRVA, ModuleHandleRVA, IAT, INT, bound IAT,
// unload IAT, TimeDateStamp.
void PutDescriptor(Bytes& b, std::size_t k, const std::vector<std::uint32_t>& fields) {
  // A short list writes only the leading fields and leaves the rest of the descriptor as it was:
  // {1, 0x2100} sets Attributes and DllNameRVA alone.
  for (std::size_t f = 0; f < fields.size(); ++f) Put32(b, DataFoa(0x2000) + 32 * k + 4 * f, fields[f]);
}

// The two-section image (ImageBase 0x400000, or a PE32+ image) with a delay-load directory at RVA 0x2000.
Bytes DelayImage(bool pe32Plus = false) {
  test::ImagePlan plan = pe32Plus ? test::Pe32PlusPlan(test::TwoSectionPlan()) : test::TwoSectionPlan();
  // The size covers three descriptors of 32 bytes, but it does not bound the walk: a later case
  // lists 16 under this same size.
  plan.directories[13] = {0x2000, 0x60};
  Bytes b = test::BuildPe(plan);
  PutString(b, DataFoa(0x2100), "dbghelp.dll");
  PutString(b, DataFoa(0x2110), "old.dll");
  // The two-byte hint stands right before the name, so a name-table entry points at 0x2120 and not
  // at the text at 0x2122.
  Put16(b, DataFoa(0x2120), 7);
  PutString(b, DataFoa(0x2122), "MiniDumpWriteDump");
  return b;
}

TEST(DelayImportModelTest, ReadsTheRvaFormAndTheOldVirtualAddressForm) {
  Bytes b = DelayImage();
  // The RVA form: its name table at RVA 0x2180 names MiniDumpWriteDump, then ordinal 5.
  PutDescriptor(b, 0, {1, 0x2100, 0x2090, 0x2098, 0x2180, 0, 0, 0x12345678});
  Put32(b, DataFoa(0x2180), 0x2120);
  // The top bit marks an import by ordinal: the low bits give 5, and the hint cell shows dashes.
  Put32(b, DataFoa(0x2184), 0x80000005);
  // The old form: every field a virtual address, its name table entries too.
  PutDescriptor(b, 1, {0, 0x402110, 0x402094, 0x4020A0, 0x4021A0, 0, 0, 0});
  // 0x4021A0 less ImageBase 0x400000 is RVA 0x21A0, where this table is written.
  Put32(b, DataFoa(0x21A0), 0x402120);
  const auto image = Load(b);

  const table::TableModel dlls = BuildDelayDllTable(DelayImportInput(image));
  // After the name, the cells are the eight fields in descriptor order as stored: the old form's
  // virtual addresses are not turned into RVAs here.
  EXPECT_EQ(dlls.rows, (Rows{{"dbghelp.dll", "00000001", "00002100", "00002090", "00002098", "00002180",
                              "00000000", "00000000", "12345678"},
                             {"old.dll", "00000000", "00402110", "00402094", "004020A0", "004021A0",
                              "00000000", "00000000", "00000000"}}));
  EXPECT_TRUE(dlls.notes.empty());
  EXPECT_EQ(BuildDelayThunkTable(DelayImportInput(image), 0).rows,
            (Rows{{"00002180", "00000B80", "00002120", "0007", "MiniDumpWriteDump"},
                  {"00002184", "00000B84", "80000005", "----", "Ordinal:5"}}));
  // The first two cells place the entry itself, as an RVA and a file offset; the third keeps the
  // stored value, here still a virtual address.
  EXPECT_EQ(BuildDelayThunkTable(DelayImportInput(image), 1).rows,
            (Rows{{"000021A0", "00000BA0", "00402120", "0007", "MiniDumpWriteDump"}}));
  // An index of -1 stands for no descriptor and gives an empty table.
  EXPECT_TRUE(BuildDelayThunkTable(DelayImportInput(image), -1).rows.empty());
}

// The old form's DLL name and each name-table entry are placed one way: a virtual address loses
// ImageBase, and an address below ImageBase, which no VA of the image can be, is an RVA as it
// stands. Linkers have written old-form descriptors whose entries (or fields) are RVAs.
TEST(DelayImportModelTest, TheOldFormPlacesItsDllNameAndEachEntryAlike) {
  struct Case {
    const char* what;
    std::uint32_t dllName, nameTable;
    std::vector<std::uint32_t> entries;
  };
  const Case cases[] = {
      {"virtual addresses throughout", 0x402110, 0x4021A0, {0x402120}},
      {"virtual-address fields, RVA entries", 0x402110, 0x4021A0, {0x2120}},
      {"RVA fields and entries", 0x2110, 0x21A0, {0x2120}},
      {"entries of both kinds", 0x402110, 0x21A0, {0x2120, 0x402120}},
  };
  for (const Case& c : cases) {
    Bytes b = DelayImage();
    PutDescriptor(b, 0, {0, c.dllName, 0, 0, c.nameTable, 0, 0, 0});
    // Entries are four bytes apart, so a second one lands at RVA 0x21A4. In the mixed case 0x2120
    // is used as it stands and 0x402120 loses 0x400000; both reach the same hint and name.
    for (std::size_t k = 0; k < c.entries.size(); ++k) Put32(b, DataFoa(0x21A0) + 4 * k, c.entries[k]);
    const auto image = Load(b);
    const table::TableModel dlls = BuildDelayDllTable(DelayImportInput(image));
    ASSERT_EQ(dlls.rows.size(), 1u) << c.what;
    EXPECT_EQ(dlls.rows[0][0], "old.dll") << c.what;
    const table::TableModel thunks = BuildDelayThunkTable(DelayImportInput(image), 0);
    ASSERT_EQ(thunks.rows.size(), c.entries.size()) << c.what;
    for (std::size_t k = 0; k < c.entries.size(); ++k) {
      EXPECT_EQ(thunks.rows[k][0], k == 0 ? "000021A0" : "000021A4") << c.what;
      EXPECT_EQ(thunks.rows[k][3], "0007") << c.what;
      EXPECT_EQ(thunks.rows[k][4], "MiniDumpWriteDump") << c.what;
    }
  }
}

TEST(DelayImportModelTest, APe32PlusImageHasNameTableEntriesOfEightBytes) {
  Bytes b = DelayImage(true);
  PutDescriptor(b, 0, {1, 0x2100, 0, 0x2098, 0x2180, 0, 0, 0});
  test::Put64(b, DataFoa(0x2180), 0x2120);
  // In a PE32+ image the ordinal mark is bit 63, and the stored value shows with 16 digits. Read
  // in four-byte steps, the first entry's zero upper half would look like the end of the table.
  test::Put64(b, DataFoa(0x2188), 0x8000000000000009);
  EXPECT_EQ(BuildDelayThunkTable(DelayImportInput(Load(b)), 0).rows,
            (Rows{{"00002180", "00000B80", "0000000000002120", "0007", "MiniDumpWriteDump"},
                  {"00002188", "00000B88", "8000000000000009", "----", "Ordinal:9"}}));
}

TEST(DelayImportModelTest, WhereTheDescriptorWalkEnds) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
    std::size_t rows;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {"a DllNameRVA of 0 ends the list",
       [](Bytes& b) {
         // The next descriptor's name field is still 0, which is the normal end: one row and no
         // note.
         PutDescriptor(b, 0, {1, 0x2100});
       },
       1,
       {}},
      {"a name in no section",
       [](Bytes& b) {
         PutDescriptor(b, 0, {1, 0x9000});
       },
       0,
       {"delay-load descriptor 1: DllNameRVA 0x00009000 is outside every section; the list ends here"}},
      {"an old-form name that is neither a VA nor an RVA in a section",
       [](Bytes& b) {
         // 0x9000 is below ImageBase, so it is tried as an RVA, and no section holds it.
         PutDescriptor(b, 0, {0, 0x9000});
       },
       0,
       {"delay-load descriptor 1: DllNameRVA 0x00009000 is outside every section; the list ends here"}},
      {"an old-form name past the image's VAs",
       [](Bytes& b) {
         // Less ImageBase this is 0x9000, again in no section; the note quotes the stored
         // 0x00409000, not the RVA.
         PutDescriptor(b, 0, {0, 0x409000});
       },
       0,
       {"delay-load descriptor 1: DllNameRVA 0x00409000 is outside every section; the list ends here"}},
      {"descriptors up to the end of the file",
       [](Bytes& b) {
         // Sixteen descriptors of 32 bytes fill 0xA00 to 0xC00 with no zero name to stop at.
         // Descriptor 8 overwrites the start of the DLL name at RVA 0x2100, which does no harm as
         // only the rows are counted.
         for (std::size_t k = 0; k < 16; ++k) PutDescriptor(b, k, {1, 0x2100});
       },
       16,
       {"delay-load descriptor 17 at 0x00000C00 runs past the end of the file; the list ends here"}},
  };
  for (const Case& c : cases) {
    Bytes b = DelayImage();
    c.change(b);
    // The seventeenth descriptor would start at 0xC00, so the file has to end exactly there for
    // the note to hold.
    b.resize(0xC00);
    const table::TableModel dlls = BuildDelayDllTable(DelayImportInput(Load(b)));
    EXPECT_EQ(dlls.rows.size(), c.rows) << c.what;
    EXPECT_EQ(dlls.notes, c.notes) << c.what;
  }
}

}  // namespace
}  // namespace morvane::directories
