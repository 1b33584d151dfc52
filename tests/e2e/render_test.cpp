// Reports end to end: rendered by the document renderer through kuvhost
// into the native page stream, then read back. For "clientes_por_uf" the
// header carries the frame settings of the account's settings file, the
// parameter block and the page numbers; the navigation tree a group node
// per state; the data kept in the container equals hand-written SQL as
// sets. The sales tables print the totals that SQL sums, and the monthly
// cross table pages its twelve months five at a time. Pictures equal their
// references within a tolerance (fixed clock; the font rules installed
// beside the programs, as an operator runs them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "platform/config/registry.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/libreoffice_picture_for_tests.h"
#include "platform/text/cp1252.h"
#include "reports/rendering/md_preview.h"
#include "reports/rendering/pages/gm_page.h"
#include "reports/rendering/pages/gm_text_objects.h"
#include "tests/e2e/kuvhost_fixture.h"

namespace kuv {
namespace {

using TRows = std::multiset<std::string>;

// A value as the comparison sees it: numbers to ten significant digits.
std::string Text(const Variant& value) {
  if (value.IsNull() || value.IsEmpty()) return "";
  if (!value.IsNumeric()) return value.ToString();
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", value.ToDouble());
  return buffer;
}

// The rows of a nested recordset: the named field, then the last one.
void AddNestedRows(TkuvRecordset& rows, const std::string& nested, const std::string& field, TRows& into) {
  std::unique_ptr<TkuvRecordset> inner = rows.GetNestedRecordset(nested);
  ASSERT_NE(inner, nullptr) << nested;
  for (inner->First(); !inner->Eof(); inner->Next())
    into.insert(Text(inner->GetValue(field)) + "|" + Text(inner->GetValueByIndex(inner->FieldCount() - 1)) + "|");
}

// The rows of the recordset, or of its nested queries, that hold a state and
// a situation: state, situation, then the last field's value.
// The captions among wanted of each column of each page of a `kuvpages
// --dump`, top to bottom; a column is keyed by its page and its boxes' left.
std::map<std::string, std::vector<std::string>> ColumnCaptions(const std::string& dump,
                                                               const std::set<std::string>& wanted) {
  std::map<std::string, std::vector<std::pair<double, std::string>>> placed;
  std::istringstream lines(dump);
  std::string line, page;
  while (std::getline(lines, line)) {
    if (line.starts_with("page ")) page = line.substr(0, line.find(':'));
    double left = 0, top = 0;
    char caption[64] = {};
    if (std::sscanf(line.c_str(), "  textbox at %lf,%lf to %*f,%*f \"%63[^\"]\"", &left, &top, caption) == 3 &&
        wanted.count(caption))
      placed[page + " x " + std::to_string(std::lround(left))].emplace_back(top, caption);
  }
  std::map<std::string, std::vector<std::string>> columns;
  for (auto& [column, boxes] : placed) {
    std::sort(boxes.begin(), boxes.end());
    for (const auto& box : boxes) columns[column].push_back(box.second);
  }
  return columns;
}

void ChartRows(TkuvRecordset& rows, TRows& into) {
  const int32_t uf = rows.FieldIndex("CLIENTE_UF"), situation = rows.FieldIndex("VENDA_SITUACAO");
  for (rows.First(); !rows.Eof(); rows.Next()) {
    if (uf >= 0 && situation >= 0) {
      into.insert(Text(rows.GetValueByIndex(uf)) + "|" + Text(rows.GetValueByIndex(situation)) + "|" +
                  Text(rows.GetValueByIndex(rows.FieldCount() - 1)) + "|");
      continue;
    }
    for (int32_t i = 0; i < rows.FieldCount(); ++i)
      if (rows.FieldDef(i).Name().find("SUBRS_") != std::string::npos)
        ChartRows(*rows.GetNestedRecordset(rows.FieldDef(i).Name()), into);
  }
}

// 2026-03-14 09:30, days since 1899-12-30.
constexpr const char* kFixedNow = "46095.395833333333";

class RenderReport : public KuvSystem {
 protected:
  void SetUp() override {
    KuvSystem::SetUp();
    InstallMetadata(MDMETA_FOLDER);
    InstallReportSamples();
    registry_ = folder_ + "/registry";
    setenv("KUV_REGISTRY_FILE", registry_.c_str(), 1);
    setenv("KUV_TEST_NOW", kFixedNow, 1);
  }
  void TearDown() override {
    unsetenv("KUV_REGISTRY_FILE");
    unsetenv("KUV_TEST_NOW");
    KuvSystem::TearDown();
  }
  void Setting(const std::string& name, const std::string& value) {
    TRegistry registry(registry_);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Quillomar\\Ferlund\\Settings", true));
    registry.WriteString(name, value);
  }
  // Renders the report into the file; answers the host's run.
  HostRun Render(const std::string& file, const std::string& inputs) {
    return System(std::string("--lib ") + RENDERTEST_PATH + " call rendertest.gmprint " + inputs + " --save DATA=" +
                  file);
  }
  std::string Pages(const std::string& args) {
    const std::string out = folder_ + "/pages.out";
    const std::string command = std::string(KUVPAGES_PATH) + " " + args + " >" + out + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << Slurp(out);
    return Slurp(out);
  }
  // The rows of a select as the host prints them (UTF-8): a heading and its
  // rule, one padded line per row with " | " between cells, then the count.
  // Cells are trimmed and numbers written as Text writes them.
  TRows Select(const std::string& select) {
    HostRun r = Host("script QUILLOMAR \"" + select + "\"");
    EXPECT_EQ(r.code, 0) << r.err;
    TRows rows;
    std::istringstream lines(r.out);
    std::string line;
    for (int32_t n = 0; std::getline(lines, line); ++n) {
      if (n < 2 || line.empty() || line.ends_with(" rows)")) continue;
      std::string row;
      size_t start = 0;
      for (size_t bar; start <= line.size(); start = bar + 3) {
        bar = line.find(" | ", start);
        if (bar == std::string::npos) bar = line.size();
        std::string cell = Utf8ToCp1252(line.substr(start, bar - start));
        cell.erase(cell.find_last_not_of(' ') + 1);
        char* end = nullptr;
        const double number = std::strtod(cell.c_str(), &end);
        row += (!cell.empty() && *end == 0 ? Text(Variant(number)) : cell) + "|";
      }
      rows.insert(row);
    }
    return rows;
  }

