/*
 * Exercises a text flow through its editor, its XML and its mouse and drag events, on a clock the
 * tests move by hand. Most tests type or load text, then compare the flow's item list, rich text,
 * display text or data style with what the editor holds. Item changes are expected at once after
 * an edit, while the selected item and the data style follow the caret only after the selection
 * timer has fired. Editor positions count a field marker's delimiters as one character each.
 */
#include "reports/items/textflow/md_text_flow_layout.h"

#include <gtest/gtest.h>

#include "dimmod/kuv_xml_dom.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"
#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/items/textflow/text_fields.h"
#include "reports/model/md_object_info.h"
#include "reports/model/rtf_to_html.h"

namespace kuv::Reports {
namespace {

using Testing::ElementText;
using Testing::ErrorOf;

// A field dragged from a data tree: its expression, and what EndDrag heard.
class TFieldSource : public TRefCountedPersistentInterfacedObject, public IMDDataItemDragSource {
 public:
  explicit TFieldSource(std::string expression) : expression_(std::move(expression)) {}
  KUV_MD_QUERY(TFieldSource, IMDDataItemDragSource)
  IntfPtr<IMDOInfo> GetDragInfo(int32_t) override {
    return IntfPtr<IMDOInfo>(new TMDOInfo(0, expression_, "Campo"));
  }
  // The sign records the outcome: vendas.valor taken reads "vendas.valor+", refused
  // "vendas.valor-".
  void EndDrag(const std::string& expression, bool accepted) override { Ended = expression + (accepted ? "+" : "-"); }
  std::string Ended;

 private:
  std::string expression_;
};

class TextFlowTest : public Testing::ReportItemsTest {
 protected:
  void SetUp() override {
    ReportItemsTest::SetUp();
    // The clock goes in before the flow is made, so the flow's timer cannot start on another one.
    SetWindowClock(&clock);
    flow = &NewItem<TMDTextFlowLayout>("base.textflow");
    flow->SetBounds(10, 10, 400, 60);
  }
  // The window clock points at a member of this fixture, so it must be withdrawn before the
  // fixture is destroyed.
  void TearDown() override { SetWindowClock(nullptr); }
  // Moving the clock is not enough: a due timer's handler runs when the message queue is
  // processed.
  void Wait(uint32_t milliseconds) {
    clock.Advance(milliseconds);
    ProcessMessages();
  }
  std::vector<std::string> Expressions() const {
    std::vector<std::string> names;
    for (int i = 0; i < flow->Items().Count(); ++i) names.push_back(flow->Items().Item(i)->GetExpression());
    return names;
  }
  void Load(const std::string& xml) {
    document.LoadMemory(xml);
    flow->LoadFromXML(document.DocumentElement());
  }

