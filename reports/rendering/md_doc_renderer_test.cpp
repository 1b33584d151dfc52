// The document renderer's run over a page dataset answered in process: the
// pages it makes (framed, limited, with the end text), the debug lines, the
// parameters model with its break choices, the calls to an attached preview
// window, checkpoints and the render state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <sstream>

#include "client/ui/reference_picture_for_tests.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_query_member.h"
#include "platform/text/cp1252.h"
#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/items/tables/md_table_break.h"
#include "reports/items/tables/md_table_layout.h"
#include "reports/model/md_pages_layout.h"
#include "reports/query/md_page_dataset.h"
#include "reports/query/md_page_dataset_fixture_for_tests.h"
#include "reports/query/md_sample_universe_for_tests.h"
#include "reports/rendering/md_break_choices.h"
#include "reports/rendering/md_doc_renderer.h"
#include "reports/rendering/md_render_context.h"
#include "reports/rendering/pages/gm_text_objects.h"
#include "server/common/defs/debug_output.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {
namespace {

// Initialised before main, so the fonts are pinned before a fixture lays out text; the bool merely
// gives the call a place to run.
const bool kRunFontsPinned = test::PinTestFonts();

using Testing::Dim;
using Testing::kFaturamento;

using Testing::AnswerRows;
using Testing::NameOf;

// A report whose page has the attributes and end text given.
std::string Report(const std::vector<std::string>& cells, const std::string& pageAttributes = "",
                   const std::string& endText = "") {
  // The end text goes in front of the page element and the attributes into its tag, in place of
  // the 6 characters of "<page>". The definition must contain that bare tag: otherwise find
  // answers npos and replace throws std::out_of_range.
  std::string definition = Testing::Report(cells);
  const std::string end = endText.empty() ? "" : "<endtext><![CDATA[" + endText + "]]></endtext>";
  definition.replace(definition.find("<page>"), 6, end + "<page " + pageAttributes + ">");
  return definition;
}

// One name per record. The sample names begin with "Nome ", which is the prefix the tests count to
// see how many records were drawn.
const std::string kNames = "<flow><items>" + Dim("carteira.nome") + "</items></flow>";

// An attached preview window that records the numbers of its methods.
class TPreviewUIDouble : public TInterfacedObject, public IMDPreviewUI {
 public:
  KUV_INTERFACED(TPreviewUIDouble, IMDPreviewUI)
  void AttachRenderer(IMDRenderer*) override { Calls.push_back(1); }
  void SetUIParent(HWND) override { Calls.push_back(2); }
  void Show() override { Calls.push_back(3); }
  void Hide() override { Calls.push_back(4); }
  void RecordStep() override { Calls.push_back(5); }
  void EndRender() override { Calls.push_back(6); }
  void BeginRender() override { Calls.push_back(7); }
  void LoadContent(TStream&) override { Calls.push_back(8); }
  void Unused9() override {}
  void Unused10() override {}
  void Unused11() override {}
  // A null listener is recorded as -12, so that detaching can be told from attaching.
  void SetListener(IInterface* listener) override { Calls.push_back(listener ? 12 : -12); }
  void Unused13() override {}
  std::vector<int32_t> Calls;
};

// Runs the renderer over the sample universe with its queries answered in process. A test calls
// Load first, then BuildPages or Render; Preview() dereferences the renderer's pointer unchecked,
// so it is used after a run has made the preview.
class DocRenderer : public ::testing::Test, private Testing::TProgramBesideHost {
 protected:
  DocRenderer() {
    Testing::StartReportUnits();
    // No stored frame settings: the default frame.
    setenv("KUV_REGISTRY_FILE", "/nonexistent/kuv-registry", 1);
    // Set ahead of Load, whose definitions name members of this universe.
    document.SetUniverse(&universe);
    // The title that the tests look for in the page header.
    document.CatalogItem.Description = "Clientes";
    renderer = std::make_unique<TMDDocRenderer>(&document);
  }
  // The variable belongs to the whole process and would otherwise reach the tests that run
  // afterwards.
  ~DocRenderer() override { unsetenv("KUV_REGISTRY_FILE"); }

