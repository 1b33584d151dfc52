// Reports as PDF through kuvhost: the sample reports of the catalogue run
// by "reports.process" into our PDF writer, checked with poppler's and
// qpdf's tools (a clean structure, the pages, sizes and title, fonts not
// embedded, the texts) and drawn at 96 pixels per inch beside the
// platform's own replay of the native pages of the same run. Then every
// sample report in every format it has, as a reader sees it: no text
// drawn past its box, and every page like its reference picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <regex>

#include "host/serve_process_for_tests.h"
#include "platform/config/registry.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/text/cp1252.h"
#include "reports/rendering/md_page_container.h"
#include "reports/rendering/pages/page_fonts.h"
#include "server/common/remote/kuv_call.h"
#include "tests/e2e/kuvhost_reports_fixture.h"
#include "tests/e2e/page_checks_for_tests.h"
#include "tests/e2e/pdf_checks_for_tests.h"

namespace kuv {
namespace {

// 2026-03-14 09:30, days since 1899-12-30.
constexpr const char* kPdfNow = "46095.395833333333";

// The font rules installed beside the host, which its reports lay text out with.
std::string ServedFontRules() { return (std::filesystem::path(KUVHOST_PATH).parent_path() / "fonts.conf").string(); }

// How far a page drawn from the PDF lies from the replay: the mean absolute
// difference per channel, and the largest mean of a 16 x 16 tile.
struct TPictureDistance {
  double Mean = 0, WorstTile = 0;
  int WorstX = 0, WorstY = 0;  // the worst tile's top-left pixel
};

TPictureDistance Distance(TCairoDC& a, TCairoDC& b) {
  const int width = std::min(a.Width(), b.Width()), height = std::min(a.Height(), b.Height());
  const uint32_t* pa = a.Pixels();
  const uint32_t* pb = b.Pixels();
  auto channelSum = [&](int x, int y) {
    const uint32_t u = pa[size_t(y) * a.Width() + x], v = pb[size_t(y) * b.Width() + x];
    int sum = 0;
    for (int shift : {16, 8, 0}) sum += std::abs(int((u >> shift) & 0xFF) - int((v >> shift) & 0xFF));
    return sum;
  };
  TPictureDistance d;
  double total = 0;
  for (int ty = 0; ty < height; ty += 16)
    for (int tx = 0; tx < width; tx += 16) {
      double tile = 0;
      int count = 0;
      for (int y = ty; y < std::min(ty + 16, height); ++y)
        for (int x = tx; x < std::min(tx + 16, width); ++x, ++count) tile += channelSum(x, y);
      total += tile;
      if (tile / count / 3 > d.WorstTile) d = {0, tile / count / 3, tx, ty};
    }
  d.Mean = total / (double(width) * height * 3);
  return d;
}

// The pages of a saved report's container.
void ReadPages(const std::string& file, TGmPageList& pages) {
  TFileStream stream(file, FileMode::OpenRead);
  Reports::TMDNavigationTree tree;
  Reports::TMDDrillMap drillMap;
  TMemoryStream data;
  Reports::ReadPageContainer(stream, tree, drillMap, pages, data);
}

// The sample reports of the catalogue, by their fixed GUIDs.
const std::string kClientes = "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E10}";
const std::string kVendasPorUf = "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E12}";
const std::string kRegioes = "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E30}";

class ReportPdf : public KuvReports {
 protected:
  void SetUp() override {
    KuvReports::SetUp();
    setenv("KUV_REGISTRY_FILE", (folder_ + "/registry").c_str(), 1);
    setenv("KUV_TEST_NOW", kPdfNow, 1);
  }
  void TearDown() override {
    unsetenv("KUV_REGISTRY_FILE");
    unsetenv("KUV_TEST_NOW");
    KuvReports::TearDown();
  }
  // A run of "reports.process" whose DATA goes to the file.
  HostRun Process(const std::string& inputs, const std::string& file) {
    return System(std::string("--lib ") + KUVREPORTS_PATH + " call kuvreports.reports.process " + inputs +
                  " --save DATA=" + file);
  }
  std::string Tool(const std::string& command) { return test::PdfTool(command, folder_ + "/tool.out"); }
  // The PDF's checks beside the native pages of the same report drawn by
  // the platform; the pictures are kept in the build folder.
  void CheckReport(const std::string& report, const std::string& guid, const std::string& text) {
    const std::string pdf = folder_ + "/" + report + ".pdf", pages = folder_ + "/" + report + ".kuvp";
    HostRun run = Process("CATALOG_GUID=" + guid + " REPORT_FORMAT=pdf", pdf);
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(Process("CATALOG_GUID=" + guid, pages).code, 0);
    const std::string info = test::CheckPdfFile(pdf, report, text, folder_ + "/tool.out");

    const std::string kept = std::string(PDF_PICTURES_FOLDER) + "/" + report;
    std::filesystem::remove_all(kept);
    ASSERT_TRUE(ForceDirectories(kept));
    std::filesystem::copy_file(pdf, kept + "/" + report + ".pdf");
    std::filesystem::copy_file(pages, kept + "/" + report + ".kuvp");
    Tool(std::string(KUVPAGES_PATH) + " " + pages + " --png " + kept + " --ppi 96");
    // A reader's viewer draws the faces its own rules give for the names the
    // PDF references; here those of the host, to compare placement alone.
    Tool("FONTCONFIG_FILE=" + ServedFontRules() + " pdftoppm -r 96 -png " + pdf + " " + kept + "/pdf");
    const int count = test::PdfPages(info);
    ASSERT_GE(count, 1);
    const int digits = int(std::to_string(count).size());
    for (int page = 1; page <= count; ++page) {
      char replay[32], drawn[32];
      std::snprintf(replay, sizeof replay, "/page-%03d.png", page);
      std::snprintf(drawn, sizeof drawn, "/pdf-%0*d.png", digits, page);
      auto a = TCairoDC::LoadPng(kept + replay), b = TCairoDC::LoadPng(kept + drawn);
      EXPECT_LE(std::abs(a->Width() - b->Width()), 1);
      EXPECT_LE(std::abs(a->Height() - b->Height()), 1);
      const TPictureDistance d = Distance(*a, *b);
      // The PDF places its texts on the replay's pixels; what remains is the
      // glyphs' own drawing (hinted in the replay, not by poppler).
      std::cout << report << " page " << page << ": mean " << d.Mean << ", worst 16x16 tile " << d.WorstTile << " at ("
                << d.WorstX << ", " << d.WorstY << ")\n";
      EXPECT_LE(d.Mean, 4) << report << " page " << page << ": a page apart from its replay";
      EXPECT_LE(d.WorstTile, 32) << report << " page " << page << ": a tile apart from its replay at (" << d.WorstX
                                 << ", " << d.WorstY << ")";
    }
  }
};

// One test, so that the set-up of the host's folder is paid once.
TEST_F(ReportPdf, SampleReportsMatchTheReplayAndAnEmptyResultIsValid) {
  CheckReport("clientes_por_uf", kClientes, "Clientes por UF");
  CheckReport("vendas_por_uf", kVendasPorUf, "Vendas por UF");
  CheckReport("regioes_paisagem", kRegioes, std::string("Faturamento por região"_w));  // landscape, a chart picture
  const std::string empty = folder_ + "/empty.pdf";
  HostRun run = System(std::string("--lib ") + RENDERTEST_PATH + " call rendertest.pdf REPORT=clientes_por_uf UF=XX" +
                       " --save DATA=" + empty);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(Tool("qpdf --check " + empty).find("No syntax or stream encoding errors"), std::string::npos);
  EXPECT_EQ(test::PdfPages(Tool("pdfinfo " + empty)), 1);
}

// The native pages drawn at a reader's densities look alike: every text's
// ink ends inside the body at each density, and lies where the same text
// lies at 96 pixels per inch, to within the pixels a glyph's own hinting
// moves its edge. The first page of a text flow whose lines run the body's
// whole width, of record flows in columns and of a cross table.
TEST_F(ReportPdf, NativePagesDrawAlikeAtEveryDensity) {
  ASSERT_TRUE(LoadPageFontRules(ServedFontRules()));
  for (const auto& [name, guid] : {std::pair{"texto_longo", "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E11}"},
                                   std::pair{"clientes_por_uf", "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E10}"},
                                   std::pair{"vendas_mensais", "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E13}"}}) {
    SCOPED_TRACE(name);
    const std::string pages = folder_ + "/" + name + ".kuvp";
    ASSERT_EQ(Process(std::string("CATALOG_GUID=") + guid, pages).code, 0);
    TGmPageList list;
    ReadPages(pages, list);
    TGmPage& page = list.Page(1);
    const double bodyRight = test::BodyRight(list, page);
    const std::vector<test::TTextInk> reference = test::TextInk(page, 1, list.Count(), test::kCheckPpi);
    ASSERT_GT(reference.size(), 20u);
    for (const int32_t ppi : {72, 144, 192}) {
      const std::vector<test::TTextInk> inks = test::TextInk(page, 1, list.Count(), ppi);
      ASSERT_EQ(inks.size(), reference.size()) << ppi << " ppi";
      const double scale = double(ppi) / test::kCheckPpi;
      int32_t worst = 0;
      for (size_t i = 0; i < inks.size(); ++i) {
        const TRect& ink = inks[i].Ink;
        const TRect& at96 = reference[i].Ink;
        const std::string text = Cp1252ToUtf8(dynamic_cast<TGmBaseTextObject&>(page.Object(inks[i].Object)).Text());
        EXPECT_LE(ink.Right, std::ceil(bodyRight * ppi) + 1) << ppi << " ppi: \"" << text << "\" runs past the body";
        for (const auto& [edge, edge96] : {std::pair{ink.Left, at96.Left}, std::pair{ink.Right, at96.Right}}) {
          const int32_t off = int32_t(std::lround(std::abs(edge - edge96 * scale)));
          worst = std::max(worst, off);
          EXPECT_LE(off, 3) << ppi << " ppi: \"" << text << "\" from " << ink.Left << " to " << ink.Right
                            << ", at 96 ppi from " << at96.Left << " to " << at96.Right;
        }
      }
      std::cout << name << " at " << ppi << " ppi: the farthest edge " << worst << " pixels from where 96 ppi puts it\n";
    }
  }
}

// The sample reports of the catalogue that lay out pages, each with whether
// its body holds only tables, which the spreadsheet output needs, and
// whether it runs in HTML and the spreadsheet format beside the native
// pages and the PDF (the text that fills the page limit costs half a
// minute a format and shows no more there).
struct TSampleReport {
  const char* Name;
  const char* Guid;
  bool Sheet;
  bool Formats = true;
};
const TSampleReport kSampleReports[] = {
    {"amostra_cabecalho", "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E01}", false},
    {"amostra_tabelas", "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E02}", false},
    {"amostra_subpagina", "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E03}", false},
    {"clientes_por_uf", "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E10}", false},
    {"texto_longo", "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E11}", false, false},
    {"vendas_por_uf", "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E12}", true},
    {"vendas_mensais", "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E13}", true},
    {"grafico_vendas", "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E20}", false},
    {"grafico_pizza", "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E21}", false},
    {"grafico_linha", "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E22}", false},
    {"regioes_paisagem", "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E30}", false},
    {"planilha_vendas", "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E40}", true},
    {"planilha_grafico", "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E41}", false},
};

// Pages checked: all of them, but of the one text that fills the page
// limit only the first two and the last (the five hundred pages of the same
// text flow would cost the suite a minute and show nothing more).
bool IsPageChecked(const std::string& report, int32_t page, int32_t count) {
  return report != "texto_longo" || page <= 2 || page == count;
}

// The sample whose numbers are checked in the reader's form in every
// output: its sums run into the thousands.
constexpr const char* kLocaleSample = "vendas_por_uf";

// The sample whose text flow shows a sum in the thousands beside its tables.
constexpr const char* kFlowSample = "amostra_subpagina";

// A number in the thousands with two decimals as a reader in Brazil reads
// it ("1.090,56"), else as the C locale writes it ("1,090.56").
std::regex GroupedNumber(bool brazilian) {
  return std::regex(brazilian ? R"(\b\d{1,3}(\.\d{3})+,\d{2}\b)" : R"(\b\d{1,3}(,\d{3})+\.\d{2}\b)");
}

void ExpectNumbersInForm(const std::string& shown, bool brazilian, const std::string& where) {
  EXPECT_TRUE(std::regex_search(shown, GroupedNumber(brazilian))) << where << ": no number in the locale's form";
  EXPECT_FALSE(std::regex_search(shown, GroupedNumber(!brazilian))) << where << ": a number in the other form";
}

std::string BoxTexts(const std::vector<std::vector<test::TShownBox>>& pages) {
  std::string texts;
  for (const auto& page : pages)
    for (const test::TShownBox& box : page) texts += box.Text + "\n";
  return texts;
}

class SampleReports : public ReportPdf {
 protected:
  void TearDown() override {
    serve_.reset();
    ReportPdf::TearDown();
  }
  // The samples' runs go to one served host of the test's folder, so that
  // each run pays for its report and not for a host's start. As the host
  // processes of the command line here, it runs without the leak check at
  // its exit (the served suites check that).
  void Serve() {
    settings_ = ReadFileBytes(folder_ + "/kuvserver.ini");
    WriteFileAtomic(folder_ + "/kuvserver.ini", settings_ + "[SERVER]\r\nPORT=0\r\n");
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = asan ? asan : "";
    setenv("ASAN_OPTIONS", ((options.empty() ? "" : options + ":") + "detect_leaks=0").c_str(), 1);
    serve_ = std::make_unique<TServeProcess>(std::string(KUVHOST_PATH) + " " + SystemLib() + "--lib " + KUVREPORTS_PATH,
                                             folder_);
    asan ? setenv("ASAN_OPTIONS", options.c_str(), 1) : unsetenv("ASAN_OPTIONS");
    address_ = serve_->Address();
    ASSERT_NE(address_, "") << ReadFileBytes(folder_ + "/serve.err");
  }
  // Stopped, not killed, and the settings are the test's own again.
  void StopServing() {
    EXPECT_EQ(serve_->Stop(), 0) << ReadFileBytes(folder_ + "/serve.err");
    serve_.reset();
    WriteFileAtomic(folder_ + "/kuvserver.ini", settings_);
  }
  // A served run of "reports.process" in the format ("" the native pages),
  // its DATA written to the file; a failure's text in err.
  HostRun Served(const std::string& guid, const std::string& format, const std::string& file) {
    std::vector<std::string> names = {"CATALOG_GUID"};
    std::vector<Variant> values = {Variant(guid)};
    if (!format.empty()) {
      names.push_back("REPORT_FORMAT");
      values.emplace_back(format);
    }
    try {
      std::unique_ptr<TkuvClientRecordset> rows = KuvCall("kuvreports.reports.process", names, values, address_);
      rows->First();
      WriteFileAtomic(file, rows->GetValue("DATA").ToString());
      return {0, "", ""};
    } catch (const std::exception& e) {
      return {1, "", e.what()};
    }
  }
  // The native pages: their texts checked and their pictures compared;
  // answers each page's text boxes, and each page's body right edge in
  // inches into bodyRights.
  std::vector<std::vector<test::TShownBox>> CheckNativePages(const std::string& report, const std::string& file,
                                                             std::vector<double>& bodyRights) {
    TGmPageList pages;
    ReadPages(file, pages);
    std::vector<std::vector<test::TShownBox>> boxes;
    for (int32_t n = 1; n <= pages.Count(); ++n) {
      bodyRights.push_back(test::BodyRight(pages, pages.Page(n)));
      if (!IsPageChecked(report, n, pages.Count())) {
        boxes.emplace_back();
        continue;
      }
      char name[64];
      std::snprintf(name, sizeof name, "%s-%03d", report.c_str(), n);
      test::SteadyRunStamp(pages.Page(n));
      std::unique_ptr<TCairoDC> drawn = RasterizePage(pages.Page(n), test::kCheckPpi);
      boxes.push_back(test::CheckPageTexts(pages.Page(n), *drawn, n, pages.Count(), bodyRights.back(), name));
      test::ExpectPageLikeGreyReference(*drawn, std::string(E2E_TESTDATA "/sample_pages/") + name + ".png", name);
    }
    return boxes;
  }

