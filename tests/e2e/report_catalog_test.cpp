// The report catalogue end to end. Through kuvhost as a process: the sample
// reports put into the catalogue at the first attachment, read back byte
// for byte and loaded into documents; entries inserted and changed, stamped
// with the caller's group and user whatever the parameters say, and changed
// or deleted only by their group or ADMIN. Over `kuvhost serve` in the
// test's process: the client's catalogue as ana (USUARIOS) and as admin.
#include <gtest/gtest.h>

#include <algorithm>

#include <map>

#include "platform/core/stream.h"
#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/text/cp1252.h"
#include "platform/text/text_lines.h"
#include "reports/catalog/kuv_md_catalog.h"
#include "server/common/process/process_context_text.h"
#include "server/common/process/process_info.h"
#include "server/common/remote/kuv_call.h"
#include "server/common/streams/tag_bag.h"
#include "tests/e2e/host_folder_for_tests.h"
#include "tests/e2e/in_process_host_for_tests.h"
#include "tests/e2e/kuvhost_fixture.h"
#include "tests/e2e/mdq_corpus.h"

namespace kuv {
namespace {

using TRow = std::map<std::string, std::string>;

const std::string kCabecalho = "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E01}";
const std::string kTabelas = "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E02}";
const std::string kSubpagina = "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E03}";
const std::string kVendasPorUf = "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E12}";
const std::string kVendasMensais = "{6A1C2E40-3B5D-4F7A-9C11-0A1B2C3D4E13}";
// The sample documents beside the host and their types; the catalogue lists
// entries in name order.
const std::map<std::string, std::string> kSampleTypes = {
    {"amostra_cabecalho", "mda.report"}, {"amostra_subpagina", "mda.report"}, {"amostra_tabelas", "mda.report"},
    {"aviso_clientes", "mda.html"},      {"clientes_por_uf", "mda.report"},   {"cubo_contagem", "mda.cube"},
    {"cubo_fora", "mda.cube"},           {"cubo_vendas", "mda.cube"},         {"grafico_linha", "mda.report"},
    {"grafico_pizza", "mda.report"},     {"grafico_vendas", "mda.report"},    {"margem_por_uf", "mda.report"},
    {"planilha_grafico", "mda.report"},
    {"planilha_vendas", "mda.report"},   {"regioes_paisagem", "mda.report"},
    {"texto_longo", "mda.report"},       {"vendas_mensais", "mda.report"},    {"vendas_por_uf", "mda.report"},
    {"viewlet_vendas_uf", "mda.viewlet"},
};
// The samples' names without those gone, with those added, in name order.
std::vector<std::string> SampleNames(const std::vector<std::string>& added = {},
                                     const std::vector<std::string>& gone = {}) {
  std::vector<std::string> names = added;
  for (const auto& entry : kSampleTypes)
    if (std::find(gone.begin(), gone.end(), entry.first) == gone.end()) names.push_back(entry.first);
  std::sort(names.begin(), names.end());
  return names;
}
// As a call raises it (Windows-1252) and as kuvhost prints it (UTF-8).
const std::string kDenied("Acesso negado: relatório de outro grupo"_w);
const std::string kDeniedPrinted = "Acesso negado: relatório de outro grupo";

std::string ProgramsFolder() {
  std::string programs(KUVHOST_PATH);
  return programs.substr(0, programs.rfind('/') + 1);
}

// The files of a folder beside kuvhost copied into the same folder of another.
void CopyBesideHost(const std::string& folder, const std::string& to, const char* pattern) {
  ForceDirectories(to + "/" + folder);
  for (const std::string& file : ListFiles(ProgramsFolder() + folder, pattern))
    WriteFileAtomic(to + "/" + folder + "/" + file, ReadFileBytes(ProgramsFolder() + folder + "/" + file));
}

// Every row of a recordset, its fields by name as texts.
std::vector<TRow> RowsOf(TkuvRecordset& rows) {
  std::vector<TRow> result;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    TRow row;
    for (int32_t f = 0; f < rows.FieldCount(); ++f) row[rows.FieldDef(f).Name()] = rows.GetValueByIndex(f).ToString();
    result.push_back(row);
  }
  return result;
}

std::vector<std::string> Column(const std::vector<TRow>& rows, const std::string& field) {
  std::vector<std::string> texts;
  for (const TRow& row : rows) texts.push_back(row.at(field));
  return texts;
}

// The rows isql-fb prints for a select on the program folder's business
// database (the host no longer running): one line per row.
std::string Isql(const std::string& programFolder, const std::string& select) {
  const std::string input = programFolder + "/isql.sql", output = programFolder + "/isql.out";
  WriteFileAtomic(input, "set heading off;\n" + select + ";\n");
  const std::string command = "FIREBIRD_LOCK=" + programFolder + "/firebird/lock/ FIREBIRD_TMP=" + programFolder +
                              "/firebird/tmp/ isql-fb -user SYSDBA -q -i " + input + " " + programFolder +
                              "/data/quillomar.fdb >" + output + " 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadFileBytes(output);
  std::string lines;
  for (const std::string& line : SplitLines(ReadFileBytes(output))) {
    const size_t first = line.find_first_not_of(' '), last = line.find_last_not_of(" \r");
    if (first != std::string::npos) lines += line.substr(first, last - first + 1) + "\n";
  }
  return lines;
}

// A sample's master page as the model saves it: the file is that text laid
// out in lines (xmllint --format) in Windows-1252, where the model writes
// one line with character references.
std::string SavedPageOf(const std::string& sample) {
  const size_t start = sample.find("<page "), end = sample.rfind("</page>") + 7;
  std::string page;
  for (size_t i = start; i < end; ++i) {
    const auto byte = static_cast<unsigned char>(sample[i]);
    if (byte == '\n') {
      while (i + 1 < end && sample[i + 1] == ' ') ++i;
    } else if (byte >= 0x80) {
      static const char* const kHex = "0123456789ABCDEF";
      page += std::string("&#x") + kHex[byte >> 4] + kHex[byte & 15] + ";";
    } else {
      page += sample[i];
    }
  }
  return "<?xml version=\"1.0\"?>\n" + page + "\n";
}

class KuvReportCatalog : public KuvSystem {
 protected:
  void SetUp() override {
    KuvSystem::SetUp();
    InstallMetadata(MDMETA_FOLDER);
    CopyBesideHost("reports", folder_, "*.xml");
  }
  // A call as that caller, with the report model's and the system library.
  HostRun As(const std::string& user, const std::string& group, const std::string& args) {
    return Host(std::string("--lib ") + REPORTMODEL_PATH + " " + SystemLib() + "--user " + user + " --group " + group +
                " " + args);
  }
  std::vector<TRow> Rows(const std::string& group, const std::string& args) {
    const std::string file = folder_ + "/rows.rs";
    HostRun r = As("maria", group, args + " --out " + file);
    EXPECT_EQ(r.code, 0) << args << r.err;
    TkuvRecordset rows;
    TMemoryStream bytes(ReadFileBytes(file));
    rows.LoadFromStream(bytes, true);
    return RowsOf(rows);
  }
  std::vector<TRow> Listing(const std::string& filters = {}) {
    return Rows("USUARIOS", "call quillomar.catalogo_relatorios.listar " + filters);
  }
  // "" when the call passes, "refused" when the group check refuses it, else its error.
  std::string Change(const std::string& user, const std::string& group, const std::string& method,
                     const std::string& args) {
    HostRun r = As(user, group, "call quillomar.catalogo_relatorios." + method + " " + args);
    if (r.code == 0) return "";
    return r.err.find(kDeniedPrinted) != std::string::npos ? "refused" : r.err;
  }
};

TEST_F(KuvReportCatalog, SamplesAreListedReadBackWholeAndLoadIntoDocuments) {
  const std::vector<TRow> listing = Listing();
  ASSERT_EQ(listing.size(), kSampleTypes.size());
  EXPECT_EQ(Column(listing, "NOME"), SampleNames());
  EXPECT_EQ(Column(listing, "GRUPO_USUARIO"), (std::vector<std::string>(kSampleTypes.size(), "ADMIN\\")));
  std::vector<std::string> types;
  for (const auto& entry : kSampleTypes) types.push_back(entry.second);
  EXPECT_EQ(Column(listing, "TIPO"), types);
  struct TSample {
    std::string Guid, Name;
    std::vector<std::string> Areas;  // the types of its data areas, in order
  };
  const TSample samples[] = {
      {kCabecalho, "amostra_cabecalho", {"page", "flow", "flow"}},  // a page header, then a flow
      {kTabelas, "amostra_tabelas", {"page", "table", "flow", "table", "graph"}},  // a break in the list table
      {kSubpagina, "amostra_subpagina", {"page", "textflow", "page", "flow"}},
      {kVendasPorUf, "vendas_por_uf", {"page", "table", "flow", "flow"}},  // two breaks; progress and sparkline items
      {kVendasMensais, "vendas_mensais", {"page", "table"}},
  };
  for (const auto& [guid, name, types] : samples) {
    const std::string saved = folder_ + "/" + name + ".xml";
    HostRun read = As("maria", "USUARIOS", "call quillomar.catalogo_relatorios.LerDados GUID=" + guid + " --save DADOS=" + saved);
    ASSERT_EQ(read.code, 0) << read.err;
    EXPECT_EQ(std::system(("cmp -s " + saved + " " + folder_ + "/reports/" + name + ".xml").c_str()), 0) << name;
    EXPECT_EQ(std::system(("xmllint --noout " + saved).c_str()), 0) << name;

    const std::vector<TRow> areas = Rows("USUARIOS", "call reportmodel.load GUID=" + guid);
    ASSERT_FALSE(areas.empty()) << name;
    EXPECT_EQ(areas[0].at("PAGE"), SavedPageOf(ReadFileBytes(saved))) << name;
    EXPECT_EQ(areas[0].at("CATALOG_NAME"), name);
    std::vector<std::string> areaTypes;
    for (const TRow& row : areas) {
      if (row.at("TYPE") != "item") areaTypes.push_back(row.at("TYPE"));
      else EXPECT_EQ(row.at("ERROR"), "") << name << " " << row.at("EXPRESSION");
    }
    EXPECT_EQ(areaTypes, types) << name;
  }
  // Filters: one entry by GUID, a key in the description ignoring case, one row per category.
  EXPECT_EQ(Column(Listing("GUID=" + kTabelas), "NOME"), std::vector<std::string>{"amostra_tabelas"});
  EXPECT_EQ(Column(Listing("CHAVE=SUBP"), "NOME"), std::vector<std::string>{"amostra_subpagina"});
  EXPECT_EQ(Column(Listing("CHAVE=nada"), "NOME"), std::vector<std::string>{});
  EXPECT_EQ(Column(Listing("SOMENTE_CATEGORIAS=1"), "CATEGORIA"), std::vector<std::string>{"Amostras"});
}

// A report page opened inside a server method: the item-to-path table of
// the planned page, a total's rows, and a sub-dataset's rows with the
// prompt's value, against the database read by isql-fb.
TEST_F(KuvReportCatalog, APageOpensInsideAServerMethod) {
  const std::vector<TRow> paths = Rows("USUARIOS", "call reportmodel.paths GUID=" + kTabelas);
  std::string listTable, valueField;
  for (const TRow& row : paths) {
    if (row.at("TYPE") == "table" && listTable.empty()) listTable = row.at("DATASET");
    if (row.at("TYPE") == "item" && row.at("EXPRESSION") == "faturamento" && valueField.empty()) {
      EXPECT_EQ(row.at("DATASET"), listTable);
      valueField = row.at("FIELD");
    }
  }
  EXPECT_EQ(listTable, "ROOTXSUBRS_0");
  ASSERT_NE(valueField, "");
  const std::vector<TRow> grand =
      Rows("USUARIOS", "call reportmodel.pagedata GUID=" + kTabelas + " DATASET=ROOTXSUBRS_0_TOT_1");
  const std::vector<TRow> clients =
      Rows("USUARIOS", "call reportmodel.pagedata GUID=" + kCabecalho + " DATASET=ROOTXSUBRS_0 uf=SP");
  const std::string sold = " from VENDA v join CLIENTE c on c.CLIENTE = v.CLIENTE where v.SITUACAO <> 'Cancelada'";
  ASSERT_EQ(grand.size(), 1u);
  EXPECT_NEAR(std::stod(grand[0].at(valueField)), std::stod(Isql(folder_, "select sum(v.VALOR)" + sold)), 1e-6);
  EXPECT_EQ(std::to_string(clients.size()) + "\n",
            Isql(folder_, "select count(distinct c.CLIENTE)" + sold + " and c.UF = 'SP'"));
}

// The sample configuration's layout P06C03T02, sizes by index.
TEST_F(KuvReportCatalog, TheReportFunctionsAnswerOnlyInTheReportsLibraries) {
  const std::vector<TRow> barcode =
      Rows("USUARIOS", "call reportmodel.expr EXPR=\"cbarrainterno('12345','7','1',5,3)\"");
  ASSERT_EQ(barcode.size(), 1u);
  EXPECT_EQ(barcode[0].at("VALUE"), "12345 7  03");
  const std::vector<TRow> card = Rows("USUARIOS", "call reportmodel.expr EXPR=\"FormatCardNumber('')\"");
  ASSERT_EQ(card.size(), 1u);
  EXPECT_EQ(card[0].at("VALUE"), "************0000");
  // A library whose module was registered without them answers neither name.
  for (const char* call : {"cbarrainterno('12345','7','1',5,3)", "FormatCardNumber('')"}) {
    HostRun r = Host(std::string("--lib ") + TESTLIB_PATH + " call test.expr EXPR=\"" + call + "\"");
    EXPECT_NE(r.code, 0) << call << ": " << r.out;
    EXPECT_NE(r.err.find("Could not invoke function"), std::string::npos) << call << ": " << r.err;
  }
}

TEST_F(KuvReportCatalog, EntriesAreStampedFromTheCallerAndChangedOnlyByItsGroupOrAdmin) {
  const std::string guid = "{00000000-AAAA-BBBB-CCCC-000000000001}";
  ASSERT_EQ(Change("ana", "USUARIOS", "inserir",
                   "NOME=meu CATEGORIA=Minhas NIVEL=2 TIPO=mda.report DADOS=\"<r/>\" GUID=" + guid +
                       " \"GRUPO_USUARIO=ADMIN\\\\admin\" USUARIO=admin GRUPO=ADMIN"),
            "");
  const std::string owner = "select GRUPO_USUARIO || '|' || NOME from CATALOGO_RELATORIOS where GUID = '" + guid + "'";
  EXPECT_EQ(Isql(folder_, owner), "USUARIOS\\ana|meu\n");
  EXPECT_EQ(Change("ana", "USUARIOS", "alterar", "NOME=meu2 NIVEL=3 DADOS=\"<r2/>\" GUID=" + guid), "");
  const std::vector<TRow> mine = Listing("GUID=" + guid);
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].at("NOME"), "meu2");
  EXPECT_EQ(mine[0].at("NIVEL"), "3");

  // Another group is refused, ADMIN passes, whatever the case of the group.
  for (const char* method : {"alterar", "excluir"}) {
    EXPECT_EQ(Change("bia", "VENDAS", method, "NOME=x GUID=" + guid), "refused") << method;
    EXPECT_EQ(Change("bia", "VENDAS", method, "NOME=x GUID=" + kTabelas), "refused") << method;
    EXPECT_EQ(Change("ana", "USUARIOS", method, "NOME=x GUID=" + kTabelas), "refused") << method;
  }
  EXPECT_EQ(Change("bia", "usuarios", "alterar", "NOME=delas DADOS=\"<r3/>\" GUID=" + guid), "");
  EXPECT_EQ(Isql(folder_, owner), "usuarios\\bia|delas\n");
  EXPECT_EQ(Change("admin", "ADMIN", "excluir", "GUID=" + guid), "");
  EXPECT_EQ(Change("admin", "admin", "excluir", "GUID=" + kTabelas), "");
  // A deleted sample is not inserted again at the next attachment (each run is one).
  EXPECT_EQ(
      Column(Listing(), "NOME"),
      SampleNames({}, {"amostra_tabelas"}));
}