  void Load(const std::string& definition, int32_t rows) {
    TMemoryStream stream(definition);
    document.LoadFromStream(stream);
    // The row count is captured by value because the runner is called during the run, after Load
    // has returned.
    renderer->PageDataSet().Runner = [rows](TMDPageSubDataSet& sub) { AnswerRows(sub, rows); };
  }
  TGmPreview& Preview() { return *renderer->GetPreview(); }
  // The non-empty texts of a page in the order of its objects; pages count from 1, objects from 0.
  std::vector<std::string> Texts(int32_t page) {
    std::vector<std::string> texts;
    TGmPage& p = Preview().Page(page);
    for (int32_t i = 0; i < p.ObjectCount(); ++i)
      if (auto* text = dynamic_cast<TGmBaseTextObject*>(&p.Object(i)); text && !text->Text().empty())
        texts.push_back(text->Text());
    return texts;
  }
  // Compares with whole text objects, so a part of a longer text does not count.
  bool PageHas(int32_t page, const std::string& text) {
    std::vector<std::string> texts = Texts(page);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // Counts the texts that begin with the prefix, summed over the pages: two such texts on one page
  // add 2.
  int32_t PagesWith(const std::string& prefix) {
    int32_t count = 0;
    for (int32_t page = 1; page <= Preview().PageCount(); ++page)
      for (const std::string& text : Texts(page)) count += text.starts_with(prefix);
    return count;
  }

  // Members are destroyed from the last to the first, so the renderer goes before the document it
  // points to, and the document before its universe.
  MDModel::TSampleUniverse universe;
  TMDPagesLayout document;
  std::unique_ptr<TMDDocRenderer> renderer;
};

// ---- pages ---------------------------------------------------------------------------------------

TEST_F(DocRenderer, NoRecordsGiveOneFramedPageWithTheEndTextAndNoBody) {
  Load(Report({kNames}, "", R"({\rtf1\ansi Fim do relat\'f3rio.\par})"), 0);
  renderer->BuildPages();
  ASSERT_EQ(Preview().PageCount(), 1);
  EXPECT_TRUE(PageHas(1, "Clientes")) << "the title in the header";
  // The page total is still a placeholder in the stored text, so the expected text does not depend
  // on how many pages the run made.
  EXPECT_TRUE(PageHas(1, std::string("pág. 1/{NUMPAGES}"_w))) << ::testing::PrintToString(Texts(1));
  EXPECT_EQ(PagesWith("Nome "), 0);
  // The end text may lie in several text objects, so the texts are joined and one word is sought
  // instead of an exact match.
  std::string all;
  for (const std::string& text : Texts(1)) all += text + "|";
  EXPECT_NE(all.find("Fim"), std::string::npos) << all;
  EXPECT_FALSE(renderer->IsRendering());
}

TEST_F(DocRenderer, RecordsFlowOverPagesAndEachPageIsFramed) {
  Load(Report({kNames}), 300);
  renderer->BuildPages();
  ASSERT_GE(Preview().PageCount(), 3);
  // A record lost at a page break would give fewer than 300 and one drawn again after it would
  // give more.
  EXPECT_EQ(PagesWith("Nome "), 300) << "every record once";
  for (int32_t page = 1; page <= Preview().PageCount(); ++page)
    EXPECT_TRUE(PageHas(page, std::string("pág. "_w) + std::to_string(page) + "/{NUMPAGES}")) << page;
  // With the total right, the first record on page 1 and the last on the final page show that the
  // data runs forward through the pages.
  EXPECT_TRUE(PageHas(1, NameOf(0)));
  EXPECT_TRUE(PageHas(Preview().PageCount(), NameOf(299)));
}

TEST_F(DocRenderer, ThePageLimitEndsTheRunWithANoticePage) {
  Load(Report({kNames}, "maxpages=\"1\"", R"({\rtf1\ansi Fim do relat\'f3rio.\par})"), 300);
  renderer->BuildPages();
  // The limit counts content pages: one page of records, then the notice page, makes 2. The same
  // 300 records without a limit fill at least 3.
  ASSERT_EQ(Preview().PageCount(), 2) << "the end text adds no page after the notice";
  EXPECT_TRUE(PageHas(1, NameOf(0)));
  std::vector<std::string> notice = Texts(2);
  ASSERT_TRUE(PageHas(2, "IMPORTANTE:"));
  EXPECT_EQ(std::count_if(notice.begin(), notice.end(), [](const std::string& t) { return t.starts_with("Nome "); }),
            0);
  // The number in parentheses is the limit taken from maxpages.
  const std::string sentence = std::string("O número máximo de páginas (1) configurado pelo administrador"_w);
  EXPECT_EQ(std::count_if(notice.begin(), notice.end(), [&](const std::string& t) { return t.starts_with(sentence); }),
            1);
  EXPECT_EQ(PagesWith("Fim"), 0) << "the notice page holds only the notice";
}

// A text flow of one paragraph of words "w0", "w1" ...
std::string WordsFlow(int32_t words) {
  // The words are numbered so that a lost, repeated or misplaced word shows up in the sequence.
  std::string rtf = "{\\rtf1\\ansi ";
  for (int32_t i = 0; i < words; ++i) rtf += "w" + std::to_string(i) + " ";
  return "<textflow><content><![CDATA[" + rtf + "\\par}]]></content></textflow>";
}

// The numbers of the words "w<n>" that each page shows, in drawing order.
std::vector<std::vector<int32_t>> WordsByPage(TGmPreview& preview) {
  // A page without such words still gets an empty list, so the list at index n belongs to page n +
  // 1.
  std::vector<std::vector<int32_t>> pages;
  for (int32_t page = 1; page <= preview.PageCount(); ++page) {
    // The reference holds until the next emplace_back, which comes with the next page.
    std::vector<int32_t>& numbers = pages.emplace_back();
    TGmPage& p = preview.Page(page);
    for (int32_t i = 0; i < p.ObjectCount(); ++i) {
      auto* text = dynamic_cast<TGmBaseTextObject*>(&p.Object(i));
      std::istringstream words(text ? text->Text() : std::string());
      // Takes a "w" followed by digits alone: "w12" gives 12, while "w" and "w1a" are passed over.
      // This leaves out the texts of the frame and the band.
      for (std::string word; words >> word;)
        if (word.size() > 1 && word[0] == 'w' && word.find_first_not_of("0123456789", 1) == std::string::npos)
          numbers.push_back(std::stoi(word.substr(1)));
    }
  }
  return pages;
}

// As the sample "texto_longo": a band of a measure above the text gives
// the one record. Each page draws the band again and the text goes on
// below it rather than starting over (or being rolled back with the band).
TEST_F(DocRenderer, ALongParagraphPutsEachWordOnceInOrderOnThePages) {
  constexpr int32_t kWords = 8000;
  Load(Testing::Report({WordsFlow(kWords)}, Testing::Header(kFaturamento)), 1);
  renderer->BuildPages();
  std::vector<int32_t> all;
  const std::vector<std::vector<int32_t>> pages = WordsByPage(Preview());
  for (size_t page = 0; page < pages.size(); ++page) {
    // A page with no words would mean that the band was drawn but the text did not go on below it.
    EXPECT_FALSE(pages[page].empty()) << "page " << page + 1 << " holds none";
    all.insert(all.end(), pages[page].begin(), pages[page].end());
  }
  std::vector<int32_t> expected(static_cast<size_t>(kWords));
  std::iota(expected.begin(), expected.end(), 0);
  // Joined across the pages, the numbers must be exactly 0 to 7999. Starting over on a page would
  // repeat low numbers, and a rolled back piece would leave a gap.
  EXPECT_EQ(all, expected);
  EXPECT_GT(pages.size(), 2u);
  // Without this check, a run stopped by the page limit could be mistaken for a fault of the text
  // flow.
  EXPECT_EQ(PagesWith("IMPORTANTE:"), 0);
}

// A column flow begins its table 2 pixels below the flow's top, while the
// flow's rectangle grows by the row heights alone: whatever follows a band
// starts 2 pixels (0.53 mm) above the bottom of the band's boxes, so the
// text's first line overlaps the band's last box by that much and no more,
// on the first page and where the text goes on.
TEST_F(DocRenderer, TheTextBelowABandStartsTwoPixelsAboveTheBandsBoxBottom) {
  Load(Testing::Report({WordsFlow(6000)}, Testing::Header(kFaturamento)), 1);
  renderer->BuildPages();
  ASSERT_GE(Preview().PageCount(), 2);
  // Page 1 shows the start of the text, page 2 its continuation below the band drawn again.
  for (int32_t page : {1, 2}) {
    TGmPage& p = Preview().Page(page);
    // -1 means not found yet. The scan stops at the first word, so bandBottom ends as the bottom
    // of the last box drawn before it.
    double bandBottom = -1, firstLine = -1;
    for (int32_t i = 0; i < p.ObjectCount() && firstLine < 0; ++i) {
      // Bounds are in inches; times 96 gives pixels, so the expected 2 pixels are about 0.0208
      // inches.
      if (auto* box = dynamic_cast<TGmTextBoxObject*>(&p.Object(i))) bandBottom = box->Bounds().Bottom * 96;
      auto* text = dynamic_cast<TGmTextObject*>(&p.Object(i));
      // A blank that did not fit the line before may open the line.
      if (text && text->Text().find_first_not_of(' ') != std::string::npos &&
          text->Text()[text->Text().find_first_not_of(' ')] == 'w')
        firstLine = text->Bounds().Top * 96;
    }
    ASSERT_GE(bandBottom, 0) << page;
    ASSERT_GE(firstLine, 0) << page;
    EXPECT_NEAR(bandBottom - firstLine, 2, 1e-6) << page;
  }
}

TEST_F(DocRenderer, UnderEndOnBreakOnlyTheFirstPageIsFramed) {
  Load(Report({kNames}, "endonbreak=\"1\""), 300);
  renderer->BuildPages();
  ASSERT_GE(Preview().PageCount(), 2);
  EXPECT_TRUE(PageHas(1, std::string("pág. 1/{NUMPAGES}"_w)));
  for (int32_t page = 2; page <= Preview().PageCount(); ++page) {
    // The frame's two marks, page number and title, are both checked, since either alone could be
    // left by a half-hidden frame.
    EXPECT_FALSE(PageHas(page, std::string("pág. "_w) + std::to_string(page) + "/{NUMPAGES}")) << page;
    EXPECT_FALSE(PageHas(page, "Clientes")) << "no title after an ordinary break";
  }
  // Taking the frame away must not cost or repeat records at the breaks.
  EXPECT_EQ(PagesWith("Nome "), 300);
}

// A hidden header takes no room at all: the body starts at the top margin.
TEST_F(DocRenderer, AHiddenHeaderLeavesTheBodyAtTheTopMargin) {
  Load(Report({kNames}, "showheader=\"3\""), 1);
  renderer->BuildPages();
  EXPECT_EQ(renderer->HeaderHeightPixels(), 0);
  EXPECT_FALSE(PageHas(1, "Clientes"));
  TGmPage& page = Preview().Page(1);
  for (int32_t i = 0; i < page.ObjectCount(); ++i) {
    auto* text = dynamic_cast<TGmBaseTextObject*>(&page.Object(i));
    // The record is found by its exact name, so other texts on the page do not disturb the
    // measurement.
    if (!text || text->Text() != NameOf(0)) continue;
    const double below = double(text->Bounds().Top - Preview().Margins().Top.AsInches());
    // The bound of 0.05 inches is 4.8 pixels at 96 per inch: room for the small offset of a cell's
    // text, but not for a header.
    EXPECT_LT(below, 0.05) << "inches below the top margin";
    // Leaving here keeps the failure below for the case where the loop finds no such text;
    // otherwise the test would pass without having measured anything.
    return;
  }
  ADD_FAILURE() << "no first record";
}

TEST_F(DocRenderer, RenderWritesTheStreamAndLeavesOneEmptyPage) {
  Load(Report({kNames}), 3);
  TMemoryStream output;
  renderer->Render(output);
  EXPECT_GT(output.GetSize(), 0);
  EXPECT_EQ(renderer->GetFormatName(), "gmprint");
  // The stream is written before the preview is emptied, so the output holds the report while the
  // preview is back to one page without records.
  ASSERT_EQ(Preview().PageCount(), 1);
  EXPECT_EQ(PagesWith("Nome "), 0);
}

TEST_F(DocRenderer, DebugLinesComeInOrderWithTheirTimes) {
  Load(Report({kNames}), 3);
  std::vector<std::string> lines;
  // Puts the former sink back even when an assertion leaves the test early. The guard is declared
  // after lines, so it is destroyed first and the sink that refers to lines is gone before lines
  // is.
  struct TSinkGuard {
    TDebugOutputSink saved;
    ~TSinkGuard() { SetDebugOutputSink(saved); }
  } guard{SetDebugOutputSink([&](std::string_view text) { lines.emplace_back(text); })};
  renderer->BuildPages();
  const char* expected[] = {"RENDERING", "OPENING QUERY", "QUERY TIME:", "GENERATION TIME:"};
  // Other debug lines may come in between; the four kinds are picked out in the order they
  // arrived.
  std::vector<std::string> ours;
  for (const std::string& line : lines)
    for (const char* prefix : expected)
      if (line.starts_with(prefix)) ours.push_back(line);
  // An assertion rather than an expectation, because the loops below index four entries.
  ASSERT_EQ(ours.size(), 4u) << ::testing::PrintToString(lines);
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(ours[i].starts_with(expected[i])) << ours[i];
  for (size_t i : {2u, 3u}) {
    // Everything after the prefix must be digits: "QUERY TIME:15" leaves "15", and a blank or a
    // unit would fail.
    const std::string number = ours[i].substr(std::string(expected[i]).size());
    EXPECT_FALSE(number.empty());
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << ours[i];
  }
}

TEST_F(DocRenderer, TheCallbackRunsOncePerPageAndItsErrorStopsTheRunCleanly) {
  Load(Report({kNames}), 120);
  int32_t calls = 0;
  renderer->SetCallback([&] {
    // Throwing on the second call lets one page be finished first, so the test can see what a
    // stopped run leaves behind.
    if (++calls == 2) throw Exception(std::string("Relatório cancelado"_w));
  });
  try {
    renderer->BuildPages();
    FAIL() << "not cancelled";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), std::string("Relatório cancelado"_w));
  }
  // Still 2: the cleanup after the error does not call back again.
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(renderer->IsRendering());
  EXPECT_EQ(Preview().CurrentPage(), 1) << "back on the first page";
  EXPECT_EQ(Preview().PageCount(), 2) << "the pages made so far stay";
}

