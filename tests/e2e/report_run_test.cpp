// The report methods end to end. Through kuvhost as a process: the sample
// reports of the catalogue run by GUID into the native page stream, the
// positioned HTML (with a Chromium screenshot kept to look at) and raw
// data; an inline document, an empty result, "reports.prepare" and a
// refused document type. Over `kuvhost serve`: ana (USUARIOS) runs a
// catalogue report and gets the samples as PDF, an inline document with
// literal() is refused to her and runs for admin, a statement the database
// refuses is shown whole to admin only, and a run cancelled through the task
// list stops.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <tuple>
#include <regex>
#include <set>

#include "host/serve_process_for_tests.h"
#include "host/test_logins_for_tests.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "reports/rendering/md_preview.h"
#include "reports/rendering/pages/gm_page.h"
#include "reports/rendering/pages/gm_text_objects.h"
#include "server/common/remote/kuv_call.h"
#include "tests/e2e/kuvhost_reports_fixture.h"
#include "tests/e2e/pdf_checks_for_tests.h"

namespace kuv {
namespace {

const std::string kClientes = "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E10}";
const std::string kVendasPorUf = "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E12}";
const std::string kRegioes = "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E30}";
const std::string kCancelled("Relatório cancelado"_w);

std::string Programs() {
  std::string programs(KUVHOST_PATH);
  return programs.substr(0, programs.rfind('/') + 1);
}

void CopyFolder(const std::string& from, const std::string& to) {
  ASSERT_TRUE(ForceDirectories(to));
  for (const std::string& file : ListFiles(from, "*.*")) WriteFileAtomic(to + "/" + file, ReadFileBytes(from + "/" + file));
}

// An inline report of the customers per state under the condition (an
// attribute of the report's "condition" element) on the left member.
std::string InlineReport(const std::string& rightMember, const std::string& leftMember = "cliente.uf") {
  return "<definition><report guid=\"{T}\" description=\"Clientes\" universe=\"quillomar.mdu\"><conditions>"
         "<condition leftmember=\"" + leftMember + "\" compop=\"=\" rightmember=\"" + rightMember + "\"/></conditions>"
         "<page><headers/><bodytable><tr height=\"40\"><td width=\"100\"><flow><items>"
         "<item expression=\"cliente.uf\" exprtype=\"0\" caption=\"UF\"><pos left=\"3\" top=\"0\" width=\"80\" height=\"17\"/></item>"
         "<item expression=\"cliente.nome\" exprtype=\"0\" caption=\"Cliente\"><pos left=\"90\" top=\"0\" width=\"200\" height=\"17\"/></item>"
         "</items></flow></td></tr></bodytable></page></report></definition>";
}

// The texts of the pages of a native page stream, page by page.
std::vector<std::vector<std::string>> PageTexts(const std::string& stream, TGmExtPoint* firstPageSize = nullptr) {
  Reports::TMDPreview preview;
  TMemoryStream container(stream);
  preview.LoadFromStream(container);
  std::vector<std::vector<std::string>> pages;
  for (int32_t n = 1; n <= preview.PageCount(); ++n) {
    TGmPage& page = preview.Page(n);
    if (n == 1 && firstPageSize) *firstPageSize = page.PageSize(gmInches);
    std::vector<std::string>& texts = pages.emplace_back();
    for (int32_t i = 0; i < page.ObjectCount(); ++i)
      if (auto* text = dynamic_cast<TGmBaseTextObject*>(&page.Object(i)); text && !text->Text().empty())
        texts.push_back(text->Text());
  }
  return pages;
}

bool HasText(const std::vector<std::vector<std::string>>& pages, const std::string& text) {
  for (const auto& page : pages)
    if (std::find(page.begin(), page.end(), text) != page.end()) return true;
  return false;
}

class ReportRun : public KuvReports {
 protected:
  void SetUp() override {
    KuvReports::SetUp();
    setenv("KUV_REGISTRY_FILE", (folder_ + "/registry").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("KUV_REGISTRY_FILE");
    KuvReports::TearDown();
  }
  // A call of a report method; the output named saved goes to the file.
  HostRun Reports(const std::string& call, const std::string& saved = "", const std::string& file = "") {
    const std::string save = saved.empty() ? "" : " --save " + saved + "=" + file;
    return System(std::string("--lib ") + KUVREPORTS_PATH + " call kuvreports.reports." + call + save + " --out " +
                  folder_ + "/rows.rs");
  }
  // The outputs of the last call.
  std::unique_ptr<TkuvRecordset> Outputs() {
    auto rows = std::make_unique<TkuvRecordset>();
    TMemoryStream saved(ReadFileBytes(folder_ + "/rows.rs"));
    rows->LoadFromStream(saved, true);
    rows->First();
    return rows;
  }
  // Runs a report into the output named, answers its bytes.
  std::string Run(const std::string& inputs, const std::string& output = "DATA") {
    const std::string file = folder_ + "/report.out";
    std::filesystem::remove(file);
    HostRun run = Reports("process " + inputs, output, file);
    EXPECT_EQ(run.code, 0) << inputs << "\n" << run.err;
    return run.code == 0 ? ReadFileBytes(file) : std::string();
  }
  // The inputs of an inline report under the condition.
  std::string Inline(const std::string& rightMember) {
    const std::string file = folder_ + "/inline.xml";
    WriteFileAtomic(file, InlineReport(rightMember));
    return "REPORT_TYPE=mda.report --stream REPORT_SCHEMA=" + file;
  }
};

TEST_F(ReportRun, CatalogueReportsRenderIntoTheNativePageStream) {
  KeepLeakCheck();  // the reports library's graphics and fonts, freed at the host's exit
  const std::string clientes = Run("CATALOG_GUID=" + kClientes);
  EXPECT_EQ(Outputs()->GetValue("REPORT_FORMAT").ToString(), "gmprint");
  EXPECT_TRUE(Outputs()->GetValue("PARAMETERS").IsEmpty() || Outputs()->GetValue("PARAMETERS").IsNull());
  const auto pages = PageTexts(clientes);
  ASSERT_FALSE(pages.empty());
  EXPECT_TRUE(HasText(pages, "Cliente:")) << ::testing::PrintToString(pages[0]);

  const auto sales = PageTexts(Run("CATALOG_GUID=" + kVendasPorUf));
  EXPECT_GE(sales.size(), 2u) << "a table over several pages";

  TGmExtPoint size;
  const auto regioes = PageTexts(Run("CATALOG_GUID=" + kRegioes), &size);
  EXPECT_GT(size.X, size.Y) << "a landscape page";
  EXPECT_TRUE(HasText(regioes, std::string("Município:"_w))) << ::testing::PrintToString(regioes[0]);
}

TEST_F(ReportRun, HtmlOutputIsPositionedAndShowsInABrowser) {
  const std::string html = Run("CATALOG_GUID=" + kRegioes + " \"REPORT_FORMAT=HTML, raw\"", "RAW_DATA");
  EXPECT_EQ(Outputs()->GetValue("REPORT_FORMAT").ToString(), "gmprint") << "the native format name";
  ASSERT_TRUE(html.starts_with("<Html>\r\n<head>\r\n")) << html.substr(0, 200);
  EXPECT_TRUE(html.ends_with("  </body>\r\n</Html>\r\n"));
  EXPECT_NE(html.find(">Munic&iacute;pio:</Div>"), std::string::npos);
  EXPECT_NE(html.find("Faturamento por regi&atilde;o \x97 paisagem"), std::string::npos) << "the title";
  EXPECT_EQ(html.find("{NUMPAGES}"), std::string::npos);
  EXPECT_NE(html.find("color: #000080; "), std::string::npos) << "the navy captions";

  // The screenshot, kept to look at.
  const std::string page = folder_ + "/regioes.html";
  WriteFileAtomic(page, html);
  ASSERT_TRUE(ForceDirectories(REPORT_PICTURES));
  const std::string shot = std::string(REPORT_PICTURES) + "/regioes_paisagem-html.png";
  std::filesystem::remove(shot);
  const std::string chromium = "chromium --headless --no-sandbox --disable-gpu --no-first-run "
                               "--disable-background-networking --user-data-dir=" + folder_ + "/chromium "
                               "--window-size=1150,820 --screenshot=" + shot + " file://" + page + " >" + folder_ +
                               "/chromium.log 2>&1";
  ASSERT_EQ(std::system(chromium.c_str()), 0) << Slurp(folder_ + "/chromium.log");
  auto picture = TCairoDC::LoadPng(shot);
  ASSERT_EQ(picture->Width(), 1150);
  int64_t dark = 0;
  for (int y = 0; y < picture->Height(); ++y)
    for (int x = 0; x < picture->Width(); ++x) dark += (picture->GetPixel(x, y) & 0xFF) < 96;
  EXPECT_GT(dark, 2000) << "texts and lines drawn: " << shot;
}

TEST_F(ReportRun, RawInlineEmptyAndPreparedRuns) {
  KeepLeakCheck();  // the PDF writer's and the raw rows' paths
  // Raw: the native pages (a longer name is not "pdf"), named RAW_DATA.
  const std::string raw = Run("CATALOG_GUID=" + kClientes + " REPORT_FORMAT=Raw,pdfx", "RAW_DATA");
  EXPECT_FALSE(PageTexts(raw).empty());
  EXPECT_LT(Outputs()->FieldIndex("DATA"), 0) << "no DATA beside RAW_DATA";

  // Inline, with a condition no customer meets: one page, no rows.
  const std::string none = Run(Inline("'XX'"));
  const auto empty = PageTexts(none);
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_FALSE(HasText(empty, "Cliente:"));
  const std::string emptyPdf = Run(Inline("'XX'") + " REPORT_FORMAT=pdf");
  EXPECT_TRUE(emptyPdf.starts_with("%PDF-")) << emptyPdf.substr(0, 20);
  WriteFileAtomic(folder_ + "/empty.pdf", emptyPdf);
  EXPECT_EQ(std::system(("qpdf --check " + folder_ + "/empty.pdf >/dev/null").c_str()), 0);
  EXPECT_EQ(Outputs()->GetValue("REPORT_FORMAT").ToString(), "gmprint");
  EXPECT_TRUE(HasText(PageTexts(Run(Inline("'SP'"))),
                      "Cliente:"));

  // Prepare: the catalogue's type and name, nothing for an inline document.
  const std::string prompt = folder_ + "/prompt.mdpi";
  ASSERT_EQ(Reports("prepare CATALOG_GUID=" + kClientes, "PARAMETERS", prompt).code, 0);
  std::unique_ptr<TkuvRecordset> prepared = Outputs();
  EXPECT_EQ(prepared->GetValue("REPORT_TYPE").ToString(), "mda.report");
  EXPECT_EQ(prepared->GetValue("SCHEMA_NAME").ToString(), "clientes_por_uf");
  EXPECT_EQ(prepared->GetValue("UNIVERSE_NAME").ToString(), "quillomar.mdu");
  EXPECT_EQ(ReadFileBytes(prompt).substr(0, 4), "MDPI");
  HostRun inlinePrepared = Reports("prepare " + Inline("'SP'"));
  ASSERT_EQ(inlinePrepared.code, 0) << inlinePrepared.err;
  EXPECT_EQ(Outputs()->GetValue("SCHEMA_NAME").ToString(), "");
  EXPECT_EQ(Outputs()->GetValue("REPORT_TYPE").ToString(), "");

  // A catalogue document keeps its own type whatever REPORT_TYPE says; an
  // inline one of another type is refused.
  EXPECT_FALSE(PageTexts(Run("CATALOG_GUID=" + kClientes + " REPORT_TYPE=mda.cube")).empty());
  HostRun other = Reports("process REPORT_TYPE=mda.outro REPORT_SCHEMA=x");
  EXPECT_EQ(other.code, 1);
  EXPECT_EQ(other.err, "Tipo de documento não suportado:mda.outro\n");
}

// What a user reads when the report cannot run: the report not found, a
// definition cut short, a prompt value longer than its attribute (named,
// without the database's words or its SQL).
TEST_F(ReportRun, ErrorsSayWhatIsWrongInTheUsersWords) {
  for (const std::string guid : {"{00000000-0000-0000-0000-000000000000}", "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E10}XY"}) {
    HostRun run = Reports("process CATALOG_GUID=" + guid);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "Relatório não encontrado: " + guid + "\n");
  }

