// HTML template documents end to end through kuvhost: the sample e-mail
// notice rendered by "reports.RenderHTMLTemplate", one page per customer
// of the filtered query with the values escaped and the numbers in the
// reader's form, each page opened in Chromium; an empty result gives no
// pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/text/cp1252.h"
#include "tests/e2e/kuvhost_fixture.h"

namespace kuv {
namespace {

const std::string kAviso = "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E50}";

class HtmlTemplates : public KuvSystem {
 protected:
  void SetUp() override {
    KuvSystem::SetUp();
    InstallMetadata(MDMETA_FOLDER);
    InstallLibrary("kuvreports.kuv");
    InstallReportSamples();
  }
  // The pages of the notice for the PARAMS items ("name=value" each).
  std::vector<std::string> Pages(const std::vector<std::string>& items) {
    std::string select;
    for (const std::string& item : items)
      select += (select.empty() ? "" : " union all ") + std::string("select cast('") + item +
                "' as varchar(255)) as ITEM from rdb\\$database";  // the shell keeps the \$
    const std::string params = RowsFile("params", select);
    const std::string out = folder_ + "/pages.rs";
    HostRun run = System(std::string("--lib ") + KUVREPORTS_PATH + " call kuvreports.reports.RenderHTMLTemplate GUID=" +
                         kAviso + " --rowset PARAMS=" + params + " --out " + out);
    EXPECT_EQ(run.code, 0) << run.err;
    std::vector<std::string> pages;
    if (run.code != 0) return pages;
    TkuvRecordset rows;
    TMemoryStream saved(ReadFileBytes(out));
    rows.LoadFromStream(saved, true);
    for (rows.First(); !rows.Eof(); rows.Next()) pages.push_back(rows.GetValue("HTML").ToString());
    return pages;
  }
  std::vector<std::string> Sql(const std::string& select) {
    std::unique_ptr<TkuvRecordset> rows = HostRows("script QUILLOMAR \"" + select + "\"");
    std::vector<std::string> values;
    for (rows->First(); !rows->Eof(); rows->Next()) values.push_back(rows->GetValueByIndex(0).ToString());
    return values;
  }
  // The page as Chromium reads it (its DOM, UTF-8).
  std::string OpenedInChromium(const std::string& page, int n) {
    const std::string file = folder_ + "/page" + std::to_string(n) + ".html";
    WriteFileAtomic(file, page);
    const std::string dom = folder_ + "/dom" + std::to_string(n) + ".html";
    const std::string chromium = "chromium --headless --no-sandbox --disable-gpu --no-first-run "
                                 "--disable-background-networking --user-data-dir=" + folder_ + "/chromium "
                                 "--dump-dom file://" + file + " >" + dom + " 2>" + folder_ + "/chromium.log";
    EXPECT_EQ(std::system(chromium.c_str()), 0) << Slurp(folder_ + "/chromium.log");
    return Slurp(dom);
  }
};

TEST_F(HtmlTemplates, OnePagePerCustomerEachOpeningInChromium) {
  // A customer whose name holds markup, with one sale.
  HostRun insert = Host("script QUILLOMAR \"insert into CLIENTE (CLIENTE, NOME, CIDADE, UF, EMAIL) values "
                        "(9100, 'O''Brien & <Filhos>', 'Rio Branco', 'AC', 'obrien@clientes.example'); "
                        "insert into VENDA (VENDA, DATA, CLIENTE, PRODUTO, QUANTIDADE, VALOR, SITUACAO) values "
                        "(990001, '2024-03-01', 9100, 1, 2, 1090.50, 'Faturada')\"");
  ASSERT_EQ(insert.code, 0) << insert.err;
  const std::vector<std::string> acre = Pages({"cliente.uf=AC"});
  ASSERT_EQ(acre.size(), 1u);
  EXPECT_NE(acre[0].find(std::string("<h1>Olá, O&#39;Brien &amp; &lt;Filhos&gt;!</h1>"_w)), std::string::npos) << acre[0];
  EXPECT_NE(acre[0].find("mailto:obrien@clientes.example"), std::string::npos);
  // Its sum as a reader in Brazil reads it, by the measure's display format.
  EXPECT_NE(acre[0].find("<p>Faturamento: 1.090,50</p>"), std::string::npos) << acre[0];
  EXPECT_EQ(acre[0].find("{$"), std::string::npos) << "every macro replaced";
  // Chromium reads the name as text, not as markup.
  const std::string dom = OpenedInChromium(acre[0], 0);
  EXPECT_NE(dom.find("<h1>Ol\xc3\xa1, O'Brien &amp; &lt;Filhos&gt;!</h1>"), std::string::npos) << dom;

  // One page per customer of a state that bought, each with its own
  // address: the sample's state with the fewest such customers.
  const std::vector<std::string> states = Sql(
      "select first 1 c.UF from CLIENTE c join VENDA v on v.CLIENTE = c.CLIENTE where c.UF <> 'AC' "
      "group by c.UF order by count(distinct c.CLIENTE), c.UF");
  ASSERT_EQ(states.size(), 1u);
  const std::string uf = states[0];
  const std::vector<std::string> pages = Pages({"cliente.uf=" + uf});
  const std::vector<std::string> emails = Sql(
      "select distinct c.EMAIL from CLIENTE c join VENDA v on v.CLIENTE = c.CLIENTE where c.UF = '" + uf + "'");
  ASSERT_FALSE(emails.empty());
  ASSERT_EQ(pages.size(), emails.size());
  std::set<std::string> seen;
  for (size_t i = 0; i < pages.size(); ++i) {
    const size_t at = pages[i].find("mailto:");
    ASSERT_NE(at, std::string::npos) << pages[i];
    seen.insert(pages[i].substr(at + 7, pages[i].find('"', at) - at - 7));
    const std::string opened = OpenedInChromium(pages[i], static_cast<int>(i) + 1);
    EXPECT_NE(opened.find("(" + uf + ")</p>"), std::string::npos) << opened;
    EXPECT_NE(opened.find("<title>Resumo de "), std::string::npos) << opened;
  }
  EXPECT_EQ(seen, std::set<std::string>(emails.begin(), emails.end()));
}

TEST_F(HtmlTemplates, AnEmptyResultGivesNoPages) {
  EXPECT_TRUE(Pages({"cliente.uf=XX"}).empty());
}

}  // namespace
}  // namespace kuv
