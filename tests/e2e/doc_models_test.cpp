// Document models through kuvhost: the module generator run directly on the
// order example, with the sample universe beside the host.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "platform/os/file_names.h"
#include "platform/text/cp1252.h"
#include "server/system/doc_models_for_tests.h"
#include "tests/e2e/kuvhost_fixture.h"

namespace kuv {
namespace {

using test::TAttr;
using test::TModel;

class KuvDocModels : public KuvSystem {
 protected:
  void SetUp() override {
    KuvSystem::SetUp();
    InstallLibrary("dbdic.kuv");
    InstallMetadata(MDMETA_FOLDER);
  }
  void TearDown() override {
    // Two levels above the project file are removed: for /a/b/c.mproj that is the whole of /a. An
    // empty path means that no run gave a project, so there is nothing to delete.
    if (!project_.empty()) std::filesystem::remove_all(std::filesystem::path(project_).parent_path().parent_path());
    KuvSystem::TearDown();
  }

  // Runs the generator over the module, as an administrator (the
  // generators are theirs only); the project file's path.
  HostRun Run(const IntfPtr<IkuvWriteData>& modules) {
    const std::string file = folder_ + "/modules.rs";
    WriteFileAtomic(file, modules->AsText());
    HostRun r = System("--group ADMIN call kuvsystem.module.evolve.run --rowset MODULES=" + file);
    // The path is cut out of the printed answer, from the first slash to the end of ".mproj",
    // whose length is the 6 below. In "x /a/b.mproj" start is 2 and end is 6, so 10 characters are
    // taken: /a/b.mproj.
    const size_t start = r.out.find('/'), end = r.out.find(".mproj");
    if (r.code == 0 && start != std::string::npos && end != std::string::npos)
      project_ = r.out.substr(start, end + 6 - start);
    return r;
  }