  const std::string whole = InlineReport("'SP'");
  WriteFileAtomic(folder_ + "/cut.xml", whole.substr(0, whole.size() / 2));
  HostRun cut = Reports("process REPORT_TYPE=mda.report --stream REPORT_SCHEMA=" + folder_ + "/cut.xml");
  EXPECT_EQ(cut.code, 1);
  EXPECT_TRUE(cut.err.starts_with("Definição de relatório inválida: ")) << cut.err;

  auto prompted = [&](const std::string& uf) {
    const std::string model = RowsetFile("model", {{"uf", kuvftString, 8}}, {{Variant(uf)}});
    return Reports("process " + Inline("prompt(':uf')") + " --rowset PARAMETERS_MODEL=" + model, "DATA",
                   folder_ + "/prompted.out");
  };
  HostRun fits = prompted("RJ");
  ASSERT_EQ(fits.code, 0) << fits.err;
  const auto pages = PageTexts(ReadFileBytes(folder_ + "/prompted.out"));
  EXPECT_TRUE(HasText(pages, "RJ"));
  EXPECT_FALSE(HasText(pages, "SP")) << "the prompt's value filters";
  HostRun tooLong = prompted("RJX");
  EXPECT_EQ(tooLong.code, 1);
  EXPECT_EQ(tooLong.err, "O valor do parâmetro \"cliente.uf\" tem mais de 2 caracteres\n");
}

// ---- over kuvhost serve ------------------------------------------------------------------------

// A report table with a rank and a running sum of its measure, run as an
// operator installs the programs: every output shows both columns, in the
// rank's order, as SQL's window functions give them.
class ReportTableOutputs : public KuvReports {
 protected:
  std::string Run(const std::string& format) {
    std::string text = ReadFileBytes(folder_ + "/reports/margem_por_uf.xml");
    const std::string measure = "<item expression=\"faturamento\"";
    const std::string item = "<item expression=\"%s\" exprtype=\"1\" displayformat=\"%s\" caption=\"%s\">"
                             "<pos left=\"0\" top=\"0\" width=\"90\" height=\"18\"/></item>";
    std::string added;
    for (const auto& [expression, mask, caption] : {std::tuple("rank(faturamento)", "0", "Posicao"),
                                                    std::tuple("rsum(faturamento)", "0.00", "Acumulado")}) {
      char text_of_item[300];
      std::snprintf(text_of_item, sizeof text_of_item, item.c_str(), expression, mask, caption);
      added += text_of_item;
    }
    text.insert(text.find(measure), added);
    const std::string money = "displayformat=\"#,##0.00\"";
    text.replace(text.find(money), money.size(), "displayformat=\"0.00\"");
    WriteFileAtomic(folder_ + "/ranked.xml", text);
    const std::string out = folder_ + "/ranked.out";
    std::filesystem::remove(out);
    HostRun run = System(std::string("--lib ") + KUVREPORTS_PATH + " call kuvreports.reports.process " +
                         "REPORT_TYPE=mda.report --stream REPORT_SCHEMA=" + folder_ + "/ranked.xml \"REPORT_FORMAT=" +
                         format + "\" --save " + (format.find("raw") == std::string::npos ? "DATA=" : "RAW_DATA=") +
                         out);
    EXPECT_EQ(run.code, 0) << run.err;
    return ReadFileBytes(out);
  }
  // Each state's texts as the table shows them: state, rank, running sum, sales.
  std::vector<std::vector<std::string>> Expected() {
    HostRun sql = Host("script QUILLOMAR " + ShellWord(
        "select c.UF, rank() over (order by sum(v.VALOR) desc), sum(sum(v.VALOR)) over (order by sum(v.VALOR) desc), "
        "sum(v.VALOR) from VENDA v join CLIENTE c on c.CLIENTE = "
        "v.CLIENTE where v.SITUACAO <> 'Cancelada' group by c.UF order by 2") + " --out " + folder_ + "/sql.rs");
    EXPECT_EQ(sql.code, 0) << sql.err;
    TkuvRecordset rows;
    TMemoryStream saved(ReadFileBytes(folder_ + "/sql.rs"));
    rows.LoadFromStream(saved, true);
    std::vector<std::vector<std::string>> expected;
    const auto decimals = [](const Variant& value) {
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", value.ToDouble());
      std::string shown = text;
      shown[shown.find('.')] = ',';
      return shown;
    };
    for (rows.First(); !rows.Eof(); rows.Next())
      expected.push_back({rows.GetValueByIndex(0).ToString(), rows.GetValueByIndex(1).ToString(),
                          decimals(rows.GetValueByIndex(2)), decimals(rows.GetValueByIndex(3))});
    return expected;
  }
  static std::string ShellWord(const std::string& text) { return "\"" + text + "\""; }
};

TEST_F(ReportTableOutputs, RanksAndRunningSumsShowInTheHtmlAndPdfOutputs) {
  const auto expected = Expected();
  ASSERT_GT(expected.size(), 3u);
  // The HTML's cell texts: each state's row holds its rank, running sum and sales.
  const std::string html = Run("HTML, raw");
  std::vector<std::string> cells;
  for (size_t at = html.find("</Div>"); at != std::string::npos; at = html.find("</Div>", at + 1))
    cells.push_back(html.substr(html.rfind('>', at) + 1, at - html.rfind('>', at) - 1));
  for (const auto& row : expected) {
    const auto state = std::find(cells.begin(), cells.end(), row[0]);
    ASSERT_GE(std::distance(state, cells.end()), 4) << row[0] << " missing";
    EXPECT_EQ((std::multiset<std::string>{state[1], state[2], state[3]}),
              (std::multiset<std::string>{row[1], row[2], row[3]})) << row[0];
  }
  // The PDF's text lines: state, rank, running sum and sales on one line.
  const std::string pdf = folder_ + "/ranked.pdf";
  WriteFileAtomic(pdf, Run("pdf"));
  const std::string text = test::PdfTool("pdftotext -layout " + pdf + " -", folder_ + "/pdf.txt");
  for (const auto& row : expected) {
    const std::string line = row[0] + " +" + row[1] + " +" + row[2] + " +" + row[3] + " ";
    EXPECT_TRUE(std::regex_search(text, std::regex("\\n *" + line))) << line << "\n" << text;
  }
}

class ServedReportRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new ScratchFolder;
    const std::string folder = folder_->Path();
    WriteFileAtomic(folder + "/kuvserver.ini", "[DATASOURCE_OPTIONS]\r\nSAMPLE_SALES=2000\r\n[SERVER]\r\nPORT=0\r\n");
    WriteFileAtomic(folder + "/kuvclient.ini", "[CLIENT]\r\nTIMEOUT=120000\r\n");
    for (const char* file : {"quillomar.kuv", "kuvsystem.kuv", "kuvreports.kuv"})
      WriteFileAtomic(folder + "/" + file, ReadFileBytes(Programs() + file));
    for (const char* sub : {"schema", "mdmeta", "reports", "logos"}) CopyFolder(Programs() + sub, folder + "/" + sub);
    serve_ = new TServeProcess(std::string(KUVHOST_PATH) + " --lib " + KUVSYSTEM_PATH + " --lib " + KUVREPORTS_PATH,
                               folder);
    address_ = serve_->Address();
    ASSERT_NE(address_, "") << ReadFileBytes(folder + "/serve.err");
  }
  static void TearDownTestSuite() {
    // Stopped, not killed: the sanitized server's leak check runs at its exit.
    EXPECT_EQ(serve_->Stop(), 0) << ReadFileBytes(folder_->Path() + "/serve.err");
    delete serve_;
    delete folder_;
  }
  // The report's DATA run as the user; the call's error text in error.
  static std::string Process(const test::TTestUser& user, const std::vector<std::string>& names,
                             const std::vector<Variant>& values, std::string& error) {
    test::LogClientInAs(user);
    return Process(names, values, error);
  }
  // The same as the client is logged in.
  static std::string Process(const std::vector<std::string>& names, const std::vector<Variant>& values,
                             std::string& error) {
    error.clear();
    try {
      std::unique_ptr<TkuvClientRecordset> rows = KuvCall("kuvreports.reports.process", names, values, address_);
      rows->First();
      return rows->GetValue("DATA").ToString();
    } catch (const std::exception& e) {
      error = e.what();
    }
    return {};
  }
  // A call of the client as it is logged in.
  static std::unique_ptr<TkuvClientRecordset> Call(const std::string& method, const std::vector<std::string>& names = {},
                                                   const std::vector<Variant>& values = {}) {
    return KuvCall(method, names, values, address_);
  }

