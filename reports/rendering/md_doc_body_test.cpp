// The body layout of the document renderer on a preview's page list: group
// bands and their navigation nodes over a page dataset answered from a few
// sales, and the edge cases of flows (kept together, break before, rows cut
// at the page bottom, data columns, text flows) over small data sets.
#include <gtest/gtest.h>

#include <sstream>

#include "client/ui/reference_picture_for_tests.h"
#include "reports/items/md_flow_layout.h"
#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/items/textflow/md_text_flow_layout.h"
#include "reports/model/md_measure_dc.h"
#include "reports/model/md_pages_layout.h"
#include "reports/query/md_page_dataset.h"
#include "reports/query/md_page_dataset_fixture_for_tests.h"
#include "reports/query/md_sample_universe_for_tests.h"
#include "reports/rendering/md_doc_renderer.h"
#include "reports/rendering/md_doc_body_fixture_for_tests.h"
#include "reports/rendering/md_render_fixture_for_tests.h"
#include "platform/text/cp1252.h"
#include "reports/rendering/pages/gm_text_objects.h"

namespace kuv::Reports {
namespace {

// Drives the document renderer's body layout on an in-memory preview and reads back the texts it
// drew and where they stand. Group-band tests load a report and go through RenderBody; flow tests
// build a flow by hand and call RenderColumnFlow or RenderTextFlow on a small view. In the flow
// results 1 means finished, 2 means a new page is wanted, and further bits qualify these. A flow's
// render context carries its progress from one call to the next, so a continuation test must call
// again with the same flow after NewPage. The fonts are pinned during static initialisation,
// before the tests measure text.
const bool kBodyFontsPinned = test::PinTestFonts();

using Testing::Dim;
using Testing::kFaturamento;

using DocBody = Testing::TDocBodyFixture;

// ---- data-set paths ------------------------------------------------------------------------

TEST_F(DocBody, DataSetPathsStartAtTheExactRootAndFindTheRecordViews) {
  const std::string flow = "<flow><items>" + Dim("carteira.nome") + kFaturamento + "</items></flow>";
  // The state in the page header groups the page dataset, so the customer flow reads a nested
  // record set one level down. That nesting is why exactly one record view is expected.
  Load(Testing::Report({flow}, Testing::Header(Dim("carteira.uf"))));
  ASSERT_EQ(renderer->RecordViews.size(), 1u);
  TDataSet* view = renderer->RecordViews[0].get();
  // The path is the page dataset's name, the joining X and the name of the nested field, so ROOT
  // and SUBRS_0 give ROOTXSUBRS_0.
  EXPECT_EQ(renderer->RecordViews[0]->PathName, "ROOTXSUBRS_0");
  const struct {
    const char* Path;
    TDataSet* Found;
  } cases[] = {
      {"", &renderer->PageDataSet()}, {"ROOT", &renderer->PageDataSet()}, {"ROOTXSUBRS_0", view},
      {"ROOTXsubrs_0", view},  // views compare ignoring case
      {"rootxsubrs_0", nullptr},  // "ROOT" does not
      {"ROOTXSUBRS_7", nullptr}, {"OUTROXSUBRS_0", nullptr},
  };
  // Pointers are compared, not contents: a lookup must hand back the very dataset the renderer
  // holds, and null for a path whose root or nested field does not exist.
  for (const auto& c : cases) EXPECT_EQ(renderer->FindDataSet(c.Path), c.Found) << c.Path;
}

// Views are normally opened ahead by OpenRecordViews; this covers the lookup that has to open one
// on demand and append it to RecordViews.
TEST_F(DocBody, APathNotYetOpenOpensAViewOverItsField) {
  const std::string flow = "<flow><items>" + Dim("carteira.nome") + "</items></flow>";
  Load(Testing::Report({flow}, Testing::Header(Dim("carteira.uf"))));
  // Load has already opened the view, so the list is emptied to force the lookup to open it again.
  // Pointers taken from the list before this line would dangle.
  renderer->RecordViews.clear();
  TDataSet* found = renderer->FindDataSet("ROOTXSUBRS_0");
  ASSERT_NE(found, nullptr);
  ASSERT_EQ(renderer->RecordViews.size(), 1u);
  EXPECT_EQ(found, renderer->RecordViews[0].get());
  EXPECT_TRUE(found->Active());
  EXPECT_EQ(renderer->FindDataSet("ROOTXSUBRS_0"), found) << "found again, not opened twice";
  EXPECT_EQ(renderer->RecordViews.size(), 1u);
}

// ---- group bands -----------------------------------------------------------------------------

TEST_F(DocBody, EachHeaderValueOpensAGroupNodeWithItsItemsBelowItsBand) {
  const std::string flow = "<flow><items>" + Dim("carteira.nome") + "</items></flow>";
  Load(Testing::Report({flow}, Testing::Header(Dim("carteira.uf"))));
  // The rectangle starts empty at 96 pixels, the height of the fixture's one-inch header.
  // Rendering goes on from Bottom and moves it down as content is placed.
  TRect rect{0, 96, 600, 96};
  // Only the new-page bit is tested here: zero means that the groups fitted above BodyBottom,
  // which the fixture sets to 1000.
  EXPECT_EQ(renderer->RenderBody(document.MasterPage(), rect, false) & 2, 0);
  EXPECT_TRUE(renderer->PageDataSet().Eof());
  TMDNTreeNode& root = renderer->GetNavigationTree().GetRoot();
  ASSERT_EQ(root.Count(), 2);
  std::vector<std::string> groups;
  for (int32_t i = 0; i < root.Count(); ++i) {
    TMDNTreeNode& group = root.Child(i);
    EXPECT_EQ(group.Kind, nkPageHeaderGroup);
    EXPECT_EQ(group.Page, renderer->Preview->CurrentPage());
    ASSERT_EQ(group.Count(), 1) << group.Caption;
    EXPECT_EQ(group.Child(0).Kind, nkBodyItem);
    EXPECT_EQ(group.Child(0).Caption, "(ficha)");
    groups.push_back(group.Caption);
  }
  // Each band's value, then its customers below it.
  std::vector<std::string> texts = Texts();
  // A text that was not drawn gets the index texts.size(), which would satisfy a "comes after"
  // comparison. Hence the assertion on Caio before the order is compared.
  auto at = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) - texts.begin(); };
  ASSERT_LT(size_t(at("Caio")), texts.size());
  const std::string rj = "RJ", sp = "SP";
  EXPECT_LT(at(rj), at("Caio"));
  EXPECT_LT(at(sp), at("Ana"));
  EXPECT_LT(at("Ana"), at("Bia"));
  // The test does not fix which state comes first; it requires the drawn order to agree with the
  // order of the navigation nodes.
  EXPECT_EQ(at("Caio") < at(sp), groups.front() == rj) << "groups in the data's order";
  // Takes the last customer of the first group, Caio for RJ or Bia for SP, and requires it to
  // stand above the second band. This shows that the groups are stacked and do not overlap.
  EXPECT_LT(TopOf(groups.front() == rj ? "Caio" : "Bia"), TopOf(groups.back()));
  EXPECT_GT(rect.Bottom, TopOf(groups.back()));
}