TEST_F(DocRenderer, AnItemErrorGetsThePrefixAndThePagesStay) {
  Load(Report({kNames}), 120);
  // The renderer calls OnRecord from within the body layout, so this error gets the prefix, unlike
  // the callback's error in the test before, which arrives unchanged.
  renderer->OnRecord = [](TComponent*, int32_t) { throw Exception("falhou"); };
  try {
    renderer->BuildPages();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Error rendering:falhou");
  }
  EXPECT_FALSE(renderer->IsRendering());
  EXPECT_GE(Preview().PageCount(), 1);
}

TEST_F(DocRenderer, AnAttachedPreviewWindowHearsTheRunInOrder) {
  Load(Report({kNames}), 2);
  // The test holds its own reference, so the recorded calls can be read whatever the renderer does
  // with the window.
  IntfPtr<TPreviewUIDouble> window(new TPreviewUIDouble);
  renderer->PreviewUI = IntfPtr<IMDPreviewUI>(window.get());
  renderer->BuildPages();
  std::vector<int32_t> calls = window->Calls;
  // Listener and begin, then parent, renderer, show and a first step.
  ASSERT_GE(calls.size(), 7u);
  // In the double's numbers: SetListener, BeginRender, SetUIParent, AttachRenderer, Show,
  // RecordStep. The listener comes first so that the window can call back from BeginRender on.
  EXPECT_EQ(std::vector<int32_t>(calls.begin(), calls.begin() + 6), (std::vector<int32_t>{12, 7, 2, 1, 3, 5}));
  EXPECT_EQ(calls.back(), 6) << "the end of the run";
  EXPECT_EQ(std::count(calls.begin(), calls.end(), 6), 1);
  // The renderer lets go of the window here, so its destructor finds none to detach.
  renderer->PreviewUI = {};
}