  static inline ScratchFolder* folder_ = nullptr;
  static inline TServeProcess* serve_ = nullptr;
  static inline std::string address_;
  static inline const test::TTestUser& ana_ = test::kTestUsers[0];
  static inline const test::TTestUser& admin_ = test::kTestUsers[2];
};

TEST_F(ServedReportRun, RawSqlInAnInlineReportNeedsThePassThroughGroup) {
  std::string error;
  const std::string clientes = Process(ana_, {"CATALOG_GUID"}, {Variant(kClientes)}, error);
  EXPECT_EQ(error, "");
  EXPECT_FALSE(PageTexts(clientes).empty()) << "a user runs a catalogue report";

  const std::vector<std::string> names = {"REPORT_TYPE", "REPORT_SCHEMA"};
  const std::vector<Variant> raw = {Variant("mda.report"), Variant(InlineReport("literal(&quot;upper('sp')&quot;)"))};
  EXPECT_EQ(Process(ana_, names, raw, error), "");
  EXPECT_NE(error.find("literal()"), std::string::npos) << error;
  EXPECT_NE(error.find("Acesso negado"), std::string::npos) << error;
  const std::string granted = Process(admin_, names, raw, error);
  EXPECT_EQ(error, "");
  EXPECT_TRUE(HasText(PageTexts(granted), "Cliente:")) << "admin's run finds the customers of SP";
}