  // The container's pages, as the report's reader sees them.
  static std::unique_ptr<Reports::TMDPreview> LoadPages(const std::string& file) {
    auto preview = std::make_unique<Reports::TMDPreview>();
    TMemoryStream container(ReadFileBytes(file));
    preview->LoadFromStream(container);
    return preview;
  }
  static std::vector<std::string> PageTexts(Reports::TMDPreview& preview, int32_t page) {
    std::vector<std::string> texts;
    TGmPage& p = preview.Page(page);
    for (int32_t i = 0; i < p.ObjectCount(); ++i)
      if (auto* text = dynamic_cast<TGmBaseTextObject*>(&p.Object(i)); text && !text->Text().empty())
        texts.push_back(text->Text());
    return texts;
  }
  // Page n of the report, as kuvpages draws it, against its reference
  // picture (checked by eye once; KUV_WRITE_REFERENCES=1 writes it again).
  void ExpectPageLikeReference(const std::string& file, int32_t page, const std::string& reference,
                               int64_t tolerance) {
    const std::string pictures = folder_ + "/png";
    ASSERT_TRUE(ForceDirectories(pictures));
    Pages(file + " --png " + pictures);
    char name[32];
    std::snprintf(name, sizeof name, "/page-%03d.png", page);
    auto actual = TCairoDC::LoadPng(pictures + name);
    const std::string path = std::string(E2E_TESTDATA) + "/" + reference;
    if (std::getenv("KUV_WRITE_REFERENCES")) actual->SavePng(path);
    auto expectedPicture = TCairoDC::LoadPng(path);
    ASSERT_EQ(actual->Width(), expectedPicture->Width());
    ASSERT_EQ(actual->Height(), expectedPicture->Height());
    int64_t differing = 0;
    for (int y = 0; y < actual->Height(); ++y)
      for (int x = 0; x < actual->Width(); ++x) differing += actual->GetPixel(x, y) != expectedPicture->GetPixel(x, y);
    EXPECT_LT(differing, tolerance) << pictures << name;
  }

