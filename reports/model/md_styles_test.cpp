// Text, border and conditional styles: their text forms, stacking and lists.
#include <gtest/gtest.h>

#include "reports/model/md_border_style.h"
#include "reports/model/md_conditional_style.h"
#include "reports/model/md_style_list.h"
#include "reports/model/md_test_items.h"
#include "reports/model/md_text_style.h"

namespace kuv::Reports {
namespace {

using MDModel::TxpObjModelEx;
using Testing::ErrorOf;

// Gives the style's attributes as the text of one element named "s", so a test can compare them
// all at once.
std::string AttributesOf(TMDBasicStyle& style) {
  return Testing::ElementText("s", [&](TXmlElement element) { style.SaveToXML(element); });
}

TEST(MD3BoolTest, TextBothWays) {
  EXPECT_EQ(MD3BoolToText(vlFalse), "False");
  EXPECT_EQ(MD3BoolToText(vlTrue), "True");
  EXPECT_EQ(MD3BoolToText(vlNone), "");
  // Case is ignored, but nothing else is: a leading space or any other word, even "None", reads as
  // vlNone.
  const std::pair<const char*, TMD3Bool> table[] = {{"True", vlTrue}, {"TRUE", vlTrue},   {"true", vlTrue},
                                                    {"false", vlFalse}, {"", vlNone},     {"None", vlNone},
                                                    {"yes", vlNone},  {"vlTrue", vlNone}, {" True", vlNone}};
  for (const auto& [text, value] : table) EXPECT_EQ(TextToMD3Bool(text), value) << text;
}

// Reset clears the font and colour values but keeps the mask, which is why "#,##0" is still in the
// text. It fires OnChange once, unlike the setters before it.
TEST(TextStyleTest, AResetStyleWritesAndReadsBack) {
  TMDTextStyle style;
  int changes = 0;
  style.OnChange = [&](TMDBasicStyle&) { ++changes; };
  style.SetMask("#,##0");
  style.SetFontName("Arial");
  style.SetFontBold(vlTrue);
  EXPECT_EQ(changes, 0);  // setters fire nothing
  style.Reset();
  EXPECT_EQ(changes, 1);
  const std::string text = AttributesOf(style);
  EXPECT_EQ(text,
            "<s mask=\"#,##0\" fontname=\"\" fontsize=\"0\" fontcolor=\"clNone\" fontbold=\"\" fontitalic=\"\" "
            "fontstrikeout=\"\" fontunderline=\"\" bkcolor=\"clNone\"/>\n");
  TxpObjModelEx xml;
  xml.LoadMemory(text);
  TMDTextStyle back;
  // The name is not among the attributes, so reading must leave it alone.
  back.SetName("kept");
  back.OnChange = [&](TMDBasicStyle&) { ++changes; };
  back.LoadFromXML(xml.DocumentElement());
  EXPECT_EQ(changes, 1);  // reading fires nothing
  EXPECT_EQ(back.GetName(), "kept");
  EXPECT_EQ(AttributesOf(back), text);
}

TEST(TextStyleTest, ReadsTheAttributes) {
  TxpObjModelEx xml;
  xml.LoadMemory(R"(<s fontname="Tahoma" fontcolor="clRed" fontbold="TRUE" fontitalic="false" bkcolor="$00FF8000"/>)");
  TMDTextStyle style;
  style.LoadFromXML(xml.DocumentElement());
  EXPECT_EQ(style.GetFontSize(), 8);  // missing fontsize
  EXPECT_EQ(style.GetFontName(), "Tahoma");
  EXPECT_EQ(style.GetFontColor(), clRed);
  // The hex form holds blue, green and red from the high byte down: $00FF8000 is blue FF, green 80
  // and red 00.
  EXPECT_EQ(style.GetBkColor(), RGB(0, 0x80, 0xFF));
  EXPECT_EQ(style.GetFontBold(), vlTrue);
  EXPECT_EQ(style.GetFontItalic(), vlFalse);
  EXPECT_EQ(style.GetFontUnderline(), vlNone);
  // Both colours are given because a missing one can raise. The unreadable size falls back to 8,
  // just as the missing one did.
  xml.LoadMemory(R"(<s fontsize="x" fontcolor="clNone" bkcolor="clNone"/>)");
  style.LoadFromXML(xml.DocumentElement());
  EXPECT_EQ(style.GetFontSize(), 8);
}

// The second case has a good font colour and fails on the absent bkcolor, which is read as empty
// text and refused by the same conversion.
TEST(TextStyleTest, BadOrMissingColoursFailWithTheConversionError) {
  const std::pair<const char*, const char*> table[] = {
      {R"(<s fontcolor="red" bkcolor="clNone"/>)", "'red' is not a valid integer value"},
      {R"(<s fontcolor="clRed"/>)", "'' is not a valid integer value"},
  };
  for (const auto& [text, message] : table) {
    TxpObjModelEx xml;
    xml.LoadMemory(text);
    TMDTextStyle style;
    EXPECT_EQ(ErrorOf([&] { style.LoadFromXML(xml.DocumentElement()); }), message);
  }
}

TEST(TextStyleTest, MergeLetsLaterSetValuesWin) {
  TMDTextStyle base;
  base.SetFontName("Tahoma");
  base.SetFontSize(10);
  base.SetFontBold(vlTrue);
  base.SetMask("base mask");
  TMDTextStyle top;
  top.SetFontName("Arial");
  top.SetMask("top mask");
  // Only the font name is set in top apart from the mask, so size 10 and bold come through from
  // base.
  base.Merge(&top);
  EXPECT_EQ(base.GetFontName(), "Arial");
  EXPECT_EQ(base.GetFontSize(), 10);
  EXPECT_EQ(base.GetFontBold(), vlTrue);
  EXPECT_EQ(base.Mask(), "base mask");  // never merged
  // vlFalse is a set value and overrides vlTrue; only vlNone lets the earlier value stand.
  top.SetFontBold(vlFalse);
  top.SetBkColor(clRed);
  base.Merge(&top);
  EXPECT_EQ(base.GetFontBold(), vlFalse);
  EXPECT_EQ(base.GetBkColor(), clRed);
  TMDBorderStyle border;
  base.Merge(&border);  // no text style: nothing
  EXPECT_EQ(base.GetFontName(), "Arial");
}

// The mask stays behind in both copies. The name is taken by the unnamed style only, so a style
// that already has one keeps its identity when it takes over another's look.
TEST(TextStyleTest, AssignCopiesAllButTheMaskAndTakesANameOnlyWhenEmpty) {
  TMDTextStyle source;
  source.SetName("source");
  source.SetMask("m");
  source.SetFontSize(12);
  source.SetFontStrikeOut(vlTrue);
  TMDTextStyle named;
  named.SetName("own");
  named.Assign(source);
  EXPECT_EQ(named.GetName(), "own");
  EXPECT_EQ(named.GetFontSize(), 12);
  EXPECT_EQ(named.GetFontStrikeOut(), vlTrue);
  EXPECT_EQ(named.Mask(), "");
  TMDTextStyle unnamed;
  unnamed.Assign(source);
  EXPECT_EQ(unnamed.GetName(), "source");
  TMDRect notAStyle;
  // The name is emptied first so that Assign again has one to take, here from a source that is no
  // style.
  EXPECT_EQ(ErrorOf([&] { unnamed.SetName(""); unnamed.Assign(notAStyle); }), "Invalid class typecast");
}

// Reading a font only ever turns bold on here: the plain font leaves vlFalse instead of changing
// it to vlNone. Applying to the canvas then maps vlTrue and vlFalse to plain flags and puts the
// background colour in the brush.
TEST(TextStyleTest, FontsBothWays) {
  TMDTextStyle style;
  style.SetFontBold(vlFalse);
  style.SetFontItalic(vlFalse);
  TCanvasFont font;
  font.Name = "Liberation Sans";
  font.Points = 11;
  font.Color = clRed;
  font.Italic = true;
  style.ReadFromFont(font);
  EXPECT_EQ(style.GetFontBold(), vlFalse);  // a plain font leaves it
  EXPECT_EQ(style.GetFontItalic(), vlTrue);
  EXPECT_EQ(style.GetFontName(), "Liberation Sans");
  TCanvas canvas;
  style.SetBkColor(clSilver);
  style.ApplyToCanvas(canvas);
  EXPECT_EQ(canvas.Font.Points, 11);
  EXPECT_TRUE(canvas.Font.Italic);
  EXPECT_FALSE(canvas.Font.Bold);
  EXPECT_EQ(canvas.Font.Color, clRed);
  EXPECT_EQ(canvas.Brush.Color, clSilver);
}

// The merge runs the other way round from text styles: a border already set stays, and only vlNone
// is filled from the other style.
TEST(BorderStyleTest, StartsFalseResetsToNoneAndMergesEarlierFirst) {
  TMDBorderStyle style;
  EXPECT_EQ(AttributesOf(style),
            "<s borderleft=\"False\" bordertop=\"False\" borderright=\"False\" borderbottom=\"False\"/>\n");
  int changes = 0;
  style.OnChange = [&](TMDBasicStyle&) { ++changes; };
  // Reset is needed before the merge, as a new border style holds vlFalse everywhere and would
  // have no gaps to fill. Reset and the setter each fire, giving 2; border setters notify where
  // text setters do not.
  style.Reset();
  style.SetBorderTop(vlFalse);
  EXPECT_EQ(changes, 2);
  TMDBorderStyle other;
  other.SetBorderLeft(vlTrue);
  other.SetBorderTop(vlTrue);
  style.Merge(&other);
  EXPECT_EQ(style.GetBorderLeft(), vlTrue);   // was not set
  EXPECT_EQ(style.GetBorderTop(), vlFalse);   // set earlier, stays
  EXPECT_EQ(style.GetBorderRight(), vlFalse); // other's plain value
  // One notification for the whole merge, though three borders changed.
  EXPECT_EQ(changes, 3);
  TxpObjModelEx xml;
  xml.LoadMemory(R"(<s borderleft="true" borderbottom="x"/>)");
  // Reading replaces all four values: the missing bordertop and the unreadable borderbottom both
  // become vlNone, where vlFalse stood before.
  style.LoadFromXML(xml.DocumentElement());
  EXPECT_EQ(style.GetBorderLeft(), vlTrue);
  EXPECT_EQ(style.GetBorderTop(), vlNone);
  EXPECT_EQ(style.GetBorderBottom(), vlNone);
}

// Queries on the adapter go to the wrapped style first, so the text and basic interfaces found are
// the style's own and not the adapter's. This works one way only: from the style there is no road
// back to the condition, so code that needs it must keep hold of the adapter.
TEST(ConditionalStyleTest, ForwardsToTheStyleAndAnswersItsInterfacesFirst) {
  auto* style = new TMDTextStyle();
  TMDConditionalStyleAdapter adapter(style, true);
  int changes = 0;
  adapter.OnChange = [&](TMDBasicStyle& sender) {
    EXPECT_EQ(&sender, &adapter);
    ++changes;
  };
  adapter.SetName("alto");
  EXPECT_EQ(style->GetName(), "alto");
  adapter.SetCondition("valor > 10");
  style->Reset();  // the style's changes are the adapter's
  // Three calls give two changes: one is the style's Reset passed on, with the adapter as sender,
  // and the other comes from just one of the two setters.
  EXPECT_EQ(changes, 2);
  const IntfPtr<IMDTextStyle> text = Supports<IMDTextStyle>(static_cast<IMDConditionalStyle*>(&adapter));
  EXPECT_EQ(text.get(), static_cast<IMDTextStyle*>(style));
  const IntfPtr<IMDBasicStyle> basic = Supports<IMDBasicStyle>(static_cast<IMDConditionalStyle*>(&adapter));
  EXPECT_EQ(basic.get(), static_cast<IMDBasicStyle*>(style));
  const IntfPtr<IMDConditionalStyle> own = Supports<IMDConditionalStyle>(text.get());
  EXPECT_FALSE(own);  // the style knows nothing of its adapter
  const IntfPtr<IMDConditionalStyle> conditional =
      Supports<IMDConditionalStyle>(static_cast<IMDConditionalStyle*>(&adapter));
  ASSERT_TRUE(conditional);
  EXPECT_EQ(conditional->GetCondition(), "valor > 10");
  // The result field name belongs to this adapter alone, so Assign leaves it empty in the copy,
  // while the copy, having no name, takes "alto".
  adapter.ResultFieldName = "COND_1";
  TMDConditionalStyleAdapter copy(new TMDTextStyle(), true);
  copy.Assign(adapter);
  EXPECT_EQ(copy.GetName(), "alto");
  EXPECT_EQ(copy.ResultFieldName, "");
}

// The stack runs from general to specific: layout, item, then conditional styles. The item's 12
// therefore replaces the layout's 9, the font name comes through from the layout, and the red
// comes from the conditional style.
TEST(StyleListTest, MergerResetsThenStacks) {
  TMDTextStyle layout;
  layout.SetFontName("Tahoma");
  layout.SetFontSize(9);
  TMDTextStyle item;
  item.SetFontSize(12);
  TMDConditionalStyleList conditional;
  auto* adapter = new TMDConditionalStyleAdapter(new TMDTextStyle(), true);
  adapter->Style().SetFontColor(clRed);
  adapter->SetName("Vermelho");
  adapter->SetCondition("x < 0");
  // The conditional list owns its entries, so the adapter is not deleted here; the stack below
  // only refers to it.
  conditional.Add(adapter);
  TMDStyleList stack;
  stack.Add(&layout);
  stack.Add(&item);
  stack.AddFrom(conditional);
  TMDTextStyle work;
  work.SetFontBold(vlTrue);
  // Constructing the merger already resets work, so the bold set above is gone before the first
  // style is added.
  TMDStyleMerger merged(work);
  for (int i = 0; i < stack.Count(); ++i) merged.Add(stack.Style(i));
  EXPECT_EQ(work.GetFontName(), "Tahoma");
  EXPECT_EQ(work.GetFontSize(), 12);
  EXPECT_EQ(work.GetFontColor(), clRed);
  EXPECT_EQ(work.GetFontBold(), vlNone);  // reset first
  EXPECT_EQ(stack.GetCount(), 3);
  // Index 2 follows layout at 0 and item at 1; the name is the one set through the adapter.
  EXPECT_EQ(stack.GetStyle(2)->GetName(), "Vermelho");
  EXPECT_EQ(conditional.IndexOfName("VERMELHO"), 0);
  EXPECT_EQ(conditional.IndexOfName("azul"), -1);
  EXPECT_EQ(conditional.GetCondition(0), "x < 0");
  conditional.SetCondition(0, "x > 0");
  EXPECT_EQ(conditional.GetStyleIntf(0)->GetCondition(), "x > 0");
  stack.Clear();  // the work list drops its references before the styles go
}

}  // namespace
}  // namespace kuv::Reports
