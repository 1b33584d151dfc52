/*
 * Tests the sample reports at two levels. One test lets a data source pool fill a real Firebird
 * database from scratch folders and reads the catalogue back; the other calls ReadSampleReport
 * directly on short texts, one for each kind of document and some that must raise. The fixture
 * supplies the folders, the settings and a database file for each test.
 */
#include "host/datasource/sample_reports.h"

#include <gtest/gtest.h>

#include "host/datasource/data_source_pool.h"
#include "host/datasource/firebird_statement.h"
#include "host/datasource/test_program_folder.h"
#include "platform/config/ini_file.h"
#include "platform/os/files.h"
#include "platform/os/scratch_folder_for_tests.h"

namespace kuv {
namespace {

// The text declares windows-1252 and ends its lines with CR LF, so comparing it with the stored
// bytes also shows that neither encoding nor line ends were changed on the way in.
std::string Sample(const std::string& guid, const std::string& description) {
  return "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<definition><report guid=\"" + guid +
         "\" description=\"" + description + "\" universe=\"quillomar\"><page/></report></definition>\r\n";
}

class SampleReports : public ::testing::Test {
 protected:
  SampleReports() : settings_(Settings()) {
    // The schema folder holds the catalogue's file alone, so the pool has no other tables to
    // create from it.
    WriteFileAtomic(schema_ / "catalogo_relatorios.sql", ReadFileBytes(CATALOG_SCHEMA));
  }
  // A data source of the test's own, so the catalogue starts missing.
  static TDataSourceSettings Settings() {
    TMemIniFile ini(TestProgramFolder() / "amostras.ini");
    // The fixture is built anew for each test, so the counter gives amostras_1.fdb to the first
    // and amostras_2.fdb to the second.
    ini.WriteString("DATASOURCES", "QUILLOMAR", "data/amostras_" + std::to_string(++databases_) + ".fdb");
    return TDataSourceSettings(ini, TestProgramFolder().Path() + "/");
  }
  // Every entry: name, category, description, kind, owner, level, bytes.
  std::vector<std::vector<std::string>> Entries(TFirebirdConnection& db) {
    std::vector<std::vector<std::string>> rows;
    TTransactionScope work(db);
    // The order by NOME fixes the positions the test relies on, and the column order fixes the
    // indexes: 0 is the name, 4 the owner, 7 the GUID.
    TFirebirdStatement(db, "select NOME, CATEGORIA, DESCRICAO, TIPO, GRUPO_USUARIO, NIVEL, DADOS, GUID "
                           "from CATALOGO_RELATORIOS order by NOME")
        .Run({}, [&](std::vector<Variant>& row) {
          std::vector<std::string> texts;
          for (const Variant& v : row) texts.push_back(v.ToString());
          rows.push_back(texts);
          // True asks for the next row; false would end the reading after the first.
          return true;
        });
    return rows;
  }
  static void Execute(TFirebirdConnection& db, const std::string& sql) {
    // The change is committed here so that the second pool, with its own connection, finds it.
    TTransactionScope work(db);
    db.ExecuteImmediate(sql);
    work.Commit();
  }

  ScratchFolder schema_, samples_;
  TDataSourceSettings settings_;
  static inline int databases_ = 0;
};

// The inner block ends the first pool, so the second one attaches afresh and walks the sample
// folder again. By then the files of A, B and C are all there, yet nothing may be added: A was
// deleted but is still recorded, B is recorded and present, and C's GUID already belongs to a
// user's entry.
TEST_F(SampleReports, EachSampleGoesInOnceStampedAsAdminAndDeletedOnesStayDeleted) {
  const std::string vendas = Sample("{00000000-0000-0000-0000-00000000000A}", "Vendas do m\xEAs");
  WriteFileAtomic(samples_ / "amostra_vendas.xml", vendas);
  WriteFileAtomic(samples_ / "amostra_clientes.xml", Sample("{00000000-0000-0000-0000-00000000000B}", ""));
  WriteFileAtomic(samples_ / "leia-me.txt", "not a sample");
  {
    TDataSourcePool pool(settings_, schema_.Path(), samples_.Path());
    TFirebirdConnection& db = pool.Connection("QUILLOMAR");
    auto entries = Entries(db);
    // The text file in the folder does not match "*.xml", so three files give two entries.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1], (std::vector<std::string>{"amostra_vendas", "Amostras", "Vendas do m\xEAs", "mda.report",
                                                    "ADMIN\\", "0", vendas, "{00000000-0000-0000-0000-00000000000A}"}));
    EXPECT_EQ(entries[0][0], "amostra_clientes");
    // An administrator deletes one; another stores its own entry under a
    // sample's GUID before that sample ships.
    Execute(db, "delete from CATALOGO_RELATORIOS where NOME = 'amostra_vendas'");
    Execute(db, "insert into CATALOGO_RELATORIOS (GUID, NOME, GRUPO_USUARIO) "
                "values ('{00000000-0000-0000-0000-00000000000C}', 'meu', 'USUARIOS\\ana')");
  }
  WriteFileAtomic(samples_ / "amostra_nova.xml", Sample("{00000000-0000-0000-0000-00000000000C}", "nova"));
  TDataSourcePool pool(settings_, schema_.Path(), samples_.Path());
  auto entries = Entries(pool.Connection("QUILLOMAR"));
  // The two are B's sample and the user's entry; the latter keeps its own name and owner although
  // amostra_nova.xml carries the same GUID.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0][0], "amostra_clientes");
  EXPECT_EQ(entries[1][0], "meu");
  EXPECT_EQ(entries[1][4], "USUARIOS\\ana");
}

TEST_F(SampleReports, ASampleWithoutGuidOrNotXmlIsRefusedByName) {
  EXPECT_EQ(ReadSampleReport("a.xml", Sample("{G}", "d")).Guid, "{G}");
  EXPECT_EQ(ReadSampleReport("a.xml", Sample("{G}", "d")).Type, "mda.report");
  const TSampleReport cube = ReadSampleReport("c.xml", "<definition><cube guid=\"{C}\" description=\"Cubo\"/></definition>");
  EXPECT_EQ(cube.Guid, "{C}");
  EXPECT_EQ(cube.Type, "mda.cube");
  EXPECT_EQ(cube.Description, "Cubo");
  // A template document: the GUID and description on its root.
  const TSampleReport html = ReadSampleReport("t.xml", "<root guid=\"{H}\" description=\"e\"><template/></root>");
  EXPECT_EQ(html.Type, "mda.html");
  EXPECT_EQ(html.Guid, "{H}");
  EXPECT_EQ(html.Description, "e");
  const TSampleReport viewlet =
      ReadSampleReport("v.xml", "<root guid=\"{V}\" description=\"v\"><viewlet><dash.table/></viewlet></root>");
  EXPECT_EQ(viewlet.Type, "mda.viewlet");
  EXPECT_EQ(viewlet.Guid, "{V}");
  const std::pair<const char*, const char*> cases[] = {
      {"<definition><report/></definition>", "Sample report x.xml: no guid"},
      {"<report guid=\"{G}\"/>", "Sample report x.xml: no guid"},  // "report" one level down only
  };
  for (const auto& [text, message] : cases) {
    try {
      ReadSampleReport("x.xml", text);
      // Reached only when nothing was raised, which would otherwise let the case pass unnoticed.
      ADD_FAILURE() << text;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
  // For a text that breaks off inside a tag only the exception's type is checked, not its message.
  EXPECT_THROW(ReadSampleReport("x.xml", "<definition><report"), Exception);
}

}  // namespace
}  // namespace kuv
