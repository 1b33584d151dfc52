// Damaged rich text and damaged text-flow XML: RtfToHtml and the editor's
// RTF reader give some output for any bytes, and the text flow reads its
// element or raises the XML model's or its own errors; never a crash, an
// out-of-bounds read or a large allocation (the program is linked with the
// allocation ceiling of the fuzz loops).
#include <gtest/gtest.h>

#include <random>

#include "platform/core/byte_mutations_for_tests.h"
#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/items/textflow/md_text_flow_layout.h"
#include "reports/items/textflow/rich_text_rtf.h"
#include "reports/model/rtf_to_html.h"

namespace kuv::Reports {
namespace {

constexpr int kMutations = 1500;

// What LibreOffice and the editor write, in small.
const char* const kRichTexts[] = {
    "{\\rtf1\\ansi\\deff3\\adeflang1025\n{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}"
    "{\\f3\\froman Liberation Serif{\\*\\falt Times New Roman};}}\n{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0\\blue0;}\n"
    "{\\stylesheet{\\s0\\snext0 Normal;}}{\\*\\listtable{\\list{\\listlevel{\\leveltext \\'01\\u8226 ?;}}}}"
    "{\\listoverridetable{\\listoverride\\ls1}}{\\info{\\creatim\\yr0}}\\pard\\plain \\qc{\\loch\nPlain }{\\loch\\b\\loch\n"
    "bold}{\\loch\\cf2\\loch\nred <&>}\n\\par \\pard{\\listtext\\pard\\plain \\u8226\\'95\\tab}\\ls1\\fi-283{\\loch\nitem}\n\\par }",
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\n{\\colortbl\\red0\\green0\\blue0;}\n\\deflang1046\\pard\\qr"
    "\\plain\\f0\\fs20\\cf0\\b Total: \\'abvalor\\'bb\\'3b\\{\\\\\\}\\tab \n\\par }",
};

TEST(TextFlowFuzz, AnyRichTextConverts) {
  std::mt19937 random(20261215);
  const TCanvasFont base;
  for (const char* rtf : kRichTexts) {
    for (int i = 0; i < kMutations; ++i) {
      const std::string damaged = test::MutateBytes(rtf, random);
      RtfToHtml(damaged);
      const TRichText content = ReadRichTextRtf(damaged, base);
      ASSERT_EQ(content.Formats.size(), content.Text.size());
      ASSERT_EQ(content.Alignments.size(), size_t(std::count(content.Text.begin(), content.Text.end(), '\r') + 1));
    }
  }
}

class TextFlowXmlFuzz : public Testing::ReportItemsTest {};

TEST_F(TextFlowXmlFuzz, AnyElementReadsOrRaises) {
  TMDTextFlowLayout& flow = NewItem<TMDTextFlowLayout>("base.textflow");
  flow.Editor().SetSelText("Cliente \xAB" "cliente.nome\xBB ]]> fim");
  const std::string valid = Testing::ElementText("textflow", [&](MDModel::TXmlElement e) { flow.SaveToXML(e); });
  std::mt19937 random(7);
  MDModel::TxpObjModelEx xml;
  for (int i = 0; i < kMutations; ++i) {
    TMDTextFlowLayout& target = NewItem<TMDTextFlowLayout>("base.textflow");
    try {
      xml.LoadMemory(test::MutateBytes(valid, random));
      target.LoadFromXML(xml.DocumentElement());
      target.Editor();
    } catch (const Exception&) {
    }
    kept.clear();
  }
}

}  // namespace
}  // namespace kuv::Reports