// The sample's definition with the first occurrence of a text replaced.
std::string SampleWith(const std::string& sample, const std::string& text, const std::string& replacement) {
  std::string definition = ReadFileBytes(Programs() + "reports/" + sample + ".xml");
  const size_t at = definition.find(text);
  EXPECT_NE(at, std::string::npos) << sample << ": " << text;
  return at == std::string::npos ? definition : definition.replace(at, text.size(), replacement);
}

// An item of dimension type (a header's, a flow's, a table column's, a
// sparkline's category) whose expression is an aggregate: the run is refused
// naming the expression, and the server serves on.
TEST_F(ServedReportRun, AnAggregateWhereADimensionIsExpectedIsRefusedByName) {
  const struct {
    const char* Sample;
    const char* Item;
    const char* Aggregate;
  } cases[] = {
      {"clientes_por_uf", "cliente.uf", "sum(venda.valor)"},
      {"clientes_por_uf", "cliente.uf", "sum(sum(sum(venda.valor)))"},
      {"clientes_por_uf", "cliente.uf", "sum(venda.valor, cliente.uf)"},
      {"clientes_por_uf", "cliente.nome", "faturamento"},
      {"vendas_por_uf", "data.mes", "sum(venda.valor)"},
      {"vendas_por_uf", "data.data", "count(venda.venda)"},
      {"vendas_por_uf", "produto.nome", "sum(venda.valor, cliente.uf)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Sample) + ": " + c.Item + " as " + c.Aggregate);
    const std::string item = "<item expression=\"";
    std::string error;
    Process(ana_, {"REPORT_TYPE", "REPORT_SCHEMA"},
            {Variant("mda.report"), Variant(SampleWith(c.Sample, item + c.Item + "\"", item + c.Aggregate + "\""))},
            error);
    EXPECT_NE(error.find(std::string("A expressão \""_w) + c.Aggregate +
                         std::string("\" é uma agregação e não pode ser usada como dimensão"_w)),
              std::string::npos)
        << error;
  }
  std::string error;
  EXPECT_FALSE(PageTexts(Process(ana_, {"CATALOG_GUID"}, {Variant(kClientes)}, error)).empty()) << error;
}

// Values the definitions' readers and the query compiler cannot take are
// named in the user's words: a cube or template definition that does not
// parse (the parser's own words follow), an integer attribute that holds no
// integer, a measure level given twice.
TEST_F(ServedReportRun, BadValuesAreNamedInTheUsersWords) {
  const std::string cube = ReadFileBytes(Programs() + "reports/cubo_vendas.xml");
  const std::string notice = ReadFileBytes(Programs() + "reports/aviso_clientes.xml");
  const std::string invalid("Definição de relatório inválida: "_w);
  const struct {
    const char* Type;
    std::string Definition, Error;
  } definitions[] = {
      {"mda.cube", cube.substr(0, cube.size() / 2), invalid + "Premature end of data in tag cols"},
      {"mda.html", notice.substr(0, notice.size() / 2), invalid},
      {"mda.report", SampleWith("clientes_por_uf", "pagesize=\"1\"", "pagesize=\"abc\""),
       std::string("O atributo pagesize do elemento page não tem um valor inteiro válido: abc"_w)},
  };
  for (const auto& d : definitions) {
    SCOPED_TRACE(d.Type);
    std::string error;
    Process(ana_, {"REPORT_TYPE", "REPORT_SCHEMA"}, {Variant(d.Type), Variant(d.Definition)}, error);
    EXPECT_TRUE(error.starts_with(d.Error)) << error;
    EXPECT_GT(error.size(), invalid.size()) << error;
  }
  test::LogClientInAs(ana_);
  std::string error;
  try {
    Call("kuvsystem.mdquery.execute", {"UNIVERSE", "QUERY"},
         {Variant("quillomar.mdu"), Variant("select sum(venda.valor) {l: cliente.codigo} {l: cliente.codigo}")});
  } catch (const std::exception& e) {
    error = e.what();
  }
  EXPECT_TRUE(error.starts_with(std::string("Nível repetido na medida: cliente.codigo"_w))) << error;
}

// A statement the database refuses, whichever door it came through (a
// transaction's script, a model query's generated SQL, a report's query):
// a user outside the pass-through group reads the database's message and
// the method whose statement failed, never the statement; the pass-through
// group reads it whole; the server's log keeps it.
TEST_F(ServedReportRun, AFailedStatementIsShownOnlyToThePassThroughGroup) {
  const struct {
    const char* Door;
    std::string Method;
    std::vector<std::string> Names;
    std::vector<Variant> Values;
    std::string Statement, RanBy;  // a piece of the failed statement; the method whose script it was
  } doors[] = {
      {"transaction", "quillomar.clientes.Le", {"CLIENTE"}, {Variant("abc")}, "CLIENTE = :CLIENTE", "quillomar.clientes.Le"},
      {"model query", "kuvsystem.mdquery.execute", {"UNIVERSE", "QUERY", "q"},
       {Variant("quillomar.mdu"), Variant("select cliente.nome, sum(venda.quantidade) where venda.quantidade = prompt(':q')"),
        Variant("abc")},
       "VENDA_VENDA_VENDA.QUANTIDADE = cast(:q as int)", "kuvsystem.mdquery.execute"},
      {"report", "kuvreports.reports.process", {"REPORT_TYPE", "REPORT_SCHEMA"},
       {Variant("mda.report"), Variant(InlineReport("'abc'", "venda.quantidade"))}, "VENDA_VENDA_VENDA.QUANTIDADE = 'abc'",
       "kuvsystem.mdquery.execute"},
  };
  const std::string reason = "conversion error from string \"abc\"";
  const auto error = [](const test::TTestUser& user, const auto& door) {
    test::LogClientInAs(user);
    try {
      Call(door.Method, door.Names, door.Values);
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  for (const auto& door : doors) {
    SCOPED_TRACE(door.Door);
    const std::string ana = error(ana_, door);
    EXPECT_NE(ana.find(reason), std::string::npos) << ana;
    EXPECT_NE(ana.find("(comando de " + door.RanBy + ")"), std::string::npos) << ana;
    for (const char* sql : {"select", "SELECT", "_CLIENTE_", "VENDA_VENDA", ":q", ":CLIENTE"})
      EXPECT_EQ(ana.find(sql), std::string::npos) << sql << " in " << ana;
    const std::string admin = error(admin_, door);
    EXPECT_NE(admin.find(reason), std::string::npos) << admin;
    EXPECT_NE(admin.find(door.Statement), std::string::npos) << admin;
  }
  std::string log;
  for (const std::string& file : ListFiles(folder_->Path() + "/trace", "*KUVHOST*"))
    log += ReadFileBytes(folder_->Path() + "/trace/" + file);
  for (const auto& door : doors) EXPECT_NE(log.find(door.Statement), std::string::npos) << door.Door << " not in the log";
  test::LogClientInAs(ana_);
}

// The portrait and the landscape sample; the long sales table goes to PDF
// in the sample run of the PDF suite.
TEST_F(ServedReportRun, AUserGetsTheSampleReportsAsPdf) {
  const struct {
    std::string Name, Guid, Text;
  } reports[] = {{"clientes_por_uf", kClientes, "Clientes por UF"},
                 {"regioes_paisagem", kRegioes, std::string("Faturamento por região"_w)}};
  for (const auto& report : reports) {
    std::string error;
    const std::string pdf = Process(ana_, {"CATALOG_GUID", "REPORT_FORMAT"}, {Variant(report.Guid), Variant("pdf")}, error);
    ASSERT_EQ(error, "") << report.Name;
    const std::string file = folder_->Path() + "/" + report.Name + ".pdf";
    WriteFileAtomic(file, pdf);
    EXPECT_GE(test::PdfPages(test::CheckPdfFile(file, report.Name, report.Text, folder_->Path() + "/tool.out")), 1);
  }
}

// The run ends cancelled unless it ended before the cancel reached it: then
// the journal has it finish before the cancel started.
TEST_F(ServedReportRun, ARunCancelledFromTheTaskListStops) {
  std::string error, data;
  test::LogClientInAs(admin_);
  std::thread run([&] { data = Process({"CATALOG_GUID"}, {Variant(kVendasPorUf)}, error); });
  std::string request;
  for (int i = 0; i < 800 && request.empty(); ++i) {
    std::unique_ptr<TkuvClientRecordset> tasks = Call("kuvsystem.tasks.list");
    for (tasks->First(); !tasks->Eof(); tasks->Next())
      if (tasks->GetValue("METHOD").ToString() == "kuvreports.reports.process")
        request = tasks->GetValue("REQUESTID").ToString();
    if (request.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::string cancelError;
  try {
    Call("kuvsystem.tasks.cancel", {"REQUESTID"}, {Variant(request)});
  } catch (const std::exception& e) {
    cancelError = e.what();
  }
  run.join();
  ASSERT_NE(request, "") << "the run never showed in the task list";
  if (error.empty()) {
    std::unique_ptr<TkuvClientRecordset> journal =
        Call("kuvsystem.users.translogquery", {"STARTDATE", "ENDDATE"}, {Variant(0), Variant(0)});
    double ended = 0, cancelStarted = 0;
    for (journal->First(); !journal->Eof(); journal->Next()) {
      const std::string method = journal->GetValue("METHOD").ToString();
      const double started = journal->GetValue("STARTED").ToDouble();
      if (method == "kuvreports.reports.process") ended = started + journal->GetValue("MS").ToDouble() / 86400000.0;
      if (method == "kuvsystem.tasks.cancel") cancelStarted = started;
    }
    EXPECT_LE(ended, cancelStarted) << "a finished run ended before the cancel; " << cancelError;
    EXPECT_FALSE(PageTexts(data).empty());
  } else {
    // Cancelled in the page loop, or earlier in a call of its own (the universe's loading), whose
    // error names the call after the cancel's text.
    EXPECT_TRUE(error == kCancelled || error.find(std::string("Execução cancelada"_w)) != std::string::npos)
        << error << cancelError;
  }
  std::string after;
  EXPECT_FALSE(PageTexts(Process(admin_, {"CATALOG_GUID"}, {Variant(kClientes)}, after)).empty()) << after;
}

}  // namespace
}  // namespace kuv