// A band whose body places nothing goes to the next page with its node.
TEST_F(DocBody, ABandWithoutRoomForItsBodyIsRolledBack) {
  const std::string flow = "<flow><items>" + Dim("carteira.nome") + "</items></flow>";
  Load(Testing::Report({flow}, Testing::Header(Dim("carteira.uf"))));
  auto& band = *dynamic_cast<TMDColumnFlowLayout*>(document.MasterPage().GetDataArea(0)->GetObject());
  TRect probe{0, 96, 600, 96};
  // A trial rendering of the band alone; afterwards probe.Bottom tells where the band ends, so the
  // test needs no fixed font height.
  renderer->RenderColumnFlow(probe, false, &renderer->PageDataSet(), band);
  // Drops the progress the trial left on the band, so that the real rendering starts with a fresh
  // context. The Clear that follows removes what the trial drew.
  band.SetRenderContext(nullptr);
  renderer->Preview->Clear();
  // Room for the band alone; a row of the item would fit an empty page.
  renderer->BodyBottom = probe.Bottom + 2;
  TRect rect{0, 96, 600, 96};
  // The mask keeps the finished and new-page bits. A value of 2 means unfinished and waiting for a
  // page; had the band been accepted alone, the objects and the node checked below would remain.
  EXPECT_EQ(renderer->RenderBody(document.MasterPage(), rect, false) & 3, 2);
  EXPECT_EQ(Page().ObjectCount(), 0) << "the band went too";
  TMDNavigationTree& navigation = renderer->GetNavigationTree();
  EXPECT_EQ(&navigation.Current(), &navigation.GetRoot()) << "no node left open";
  EXPECT_EQ(navigation.GetRoot().Count(), 0) << "nor one pointing at this page";
}

