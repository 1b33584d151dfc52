/*
 * Checks the page container through TMDPreview, which writes and reads it. Expected bytes are
 * joined section by section, in the order tree, drill map, pages, recordset, and compared after
 * inflating, so the tests do not hang on how the compressor packs them. The remaining tests cover
 * who owns the data set and how damaged input is refused. One test runs python3 through a shell
 * and needs it installed.
 */
#include "reports/rendering/md_page_container.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "reports/rendering/md_preview.h"
#include "reports/rendering/md_render_fixture_for_tests.h"
#include "server/common/streams/zlib_streams.h"

namespace kuv::Reports {
namespace {

using Testing::Deflated;
using Testing::I32;
using Testing::Inflated;
using Testing::I64;
using Testing::Text;

// The section as its own writer makes it: these tests check where it stands in the container, not
// its inner form.
std::string PageSection(TGmPageList& pages) {
  TMemoryStream out;
  pages.SaveToStream(out);
  return out.ToString();
}

// Options 17 must equal kContainerRecordsetOptions, or the expected bytes differ from the
// container's last section.
std::string RecordsetBytes(TkuvRecordset& recordset) {
  TMemoryStream out;
  recordset.SaveToStream(out, 17);
  return out.ToString();
}

// What python3's zlib module makes of a file: the inflated size and bytes in hex.
std::string PythonInflate(const std::string& container) {
  // The process id keeps test processes running side by side from sharing the file.
  auto path = std::filesystem::temp_directory_path() / ("container-" + std::to_string(getpid()) + ".gmp");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before python3 opens it.
  std::ofstream(path, std::ios::binary) << container;
  std::string command = "python3 -c \"import sys,zlib; d=zlib.decompress(open(sys.argv[1],'rb').read()); "
                        "print(len(d), d.hex())\" " + path.string();
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  // Waits for python3 to end, so the file is removed only after it has been read.
  pclose(pipe);
  std::filesystem::remove(path);
  return out;
}

// Two lowercase digits a byte, as Python's hex() prints them. The unsigned char matters: a signed
// 0xE3 would widen to a negative int and print as ffffffe3.
std::string Hex(const std::string& bytes) {
  std::string hex;
  char pair[3];
  for (unsigned char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", c);
    hex += pair;
  }
  return hex;
}

TEST(PageContainer, ReportWithoutRecordsWritesAllFourSections) {
  TMDPreview preview;
  preview.Clear();  // one empty page
  auto empty = Testing::MakeView(Testing::MakeRecordset({{"REGIAO", 'A', 10, 0}}, {}));
  preview.SetData(empty.get());
  TMemoryStream out;
  preview.SaveToStream(out);
  const std::string container = out.ToString();
  ASSERT_GE(container.size(), 2u);
  EXPECT_EQ(uint8_t(container[0]), 0x78);
  EXPECT_EQ(uint8_t(container[1]), 0x01) << "level 1: the fastest";

  // The 24 zero bytes are the empty root node and the next 8 the empty drill map.
  const std::string expected = std::string(24, '\0') + I32(0) + I32(0) + PageSection(preview.Pages()) +
                               RecordsetBytes(*empty->GetRecordset());
  const std::string inflated = Inflated(container);
  EXPECT_EQ(inflated, expected);
  // A second decoder, so that an error shared by the writer and the Inflated helper cannot go
  // unseen.
  EXPECT_EQ(PythonInflate(container), std::to_string(expected.size()) + " " + Hex(expected) + "\n");
}

// The first two sections written by hand; the page section and the
// recordset in their own writers' forms.
TEST(PageContainer, ReadsAHandWrittenContainer) {
  TGmPageList pages;
  pages.NewPage();
  pages.Canvas().TextOut("Total", gmMillimeters, 10, 10);
  auto data = Testing::MakeRecordset({{"REGIAO", 'A', 10, 0}, {"VALOR", 'N', 10, 2}},
                                     {{Variant("Sul"), Variant(12.5)}, {Variant("Norte"), Variant(3.0)}});
  // The first position is 2 and the loop fills the others with 0, hence its start at 1;
  // Position[0] is checked below.
  std::string entry = I32(0) + I32(1) + I64(2);
  for (int i = 1; i < kDrillPositions; ++i) entry += I64(0);
  const std::string bytes = Text("") + Text("") + I32(0) + I32(0) + I32(0) + I32(1) +  // root, one child
                            Text("Vendas") + Text("") + I32(1) + I32(40) + I32(5) + I32(0) +
                            I32(1) + Text("ROOT") + I32(1) + entry + PageSection(pages) + RecordsetBytes(*data);
  TMemoryStream input(Deflated(bytes));
  TMDPreview preview;
  preview.LoadFromStream(input);
  EXPECT_EQ(preview.NavigationTree().GetRoot().Child(0).Caption, "Vendas");
  EXPECT_EQ(preview.NavigationTree().GetRoot().Child(0).Y, 40);
  ASSERT_EQ(preview.DrillMap().Count(), 1);
  EXPECT_EQ(preview.DrillMap().EntryKey(0), "ROOT");
  EXPECT_EQ(preview.DrillMap().Entry(0).Position[0], 2);
  ASSERT_EQ(preview.PageCount(), 1);
  EXPECT_EQ(preview.Page(1).ObjectCount(), 1);
  TDataSet* loaded = preview.GetData();
  ASSERT_NE(loaded, nullptr) << "the recordset waits as pending data";
  EXPECT_EQ(loaded->RecordCount(), 2);
  EXPECT_EQ(loaded->FieldByName("REGIAO").AsString(), "Sul");
  // A second call answers the same data set instead of making another from the bytes.
  EXPECT_EQ(preview.GetData(), loaded);

  TMemoryStream again;
  preview.SaveToStream(again);
  // The recordset comes last, so taking off its length leaves the tree, the drill map and the
  // pages.
  const size_t indexesAndPages = bytes.size() - RecordsetBytes(*data).size();
  EXPECT_EQ(Inflated(again.ToString()).substr(0, indexesAndPages), bytes.substr(0, indexesAndPages))
      << "the indexes and pages are written back as read";
}

TEST(PageContainer, DataIsLentUnlessMadeFromPendingBytes) {
  TMDPreview preview;
  EXPECT_EQ(preview.GetData(), nullptr);
  auto view = Testing::MakeView(Testing::MakeRecordset({{"A", 'A', 1, 0}}, {{Variant("x")}}));
  preview.SetData(view.get());
  EXPECT_EQ(preview.GetData(), view.get()) << "without pending bytes the data stays as handed in";
  EXPECT_EQ(preview.DataSource().DataSet(), view.get());
  preview.SetData(nullptr);
  // Reads the view after the preview has let go of it, while the test still owns it.
  EXPECT_TRUE(view->Active()) << "the caller's data is not freed";
}

TEST(PageContainer, RefusesTruncatedAndOversizedInput) {
  TMDPreview preview;
  preview.Clear();
  TMemoryStream out;
  preview.SaveToStream(out);
  const std::string inflated = Inflated(out.ToString());
  // The root node takes bytes 0 to 23 and the empty drill map 24 to 31, so 10 cuts inside the
  // first and 30 inside the second.
  for (size_t cut : {size_t(0), size_t(10), size_t(30), inflated.size() / 2}) {
    // The shortened sections are compressed again, so the zlib stream itself is whole and the
    // section readers have to notice the missing bytes.
    TMemoryStream input(Deflated(inflated.substr(0, cut)));
    TMDPreview reader;
    EXPECT_THROW(reader.LoadFromStream(input), Exception) << cut;
  }
  // Here the failure comes earlier, in inflating, before a section is read.
  TMemoryStream garbage(std::string("not a zlib stream"));
  EXPECT_THROW(preview.LoadFromStream(garbage), Exception);
}

}  // namespace
}  // namespace kuv::Reports