// ---- parameters ----------------------------------------------------------------------------------

std::string BrokenTable() {
  return "<table><breaks><break><items>" + Dim("carteira.uf", "caption=\"UF\"") +
         "</items></break><break><items>" + Dim("carteira.codigo", "caption=\"Código\"") +
         Dim("carteira.nome", "caption=\"Nome\"") + "</items></break></breaks><cols>" +
         Dim("carteira.nome", "caption=\"Cliente\"") + "</cols><rows></rows><data>" + kFaturamento +
         "</data><datacols></datacols></table>";
}

TEST_F(DocRenderer, TheParametersModelHasABreakFieldPerTableWithBreaks) {
  const std::string plain = "<table><cols>" + Dim("carteira.nome") + "</cols><data>" + kFaturamento + "</data></table>";
  Load(Report({BrokenTable(), plain, BrokenTable()}), 1);
  TMemoryStream stream;
  renderer->GetParameterModel(stream, false);
  stream.SetPosition(0);
  TMDPromptInfo info;
  info.LoadFromStream(stream);
  TkuvRecordset model;
  TMemoryStream text(info.ParamsModel);
  model.LoadFromStream(text, true);
  std::vector<std::string> breakFields;
  for (int32_t i = 0; i < model.FieldCount(); ++i)
    if (model.FieldDef(i).Name().ends_with("_breaks")) breakFields.push_back(model.FieldDef(i).Name());
  // Three tables, but the middle one has no breaks and gets no field.
  ASSERT_EQ(breakFields.size(), 2u);
  const std::string first = document.MasterPage().GetItem(0)->GetName() + "_breaks";
  EXPECT_EQ(breakFields[0], first);
  const TKUVSymbolDef& field = model.FieldDef(model.FieldIndex(first));
  // Each choice is the break's index and its caption, where the captions of a break with several
  // items are joined by " e ": break 1 has "Código" and "Nome" and reads "Código e Nome".
  EXPECT_EQ(field.LookupSource, std::string("list:'0','UF';'1','Código e Nome';"_w));
  EXPECT_EQ(field.Order, model.FieldIndex(first)) << "the fields defined before it";
  EXPECT_EQ(model.RecordCount(), 1);
  // One data area per table: its column items, then its data items, each listed.
  ASSERT_EQ(info.DataAreas.Count(), 3);
  TMDDataAreaInfo& area = info.DataAreas.Item(0);
  // One column item and one data item; the three items of the breaks are not among the fields.
  ASSERT_EQ(area.Fields.Count(), 2);
  EXPECT_EQ(area.Fields.Item(0).Caption, "Cliente");
  EXPECT_EQ(area.Fields.Item(1).Expression, "faturamento");
  EXPECT_EQ(area.Fields.Item(1).Selected, 1);
}