  TManualClock clock;
  MDModel::TxpObjModelEx document;
  // A plain pointer to what NewItem hands out; the tests never delete it.
  TMDTextFlowLayout* flow = nullptr;
};

// RTF counts font sizes in half points, so fs16 is the size 8 expected in the display text. The
// editor reads the characters as "ab", the second one bold.
constexpr const char* kRtf = "{\\rtf1{\\fonttbl{\\f0\\fnil Sans;}}\\deflang1046\\pard\\f0\\fs16 a\\b b\\plain\\par}";

TEST_F(TextFlowTest, ReadsItsRichTextFromTheContentsCData) {
  Load(std::string("<textflow><content><![CDATA[") + kRtf + "]]></content></textflow>");
  EXPECT_EQ(flow->RichText(), kRtf);
  EXPECT_EQ(flow->DisplayText(), "<P><FONT FACE=\"Sans\"  SIZE=\"8\">a<B>b</B><br>");
  // A second load without a content element must clear the text of the first. SetUp made the item
  // 60 high, so 50 shows that the height was really set.
  Load("<textflow/>");
  EXPECT_EQ(flow->RichText(), "");
  EXPECT_EQ(flow->Height(), TMDTextFlowLayout::kEmptyHeight) << "an empty text is 50 high";
}

TEST_F(TextFlowTest, ContentThatIsNoCDataIsRefused) {
  // The second text does hold a CDATA section, but an element stands before it, and the first
  // content decides.
  for (const char* xml : {"<textflow><content>{\\rtf1 x}</content></textflow>",
                          "<textflow><content><b/><![CDATA[x]]></content></textflow>"})
    EXPECT_EQ(ErrorOf([&] { Load(xml); }),
              "Invalid class typecast: the content of a text flow is not a CDATA section")
        << xml;
}

TEST_F(TextFlowTest, WritesReadsAndWritesTheSameBytes) {
  TRichEditFix& editor = flow->Editor();
  // The text carries the character sequence that ends a CDATA section, so the writer has to keep
  // it from closing the content early.
  editor.SetSelText("Cliente " + FieldMarker("cliente.nome") + " ]]> fim");
  editor.SetSelection(0, 7);
  editor.SetSelAttributes([](TCanvasFont& font) { font.Bold = true; });
  editor.SetParagraphAlignment(TParaAlignment::paCenter);
  // SaveEditor is not called first: writing the element must by itself carry what the editor
  // holds.
  const std::string first = ElementText("textflow", [&](MDModel::TXmlElement e) { flow->SaveToXML(e); });
  EXPECT_NE(first.find("<content><![CDATA[{\\rtf1"), std::string::npos) << first;
  TMDTextFlowLayout& other = NewItem<TMDTextFlowLayout>("base.textflow");
  document.LoadMemory(first);
  other.LoadFromXML(document.DocumentElement());
  EXPECT_EQ(other.RichText(), flow->RichText());
  EXPECT_EQ(other.DisplayText(), RtfToHtml(flow->RichText()));
  EXPECT_EQ(ElementText("textflow", [&](MDModel::TXmlElement e) { other.SaveToXML(e); }), first);
  EXPECT_EQ(other.Editor().Content(), editor.Content()) << "the editor reads its own form back";
}

TEST_F(TextFlowTest, ItemsFollowTheFieldMarkers) {
  TRichEditFix& editor = flow->Editor();
  editor.SetSelText(FieldMarker("a") + " e " + FieldMarker("B") + " e " + FieldMarker("a"));
  EXPECT_EQ(Expressions(), (std::vector<std::string>{"a", "B", "a"})) << "a field twice gives two items";
  TMDCustomDataItem* b = flow->Items().Item(1);
  // Taking the first field out keeps the others' items, matched ignoring case.
  editor.SetSelection(0, 6);
  // The six characters replaced are the first marker and " e ", which leaves markers b, B, a. The
  // new b takes over the existing item of B, so the list shows "B" in front, and the old B marker
  // gets another item.
  editor.SetSelText(FieldMarker("b") + " ");
  EXPECT_EQ(Expressions(), (std::vector<std::string>{"B", "B", "a"}));
  EXPECT_EQ(flow->Items().Item(0), b);
  editor.SetSelection(0, int32_t(editor.Text().size()));
  editor.SetSelText("sem campos");
  EXPECT_EQ(flow->Items().Count(), 0);
}

TEST_F(TextFlowTest, TheCaretsFieldBecomesTheSelectedItemWhenTheTimerFires) {
  TRichEditFix& editor = flow->Editor();
  editor.SetSelText("x " + FieldMarker("total") + " y " + FieldMarker("qtd"));
  // Position 3 lies just inside the marker of total, which starts at 2. Moving the caret only
  // starts the timer; the item is selected when it fires.
  editor.SetSelection(3, 0);
  EXPECT_TRUE(flow->SelectionTimer().Enabled());
  Wait(100);
  // The timer stops itself after firing, so each caret move gives one update.
  EXPECT_FALSE(flow->SelectionTimer().Enabled());
  ASSERT_NE(flow->GetSelectedItem(), nullptr);
  EXPECT_EQ(flow->GetSelectedItem()->GetExpression(), "total");
  // Deleting the selected field clears the selection.
  editor.SetSelection(2, 7);
  // The seven characters from 2 are the whole marker: five letters and two delimiters. The
  // selection must go at once, with no wait, as its item is gone.
  editor.SetSelText("");
  EXPECT_EQ(flow->GetSelectedItem(), nullptr);
  // The caret now stands outside the remaining marker of qtd, so the timer must leave nothing
  // selected.
  editor.SetSelection(1, 0);
  Wait(100);
  EXPECT_EQ(flow->GetSelectedItem(), nullptr);
}

TEST_F(TextFlowTest, TheDataStyleAndTheSelectionExchangeTheirFormat) {
  TRichEditFix& editor = flow->Editor();
  editor.SetSelText("abc");
  editor.SetSelection(0, 2);
  TMDTextStyle& style = flow->GetStyle(skData);
  style.SetFontName("Liberation Serif");
  style.SetFontSize(14);
  style.SetFontColor(clRed);
  style.SetFontItalic(vlTrue);
  // Style to editor: the style's font goes to the two selected characters, and index 2 keeps its
  // own.
  flow->StylesChanged();
  EXPECT_EQ(editor.Content().Formats[0].Name, "Liberation Serif");
  EXPECT_EQ(editor.Content().Formats[1].Points, 14);
  EXPECT_TRUE(editor.Content().Formats[1].Italic);
  EXPECT_FALSE(editor.Content().Formats[2].Italic) << "outside the selection";
  // Editor to style: selecting the untouched third character must bring its format back into the
  // style, but only once the timer has run.
  editor.SetSelection(2, 1);
  Wait(100);
  EXPECT_EQ(style.GetFontItalic(), vlFalse);
  EXPECT_EQ(style.GetFontSize(), editor.Content().Formats[2].Points);
}

TEST_F(TextFlowTest, AlignmentIsTheEditorsParagraphAlignment) {
  // Each pair is the value set and the value read back. The editor has no automatic alignment, so
  // taAuto comes back as taLeft.
  const std::pair<TTextAlignment, TTextAlignment> cases[] = {
      {taAuto, taLeft}, {taLeft, taLeft}, {taCenter, taCenter}, {taRight, taRight}};
  IntfPtr<IMDTextFormat> format = Supports<IMDTextFormat>(static_cast<IMDDataArea*>(flow));
  ASSERT_TRUE(format);
  for (const auto& [set, got] : cases) {
    format->SetAlignment(set);
    EXPECT_EQ(format->GetAlignment(), got);
  }
  EXPECT_TRUE(format->GetWordWrap());
  format->SetWordWrap(false);
  EXPECT_TRUE(format->GetWordWrap());
}

TEST_F(TextFlowTest, SavingAnEmptiedEditorEmptiesBothTexts) {
  Load(std::string("<textflow><content><![CDATA[") + kRtf + "]]></content></textflow>");
  TRichEditFix& editor = flow->Editor();
  EXPECT_EQ(editor.Text(), "ab");
  flow->SaveEditor();
  // Loading leaves the editor unmodified, so saving must not rewrite the stored RTF in the
  // editor's own form.
  EXPECT_EQ(flow->RichText(), kRtf) << "an unchanged editor keeps the stored text";
  editor.SetSelection(0, 2);
  editor.SetSelText("");
  flow->SaveEditor();
  EXPECT_EQ(flow->RichText(), "");
  EXPECT_EQ(flow->DisplayText(), "");
}

TEST_F(TextFlowTest, ADroppedFieldGoesInAtTheCaret) {
  flow->Editor().SetSelText("Total: ");
  const IntfPtr<IMDDataItemDragSource> source(new TFieldSource("vendas.valor"));
  // "Total: " has seven characters, so a point this far right resolves to position 7, where typing
  // also left the caret.
  const TPoint at = flow->ClientToScreen({300, 5});  // past the end of the line
  bool accept = false;
  flow->DragOver(source.get(), at.X, at.Y, TDragState::dsDragEnter, accept);
  EXPECT_TRUE(accept);
  EXPECT_TRUE(flow->Editor().Visible());
  flow->DragDrop(source.get(), at.X, at.Y);
  EXPECT_EQ(flow->Editor().Text(), "Total: " + FieldMarker("vendas.valor"));
  EXPECT_EQ(Expressions(), (std::vector<std::string>{"vendas.valor"}));
  EXPECT_EQ(static_cast<TFieldSource*>(source.get())->Ended, "vendas.valor+");
}

TEST_F(TextFlowTest, APressShowsTheEditorWithTheRichTextAndPlacesTheCaret) {
  Load(std::string("<textflow><content><![CDATA[{\\rtf1 abcdef\\par}]]></content></textflow>"));
  // With letters 6 wide, the fourth spans 18 to 24 and its middle is 21. The press at 19 lies
  // before that, so the caret goes in front of it, at 3.
  flow->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3 * 6 + 1, 2));  // on the fourth letter's left half
  TRichEditFix& editor = flow->Editor();
  EXPECT_TRUE(editor.Visible());
  EXPECT_EQ(editor.Text(), "abcdef");
  EXPECT_EQ(editor.SelStart(), 3);
}

TEST_F(TextFlowTest, HeightFollowsTheDisplayedText) {
  // Three paragraph ends give three lines of 13; the last one does not open a fourth.
  Load(std::string("<textflow><content><![CDATA[{\\rtf1 um\\par dois\\par tres\\par}]]></content></textflow>"));
  EXPECT_EQ(flow->Height(), 3 * 13) << "three lines of the fixed metrics";
}

}  // namespace
}  // namespace kuv::Reports
