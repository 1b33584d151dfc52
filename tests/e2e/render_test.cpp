// The first report end to end: "clientes_por_uf" rendered by the document
// renderer through kuvhost into the native page stream, then read back.
// The header carries the frame settings of the account's settings file, the
// parameter block and the page numbers; the navigation tree a group node
// per state; the data kept in the container equals hand-written SQL as
// sets; the first page's picture equals its reference within a tolerance
// (fixed clock, pinned fonts).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "platform/config/registry.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/text/cp1252.h"
#include "reports/rendering/md_preview.h"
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

// 2026-03-14 09:30, days since 1899-12-30.
constexpr const char* kFixedNow = "46095.395833333333";

class RenderReport : public KuvSystem {
 protected:
  void SetUp() override {
    KuvSystem::SetUp();
    InstallMetadata(MDMETA_FOLDER);
    for (const char* folder : {"reports", "logos"}) {
      ASSERT_TRUE(ForceDirectories(folder_ + "/" + folder));
      for (const std::string& file : ListFiles(std::string(PROGRAMS_FOLDER) + "/" + folder, "*.*"))
        WriteFileAtomic(folder_ + "/" + folder + "/" + file,
                        ReadFileBytes(std::string(PROGRAMS_FOLDER) + "/" + folder + "/" + file));
    }
    registry_ = folder_ + "/registry";
    setenv("KUV_REGISTRY_FILE", registry_.c_str(), 1);
    setenv("KUV_TEST_NOW", kFixedNow, 1);
    setenv("FONTCONFIG_FILE", KUV_UI_TESTDATA "/fonts.conf", 1);
  }
  void TearDown() override {
    unsetenv("KUV_REGISTRY_FILE");
    unsetenv("KUV_TEST_NOW");
    unsetenv("FONTCONFIG_FILE");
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

  std::string registry_;
};

TEST_F(RenderReport, ClientesPorUfThroughTheHost) {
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

  // The data the container keeps: the state groups, and below each its
  // customers with their sales and the products sold there with their
  // quantities, as SQL counts them.
  Reports::TMDPreview preview;
  TMemoryStream container(ReadFileBytes(file));
  preview.LoadFromStream(container);
  auto* view = dynamic_cast<TkuvCustomMethodView*>(preview.GetData());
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

  // The first page as a picture, against its reference (checked by eye once).
  const std::string pictures = folder_ + "/png";
  ASSERT_TRUE(ForceDirectories(pictures));
  Pages(file + " --png " + pictures);
  auto actual = TCairoDC::LoadPng(pictures + "/page-001.png");
  const std::string reference = std::string(E2E_TESTDATA) + "/clientes_por_uf-1.png";
  if (std::getenv("KUV_WRITE_REFERENCES")) actual->SavePng(reference);
  auto expectedPicture = TCairoDC::LoadPng(reference);
  ASSERT_EQ(actual->Width(), expectedPicture->Width());
  ASSERT_EQ(actual->Height(), expectedPicture->Height());
  int64_t differing = 0;
  for (int y = 0; y < actual->Height(); ++y)
    for (int x = 0; x < actual->Width(); ++x) differing += actual->GetPixel(x, y) != expectedPicture->GetPixel(x, y);
  // The query time in the header may differ by a digit.
  EXPECT_LT(differing, 400) << pictures;
}

}  // namespace
}  // namespace kuv