// A page nested in a body cell brings its own body table. Its flow has to find the customers and
// hang its node under the sub-page's node, not directly under the root.
TEST_F(DocBody, ASubPageRendersItsOwnBodyUnderItsNode) {
  const std::string flow = "<flow><items>" + Dim("carteira.nome") + "</items></flow>";
  const std::string subPage =
      "<page><headers/><bodytable><tr height=\"50\"><td width=\"100\">" + flow + "</td></tr></bodytable></page>";
  Load(Testing::Report({subPage}));
  TRect rect{0, 96, 600, 96};
  // With both bits kept, 1 says that the body finished and asked for no further page.
  EXPECT_EQ(renderer->RenderBody(document.MasterPage(), rect, false) & 3, 1);
  std::vector<std::string> texts = Texts();
  for (const char* name : {"Ana", "Bia", "Caio"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), name), texts.end()) << name;
  TMDNTreeNode& root = renderer->GetNavigationTree().GetRoot();
  ASSERT_EQ(root.Count(), 1);
  EXPECT_EQ(root.Child(0).Caption, std::string("(sub-página)"_w));
  ASSERT_EQ(root.Child(0).Count(), 1);
  EXPECT_EQ(root.Child(0).Child(0).Caption, "(ficha)");
}

TEST_F(DocBody, WithoutAPageDataSetNothingIsRendered) {
  Load(Testing::Report({"<flow><items>" + Dim("carteira.nome") + "</items></flow>"}));
  // The path is changed after loading, so the report itself is valid and just the lookup of the
  // page's dataset fails. The result 0 is neither finished nor waiting for a page, and a caller
  // gets no reason to start one.
  document.MasterPage().SetDataSetPath("OUTRO");
  TRect rect{0, 96, 600, 96};
  EXPECT_EQ(renderer->RenderBody(document.MasterPage(), rect, false), 0);
  EXPECT_EQ(Page().ObjectCount(), 0);
}

// A described level groups by its key, code or description, never by its
// other attributes; facts never group.
TEST_F(DocBody, GroupFieldsAreTheKeysOfTheBand) {
  // No report is loaded: GroupFields and GroupCaption take the band and a view directly, so an
  // empty renderer is enough.
  Start();
  TMDFlowLayout& band = Flow({"CODIGO", "NOME", "CIDADE", "UF", "VALOR"});
  const char* expressions[] = {"carteira.codigo", "carteira.nome", "carteira.cidade", "carteira.uf", "faturamento"};
  for (int32_t i = 0; i < 5; ++i) {
    TMDCustomDataItem& item = *band.Items().Item(i);
    item.SetExpression(expressions[i]);
    item.SetExprType(i == 4 ? mtFact : mtDim);
  }
  // The record set leaves out UF on purpose, to show what happens to a group key without a field.
  auto rows = Testing::MakeView(Testing::MakeRecordset(
      {{"CODIGO", 'A', 4, 0}, {"NOME", 'A', 40, 0}, {"CIDADE", 'A', 40, 0}, {"VALOR", 'A', 8, 0}},
      {{Variant(std::string("7")), Variant(std::string("Ana")), Variant(std::string("Santos")),
        Variant(std::string("1.5"))}}));
  // CODIGO and NOME qualify as key and description. UF qualifies too but has no column, so it
  // keeps its place as a null entry, which code using the list must expect. CIDADE and VALOR are
  // left out altogether.
  std::vector<TField*> fields = renderer->GroupFields(band, *rows);
  EXPECT_EQ(fields, (std::vector<TField*>{rows->FindField("CODIGO"), rows->FindField("NOME"), nullptr}))
      << "the city is no key of its described level; the state has no field here";
  // The caption, unlike the key list, covers the five items: the city and the fact appear, and the
  // missing UF leaves an empty place between two commas.
  EXPECT_EQ(renderer->GroupCaption(band, rows.get()), "7,Ana,Santos,,1.5");
}

// ---- end text ---------------------------------------------------------------------------------

// A report with that end text and no items.
std::string EndTextReport(const std::string& rtf) {
  std::string report = Testing::Report({});
  // Replacing zero characters inserts the element just before the closing tag. If the tag were
  // missing, find would return npos and replace would throw. CDATA lets the RTF go in unescaped,
  // as long as it does not contain the CDATA end mark.
  return report.replace(report.find("</report>"), 0, "<endtext><![CDATA[" + rtf + "]]></endtext>");
}

