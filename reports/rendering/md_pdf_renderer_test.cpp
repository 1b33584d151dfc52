// The PDF renderer over a report whose page dataset is answered in
// process: one PDF page per laid-out page, the catalogue name as title,
// fonts referenced, an empty result, the raw rows outliving the renderer,
// and a cancel from the progress callback during the export.
#include "reports/rendering/md_pdf_renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/text/cp1252.h"
#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/model/md_pages_layout.h"
#include "reports/query/md_page_dataset.h"
#include "reports/query/md_page_dataset_fixture_for_tests.h"
#include "reports/query/md_sample_universe_for_tests.h"
#include "server/common/entry/host_interfaces.h"

namespace kuv::Reports {
namespace {

// Called from an initialiser, ahead of the tests, so that the layout works with the pinned fonts.
const bool kPdfRendererFontsPinned = test::PinTestFonts();

// Enough customers for several pages.
std::span<const Testing::TSale> ManySales() {
  // Static and filled before the sales, which are built from pointers into these strings. The
  // sales are static too, because the function returns only a view of them.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (int i = 0; i < 150; ++i) n.push_back("Cliente " + std::to_string(1000 + i));
    return n;
  }();
  static const std::vector<Testing::TSale> sales = [] {
    std::vector<Testing::TSale> s;
    for (size_t i = 0; i < names.size(); ++i) s.push_back({"SP", int32_t(i), names[i].c_str(), double(i)});
    return s;
  }();
  return sales;
}

class PdfRenderer : public ::testing::Test, private Testing::TProgramBesideHost {
 protected:
  PdfRenderer() {
    Testing::StartReportUnits();
    // Points the registry at a path that should not exist, so that settings stored on the machine
    // do not change the pages. Done before the renderer is created.
    setenv("KUV_REGISTRY_FILE", "/nonexistent/kuv-registry", 1);
    document.SetUniverse(&universe);
    document.CatalogItem.Name = "Clientes por UF";
    renderer = std::make_unique<TMDPDFRenderer>(&document);
  }
  ~PdfRenderer() override { unsetenv("KUV_REGISTRY_FILE"); }

  void Load(std::span<const Testing::TSale> sales) {
    TMemoryStream stream(Testing::Report({"<flow><items>" + Testing::Dim("carteira.nome") + "</items></flow>"}));
    document.LoadFromStream(stream);
    // The lambda copies the span and not the rows, so the rows passed in must live until the last
    // render.
    renderer->PageDataSet().Runner = [sales](TMDPageSubDataSet& sub) { Testing::AnswerQuery(sub, sales); };
  }
  std::string Render() {
    TMemoryStream out;
    renderer->Render(out);
    return out.ToString();
  }
  static int32_t PageCount(const std::string& pdf) {
    // Finds the page tree first, so that the number read is its /Count; the 7 skips "/Count " and
    // stoi stops at the first character that is no digit.
    const size_t at = pdf.find("/Type /Pages /Kids");
    return std::stoi(pdf.substr(pdf.find("/Count ", at) + 7));
  }

  MDModel::TSampleUniverse universe;
  TMDPagesLayout document;
  // Built on a pointer to the document, so it is declared last and destroyed first.
  std::unique_ptr<TMDPDFRenderer> renderer;
};

TEST_F(PdfRenderer, OnePdfPagePerLaidOutPageTitledByTheCatalogueName) {
  Load(ManySales());
  const std::string pdf = Render();
  ASSERT_TRUE(pdf.starts_with("%PDF-1.4\n"));
  EXPECT_TRUE(pdf.ends_with("%%EOF\n"));
  // At least two pages, or the equal counts below would say little about one PDF page per laid-out
  // page.
  ASSERT_GE(renderer->GetPreview()->PageCount(), 2);
  EXPECT_EQ(PageCount(pdf), renderer->GetPreview()->PageCount()) << "the preview keeps its pages";
  EXPECT_NE(pdf.find("/Title (Clientes por UF)"), std::string::npos);
  EXPECT_NE(pdf.find("/Subtype /TrueType"), std::string::npos);
  EXPECT_EQ(pdf.find("/FontFile"), std::string::npos) << "fonts are referenced, not embedded";
  EXPECT_EQ(renderer->GetFormatName(), "gmprint");
}

// No rows still give at least one page, and an empty catalogue name is written as an empty title
// and not left out.
TEST_F(PdfRenderer, AnEmptyResultStillGivesAValidDocumentAndNoCatalogueItemNoTitle) {
  document.CatalogItem.Name.clear();
  Load({});
  const std::string pdf = Render();
  EXPECT_GE(PageCount(pdf), 1);
  EXPECT_NE(pdf.find("/Title ()"), std::string::npos);
  EXPECT_NE(pdf.find("startxref"), std::string::npos);
}

TEST_F(PdfRenderer, TheRawRowsOutliveTheRenderer) {
  Load(Testing::kSales);
  Render();
  IntfPtr<IInterface> raw = renderer->GetRawData();
  // The renderer goes before the rows are read, so the count below can only succeed on rows the
  // adapter owns.
  renderer.reset();
  IntfPtr<IkuvData> data = Supports<IkuvData>(raw.get());
  ASSERT_TRUE(data);
  int32_t rows = 0;
  for (data->First(); !data->Eof(); data->Next()) ++rows;
  EXPECT_EQ(rows, 3) << "Ana, Bia and Caio";
}

// The first run counts the calls: one per page while laying out, one per page while exporting. The
// second cancels during the export. With 3 pages, calls 1 to 3 come from the layout, call 4
// follows the first exported page and clears the flag, and the next one throws before counting, so
// the counter stays at 4.
TEST_F(PdfRenderer, CancellingFromTheCallbackAfterTheFirstExportedPageStopsTheRun) {
  Load(ManySales());
  int32_t calls = 0;
  renderer->SetCallback([&] { ++calls; });
  Render();
  const int32_t pages = renderer->GetPreview()->PageCount();
  ASSERT_EQ(calls, 2 * pages) << "once per laid-out page, once per exported page";

  renderer = std::make_unique<TMDPDFRenderer>(&document);
  // The query runner was set on the old renderer's dataset, so the new renderer needs its own.
  Load(ManySales());
  calls = 0;
  bool running = true;  // the input's StillRunning
  renderer->SetCallback([&] {
    // Tested before the counter goes up, so the call that cancels is not counted.
    if (!running) throw Exception(std::string("Relatório cancelado"_w));
    if (++calls == pages + 1) running = false;  // after the first exported page
  });
  TMemoryStream out;
  try {
    renderer->Render(out);
    FAIL() << "not cancelled";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), std::string("Relatório cancelado"_w));
  }
  EXPECT_EQ(calls, pages + 1);
}

}  // namespace
}  // namespace kuv::Reports