 private:
  std::unique_ptr<TServeProcess> serve_;
  std::string address_;
  std::string settings_;  // the test's own server settings
};

// One test, so that the host's folder is set up and the host started once;
// the LOCALE=C run is a host process of its own (the display locale is read
// once a process). The reference pictures are drawn
// again (after a change of what pages look like, checked by eye) with
//   KUV_WRITE_REFERENCES=1 build/test/tests/e2e/report_pdf_e2e_test --gtest_filter='SampleReports.*'
// from the checkout's top folder.
TEST_F(SampleReports, EverySampleInEveryFormatShowsEveryTextWhole) {
  // The pages are drawn here as a viewer beside the host draws them.
  ASSERT_TRUE(LoadPageFontRules(ServedFontRules()));
  ASSERT_NO_FATAL_FAILURE(Serve());
  for (const TSampleReport& sample : kSampleReports) {
    const std::string name = sample.Name, guid = sample.Guid, base = folder_ + "/" + name;
    SCOPED_TRACE(name);
    HostRun run = Served(guid, "", base + ".kuvp");
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<double> bodyRights;
    const std::vector<std::vector<test::TShownBox>> boxes = CheckNativePages(name, base + ".kuvp", bodyRights);

    run = Served(guid, "pdf", base + ".pdf");
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string words = Tool("pdftotext -bbox " + base + ".pdf -");
    const std::vector<test::TPdfWord> pdfWords = test::ReadPdfWords(words);
    EXPECT_EQ(pdfWords.empty(), false);
    size_t pdfPages = 0;
    for (size_t at = words.find("<page "); at != std::string::npos; at = words.find("<page ", at + 1)) ++pdfPages;
    EXPECT_EQ(pdfPages, boxes.size());
    test::CheckPdfWords(pdfWords, boxes, name);
    test::CheckPdfWordsInsideBodies(pdfWords, bodyRights, name);
    if (name == kLocaleSample) {
      ExpectNumbersInForm(BoxTexts(boxes), true, "native pages");
      ExpectNumbersInForm(words, true, "PDF");
    }
    if (name == kFlowSample) {
      // A text flow's field reads as the tables beside it do.
      const std::string text = Tool("pdftotext " + base + ".pdf -");
      EXPECT_TRUE(std::regex_search(text, std::regex(R"(Vendas da categoria [^:\n]+: \d{1,3}(\.\d{3})*,\d{2}\n)")))
          << text;
    }
    if (!sample.Formats) continue;

    run = Served(guid, "html", base + ".html");
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string html = ReadFileBytes(base + ".html");
    for (const char* macro : {"{PAGE}", "{NUMPAGES}", "{DATE}", "{TIME}"})
      EXPECT_EQ(html.find(macro), std::string::npos) << macro << " left in the HTML";
    if (name == kLocaleSample) ExpectNumbersInForm(html, true, "HTML");

    run = Served(guid, "xls", base + ".xls");
    if (sample.Sheet) {
      EXPECT_EQ(run.code, 0) << run.err;
    } else {
      EXPECT_NE(run.err.find("Error rendering:Invalid class typecast"), std::string::npos) << run.err;
    }
  }

  StopServing();

  // The C locale, set in the host's settings, gives the numbers back their point.
  WriteFileAtomic(folder_ + "/kuvserver.ini", ReadFileBytes(folder_ + "/kuvserver.ini") + "[SERVER]\r\nLOCALE=C\r\n");
  const std::string c = folder_ + "/c_locale.pdf";
  HostRun run = Process("CATALOG_GUID=" + std::string(kVendasPorUf) + " REPORT_FORMAT=pdf", c);
  ASSERT_EQ(run.code, 0) << run.err;
  ExpectNumbersInForm(Tool("pdftotext " + c + " -"), false, "PDF under LOCALE=C");
}

}  // namespace
}  // namespace kuv