TEST_F(DocBody, TheEndTextGoesBelowTheBodyOrWholeOnANewPage) {
  const struct {
    int Lines;
    bool NewPage;
  } cases[] = {{1, false}, {60, true}};
  for (const auto& c : cases) {
    std::string rtf = "{\\rtf1\\pard ";
    for (int i = 0; i < c.Lines; ++i) rtf += "fim" + std::to_string(i) + "\\par ";
    Load(EndTextReport(rtf + "}"));
    // Replaces the fixture's fixed 1000 with the bottom computed for this page, since the end text
    // is to be placed in a real body height. Load builds a new renderer, so this is repeated for
    // each case.
    renderer->BodyBottom = renderer->ComputeBodyBottom();
    const int32_t pages = renderer->Preview->PageCount();
    // Leaves 100 pixels: enough for the single line, too little for sixty, which still fit on a
    // page of their own.
    const int32_t y = renderer->BodyBottom - 100;
    renderer->DrawEndText(y);
    EXPECT_EQ(renderer->Preview->PageCount(), pages + (c.NewPage ? 1 : 0)) << c.Lines;
    // On the same page the text starts exactly at y; moved to a new page it starts right below the
    // header. Checking the first and the last line shows that it was not split between the two
    // pages.
    EXPECT_EQ(TopOf("fim0"), c.NewPage ? renderer->HeaderHeightPixels() : y) << c.Lines;
    EXPECT_EQ(Texts().back(), "fim" + std::to_string(c.Lines - 1)) << "drawn whole";
  }
}

// Longer than a whole body, the end text starts on a new page and goes on
// over the pages that follow, none of it past a body's bottom.
TEST_F(DocBody, AnEndTextLongerThanAPageGoesOnOverTheNextPages) {
  std::string rtf = "{\\rtf1\\pard ";
  for (int i = 0; i < 400; ++i) rtf += "fim" + std::to_string(i) + "\\par ";
  Load(EndTextReport(rtf + "}"));
  renderer->BodyBottom = renderer->ComputeBodyBottom();
  const int32_t pages = renderer->Preview->PageCount();
  renderer->DrawEndText(renderer->BodyBottom - 100);
  const int32_t last = renderer->Preview->PageCount();
  // At least two pages must have been added, otherwise the text would not have been continued and
  // the loop below would prove nothing about it.
  ASSERT_GT(last, pages + 1);
  std::vector<std::string> all;
  // Starts after the original last page, because a text that does not fit below the body begins on
  // a new page. Texts and TopOf read the current page, so each page is selected first.
  for (int32_t n = pages + 1; n <= last; ++n) {
    renderer->Preview->Pages().SetCurrentPage(n);
    for (const std::string& text : Texts()) {
      all.push_back(text);
      // Asks for at least ten pixels of each line above the body's bottom, so a line that merely
      // begins at the edge is caught without knowing the exact line height.
      EXPECT_LE(TopOf(text) + 10, renderer->BodyBottom) << text << " on page " << n;
    }
  }
  ASSERT_EQ(all.size(), 400u);
  EXPECT_EQ(all.front(), "fim0");
  EXPECT_EQ(all.back(), "fim399");
}

// ---- flows --------------------------------------------------------------------------------------

// Rows of NOME and CIDADE over two records.
std::unique_ptr<TkuvMethodView> Customers() {
  return Testing::MakeView(Testing::MakeRecordset(
      {{"NOME", 'A', 40, 0}, {"CIDADE", 'A', 40, 0}},
      {{Variant(std::string("Ana")), Variant(std::string("Santos"))},
       {Variant(std::string("Bia")), Variant(std::string("Campinas"))}}));
}

TEST_F(DocBody, AFlowDrawsACaptionAndAValueCellPerItem) {
  Start();
  TMDFlowLayout& flow = Flow({"NOME", "CIDADE"});
  auto customers = Customers();
  TRect rect{10, 100, 500, 100};
  // RenderColumnFlow draws just the record the view stands on and does not advance it, so Ana's
  // values appear and Bia's do not.
  EXPECT_EQ(renderer->RenderColumnFlow(rect, true, customers.get(), flow), 1);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"NOME:", "Ana", "CIDADE:", "Santos"}));
  EXPECT_EQ(LeftOf("NOME:"), 10);
  EXPECT_EQ(LeftOf("Ana"), 70) << "after the 60-pixel caption";
  // From the left edge 10, the caption takes 60 and the value 300 - 60 = 240, which ends at 310.
  // Two margins of 1 mm are about 7.6 pixels, rounded to 8, hence 318.
  EXPECT_EQ(LeftOf("Ana", true), 318) << "the value up to the item's width, plus its box's 1-mm inner margins";
  // The row's table starts two pixels below the rectangle's bottom: 100 + 2.
  EXPECT_EQ(TopOf("NOME:"), 102);
  EXPECT_GT(TopOf("CIDADE:"), TopOf("NOME:"));
  EXPECT_GE(rect.Bottom, TopOf("CIDADE:") + 1);
}