TEST_F(DocRenderer, BreakChoicesOfTheParametersSwitchBreaksForTheRun) {
  Load(Report({BrokenTable()}), 2);
  // With no stream, this just rebuilds the prompt information, whose model the test then edits as
  // a user's choice would.
  renderer->BuildParameterModel(nullptr, false);
  TkuvRecordset model;
  TMemoryStream text(renderer->PromptInfo().ParamsModel);
  model.LoadFromStream(text, true);
  model.First();
  auto& table = *dynamic_cast<TMDTableLayout*>(document.MasterPage().GetItem(0)->GetObject());
  // The choice is a list of quoted break indexes in parentheses; here break 1 alone is chosen.
  model.SetFieldFromVariant(model.FieldIndex(table.GetName() + "_breaks"), Variant(std::string("('1')")));
  model.Update();
  // The recordset was loaded from a text and is a copy, so the edit reaches the run only when it
  // is saved back as text.
  renderer->PromptInfo().ParamsModel = model.SaveToString();
  renderer->BuildPages();
  // The run switches the breaks of the document's own table: index 0 is not in the choice and goes
  // out of force, index 1 stays.
  EXPECT_FALSE(table.GetBreak(0).InForce());
  EXPECT_TRUE(table.GetBreak(1).InForce());
}