  // Stays empty until a run exits with 0 and prints a path, so an empty value also tells a test
  // that no project was reported.
  std::string project_;
};

TEST_F(KuvDocModels, EvolveRunWritesTheProjectOfTheOrderExample) {
  TModel pedido{"PEDIDO", "PEDIDO DE VENDA",
                {{.Name = "ID", .Type = "+", .Size = "8"},
                 {.Name = "NOME", .Type = "A", .Size = "40", .Flags = {2}},
                 {.Name = "EMISSAO", .Type = "D", .Required = "1"},
                 {.Name = "CLIENTE", .Type = "N", .Lookup = "cliente", .LookupKey = "codigo", .LookupDisplay = "nome"},
                 {.Name = "ITENS", .Type = "R"}}};
  pedido.Perspective = "comercial";
  HostRun r = Run(test::Modules("Pedido", "Pedidos", {pedido}));
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_FALSE(project_.empty()) << r.out;
  // The folder must keep its trailing separator, as the relative names below are appended to it
  // directly.
  const std::string folder = ExtractFilePath(project_);
  EXPECT_EQ(ExtractFileName(project_), "quillomar!pedido.mproj");
  for (const char* file : {"routes/quillomar!pedido.lin", "models-db/quillomar!pedido.dbd",
                           "services-kuv/quillomar!pedido.kuv", "mdmeta/pedido.mdo", "mdmeta/quillomar!pedido.mdu"})
    EXPECT_GT(FileSize(folder + file), 0) << file;
  // The object file carries the bare model name, while the files of the module carry the
  // "quillomar!" prefix.
  const std::string object = ReadFileBytes(folder + "mdmeta/pedido.mdo");
  EXPECT_NE(object.find("keyattribute=\"ID\""), std::string::npos) << object;
  const std::string universe = ReadFileBytes(folder + "mdmeta/quillomar!pedido.mdu");
  // The right side of the join comes from CLIENTE's lookup settings: Lookup "cliente" and
  // LookupKey "codigo".
  EXPECT_NE(universe.find("right=\"cliente$cliente.codigo\""), std::string::npos) << universe;
  EXPECT_NE(universe.find("right=\"data$data.data\""), std::string::npos) << universe;
}

TEST_F(KuvDocModels, HostileNamesAreRefusedAtGeneration) {
  // A statement separator, a control character and a quote: each must stop the generator with exit
  // code 1 and an error about the database name, and no project path may be recorded.
  for (const char* name : {"NOME;DROP", "NOME\tX", "NOME'X"}) {
    HostRun r = Run(test::Modules("Pedido", "Pedidos", {{"PEDIDO", "Pedido", {{.Name = name, .Size = "10"}}}}));
    EXPECT_EQ(r.code, 1) << name;
    EXPECT_NE(r.err.find("para o banco de dados: "), std::string::npos) << r.err;
    EXPECT_TRUE(project_.empty());
  }
}

// The road of a document model: created, read, installed as a module whose
// generated methods then run through the host, and uninstalled.
class KuvDocModelRoad : public KuvDocModels {
 protected:
  // Modules install only below a "kuv" folder.
  std::string NewProgramFolder() override {
    root_ = KuvDocModels::NewProgramFolder();
    ForceDirectories(root_ + "/kuv");
    return root_ + "/kuv";
  }
  void SetUp() override {
    KuvDocModels::SetUp();
    ForceDirectories(folder_ + "/modules");
    ForceDirectories(folder_ + "/files/apps");
  }
  // Runs a call as a member of ADMIN. Calls through System alone lack the group, which the test
  // uses to see installmodule refused.
  HostRun Admin(const std::string& args) { return System("--group ADMIN call " + args); }
  // Writes the rows as text and returns the path for a --rowset argument. A name used twice in one
  // test overwrites the earlier file.
  std::string File(const std::string& name, const IntfPtr<IkuvWriteData>& rows) {
    const std::string file = folder_ + "/" + name + ".rs";
    WriteFileAtomic(file, rows->AsText());
    return file;
  }
  // The fields of a model as the editor sends them (one row per field).
  static IntfPtr<IkuvWriteData> Fields(const std::vector<std::vector<std::string>>& rows) {
    // Each input row needs a caption and a type; up to four lookup values may follow. NAME is sent
    // blank, so the server has to derive it from the caption.
    std::vector<std::vector<Variant>> values;
    for (const auto& row : rows) {
      // Only the caption is converted to Windows-1252, so the other values must be plain ASCII.
      values.push_back({Variant(""), Variant(Utf8ToCp1252(row[0])), Variant(row[1]), Variant("0"), Variant("0")});
      // Entries 2 to 5 fill LOOKUP, LOOKUP_KEY, LOOKUP_CODE and LOOKUP_DISPLAY, blank where the
      // row is shorter. With the five values before and the four after, this makes the 13 columns
      // declared below, whose order must match.
      for (size_t i = 2; i < 6; ++i) values.back().push_back(Variant(i < row.size() ? row[i] : ""));
      for (const char* rest : {"0", "", "", "0"}) values.back().push_back(Variant(rest));
    }
    return test::Rows({{"NAME", 'A'}, {"CAPTION", 'A'}, {"TYPE", 'A'}, {"SIZE", 'A'}, {"DECIMALS", 'A'},
                       {"LOOKUP", 'A'}, {"LOOKUP_KEY", 'A'}, {"LOOKUP_CODE", 'A'}, {"LOOKUP_DISPLAY", 'A'},
                       {"REQUIRED", 'A'}, {"TIP", 'A'}, {"GROUP_NAME", 'A'}, {"GROUP_STYLE", 'A'}},
                      values);
  }
  // A rowset a call saved (--save FIELD=FILE).
  static IntfPtr<IkuvWriteData> SavedRows(const std::string& file) {
    auto recordset = std::make_unique<TkuvRecordset>();
    TMemoryStream stream(ReadFileBytes(file));
    recordset->LoadFromStream(stream, true);
    return IntfPtr<IkuvWriteData>(new TkuvRecordsetData(std::move(recordset)));
  }
  // Reads the field from every row and leaves the cursor at the end, so a later loop must start
  // with First again. Sorting is for comparisons where the row order does not matter.
  static std::vector<std::string> Column(IkuvData& rows, const std::string& field, bool sorted = false) {
    std::vector<std::string> texts;
    for (rows.First(); !rows.Eof(); rows.Next()) texts.push_back(rows.FieldText(field));
    if (sorted) std::sort(texts.begin(), texts.end());
    return texts;
  }
  // The first column of a printed answer, trimmed.
  static std::vector<std::string> FirstColumn(const std::string& printed) {
    std::vector<std::string> cells;
    std::istringstream lines(printed);
    std::string line;
    bool body = false;
    while (std::getline(lines, line)) {
      // The closing count, such as "(2 rows)", ends the body, so no cell of the first column may
      // begin with a parenthesis.
      if (line.starts_with("(")) break;
      // Cuts at the last non-blank before the first " |". In "PEDIDO   | 2" the bar's blank is at
      // 8 and the last letter at 5, so 6 characters remain. Without a bar the whole line is
      // searched, and a blank cell gives an empty string.
      if (body) cells.push_back(line.substr(0, line.find_last_not_of(' ', line.find(" |")) + 1));
      // Set after the line was handled, so the dashes themselves are not taken as a cell.
      body = body || line.starts_with("---");
    }
    return cells;
  }
  std::string root_;
  std::string Model() { return Host("script QUILLOMAR \"select NAME, STATUS, MODULE_INSTALLED from KUVSYS_DOC_MODELS\"").out; }
};

// One long test because each step needs the state left by the one before: the model is created,
// installed, used, uninstalled and then edited.
TEST_F(KuvDocModelRoad, AModelBecomesAModuleWhoseMethodsRunAndGoesBackToEditing) {
  KeepLeakCheck();
  // The customer lookup as the lookup list offers it.
  HostRun lookups = System("call kuvsystem.doc_models.getlookuplist");
  ASSERT_EQ(lookups.code, 0) << lookups.err;
  ASSERT_NE(lookups.out.find("cliente.codigo"), std::string::npos) << lookups.out;
  const std::vector<std::string> captions = FirstColumn(lookups.out);
  // Without this, an empty or one-row list would pass the sorting check below.
  EXPECT_GT(captions.size(), 2u) << lookups.out;
  EXPECT_TRUE(std::is_sorted(captions.begin(), captions.end())) << lookups.out;
  const std::string fields =
      File("fields", Fields({{"Observação", "1"}, {"Data de emissão", "2"}, {"Valor total", "3"}, {"Itens", "7"},
                             {"Código", "9"}, {"Nome", "10"},
                             {"Cliente", "4", "cliente", "cliente.codigo", "", "cliente.nome"}}));
  // The steps below address the model by key 1, so it must be the first one created in this
  // installation.
  HostRun created = Admin("kuvsystem.doc_models.create \"DESCRIPTION=Pedido\" BASE_CLASS=0 ROUTER=Vendas "
                           "PERSPECTIVE=comercial STATUS=0 TRIGGER_TYPE=1 --rowset FIELDS=" + fields);
  ASSERT_EQ(created.code, 0) << created.err;
  HostRun read = System("call kuvsystem.doc_models.read KUVSYS_DOC_MODEL=1");
  ASSERT_EQ(read.code, 0) << read.err;
  // These names were never sent. They come from the captions: "Data de emissão" becomes
  // DATA_DE_EMISSAO, in capitals, without accents and with underscores for blanks.
  for (const char* name : {"OBSERVACAO", "DATA_DE_EMISSAO", "VALOR_TOTAL", "ITENS", "CODIGO", "NOME", "CLIENTE"})
    EXPECT_NE(read.out.find(name), std::string::npos) << name << read.out;

  EXPECT_NE(System("call kuvsystem.doc_models.installmodule DOC_MODEL=1").err.find("ADMIN"), std::string::npos);
  HostRun installed = Admin("kuvsystem.doc_models.installmodule DOC_MODEL=1");
  ASSERT_EQ(installed.code, 0) << installed.err;
  // Installing moves STATUS from 0 to 2 and records the module. The blanks in the expected text
  // are the padding to the width of the STATUS heading.
  EXPECT_NE(Model().find("PEDIDO | 2      | quillomar!pedido"), std::string::npos) << Model();
  for (const char* table : {"USR_PEDIDO", "USR_PEDIDO_ITENS"})
    EXPECT_EQ(Host(std::string("script QUILLOMAR \"describe table ") + table + "\"").code, 0) << table;
  // Every field with a column of its name in the generated table is locked; the list has a table of its own.
  HostRun reread = System("call kuvsystem.doc_models.read KUVSYS_DOC_MODEL=1 --save FIELDS=" + folder_ + "/fields");
  ASSERT_EQ(reread.code, 0) << reread.err;
  IntfPtr<IkuvWriteData> stored = SavedRows(folder_ + "/fields");
  // Compared unsorted: the fields keep the order they were sent in, and the LOCKED values below
  // are matched by position, with ITENS fourth.
  EXPECT_EQ(Column(*stored, "NAME"), (std::vector<std::string>{"OBSERVACAO", "DATA_DE_EMISSAO", "VALOR_TOTAL", "ITENS",
                                                               "CODIGO", "NOME", "CLIENTE"}));
  EXPECT_EQ(Column(*stored, "LOCKED"),
            (std::vector<std::string>{"True", "True", "True", "False", "True", "True", "True"}));

  // The generated methods: Incluir answers the key, Consultar reads the row back with its items.
  const std::string items = File("items", test::Rows({{"ITEM", 'N'}}, {{Variant(7)}, {Variant(9)}}));
  HostRun inserted = Host("call quillomar!pedido.PEDIDO.Incluir \"OBSERVACAO=primeiro pedido\" CODIGO=P1 NOME=Ana "
                          "DATA_DE_EMISSAO=2026-03-01 VALOR_TOTAL=12.5 CLIENTE=3 --rowset ITENS=" + items +
                          " --save PEDIDO=" + folder_ + "/key");
  ASSERT_EQ(inserted.code, 0) << inserted.err << inserted.out;
  // The saved answer is the new row's key. The second insert writes to the same file, so reading
  // "2" there shows that its own answer arrived.
  EXPECT_EQ(ReadFileBytes(folder_ + "/key"), "1") << inserted.out;
  HostRun second = Host("call quillomar!pedido.PEDIDO.Incluir CODIGO=P2 NOME=Bia --rowset ITENS=" +
                        File("none", test::Rows({{"ITEM", 'N'}}, {})) + " --save PEDIDO=" + folder_ + "/key");
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(ReadFileBytes(folder_ + "/key"), "2");
  HostRun consulted = Host("call quillomar!pedido.PEDIDO.Consultar PEDIDO=1 --save ITENS=" + folder_ + "/itens");
  ASSERT_EQ(consulted.code, 0) << consulted.err;
  for (const char* value : {"primeiro pedido", "P1", "Ana", "12.5"})
    EXPECT_NE(consulted.out.find(value), std::string::npos) << value << consulted.out;
  // Sorted, so the test does not depend on the order in which the items come back.
  EXPECT_EQ(Column(*SavedRows(folder_ + "/itens"), "ITEM", true), (std::vector<std::string>{"7", "9"}));
  // The customer lookup's list, generated from the lookup list's members, runs on the sample data.
  HostRun customers = Host("call quillomar!pedido.CLIENTE.Listar");
  ASSERT_EQ(customers.code, 0) << customers.err;
  // Both checks are needed: the first proves that a count was printed, the second that it was not
  // zero.
  EXPECT_NE(customers.out.find(" rows)"), std::string::npos) << customers.out;
  EXPECT_EQ(customers.out.find("(0 rows)"), std::string::npos) << customers.out;
  HostRun listed = Host("call quillomar!pedido.PEDIDO.Listar");
  ASSERT_EQ(listed.code, 0) << listed.err;
  EXPECT_NE(listed.out.find("(2 rows)"), std::string::npos) << listed.out;

  // Published: no more changes.
  HostRun refused = Admin("kuvsystem.doc_models.update KUVSYS_DOC_MODEL=1 NAME=PEDIDO DESCRIPTION=Pedido "
                           "BASE_CLASS=0 ROUTER=Vendas PERSPECTIVE=comercial STATUS=2 TRIGGER_TYPE=1 --rowset FIELDS=" +
                           fields);
  // The whole error output is compared, so nothing else may be printed beside the message.
  EXPECT_EQ(refused.err, "Documento publicado. Alterações não permitida!\n");

  HostRun uninstalled = Admin("kuvsystem.doc_models.uninstallmodule DOC_MODEL=1");
  ASSERT_EQ(uninstalled.code, 0) << uninstalled.err;
  // STATUS is back at 0, which lets the update below through.
  EXPECT_NE(Model().find("PEDIDO | 0      |"), std::string::npos) << Model();

  // Back in editing: a locked field keeps its name when its caption changes, an unlocked one follows its caption.
  for (stored->First(); !stored->Eof(); stored->Next()) {
    // The rows being edited are those saved while the module was installed, so LOCKED is still
    // True for OBSERVACAO and False for ITENS.
    const std::string name = stored->FieldText("NAME");
    if (name != "OBSERVACAO" && name != "ITENS") continue;
    stored->SetField("CAPTION", Variant(name == "ITENS" ? "Itens do pedido" : "Outra observacao"));
    stored->Post();
  }
  HostRun updated = Admin("kuvsystem.doc_models.update KUVSYS_DOC_MODEL=1 DESCRIPTION=Pedido BASE_CLASS=0 "
                           "ROUTER=Vendas PERSPECTIVE=comercial STATUS=0 TRIGGER_TYPE=1 --rowset FIELDS=" +
                           File("edited", stored));
  ASSERT_EQ(updated.code, 0) << updated.err;
  ASSERT_EQ(System("call kuvsystem.doc_models.read KUVSYS_DOC_MODEL=1 --save FIELDS=" + folder_ + "/fields").code, 0);
  IntfPtr<IkuvWriteData> edited = SavedRows(folder_ + "/fields");
  // ITENS was renamed after its new caption, while OBSERVACAO kept its name.
  EXPECT_EQ(Column(*edited, "NAME", true), (std::vector<std::string>{"CLIENTE", "CODIGO", "DATA_DE_EMISSAO",
                                                                     "ITENS_DO_PEDIDO", "NOME", "OBSERVACAO",
                                                                     "VALOR_TOTAL"}));
  // Row 0 is still OBSERVACAO, as the update keeps the order of the fields; its caption did
  // change.
  EXPECT_EQ(Column(*edited, "CAPTION")[0], "Outra observacao");
}

}  // namespace
}  // namespace kuv