// The layout measures a value by its text alone (two letters for a state
// code); the cell's box keeps its inner margins on top, so the text is not
// clipped.
TEST_F(DocBody, AValueCellKeepsItsItemsWidthInsideTheTextMargins) {
  Start();
  // A padding other than the usual 1 mm shows that the cell takes its margins from the canvas and
  // not from a constant.
  renderer->Preview->Canvas().TextBoxPadding.SetAsMm(0.5);
  TMDFlowLayout& flow = Flow({"UF"});
  TMDColumnFlowLayoutItem& item = *flow.FlowItems().FlowItem(0);
  item.Position[2] = 120;
  item.LabelSize[0] = 40;
  auto rows = Testing::MakeView(Testing::MakeRecordset({{"UF", 'A', 2, 0}}, {{Variant("SP")}}));
  TRect rect{10, 100, 500, 100};
  ASSERT_EQ(renderer->RenderColumnFlow(rect, true, rows.get(), flow), 1);
  auto& box = dynamic_cast<TGmTextBoxObject&>(TextObject("SP"));
  EXPECT_EQ(LeftOf("SP"), 50) << "after the 40-pixel caption";
  // Takes the padding off both sides of the box and converts inches to pixels. The item leaves 120
  // - 40 = 80 for the value; the upper limit allows less than a pixel for rounding the margins.
  const double inner = double(box.Bounds().Right - box.Bounds().Left - 2 * box.TextPadding) * 96;
  EXPECT_GE(inner, 80.0) << "the item's width minus its caption";
  EXPECT_LT(inner, 81.0);
}

// A state code measures as two "A"s; "GO" and "MG" are wider. The row's
// last value widens into the room on its right so that no glyph is cut at
// its edge, never beyond the flow; a value with a neighbour on its row, or
// one that fits, keeps the cell the layout gave it.
TEST_F(DocBody, TheLastValueOfARowWidensToHoldItsTextUpToTheFlowsEdge) {
  const struct {
    const char* Value;
    int32_t NextLeft;  // the next item's left on the same row, 0 for none
    int32_t FlowRight;
    const char* Expected;  // "laid out", "text" (widened to hold it) or "edge"
  } cases[] = {{"GO", 0, 500, "text"},           {"MG", 0, 500, "text"},
               {"A", 0, 500, "laid out"},        {"GO", 60, 500, "laid out"},
               {"WWWWWWWWWW", 0, 100, "edge"}};
  for (const auto& c : cases) {
    Start();
    TMDFlowLayout& flow = Flow({"UF", "NOME"});
    TCanvas measure(&SharedMeasureDC());
    // Repeats the layout's own estimate for a two-letter code. With this as the value's share of
    // the item, wider letters can only fit if the renderer widens the cell.
    const int32_t letters = 2 * measure.TextWidth("A");
    TMDColumnFlowLayoutItem& item = *flow.FlowItems().FlowItem(0);
    item.Position[2] = 40 + letters;
    item.LabelSize[0] = 40;
    // Moves the second item up to the first row at 60. The first value then ends where its
    // neighbour begins, with 60 - 40 = 20 pixels plus margins, and must not widen even though GO
    // needs more.
    if (c.NextLeft) flow.FlowItems().FlowItem(1)->Position[1] = 0;
    flow.FlowItems().FlowItem(1)->Position[0] = c.NextLeft ? c.NextLeft : 0;
    auto rows = Testing::MakeView(Testing::MakeRecordset({{"UF", 'A', 12, 0}, {"NOME", 'A', 40, 0}},
                                                         {{Variant(c.Value), Variant("Ana")}}));
    TRect rect{10, 100, c.FlowRight, 100};
    ASSERT_EQ(renderer->RenderColumnFlow(rect, true, rows.get(), flow), 1) << c.Value;
    const std::string expected = c.Expected;
    // What the edge cannot hold ends with the cut mark where it stops fitting.
    std::string shown = c.Value;
    // A cut value is drawn as a shortened text, so it cannot be looked up by the full value and is
    // found by its first letters.
    if (expected == "edge")
      for (const std::string& text : Texts())
        if (text.starts_with("WW")) shown = text;
    auto& box = dynamic_cast<TGmTextBoxObject&>(TextObject(shown));
    const int32_t left = LeftOf(shown), right = LeftOf(shown, true);
    const int32_t margins = int32_t(std::ceil(double(2 * box.TextPadding) * 96));
    const int32_t laidOut = (c.NextLeft ? c.NextLeft : item.Position[2]) - 40 + margins;
    if (expected == "laid out") {
      EXPECT_EQ(right - left, laidOut) << c.Value << " " << c.NextLeft;
    } else if (expected == "text") {
      EXPECT_GT(right - left, laidOut) << c.Value;
      // Being wider than laid out is not enough: the cell must hold the measured text and both
      // margins, or the last glyph would still be clipped.
      EXPECT_GE(right - left, measure.TextWidth(c.Value) + margins) << c.Value << ": the whole text inside the margins";
    } else {
      // The cell starts at 10 + 40 = 50 and ten W's need more than the 50 pixels left up to 100,
      // so the width is limited to that room.
      EXPECT_EQ(right, c.FlowRight) << "the flow's right edge";
      EXPECT_TRUE(shown.size() < 11 && shown.ends_with(kCutTextMark)) << shown;
    }
    if (c.NextLeft) {
      EXPECT_EQ(LeftOf("NOME:"), right) << "the neighbour keeps its place";
    }
  }
}