// ---- checkpoints and the render state -----------------------------------------------------------

TEST_F(DocRenderer, ACheckpointRollsThePageAndTheDataBack) {
  Load(Testing::Report({kNames}, Testing::Header(Dim("carteira.uf"))), 5);
  renderer->BuildPages();
  TMDPageDataSet& data = renderer->PageDataSet();
  data.First();
  // Moves off the first record: a position at the beginning is saved as a mark without a bookmark,
  // and this test needs the bookmark path.
  data.Next();
  const std::string second = data.Fields(0).AsString();
  TGmCanvas& canvas = Preview().Canvas();
  canvas.TextOut("antes", gmPixels, 0, 0);
  const int32_t before = Preview().CurrentPageObject().ObjectCount();
  TCheckPoint* point = renderer->CreateCheckPoint();
  TCheckPoint* inner = renderer->CreateCheckPoint();
  // point is not the last checkpoint, so this call does nothing and both stay.
  renderer->DropCheckPoint(point);
  EXPECT_EQ(renderer->CheckPoints.size(), 2u) << "only the last one drops";
  renderer->DropCheckPoint(inner);
  // The variable now names a new checkpoint, while the first one still lies below it in the list.
  // The count goes 2, 1 after the drop of inner, 2 here, and 1 after the restore.
  point = renderer->CreateCheckPoint();
  canvas.TextOut("depois", gmPixels, 0, 20);
  // Two steps lead from the second record to the fourth, so a restore that left the data alone
  // would show a different position.
  data.Next();
  data.Next();
  renderer->RestoreCheckPoint(point);
  // The text drawn after the checkpoint is deleted, while "antes", drawn before the count was
  // taken, stays.
  EXPECT_EQ(Preview().CurrentPageObject().ObjectCount(), before);
  EXPECT_EQ(renderer->CheckPoints.size(), 1u);
  EXPECT_EQ(data.Fields(0).AsString(), second) << "the data back on its second record";
  data.First();
  EXPECT_TRUE(renderer->PageHasContent());
}

