// A body fragment holding every element kind of the model is written, read
// and written again to the same bytes, and is well-formed XML; damaged and
// hostile copies end in a message, never a crash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "platform/core/byte_mutations_for_tests.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "reports/model/md_test_items.h"

namespace kuv::Reports {
namespace {

using MDModel::TxpObjModelEx;
using Testing::ReadBody;
using Testing::TTestPage;
using Testing::WriteBody;

// The same body through a libxml2 tree serialised at the end.
std::string WriteBodyThroughTheTree(TTestPage& page) {
  TxpObjModelEx xml;
  page.Body->SaveToXML(xml.NewDocument("bodytable"));
  return xml.SaveToString();
}

class FragmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Testing::RegisterTestFactories();
    Testing::FillBody(source, 2, 3, 6);
    bytes = WriteBody(source);
  }
  TTestPage source;
  std::string bytes;
};

TEST_F(FragmentTest, WrittenReadAndWrittenAgainGivesTheSameBytes) {
  for (const char* kind : {"<tr ", "<td ", "<bodytable>", "<probe>", "<margins ", "<border ", "<condition ",
                           "<conditions>", "<group ", "<item ", "<pos ", "<pos-label ", "<styles>", "<data ",
                           "<caption ", "<conditionalstyles>", "<conditionalstyle ", "logiop=\"OR\""})
    EXPECT_NE(bytes.find(kind), std::string::npos) << kind;
  TTestPage copy;
  ASSERT_EQ(ReadBody(copy, bytes), "");
  EXPECT_EQ(WriteBody(copy), bytes);
}

TEST_F(FragmentTest, TheStreamedTextIsTheTreesToTheByte) {
  // Every text of the probe's items made hostile: quotes, markup, line ends, tabs and accents.
  TTestPage hostile;
  Testing::FillBody(hostile, 2, 3, 6, std::string("\"'<&>\t\r\n Ação €"_w) + "\x81\x7f");
  const std::string streamed = WriteBody(hostile);
  EXPECT_EQ(streamed, WriteBodyThroughTheTree(hostile));
  EXPECT_EQ(bytes, WriteBodyThroughTheTree(source));
  TTestPage copy;
  ASSERT_EQ(ReadBody(copy, streamed), "");
  EXPECT_EQ(WriteBody(copy), streamed);
}

TEST_F(FragmentTest, XmllintAcceptsIt) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint (libxml2-utils) is missing";
  ScratchFolder folder;
  folder.Put("body.xml", bytes);
  EXPECT_EQ(std::system(("xmllint --noout " + (folder / "body.xml")).c_str()), 0);
}

TEST_F(FragmentTest, DamagedBytesEndInAMessage) {
  std::mt19937 random(20261215);
  int failures = 0;
  for (int i = 0; i < 400; ++i) {
    TTestPage page;
    failures += ReadBody(page, test::MutateBytes(bytes, random)).empty() ? 0 : 1;
    WriteBody(page);  // whatever was read stays usable
  }
  EXPECT_GT(failures, 0);
}

// Hostile values put into attributes and elements of the valid fragment.
TEST_F(FragmentTest, HostileValuesEndInAMessageOrAreRead) {
  const char* values[] = {"", "-1", "x", "99999999999", "2147483647", "-2147483648", "$GG", "clNone",
                          "$FFFFFFFF", " IN ", "TRUE", "vlTrue", "3", "0x10", "1e3"};
  const char* attributes[] = {"width=\"",    "datacols=\"", "height=\"",    "fontsize=\"",  "fontcolor=\"",
                              "bkcolor=\"",  "fontbold=\"", "compop=\"",    "logiop=\"",    "order=\"",
                              "totaltype=\"", "showtotals=\"", "exprtype=\"", "visible=\"", "alignment=\"",
                              "left=\"",     "group=\"",    "borderleft=\"", "wordwrap=\"", "classname=\""};
  std::mt19937 random(7);
  for (const char* attribute : attributes) {
    for (const char* value : values) {
      std::string text = bytes;
      size_t at = text.find(attribute);
      ASSERT_NE(at, std::string::npos) << attribute;
      // Replace one of the attribute's occurrences, picked at random.
      for (int skip = static_cast<int>(random() % 5); skip > 0; --skip) {
        const size_t next = text.find(attribute, at + 1);
        if (next == std::string::npos) break;
        at = next;
      }
      const size_t start = at + std::string(attribute).size();
      text.replace(start, text.find('"', start) - start, value);
      TTestPage page;
      ReadBody(page, text);
      WriteBody(page);
    }
  }
  const std::pair<const char*, const char*> elements[] = {
      {"<styles>", "<styles><data/><data/>"},
      {"<pos ", "<pos/><pos "},
      {"<probe>", "<probe><margins/>"},
      {"<conditions>", "<conditions><conditions/>"},
      {"<td ", "<td><td/></td><td "},
      {"<probe>", "<bodytable><tr><td><probe/><x/></td></tr></bodytable><probe>"},
  };
  for (const auto& [from, to] : elements) {
    std::string text = bytes;
    text.replace(text.find(from), std::string(from).size(), to);
    TTestPage page;
    EXPECT_NE(ReadBody(page, text), "") << to;
  }
}

}  // namespace
}  // namespace kuv::Reports