TEST_F(DocBody, BreakBeforeBreaksOnceAndOnlyAfterContent) {
  Start();
  TMDFlowLayout& flow = Flow({"NOME"});
  flow.SetBreakBefore(true);
  auto customers = Customers();
  const struct {
    bool Content, EndOnBreak;
    int32_t First;
  } cases[] = {{false, false, 1}, {true, false, 2}, {true, true, 2 | 8}};
  for (const auto& c : cases) {
    Start();
    // Each case starts without the break flag and resume index of the case before; they live on
    // the flow and would outlast the new renderer.
    flow.SetRenderContext(nullptr);
    document.MasterPage().SetEndOnBreak(c.EndOnBreak);
    // Any object already drawn makes the page count as having content, which is what entitles the
    // flow to its break.
    if (c.Content) renderer->Preview->Canvas().TextOut("antes", gmPixels, 0, 0);
    const int32_t before = Page().ObjectCount();
    TRect rect{0, 100, 500, 100};
    EXPECT_EQ(renderer->RenderColumnFlow(rect, true, customers.get(), flow), c.First) << c.Content << c.EndOnBreak;
    // Without content the flow was drawn by the first call, so there is no break to follow up.
    if (c.First == 1) continue;
    EXPECT_EQ(Page().ObjectCount(), before) << "nothing drawn";
    // The page still has content, so only the flag set in the render context by the first call
    // keeps the flow from asking for a page again and again.
    EXPECT_EQ(renderer->RenderColumnFlow(rect, true, customers.get(), flow), 1) << "no second break";
  }
}

TEST_F(DocBody, AFlowKeptTogetherMovesWholeOnceThenIsCut) {
  Start();
  TMDFlowLayout& flow = Flow({"NOME", "CIDADE"});
  flow.SetKeepTogether(true);
  auto customers = Customers();
  TGmCanvas& canvas = renderer->Preview->Canvas();
  canvas.TextOut("antes", gmPixels, 0, 0);
  TRect rect{0, 100, 500, 100};
  // Room for the first row only.
  renderer->BodyBottom = 100 + 30;
  // The first row was drawn before the second failed to fit. The checkpoint takes it back, so the
  // result is a plain 2 without the part-content bit.
  EXPECT_EQ(renderer->RenderColumnFlow(rect, true, customers.get(), flow), 2);
  EXPECT_EQ(Texts(), std::vector<std::string>{"antes"}) << "rolled back";
  // On the next page it still does not fit: cut, and continued after.
  renderer->Preview->NewPage();
  renderer->PageStartCount = Page().ObjectCount();
  TRect next{0, 100, 500, 100};
  // The context remembers that the flow has already moved once. This time the first row is kept,
  // and the next call resumes at the row that did not fit.
  EXPECT_EQ(renderer->RenderColumnFlow(next, true, customers.get(), flow), 2 | rfPartContent) << "the cut part stays";
  EXPECT_EQ(Texts(), (std::vector<std::string>{"NOME:", "Ana"}));
  renderer->Preview->NewPage();
  renderer->BodyBottom = 1000;
  TRect last{0, 100, 500, 100};
  EXPECT_EQ(renderer->RenderColumnFlow(last, true, customers.get(), flow), 1);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"CIDADE:", "Santos"}));
  // A resumed row is placed from the rectangle, not from its offset of 20 in the flow, so it
  // stands at 100 + 2.
  EXPECT_EQ(TopOf("CIDADE:"), 102) << "at the top of the body";
}