// The client's catalogue over `kuvhost serve` in the test's process.
class ServedReportCatalog : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::PrepareHostFolder(PROGRAMS_FOLDER, {"quillomar.kuv", "kuvsystem.kuv"});
    CopyBesideHost("schema", folder_, "*.sql");
    CopyBesideHost("reports", folder_, "*.xml");
    host_.Start(PROGRAMS_FOLDER);
    catalog_->TargetServer = host_.Address();
  }
  void TearDown() override {
    SetProcessContext({});
    host_.Stop();
  }
  // The tags every later call of the process sends in its context.
  static void SetProcessContext(const std::vector<std::pair<std::string, std::string>>& tags) {
    TkuvTagBag bag;
    for (const auto& [name, value] : tags) bag.SetTag(name, value);
    TMemoryStream saved;
    if (!tags.empty()) bag.SaveToStream(saved);
    TProcessInfoStream block;
    WriteProcessContextText(block, saved.ToString());
  }
  std::vector<std::string> Names() {
    catalog_->Refresh("", "", "", 0, true, false);
    std::vector<std::string> names;
    for (int32_t i = 0; i < catalog_->Count(); ++i) {
      Reports::TMDOCatalogItem item;
      catalog_->GetItem(i, item);
      names.push_back(item.Name);
    }
    return names;
  }
  // The error text of a change to an entry ("" when it passes).
  std::string Save(const std::string& guid, const std::string& name) {
    Reports::TMDOCatalogItem item;
    item.Guid = guid;
    item.Name = name;
    TMemoryStream definition("<definicao/>");
    try {
      catalog_->SaveItem(item, definition, false);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  std::string Delete(const std::string& guid) {
    try {
      catalog_->DeleteItem(guid);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  std::string folder_;
  test::TInProcessHost host_;
  IntfPtr<Reports::TkuvMDOCatalog> catalog_{new Reports::TkuvMDOCatalog};
};

TEST_F(ServedReportCatalog, AnaSeesEveryEntryChangesHerOwnAndAdminChangesAny) {
  EXPECT_EQ(Names(), SampleNames());
  Reports::TMDOCatalogItem entry;
  catalog_->FindItem(kCabecalho, entry);
  EXPECT_EQ(entry.Name, "amostra_cabecalho");
  std::unique_ptr<TStream> definition = catalog_->ReadDefinition(kCabecalho);
  std::string bytes(static_cast<size_t>(definition->GetSize()), '\0');
  definition->ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(bytes, ReadFileBytes(folder_ + "/reports/amostra_cabecalho.xml"));

  // ana inserts a copy of a sample under a new identity, then changes it.
  Reports::TMDOCatalogItem copy;
  copy.Name = "Copia";
  TMemoryStream copied(bytes);
  catalog_->SaveItem(copy, copied, true);
  EXPECT_NE(copy.Guid, kCabecalho);
  EXPECT_NE(copy.Description, "");  // from the definition
  EXPECT_EQ(Save(copy.Guid, "copia de ana"), "");
  EXPECT_EQ(Names(), SampleNames({"copia de ana"}));

  // Not the samples, not even with a context naming admin of ADMIN.
  for (bool forged : {false, true}) {
    if (forged) SetProcessContext({{"KUVCONTEXT/USER/1.0", "admin"}, {"KUVCONTEXT/GROUP/1.0", "ADMIN"}});
    EXPECT_EQ(Save(kTabelas, "tomada"), kDenied) << forged;
    EXPECT_EQ(Delete(kTabelas), kDenied) << forged;
  }
  SetProcessContext({});
  test::LogClientInAs(test::kTestUsers[2]);
  EXPECT_EQ(Save(kTabelas, "revista"), "");
  EXPECT_EQ(Delete(kSubpagina), "");
  EXPECT_EQ(Names(), SampleNames({"copia de ana", "revista"}, {"amostra_subpagina", "amostra_tabelas"}));

  host_.Stop();
  EXPECT_EQ(Isql(folder_, "select GRUPO_USUARIO from CATALOGO_RELATORIOS where GUID = '" + copy.Guid + "'"),
            "USUARIOS\\ana\n");
}

}  // namespace
}  // namespace kuv