  std::string registry_;
};

TEST_F(RenderReport, ClientesPorUfThroughTheHost) {
  // The operator's sample (2,000 sales), whose records fill columns over pages.
  WriteFileAtomic(folder_ + "/kuvserver.ini", "");
  Setting("Cabecalho", "1");
  Setting("txtCabecalho", std::string("Quillomar Comércio Ltda"_w));
  Setting("ImprimeLogo", "SIM");
  Setting("LOGO", "logo.png");
  const std::string file = folder_ + "/out.gmprint";
  HostRun run = Render(file, "REPORT=clientes_por_uf UF=SP");
  ASSERT_EQ(run.code, 0) << run.err;

  const std::string dump = Pages(file + " --dump");
  // kuvpages prints UTF-8.
  EXPECT_NE(dump.find("\"pág. 1/"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"UF:\""), std::string::npos) << "the parameter block";
  EXPECT_NE(dump.find("\"Quillomar Comércio Ltda\""), std::string::npos) << "the custom header line";
  EXPECT_NE(dump.find("\"Clientes por UF\""), std::string::npos) << "the title";
  EXPECT_NE(dump.find("\"Fim do relatório de clientes."), std::string::npos) << "the end text, a line one text";
  EXPECT_NE(dump.find("\"SP\" page 1 y "), std::string::npos) << "the state's group node";
  EXPECT_NE(dump.find(" kind 2\n"), std::string::npos) << "a group node";
  // No record is split across columns or pages: each column holds whole
  // records of its flow, "Nome:" over "Total:", "Produto:" over "Quantidade:".
  const auto columns = ColumnCaptions(dump, {"Nome:", "Total:", "Produto:", "Quantidade:"});
  EXPECT_GE(columns.size(), 2u) << "records in columns over pages";
  for (const auto& [column, captions] : columns)
    for (size_t i = 0; i < captions.size(); i += 2)
      EXPECT_TRUE(i + 1 < captions.size() &&
                  (captions[i] == "Nome:" ? captions[i + 1] == "Total:"
                                          : captions[i] == "Produto:" && captions[i + 1] == "Quantidade:"))
          << column << ": a record split at " << captions[i];

  // The data the container keeps: the state groups, and below each its
  // customers with their sales and the products sold there with their
  // quantities, as SQL counts them.
  std::unique_ptr<Reports::TMDPreview> preview = LoadPages(file);
  auto* view = dynamic_cast<TkuvCustomMethodView*>(preview->GetData());
  ASSERT_NE(view, nullptr);
  TkuvRecordset& groups = *view->GetRecordset();
  TRows states, customers, products;
  for (groups.First(); !groups.Eof(); groups.Next()) {
    states.insert(groups.GetValue("CLIENTE_UF").ToString() + "|");
    AddNestedRows(groups, "ROOTXSUBRS_0", "CLIENTE_NOME", customers);
    AddNestedRows(groups, "ROOTXSUBRS_3", "PRODUTO_NOME", products);
  }
  const std::string sold = " from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE join PRODUTO p on p.PRODUTO = "
                           "v.PRODUTO where v.SITUACAO <> 'Cancelada' and c.UF = 'SP'";
  EXPECT_EQ(states, Select("select distinct c.UF" + sold));
  EXPECT_EQ(customers, Select("select c.NOME, sum(v.VALOR)" + sold + " group by c.CLIENTE, c.NOME"));
  EXPECT_EQ(products, Select("select p.NOME, sum(v.QUANTIDADE)" + sold + " group by p.NOME"));

  // The query time in the header may differ by a digit.
  ExpectPageLikeReference(file, 1, "clientes_por_uf-1.png", 400);
}

// "texto_longo": its text fills exactly the report's 500 pages, so the page
// limit (500) is not passed and no notice page follows; every word of the
// text is placed once.
TEST_F(RenderReport, TextoLongoFillsItsFiveHundredPages) {
  const std::string file = folder_ + "/longo.gmprint";
  HostRun run = Render(file, "REPORT=texto_longo");
  ASSERT_EQ(run.code, 0) << run.err;
  std::unique_ptr<Reports::TMDPreview> preview = LoadPages(file);
  ASSERT_EQ(preview->PageCount(), 500);
  auto count = [](const std::string& text, const std::string& word) {
    int64_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
  };
  int64_t placed = 0;
  for (int32_t page = 1; page <= preview->PageCount(); ++page)
    for (const std::string& text : PageTexts(*preview, page)) {
      EXPECT_EQ(text.find("IMPORTANTE:"), std::string::npos) << "page " << page;
      placed += count(text, "relatorio");
    }
  EXPECT_EQ(placed, count(ReadFileBytes(folder_ + "/reports/texto_longo.xml"), "relatorio"));
}

// The digits of a formatted number, whatever its separators; decimals
// places after the point.
double FormattedNumber(const std::string& text, int32_t decimals) {
  std::string digits;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') digits += c;
  return std::strtod(digits.c_str(), nullptr) / std::pow(10, decimals);
}

TEST_F(RenderReport, SalesTablesThroughTheHost) {
  // "vendas_por_uf": each break total names the customer or the state it
  // closes, and the two numbers after it (quantity, value) are the sums SQL
  // makes for that customer or state; those after "Total Geral" are the
  // sums over all sales.
  const std::string file = folder_ + "/vendas.gmprint";
  HostRun run = Render(file, "REPORT=vendas_por_uf");
  ASSERT_EQ(run.code, 0) << run.err;
  std::unique_ptr<Reports::TMDPreview> preview = LoadPages(file);
  TRows breakTotals, grandTotals;
  for (int32_t page = 1; page <= preview->PageCount(); ++page) {
    const std::vector<std::string> texts = PageTexts(*preview, page);
    for (size_t i = 0; i + 2 < texts.size(); ++i) {
      if (!texts[i].starts_with("Total ")) continue;
      const std::string sums = Text(Variant(FormattedNumber(texts[i + 1], 0))) + "|" +
                               Text(Variant(FormattedNumber(texts[i + 2], 2))) + "|";
      if (texts[i] == "Total Geral") grandTotals.insert(sums);
      else breakTotals.insert(texts[i] + "|" + sums);
    }
  }
  const std::string sold = " from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE where v.SITUACAO <> 'Cancelada'";
  TRows expected =
      Select("select 'Total de ' || c.NOME, sum(v.QUANTIDADE), sum(v.VALOR)" + sold + " group by c.UF, c.NOME");
  expected.merge(Select("select 'Total de ' || c.UF, sum(v.QUANTIDADE), sum(v.VALOR)" + sold + " group by c.UF"));
  EXPECT_EQ(breakTotals, expected);
  EXPECT_EQ(grandTotals, Select("select sum(v.QUANTIDADE), sum(v.VALOR)" + sold));
  // Breaks, totals, progress bars and sparklines on the first page.
  ExpectPageLikeReference(file, 1, "vendas_por_uf-1.png", 400);

  // "vendas_mensais": every block of rows goes over three pages, months 1
  // to 5, 6 to 10, then 11 and 12.
  const std::string monthly = folder_ + "/mensais.gmprint";
  run = Render(monthly, "REPORT=vendas_mensais");
  ASSERT_EQ(run.code, 0) << run.err;
  preview = LoadPages(monthly);
  ASSERT_GT(preview->PageCount(), 0);
  EXPECT_EQ(preview->PageCount() % 3, 0);
  const std::vector<std::string> months[] = {{"1", "2", "3", "4", "5"}, {"6", "7", "8", "9", "10"}, {"11", "12"}};
  for (int32_t page = 1; page <= preview->PageCount(); ++page) {
    std::vector<std::string> shown;
    for (const std::string& text : PageTexts(*preview, page))
      if (text.size() <= 2 && std::all_of(text.begin(), text.end(), ::isdigit)) shown.push_back(text);
    EXPECT_EQ(shown, months[(page - 1) % 3]) << "page " << page;
  }
  ExpectPageLikeReference(monthly, 3, "vendas_mensais-3.png", 400);
}

// The chart samples through the host: each renders into pictures of its
// own; "grafico_vendas" keeps the sums SQL groups by state and situation,
// and its chart, taken from the page stream as an enhanced metafile, opens
// in LibreOffice Draw looking as our drawing of it.
TEST_F(RenderReport, ChartSamplesThroughTheHost) {
  const std::string pictures = folder_ + "/png";
  ASSERT_TRUE(ForceDirectories(pictures));
  for (const char* report : {"grafico_vendas", "grafico_pizza", "grafico_linha"}) {
    const std::string file = folder_ + "/" + report + ".gmprint";
    HostRun run = Render(file, std::string("REPORT=") + report);
    ASSERT_EQ(run.code, 0) << report << run.err;
    ASSERT_TRUE(ForceDirectories(pictures + "/" + report));
    Pages(file + " --png " + pictures + "/" + report);
    EXPECT_TRUE(FileExists(pictures + "/" + report + "/page-001.png")) << report;
  }

  Reports::TMDPreview preview;
  TMemoryStream container(ReadFileBytes(folder_ + "/grafico_vendas.gmprint"));
  preview.LoadFromStream(container);
  auto* view = dynamic_cast<TkuvCustomMethodView*>(preview.GetData());
  ASSERT_NE(view, nullptr);
  TRows sums;
  ChartRows(*view->GetRecordset(), sums);
  EXPECT_EQ(sums, Select("select c.UF, v.SITUACAO, sum(v.VALOR) from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE "
                         "where v.SITUACAO <> 'Cancelada' group by c.UF, v.SITUACAO"));

  TGmGraphicList& graphics = preview.Pages().Resources.Graphics;
  TMetafile* chart = nullptr;
  for (int32_t i = 0; i < graphics.Count() && !chart; ++i) chart = dynamic_cast<TMetafile*>(graphics.Get(i));
  ASSERT_NE(chart, nullptr) << "the chart's picture";
  test::ExpectLibreOfficeShowsWhatWeReplay(*chart);
}

}  // namespace
}  // namespace kuv