TEST_F(DocRenderer, AContextDroppedSinceTheStateWasSavedIsSkipped) {
  Load(Testing::Report({kNames, kNames}), 5);
  renderer->BuildPages();
  TMDPageLayout& page = document.MasterPage();
  // Answers null when the item has no context, which lets the test ask for a dropped one.
  auto context = [&](int32_t item) -> TFlowRenderContext* {
    return dynamic_cast<TFlowRenderContext*>(RenderContextOf(Supports<IMDDataArea>(page.GetItem(item).get())->GetRenderContext()));
  };
  ASSERT_NE(context(0), nullptr);
  ASSERT_NE(context(1), nullptr);
  // A recognisable value for the state. It is set to 0 before the restore, so a 3 afterwards can
  // come from the saved bytes alone.
  context(1)->ResumeIndex = 3;
  TCheckPoint* point = renderer->CreateCheckPoint();
  // The state already holds this context's bytes, and they lie ahead of the second item's. The
  // restore must read past them by their length with no context to load them into.
  Supports<IMDDataArea>(page.GetItem(0).get())->SetRenderContext(nullptr);
  context(1)->ResumeIndex = 0;
  renderer->RestoreCheckPoint(point);
  // A restore loads contexts that exist and does not make a dropped one again.
  EXPECT_EQ(context(0), nullptr);
  EXPECT_EQ(context(1)->ResumeIndex, 3) << "the second item's state read past the first's bytes";
}

}  // namespace
}  // namespace kuv::Reports