TEST_F(DocBody, ARowTallerThanThePageBodyIsCutAndGoesOn) {
  Start();
  TMDFlowLayout& flow = Flow({"TEXTO"});
  flow.FlowItems().FlowItem(0)->SetWordWrap(true);
  PlaceRows(flow);  // the change arranged the flow anew
  std::string words;
  for (int i = 0; i < 60; ++i) words += "palavra" + std::to_string(i) + " ";
  auto rows = Testing::MakeView(Testing::MakeRecordset({{"TEXTO", 'A', 2000, 0}}, {{Variant(words)}}));
  // With the header ending at 100 and the body at 160, an empty page offers 60 pixels. A row that
  // fits an empty page would wait for one whole; this one is taller and has to be cut.
  renderer->Preview->Header().SetHeight(gmPixels, 100);
  renderer->BodyBottom = 160;
  TRect rect{0, 100, 500, 100};
  EXPECT_EQ(renderer->RenderColumnFlow(rect, true, rows.get(), flow), 2 | rfPartContent);
  std::vector<std::string> first = Texts();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[1].rfind("palavra0 ", 0), 0u);
  // The row begins at 102 and is forced to the remaining 58 pixels, which brings its bottom to
  // 160.
  EXPECT_EQ(Pixels(TextObject(first[1]).Bounds().Bottom - renderer->Preview->Margins().Top.AsInches()), 160)
      << "cut at the body's bottom";
  renderer->Preview->NewPage();
  renderer->BodyBottom = 1000;
  TRect next{0, 100, 500, 100};
  EXPECT_EQ(renderer->RenderColumnFlow(next, true, rows.get(), flow), 1);
  std::vector<std::string> rest = Texts();
  ASSERT_EQ(rest.size(), 1u) << "the caption was drawn whole";
  EXPECT_NE(rest[0].rfind("palavra", 0), std::string::npos);
  EXPECT_EQ(rest[0].find("palavra0 "), std::string::npos) << "the rest of the value";
  ASSERT_LT(rest[0].size(), first[1].size());
  // The first page's object holds the value's full text although its box shows only part of it.
  // The continuation must therefore be exactly the tail of that text, starting where the cut left
  // off.
  EXPECT_EQ(first[1].substr(first[1].size() - rest[0].size()), rest[0]) << "the text the cut row could not show";
}

TEST_F(DocBody, ACellOfTwoDataColumnsFillsItsSecondColumnBeforeAPageBreak) {
  const std::string flow = "<flow><items>" + Dim("carteira.nome") + "</items></flow>";
  Load("<definition><report guid=\"{T}\" universe=\"quillomar.mdu\"><page><headers/><bodytable><tr height=\"100\">"
       "<td width=\"100\" datacols=\"2\">" + flow + "</td></tr></bodytable></page></report></definition>");
  auto& flowItem = *dynamic_cast<TMDColumnFlowLayout*>(document.MasterPage().GetItem(0)->GetObject());
  PlaceRows(flowItem);
  TRect rect{0, 100, 600, 100};
  // Room for two customers a column.
  TDataSet& customers = *renderer->FindDataSet(flowItem.GetDataSetPath());
  {
    // Measures one customer's height on the wide rectangle, so that the page can be made just high
    // enough for two whatever the font.
    TRect probe{0, 100, 600, 100};
    renderer->RenderColumnFlow(probe, true, &customers, flowItem);
    // Body top, the flow's top margin, two customers and one spare pixel: a third customer does
    // not fit below them and must go to the second column.
    renderer->BodyBottom = 100 + flowItem.GetMargins()->GetTop() + 2 * (probe.Bottom - 100) + 1;
    renderer->Preview->Clear();
    // Puts the view back on the first customer after the trial, so that the body starts with the
    // full set of three.
    customers.First();
  }
  EXPECT_EQ(renderer->RenderBody(document.MasterPage(), rect, false) & 2, 0) << "three customers fit in two columns";
  std::vector<std::string> texts = Texts();
  ASSERT_EQ(texts.size(), 6u);
  const std::string third = texts[5];  // the third customer's value, after its caption
  // The 600 pixels are shared by two columns, so the second starts at 300; the flow's left margin
  // and the 60-pixel caption come on top.
  EXPECT_EQ(LeftOf(third), 300 + flowItem.GetMargins()->GetLeft() + 60) << "in the second column";
  EXPECT_EQ(TopOf(third), 102 + flowItem.GetMargins()->GetTop());
}

// ---- text flows ---------------------------------------------------------------------------------

