// The template parser, the template document's XML and the designer's drop.
#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "reports/model/md_drag_source_for_tests.h"
#include "reports/rendering/template/md_html_layout.h"

namespace kuv::Reports {
namespace {

using Testing::TClientsUniverse;

// "expression@start" per macro, in order.
std::string MacrosOf(const std::string& text) {
  THTMLTemplateParser parser;
  parser.Parse(text);
  std::string out;
  for (const TMacro& m : parser.Macros()) {
    EXPECT_EQ(m.Text, "{$" + m.Expression + "}");
    // Start is 1-based, so the check steps back by 1; the one extra character must be the closing
    // brace.
    EXPECT_EQ(text.substr(static_cast<size_t>(m.Start) - 1, m.Expression.size() + 1), m.Expression + "}");
    out += (out.empty() ? "" : ",") + m.Expression + "@" + std::to_string(m.Start);
  }
  return out;
}

// The positions count from 1 over the whole text: in "{$a} e {$b}" the b has seven characters and
// a "{$" before it, hence 10.
TEST(HTMLTemplateParserTest, MacrosOfTexts) {
  const struct {
    const char* Text;
    const char* Macros;
  } cases[] = {
      {"<b>{$clientes.nome}</b>", "clientes.nome@6"},
      {"{$a} e {$b}", "a@3,b@10"},
      {"{$a", ""},                       // never closed: plain text
      {"{$a{$b}", "b@6"},                // the second start wins
      {"x{$a}y{$a}", "a@4"},             // one macro per distinct text
      {"{$sum(venda.valor)}", "sum(venda.valor)@3"},
      {"}{$}{ $x}$}", "@4"},             // an empty expression is still a macro
      {"{$a}}", "a@3"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MacrosOf(c.Text), c.Macros) << c.Text;
}

TEST(HTMLTemplateParserTest, ParsingAgainReplacesTheMacros) {
  THTMLTemplateParser parser;
  // Both macros of the first text must be gone after the second parse, which shows that the list
  // is cleared and not added to.
  parser.Parse("{$a}{$b}");
  parser.Parse("{$c}");
  ASSERT_EQ(parser.Macros().size(), 1u);
  EXPECT_EQ(parser.Macros()[0].Expression, "c");
  EXPECT_EQ(parser.Text(), "{$c}");
}

// ---- the document XML ----------------------------------------------------------------

class HtmlLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The path has a folder so that the tests can show that just the file name reaches the saved
    // XML.
    universe_.FileName = "mdmeta\\vendas.mdu";
    layout_.SetUniverse(&universe_);
  }
  // Declared before the layout, so it is destroyed after it: the layout is given its address.
  TClientsUniverse universe_;
  TMDHtmlLayout layout_;
};

TEST_F(HtmlLayoutTest, TemplateBytesComeBackUnchanged) {
  // Euro sign and curly quote (0x80, 0x93), markup, a line break with CR,
  // a tab and accented letters: every byte of the template survives.
  const std::string text = "<p class=\"x\">Pre\xe7o: \x80 {$venda.valor} \x93ok\x94 &amp; a<b\r\n\tfim</p>";
  layout_.SetText(text);
  MDModel::TMDCondition& condition = layout_.Conditions().AddCondition();
  condition.SetAttribute("clientes.uf");
  condition.SetValue("'SP'");
  layout_.Measures().push_back({"total", "Total \x80", "sum(venda.valor)"});
  const std::string saved = layout_.SaveToBytes();
  // rfind with position 0 can match at the very start and nowhere else, so this tests a prefix.
  EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", 0), 0u) << saved;
  EXPECT_NE(saved.find("universe=\"vendas.mdu\""), std::string::npos);

  TClientsUniverse other;
  TMDHtmlLayout copy;
  copy.SetUniverse(&other);
  copy.LoadFromBytes(saved);
  EXPECT_EQ(copy.GetText(), text);
  // Loading asks the universe for the name stored in the XML, without the folder.
  EXPECT_EQ(other.Loaded, std::vector<std::string>{"vendas.mdu"});
  ASSERT_EQ(copy.Conditions().Count(), 1);
  ASSERT_EQ(copy.Measures().size(), 1u);
  EXPECT_EQ(copy.Measures()[0].Caption, "Total \x80");
  EXPECT_EQ(copy.Parser().Macros().size(), 1u);
  // The saved universe attribute follows the universe's file name, so both universes need the same
  // one before the bytes can be compared. Equal bytes then show that the conditions and measures
  // came through the round trip too.
  other.FileName = universe_.FileName;
  EXPECT_EQ(copy.SaveToBytes(), saved);
}

TEST_F(HtmlLayoutTest, ReadsAHandWrittenDocumentAndSkipsWhatIsMissing) {
  // Written by hand: raw 0x80 and 0x93 bytes under the iso-8859-1
  // declaration, measures under an element of another name, no conditions.
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
      "<root><template universe=\"q.mdu\">&lt;i&gt;\x80 \x93{$clientes.nome}\x94&lt;/i&gt;</template>"
      "<measures><m name=\"n\" caption=\"C\" expression=\"count(x)\"/></measures></root>";
  bool changed = false;
  // Set just before the load, so nothing but the load can raise the flag.
  layout_.OnChange = [&](TMDHtmlLayout&) { changed = true; };
  layout_.LoadFromBytes(xml);
  EXPECT_TRUE(changed);
  // The entities around the tag are decoded, while the raw bytes 0x80, 0x93 and 0x94 stay single
  // bytes.
  EXPECT_EQ(layout_.GetText(), "<i>\x80 \x93{$clientes.nome}\x94</i>");
  EXPECT_EQ(layout_.Conditions().Count(), 0);
  ASSERT_EQ(layout_.Measures().size(), 1u);
  EXPECT_EQ(layout_.Measures()[0].Expression, "count(x)");

  TClientsUniverse untouched;
  TMDHtmlLayout bare;
  bare.SetUniverse(&untouched);
  bare.LoadFromBytes("<root/>");  // nothing to read: nothing loads, nothing fails
  EXPECT_EQ(bare.GetText(), "");
  EXPECT_TRUE(untouched.Loaded.empty());
}

TEST_F(HtmlLayoutTest, RefusesDoctypesAndDamagedXml) {
  // A document type with an entity, elements left open and an empty input must each raise the
  // platform's Exception.
  for (const std::string& xml :
       {std::string("<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                    "<root><template>&e;</template></root>"),
        std::string("<root><template>"), std::string("")}) {
    EXPECT_THROW(layout_.LoadFromBytes(xml), Exception) << xml;
  }
}

// ---- the designer's drop -----------------------------------------------------------

TEST_F(HtmlLayoutTest, ADropPutsTheItemsMacroAtTheCaretAsOneUndoableEdit) {
  // The bounds come first because the drop point below is converted from client to screen
  // coordinates.
  layout_.SetBounds(0, 0, 400, 200);
  layout_.SetText("Ola\nCaro ,");
  const auto source = Testing::NewItemSource(1, "clientes.nome", "Nome");
  const TPoint at = layout_.ClientToScreen(TPoint{5 * THtmlTemplateEditor::kCharWidth + 2, THtmlTemplateEditor::kLineHeight + 3});
  bool accept = false;
  layout_.DragOver(static_cast<IMDDataItemDragSource*>(source.get()), at.X, at.Y, TDragState::dsDragMove, accept);
  EXPECT_TRUE(accept);
  EXPECT_TRUE(layout_.Editor().CaretVisible);
  EXPECT_EQ(layout_.Editor().Caret(), 9u);  // line 2, column 5
  layout_.DragDrop(static_cast<IMDDataItemDragSource*>(source.get()), at.X, at.Y);
  // The drop uses the caret found from the same point, so the macro stands before the comma.
  EXPECT_EQ(layout_.GetText(), "Ola\nCaro {$clientes.nome},");
  EXPECT_EQ(source->Ended, std::vector<std::string>{"clientes.nome"});  // copied, not moved
  EXPECT_TRUE(layout_.Editor().Focused);
  ASSERT_EQ(layout_.Parser().Macros().size(), 1u);
  // One undo must remove the whole macro, and the caret returns to where the insert began.
  layout_.Editor().Undo();
  EXPECT_EQ(layout_.GetText(), "Ola\nCaro ,");
  EXPECT_EQ(layout_.Editor().Caret(), 9u);

  // A source without a first item, and the layout itself, are refused.
  TMDHtmlLayout other;
  // accept is still true from the first drag, so the false below shows that DragOver clears it for
  // a refused source.
  layout_.DragOver(static_cast<IMDPageItemInfo*>(&other), at.X, at.Y, TDragState::dsDragMove, accept);
  EXPECT_FALSE(accept);
  layout_.DragDrop(static_cast<IMDPageItemInfo*>(&other), at.X, at.Y);
  EXPECT_EQ(layout_.GetText(), "Ola\nCaro ,");
}

TEST(HtmlTemplateEditorTest, CaretFromPointsClipsToLineAndText) {
  THtmlTemplateEditor editor;
  // The lines start at offsets 0, 4 and 9, and the text is 10 bytes long.
  editor.SetText("ab\r\ncdef\ng");
  const int32_t w = THtmlTemplateEditor::kCharWidth;
  const int32_t h = THtmlTemplateEditor::kLineHeight;
  // On the second line, column 2 gives 4 + 2 = 6, and column 9 is cut to the line's end at 8. A
  // point below the last line goes to the end of the text, 10, whatever its column, and negative
  // coordinates count as 0.
  const struct {
    int32_t X, Y;
    size_t Caret;
  } cases[] = {{0, 0, 0}, {w * 9, 0, 2} /* before the CR */, {w * 2, h, 6}, {w * 9, h, 8},
               {0, h * 2, 9}, {w, h * 7, 10}, {-5, -5, 0}};
  for (const auto& c : cases) {
    editor.MoveCaretTo(c.X, c.Y);
    EXPECT_EQ(editor.Caret(), c.Caret) << c.X << "," << c.Y;
  }
}

}  // namespace
}  // namespace kuv::Reports
