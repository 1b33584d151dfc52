// The reports library's metadata-object, KPI-planning and catalogue methods
// through kuvhost, beside the system library, over the sample universe,
// KPI group and legacy report list.
#include <filesystem>

#include "platform/text/cp1252.h"
#include "tests/e2e/kuvhost_fixture.h"

namespace kuv {
namespace {

using Texts = std::vector<std::string>;

// Runs the methods of the reports library through the host and checks the rows, exit codes and
// error texts that come back. A test names a call, Rows sends it with the output going to a file
// and flattens the saved recordset into texts, while Reports gives the raw run where a refusal is
// expected. Effects on the database are read back through Column, and effects on the metadata
// through the system library. SetUp gives the tests their metadata, library and catalogue files in
// folder_, so a test may change or remove them there.
class KuvReports : public KuvSystem {
 protected:
  void SetUp() override {
    KuvSystem::SetUp();
    InstallMetadata(MDMETA_FOLDER);
    InstallLibrary("kuvreports.kuv");
    // InstallAppmap writes into this folder, so it has to exist first; a failure here ends the
    // set-up before any file is copied.
    ASSERT_TRUE(ForceDirectories(folder_ + "/appmap"));
    for (const char* file : {"reports.inf", "reports_help.inf"}) InstallAppmap(file);
  }
  // Copies one catalogue file from the source folder over the one in the test's folder. The last
  // test calls it again to put back a file it has removed.
  void InstallAppmap(const std::string& file) {
    WriteFileAtomic(folder_ + "/appmap/" + file, ReadFileBytes(std::string(APPMAP_FOLDER) + "/" + file));
  }
  HostRun Reports(const std::string& args) { return System(std::string("--lib ") + KUVREPORTS_PATH + " " + args); }
  // The rows of a call, the fields' texts of each joined by "|".
  Texts Rows(const std::string& args, const std::vector<std::string>& fields) {
    const std::string file = folder_ + "/rows.rs";
    // The file name is the same for every call, so the rows of an earlier call are removed before
    // they could be taken for this one's.
    std::filesystem::remove(file);
    HostRun r = Reports(args + " --out " + file);
    EXPECT_EQ(r.code, 0) << args << "\n" << r.err;
    Texts rows;
    // A failed call is recorded as a test failure and gives an empty list, so an expectation of no
    // rows still notices that the call itself went wrong.
    if (r.code != 0) return rows;
    TkuvRecordset result;
    result.SetAsString(ReadFileBytes(file));
    for (result.First(); !result.Eof(); result.Next()) {
      std::string row;
      for (const std::string& field : fields) {
        const Variant v = result.GetValue(field);
        // Empty and null values both become an empty text, and the bar before them stays: a report
        // whose last field is empty ends in "|clientes|".
        row += (row.empty() ? "" : "|") + (v.IsEmpty() || v.IsNull() ? std::string() : v.ToString());
      }
      rows.push_back(row);
    }
    return rows;
  }
  // Gives the host's whole printed output as one text, not a text per row. Callers therefore
  // search element 0, as for "(2 rows)", and comparing two results compares the complete
  // printouts.
  Texts Column(const std::string& select) {
    HostRun r = Host("script QUILLOMAR \"" + select + "\"");
    EXPECT_EQ(r.code, 0) << r.err;
    return {r.out};
  }
};

TEST_F(KuvReports, MetaGetObjectsListsTheUniverseObjects) {
  KeepLeakCheck();
  Texts every = Rows("call kuvreports.meta.getobjects", {"NAME", "OBJTYPE"});
  EXPECT_EQ(every.size(), 10u) << "nine objects and the KPI group's target";
  EXPECT_NE(std::find(every.begin(), every.end(), "kpigroup_vendas_target|Fact"), every.end());
  EXPECT_NE(std::find(every.begin(), every.end(), "venda|Fact"), every.end());
  EXPECT_NE(std::find(every.begin(), every.end(), "cliente|Dim"), every.end());
  // A name asked for twice comes back once, and the rows follow the order of the request: venda,
  // cliente, venda gives venda and then cliente.
  EXPECT_EQ(Rows("call kuvreports.meta.getobjects NAMES=venda,cliente,venda", {"NAME", "OBJTYPE"}),
            (Texts{"venda|Fact", "cliente|Dim"}));
  // The parent type is given in capitals although the rows say "Dim", so its case does not matter.
  // The same parent with the type fact gives no rows and still succeeds.
  Texts targets = Rows("call kuvreports.meta.getobjects PARENTOBJECTTYPE=DIM PARENTOBJECTNAME=venda", {"NAME", "OBJTYPE"});
  EXPECT_NE(std::find(targets.begin(), targets.end(), "cliente|Dim"), targets.end());
  EXPECT_TRUE(Rows("call kuvreports.meta.getobjects PARENTOBJECTTYPE=fact PARENTOBJECTNAME=venda", {"NAME"}).empty());
  // An unknown name in NAMES fails the whole call, and the error names it.
  HostRun missing = Reports("call kuvreports.meta.getobjects NAMES=nada");
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("nada"), std::string::npos) << missing.err;
}

TEST_F(KuvReports, PerspectivesAndTheirMeasures) {
  EXPECT_EQ(Rows("call kuvreports.planning.kpi.getperspectivelist", {"NAME", "CAPTION"}),
            (Texts{"comercial|Comercial", "produtos|Produtos"}));
  // The perspective is found whatever its case, and the measure names come back with the
  // perspective in front, as in comercial.vendas.
  EXPECT_EQ(Rows("call kuvreports.planning.kpi.getmeasurelist PERSPECTIVE=COMERCIAL", {"NAME", "CAPTION"}),
            (Texts{"comercial.faturamento|faturamento", "comercial.quantidade|quantidade", "comercial.vendas|vendas"}))
      << "a measure without a caption shows its name";
  EXPECT_EQ(Rows("call kuvreports.planning.kpi.getmeasurelist PERSPECTIVE=produtos", {"NAME", "CAPTION"}),
            (Texts{"produtos.quantidade|Quantidade vendida", "produtos.faturamento|faturamento"}));
  // An unknown perspective is an empty list and not an error, since Rows also expects exit code 0.
  EXPECT_TRUE(Rows("call kuvreports.planning.kpi.getmeasurelist PERSPECTIVE=nada", {"NAME"}).empty());
}

TEST_F(KuvReports, KpisAreCreatedWithTheirGroup) {
  const std::string dims = RowsetFile("dims", {{"NAME", kuvftString, 60}, {"TYPE", kuvftInteger}}, {{"data.mes", 3}});
  const std::string kpi = " KPIGROUPNAME=margens KPIGROUPTIME=data.mes NAME=margem \"MEASURE=sum(venda.valor)\" "
                          "DESCRIPTION=Margem PERSPECTIVE=comercial --rowset DIMENSIONS=" + dims;
  // Update makes a group for -1 only: with -2 the group is missing.
  HostRun update = Reports("--group ADMIN call kuvreports.planning.kpi.update KPIGROUP=-2" + kpi);
  EXPECT_EQ(update.code, 1);
  // A result of 0 from rfind with start 0 means that the error begins with this text; whatever
  // follows it is left open.
  EXPECT_EQ(update.err.rfind("Grupo margens não encontrado", 0), 0u) << update.err;
  // The same arguments with the same -2 succeed through create, which makes the group margens
  // along with the KPI. This has to come after the refused update, which needs the group to be
  // missing.
  HostRun create = Reports("--group ADMIN call kuvreports.planning.kpi.create KPIGROUP=-2 KPIGROUPDESCRIPTION=Margens" + kpi);
  ASSERT_EQ(create.code, 0) << create.err;
  const std::string kpis = Saved("call kuvsystem.mdmeta.read OBJNAME=kpis");
  EXPECT_NE(kpis.find("<kpi name=\"margem\" expression=\"sum(venda.valor)\" groupname=\"margens\" "
                      "description=\"Margem\" perspective=\"comercial\"/>"),
            std::string::npos)
      << kpis;
  // The group now exists and is addressed by number 1, so neither its time nor its dimensions are
  // passed again.
  HostRun updated = Reports("--group ADMIN call kuvreports.planning.kpi.update KPIGROUP=1 KPIGROUPNAME=margens NAME=margem "
                            "\"MEASURE=sum(venda.quantidade)\" DESCRIPTION=Nova PERSPECTIVE=produtos");
  ASSERT_EQ(updated.code, 0) << updated.err;
  EXPECT_NE(Saved("call kuvsystem.mdmeta.read OBJNAME=kpis").find("description=\"Nova\" perspective=\"produtos\""),
            std::string::npos);
}

TEST_F(KuvReports, PlannedValuesFillTheTargetTableOnly) {
  KeepLeakCheck();
  const std::string data = RowsetFile("data", {{"ANO", kuvftInteger}, {"MES", kuvftInteger}, {"VALOR", kuvftFloat}},
                                      {{2024, 1, 1000.5}, {2024, 2, 2000.0}});
  // Builds the FIELDS rowset, which pairs a column of the target table with the field of DATA that
  // fills it, such as faturamento_target with VALOR.
  auto fields = [&](const std::string& name, const std::vector<std::vector<Variant>>& rows) {
    return RowsetFile(name, {{"FIELDTABLE", kuvftString, 31}, {"FIELDDATASET", kuvftString, 31}}, rows);
  };
  const std::string all = fields("all", {{"data_ano", "ANO"}, {"data_mes", "MES"}, {"faturamento_target", "VALOR"}});
  const std::string update = "call kuvreports.planning.kpi.updatedata --rowset DATA=" + data + " --rowset FIELDS=";
  HostRun filled = Reports(update + all + " TABLENAME=kpigroup_vendas_target");
  ASSERT_EQ(filled.code, 0) << filled.err;
  const std::string targets = "select data_ano, data_mes, faturamento_target from kpigroup_vendas_target order by 2";
  const Texts twoMonths = Column(targets);
  EXPECT_NE(twoMonths[0].find("2024     | 2        | 2000"), std::string::npos) << twoMonths[0];
  EXPECT_NE(twoMonths[0].find("(2 rows)"), std::string::npos) << twoMonths[0];
  // One FIELDS row: one column, the table emptied and filled again.
  HostRun one = Reports(update + fields("one", {{"data_mes", "MES"}}) + " TABLENAME=KPIGROUP_VENDAS_TARGET");
  ASSERT_EQ(one.code, 0) << one.err;
  EXPECT_NE(Column(targets)[0].find("(2 rows)"), std::string::npos);
  // Restores all three columns, because the printout is compared with twoMonths after the refused
  // calls.
  ASSERT_EQ(Reports(update + all + " TABLENAME=kpigroup_vendas_target").code, 0);

  const std::string sales = "select count(*) as N from VENDA";
  const Texts salesBefore = Column(sales);
  struct TCase {
    std::string Args, Error;
  } refused[] = {
      {update + all + " \"TABLENAME=kpigroup_vendas_target; delete from VENDA\"",
       "Nome de tabela inválido: kpigroup_vendas_target; delete from VENDA\n"},
      {update + all + " TABLENAME=VENDA", "Tabela de metas inválida: VENDA\n"},
      {update + fields("bad", {{"data_mes", "MES) values (1); delete from VENDA; --"}}) +
           " TABLENAME=kpigroup_vendas_target",
       "Nome de campo inválido: MES) values (1); delete from VENDA; --\n"},
  };
  for (const TCase& c : refused) {
    HostRun r = Reports(c.Args);
    EXPECT_EQ(r.code, 1) << c.Args;
    EXPECT_EQ(r.err, c.Error) << c.Args;
  }
  EXPECT_EQ(Column(targets), twoMonths) << "a refused call deletes nothing";
  EXPECT_EQ(Column(sales), salesBefore);
}

TEST_F(KuvReports, LegacyReportListAndHelp) {
  const std::vector<std::string> fields = {"id", "Name", "Desc", "CategoryId", "Library", "Module", "CategoryDesc"};
  // Reports 1, 2 and 5 are the whole list. Category 7 of report 5 has no description, so its text
  // ends in a bar.
  const Texts expected = {
      std::string("1|Vendas por cliente|Total vendido por cliente no período|0|relvendas|vendas|Vendas"_w),
      std::string("2|Curva ABC de produtos|Produtos pela participação no faturamento|2|relestoque|estoque|"
                  "Estoque e Logística"_w),
      std::string("5|Clientes sem compra|Clientes sem compras nos últimos 90 dias|7|relclientes|clientes|"_w)};
  EXPECT_EQ(Rows("call kuvreports.catalog.listlegacy", fields), expected);
  EXPECT_EQ(Rows("call kuvreports.catalog.readlegacyhelp ReportId=1", {"HelpContent"}),
            (Texts{std::string("Lista as vendas do período agrupadas por cliente.\r\nMostra o total e a quantidade "
                               "de vendas de cada um.\r\n"_w)}));
  // Number 3 lies between listed ids but is not in the list, so the lookup goes by id and not by
  // position.
  HostRun unknown = Reports("call kuvreports.catalog.readlegacyhelp ReportId=3");
  EXPECT_EQ(unknown.code, 1);
  EXPECT_EQ(unknown.err, "Report not found in catalog\n");

  // The list itself depends on the help file: without it the call fails, and once the file is back
  // the same rows return.
  std::filesystem::remove(folder_ + "/appmap/reports_help.inf");
  HostRun noHelp = Reports("call kuvreports.catalog.listlegacy");
  EXPECT_EQ(noHelp.code, 1);
  EXPECT_EQ(noHelp.err, "Arquivo de ajuda não encontrado: appmap/reports_help.inf\n");
  InstallAppmap("reports_help.inf");
  EXPECT_EQ(Rows("call kuvreports.catalog.listlegacy", fields), expected);
}

}  // namespace
}  // namespace kuv