TEST_F(DocBody, ATextFlowShowsItsValuesLiterally) {
  Start();
  IntfPtr<IMDPageItem> item = document.MasterPage().AddItemOfType("base.textflow");
  auto& flow = *dynamic_cast<TMDTextFlowLayout*>(item->GetObject());
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory(std::string("<textflow><items><item expression=\"NOME\"/></items><content><![CDATA[") +
                 "{\\rtf1\\pard Nome: \\'abNOME\\'bb\\par}" + "]]></content></textflow>");
  flow.LoadFromXML(xml.DocumentElement());
  ASSERT_EQ(flow.Items().Count(), 1);
  // Loading a report and opening its dataset is skipped here, so the item is tied to its column by
  // hand; the renderer looks the value up by this name.
  flow.Items().Item(0)->ResultFieldName = "NOME";
  // The value goes into text that the HTML renderer then parses. Without escaping, its "<b" would
  // be read as the start of a tag and part of the value would be lost.
  auto rows = Testing::MakeView(Testing::MakeRecordset({{"NOME", 'A', 40, 0}}, {{Variant(std::string("a<b & c"))}}));
  TRect rect{0, 100, 500, 100};
  EXPECT_EQ(renderer->RenderTextFlow(rect, true, rows.get(), flow), 1);
  std::string shown;
  for (const std::string& text : Texts()) shown += text + " ";
  EXPECT_NE(shown.find("a<b"), std::string::npos) << shown;
  EXPECT_NE(shown.find("&"), std::string::npos) << shown;
  EXPECT_EQ(flow.GetRenderContext(), nullptr) << "dropped once all of it fitted";
  // A text flow leaves Top and Bottom both at the end of what it drew, so whatever follows starts
  // below it.
  EXPECT_GT(rect.Top, 100);
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  // The space after each text keeps the last word of one line apart from the first word of the
  // next; the result therefore ends with a space.
  for (const std::string& text : texts) joined += text + " ";
  return joined;
}

TEST_F(DocBody, ALongTextFlowGoesOnOnTheNextPage) {
  Start();
  IntfPtr<IMDPageItem> item = document.MasterPage().AddItemOfType("base.textflow");
  auto& flow = *dynamic_cast<TMDTextFlowLayout*>(item->GetObject());
  std::string rtf = "{\\rtf1\\pard ";
  for (int i = 0; i < 400; ++i) rtf += "linha" + std::to_string(i) + " ";
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory("<textflow><content><![CDATA[" + rtf + "\\par}]]></content></textflow>");
  flow.LoadFromXML(xml.DocumentElement());
  renderer->BodyBottom = 200;
  TRect rect{0, 100, 300, 100};
  // No dataset is needed for a text without fields. The part-content bit tells that lines were
  // placed on this page, unlike a flow that waits for the next page untouched.
  EXPECT_EQ(renderer->RenderTextFlow(rect, true, nullptr, flow), 2 | rfPartContent);
  std::vector<std::string> first = Texts();
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(first.front().starts_with("linha0 linha1 ")) << "a line is one text";
  renderer->Preview->NewPage();
  renderer->BodyBottom = 100000;
  TRect next{0, 100, 300, 100};
  // The context kept the renderer with its text and position, so this call goes on after the last
  // line drawn instead of setting the text again.
  EXPECT_EQ(renderer->RenderTextFlow(next, true, nullptr, flow), 1);
  std::vector<std::string> rest = Texts();
  ASSERT_FALSE(rest.empty());
  // Every word once, in order, over the two pages.
  std::istringstream words(Joined(first) + Joined(rest));
  int expected = 0;
  // Reading by whitespace makes the check independent of where lines and pages break; a lost,
  // repeated or swapped word fails at its own number.
  for (std::string word; words >> word; ++expected) ASSERT_EQ(word, "linha" + std::to_string(expected));
  // Catches words missing at the very end, which the loop would not notice.
  EXPECT_EQ(expected, 400);
}

// Lines taller than an empty page's body would wait for a page for ever:
// they go where they stand, past the bottom.
TEST_F(DocBody, TextLinesTallerThanAPageBodyAreDrawnAnyway) {
  Start();
  IntfPtr<IMDPageItem> item = document.MasterPage().AddItemOfType("base.textflow");
  auto& flow = *dynamic_cast<TMDTextFlowLayout*>(item->GetObject());
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory("<textflow><content><![CDATA[{\\rtf1\\pard um\\par dois\\par}]]></content></textflow>");
  flow.LoadFromXML(xml.DocumentElement());
  // Leaves a body of four pixels, less than a line of text. The renderer is told this empty-page
  // height, so it can see that waiting for another page would not help.
  renderer->BodyBottom = renderer->HeaderHeightPixels() + 4;
  TRect rect{0, 100, 300, 100};
  EXPECT_EQ(renderer->RenderTextFlow(rect, true, nullptr, flow), 1);
  EXPECT_EQ(Joined(Texts()), "um dois ");
}

}  // namespace
}  // namespace kuv::Reports
