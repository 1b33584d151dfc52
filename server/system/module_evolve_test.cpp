/*
 * Tests the module generator from single dictionary answers up to a complete run that writes
 * files. DictionaryOf calls the dictionary generator directly, while RunEvolve calls EvolveRun
 * with a test data source that maps the script calls to routines in process. Tables reads the
 * resulting bytes back through TMetadataPersister and turns each table into one line of text, so
 * expectations compare whole tables at once. The fixture first writes the record types of the
 * dictionary, and after a completed run it deletes the folder that run created. The last test
 * stands apart and checks the registered methods' group rule.
 */
#include "server/system/module_evolve.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/os/files.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interface_kinds.h"
#include "server/common/interfaces/interface_lib.h"
#include "server/common/interfaces/interfaces_test_util.h"
#include "server/common/entry/method_registry.h"
#include "server/system/doc_models_for_tests.h"
#include "server/system/kuvsystem_impl.h"
#include "server/system/metadata_persister.h"

namespace kuv {
namespace {

using test::TAttr;
using test::TModel;

// Stands in for a generator that adds no output row, so that EvolveRun has nothing to store for
// it.
void AnswerNothing(IkuvInput*, IkuvOutput*, IkuvDataPool*) {}

class ModuleEvolveTest : public InterfaceFolderTest {
 protected:
  void SetUp() override {
    // The base set-up goes first, since the types are then written to a file under its Path.
    InterfaceFolderTest::SetUp();
    WriteDictionaryTypes();
  }

  // The data dictionary's record types, as dbdic.kuv holds them.
  void WriteDictionaryTypes() {
    TKUVInterfaceLib library;
    library.StartNewFile(Path("dbdic.kuv"));
    auto field = [](TKUVInterface& intf, const char* name, char type, uint16_t size, const char* typeName = "") {
      TKUVSymbolDef& def = intf.NewField(name);
      def.SetDataType(type);
      def.SetSize(size);
      if (*typeName) def.SetTypeName(typeName);
    };
    TKUVInterface& objects = library.NewInterface("objects", "objects", kIntfDescriptor);
    field(objects, "NAME", 'A', 31);
    field(objects, "DESCRIPTION", 'A', 255);
    field(objects, "TYPE", 'N', 3);
    field(objects, "CREATE_BLANK", 'B', 1);
    // The type name is library, group and interface; it has to match the "fields" interface added
    // below in the group "objects" of dbdic.
    field(objects, "FIELDS", 'R', 0, "dbdic.objects.fields");
    field(objects, "INDEXES", 'R', 0, "dbdic.objects.indexes");
    TKUVInterface& columns = library.NewInterface("objects", "fields", kIntfDescriptor);
    field(columns, "NAME", 'A', 31);
    for (const char* name : {"DATATYPE", "SIZE", "PRECISION"}) field(columns, name, 'N', 5);
    TKUVInterface& indexes = library.NewInterface("objects", "indexes", kIntfDescriptor);
    field(indexes, "NAME", 'A', 31);
    field(indexes, "FIELDS", 'A', 255);
    // The length matches the 32 flag bytes the generator writes for each index.
    field(indexes, "FLAGS", 'A', 32);
    // These further kinds get just a NAME column, as the tests put no rows in them.
    for (const char* name : {"views", "storedprocs", "relations", "checks"})
      field(library.NewInterface("objects", name, kIntfDescriptor), "NAME", 'A', 31);
    library.SaveToFile();
  }

  // "TABLE(description): COLUMN type size precision; ... [COLUMN first byte of the index flags] ..." per table.
  static std::vector<std::string> Tables(const std::string& dbd) {
    TMetadataPersister dictionary;
    TMemoryStream stream;
    stream.Write(dbd.data(), static_cast<int64_t>(dbd.size()));
    // Writing leaves the position at the end, so it is set back to the start before loading.
    stream.SetPosition(0);
    dictionary.LoadFromStream(stream);
    std::vector<std::string> tables;
    TkuvRecordset& objects = dictionary.Objects();
    for (objects.First(); !objects.Eof(); objects.Next()) {
      std::string text = objects.GetValue("NAME").ToString() + "(" + objects.GetValue("DESCRIPTION").ToString() + "):";
      auto fields = objects.GetNestedRecordset("FIELDS");
      for (fields->First(); !fields->Eof(); fields->Next())
        text += " " + fields->GetValue("NAME").ToString() + " " + fields->GetValue("DATATYPE").ToString() + " " +
                fields->GetValue("SIZE").ToString() + " " + fields->GetValue("PRECISION").ToString() + ";";
      auto indexes = objects.GetNestedRecordset("INDEXES");
      for (indexes->First(); !indexes->Eof(); indexes->Next()) {
        const std::string flags = indexes->GetValue("FLAGS").ToString();
        // The flag byte is printed as a number, 1 for a key and 8 for a lookup; -1 marks an index
        // whose flags came back empty.
        text += " [" + indexes->GetValue("FIELDS").ToString() + " " + std::to_string(flags.empty() ? -1 : flags[0]) + "]";
      }
      tables.push_back(text);
    }
    return tables;
  }

  static std::string DictionaryOf(const std::vector<TModel>& models) {
    TTestRows rows = test::CallWithRowsets(&EvolveDataDictionary, {{"MODELS", IntfPtr<IkuvData>(test::Models(models))}});
    EXPECT_EQ(rows.rows_.size(), 1u);
    // FieldBytes reads from an IkuvData, so the answered stream is wrapped in a rowset of one row
    // and one field.
    IntfPtr<IkuvData> answer = test::Rows({{"FILE", 'I'}}, {{rows.At(0, "FILE")}});
    return FieldBytes(*answer, "FILE");
  }

  // Runs RUN over the module with the generators in process.
  TTestRows RunEvolve(const IntfPtr<IkuvWriteData>& modules) {
    source_ = IntfPtr<test::TCallingDataSource>(new test::TCallingDataSource);
    // The dictionary generator is the real one, so its file can be read back; the other two answer
    // no rows.
    source_->routines_ = {{"MODULE.EVOLVE.DATADICTIONARY", &EvolveDataDictionary},
                         {"MODULE.EVOLVE.LIBRARIESINTERFACES", &AnswerNothing},
                         {"MODULE.EVOLVE.MDMETADATAS", &AnswerNothing}};
    TTestRows rows =
        test::CallWithRowsets(&EvolveRun, {{"MODULES", IntfPtr<IkuvData>(modules)}}, source_.get());
    // When EvolveRun throws, this point isn't reached and both members stay empty, so TearDown has
    // nothing to delete.
    if (!rows.rows_.empty()) {
      project_ = rows.At(0, "FILE_MPROJ").ToString();
      // Two levels above the project file is the stamped folder, which covers all modules of the
      // run and not just the first one.
      folder_of_run_ = std::filesystem::path(project_).parent_path().parent_path().string();
    }
    return rows;
  }

  void TearDown() override {
    // Without a completed run there is no path, and the removal is skipped.
    if (!folder_of_run_.empty()) std::filesystem::remove_all(folder_of_run_);
    InterfaceFolderTest::TearDown();
  }

  std::string project_, folder_of_run_;
  IntfPtr<test::TCallingDataSource> source_;
};

// One attribute for each case of the column mapping: key, sized text, list, lookup and a number
// with decimals. There is no base class, so a run also writes a route file.
const TModel kPedidoModel{"PEDIDO", "PEDIDO DE VENDA",
                     {{.Name = "ID", .Type = "+", .Size = "8"},
                      {.Name = "NOME", .Type = "A", .Size = "40"},
                      {.Name = "ITENS", .Type = "R"},
                      {.Name = "CLIENTE", .Type = "N", .Lookup = "CLIENTE", .LookupKey = "CLIENTE.Codigo"},
                      {.Name = "VALOR", .Type = "N", .Size = "17", .Decimals = "2"}}};

TEST_F(ModuleEvolveTest, DataDictionaryWritesADetailTablePerListThenTheModelTable) {
  // ITENS becomes the table USR_PEDIDO_ITENS and is absent from USR_PEDIDO. The detail table comes
  // first because it is written while the attributes are still being walked.
  EXPECT_EQ(Tables(DictionaryOf({kPedidoModel})),
            (std::vector<std::string>{
                "USR_PEDIDO_ITENS(ITENS DE ITENS PEDIDO DE VENDA): PEDIDO_ITENS 3 0 0; ID 3 0 0; ITENS 3 0 0; "
                "[PEDIDO_ITENS 1] [ID 8]",
                "USR_PEDIDO(PEDIDO DE VENDA): ID 3 0 0; NOME 1 40 0; CLIENTE 3 0 0; VALOR 6 0 2; [ID 1] "
                "[CLIENTE 8]"}));
}

TEST_F(ModuleEvolveTest, DataDictionaryRefusesUnknownTypesAndHostileNames) {
  const std::pair<TModel, std::string> cases[] = {
      {{"M", "M", {{.Name = "X", .Type = "Q"}}}, "Incompatible format Q in format_to_db_info"},
      {{"M", "M", {{.Name = "X", .Type = ""}}}, "Incompatible format  in format_to_db_info"},
      {{"M", "M", {{.Name = "A;DROP", .Type = "A"}}}, std::string("Nome inválido para o banco de dados: A;DROP"_w)},
      {{"M", "M", {{.Name = "A\tB", .Type = "A"}}}, std::string("Nome inválido para o banco de dados: A\tB"_w)},
      {{"M'X", "M", {}}, std::string("Nome inválido para o banco de dados: M'X"_w)},
      // A long detail name ends in its hash; a negative one is no identifier.
      {{"M", "M", {{.Name = "ITENS_DE_UM_PEDIDO_DE_VEND", .Type = "R"}}},
       std::string("Nome inválido para o banco de dados: USR_M_ITENS_DE_UM_PE_-301047508"_w)},
  };
  // The whole message is compared, so each case also shows which check refused the model: the type
  // conversion for the first two, the name check for the others.
  for (const auto& [model, message] : cases) {
    try {
      DictionaryOf({model});
      ADD_FAILURE() << message;
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), message);
    }
  }
}

TEST_F(ModuleEvolveTest, RunWritesTheProjectFolder) {
  TTestRows rows = RunEvolve(test::Modules("Pedido", "Pedidos de venda", {kPedidoModel}));
  ASSERT_EQ(rows.rows_.size(), 1u);
  const std::string folder = std::filesystem::path(project_).parent_path().string() + "/";
  // The module is called "Pedido" in the call; folder and file names are lower-cased.
  EXPECT_EQ(std::filesystem::path(project_).filename(), "quillomar!pedido.mproj");
  EXPECT_EQ(std::filesystem::path(folder).parent_path().filename(), "quillomar!pedido");
  EXPECT_EQ(std::filesystem::path(folder_of_run_).parent_path().filename(), "evolve_modules");
  const std::string mproj = ReadFileBytes(project_);
  EXPECT_NE(mproj.find("<version>1.0</version>"), std::string::npos) << mproj;
  EXPECT_NE(mproj.find("<author>tester</author>"), std::string::npos) << mproj;
  EXPECT_NE(mproj.find("<description>Pedidos de venda</description>"), std::string::npos) << mproj;
  // The caption "PEDIDO DE VENDA" is recased with "de" kept small, whereas the object keeps the
  // model's name as written.
  EXPECT_NE(ReadFileBytes(folder + "routes/quillomar!pedido.lin")
                .find("Caption=\"Pedido de Venda\">\r\n    <OBJECT >quillomar!pedido.PEDIDO</OBJECT>"),
            std::string::npos);
  // Two tables: the detail table for ITENS and the model's own.
  EXPECT_EQ(Tables(ReadFileBytes(folder + "models-db/quillomar!pedido.dbd")).size(), 2u);
  // Generators that answer no row leave no file.
  EXPECT_FALSE(std::filesystem::exists(folder + "services-kuv"));
  EXPECT_FALSE(std::filesystem::exists(folder + "mdmeta"));
  // Compares the scripts in order, so leaving out a generator or swapping two would fail here.
  EXPECT_EQ(source_->scripts_, (std::vector<std::string>{"#CALL KUVSYSTEM.MODULE.EVOLVE.DataDictionary(MODELS=:MODELS);",
                                                "#CALL KUVSYSTEM.MODULE.EVOLVE.LibrariesInterfaces(MODELS=:MODELS);",
                                                "#CALL KUVSYSTEM.MODULE.EVOLVE.MDMetadatas(MODELS=:MODELS);"}));
}

TEST_F(ModuleEvolveTest, RunAddsAKeyOnlyToModelsWithoutOne) {
  // NOTA has no attributes at all, while PEDIDO brings its key ID.
  RunEvolve(test::Modules("Notas", "Notas", {{"NOTA", "Nota"}, kPedidoModel}));
  const std::string folder = std::filesystem::path(project_).parent_path().string() + "/";
  const std::vector<std::string> tables = Tables(ReadFileBytes(folder + "models-db/quillomar!notas.dbd"));
  // One table for NOTA, then the detail table of PEDIDO, then PEDIDO itself, which is why its own
  // table has index 2.
  ASSERT_EQ(tables.size(), 3u);
  // The added key carries the model's name and is the table's only column.
  EXPECT_EQ(tables[0], "USR_NOTA(Nota): NOTA 3 0 0; [NOTA 1]");
  // A result of 0 means the text starts this way, so ID is still the first column and no key
  // PEDIDO was put before it.
  EXPECT_EQ(tables[2].find("USR_PEDIDO(PEDIDO DE VENDA): ID 3 0 0; NOME"), 0u) << tables[2];
}

TEST_F(ModuleEvolveTest, RunWithABaseClassAddsTheBaseKeysItLacksAndNoRouteFile) {
  TKUVInterfaceLib library;
  library.StartNewFile(Path("crm.kuv"));
  TKUVInterface& base = library.NewInterface("chamado", "Incluir", kIntfCreate);
  // CHAMADO is a "+" parameter the model lacks and must be added. OUTRO is one it already has, and
  // TITULO is no "+" parameter, so neither is added.
  base.NewParam("CHAMADO").SetDataType('+');
  base.NewParam("OUTRO").SetDataType('+');
  base.NewParam("TITULO").SetDataType('A');
  library.SaveToFile();
  TModel model{"ATEND", "Atendimento", {{.Name = "OUTRO", .Type = "+"}, {.Name = "OBS", .Size = "10"}}};
  // The name combines file, group and interface as created above; the library must be saved first
  // for the registry to find it.
  model.BaseClass = "crm.chamado.Incluir";
  RunEvolve(test::Modules("Atend", "Atendimento", {model}));
  const std::string folder = std::filesystem::path(project_).parent_path().string() + "/";
  // CHAMADO follows the model's own attributes, and no key ATEND appears, because a base class
  // replaces the rule that uses the model's name.
  EXPECT_EQ(Tables(ReadFileBytes(folder + "models-db/quillomar!atend.dbd")),
            (std::vector<std::string>{"USR_ATEND(Atendimento): OUTRO 3 0 0; OBS 1 10 0; CHAMADO 3 0 0; [OUTRO 1] "
                                      "[CHAMADO 1]"}));
  // With a base class, a route file needs trigger type 1, and this model doesn't set one.
  EXPECT_FALSE(std::filesystem::exists(folder + "routes"));
}

TEST_F(ModuleEvolveTest, RunRefusesHostileNamesBeforeWriting) {
  TModel model{"PEDIDO", "Pedido", {{.Name = "NOME\"X", .Caption = "Nome"}}};
  try {
    RunEvolve(test::Modules("Pedido", "Pedido", {model}));
    ADD_FAILURE();
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), std::string("Nome inválido para o banco de dados: NOME\"X"_w));
  }
  // No script ran, so the name was refused before the first generator was called.
  EXPECT_TRUE(source_->scripts_.empty());
  // Here the module's own name is refused, before a folder path is built from it.
  EXPECT_THROW(RunEvolve(test::Modules("../x", "x", {kPedidoModel})), Exception);
}

// The generators write files of the server's own: registered, they are the
// administrators' as every module method.
TEST(ModuleEvolveRights, TheRegisteredGeneratorsRefuseCallersOutsideAdmin) {
  // Puts the methods into the registry; the lookups below would find nothing without it.
  SystemLibStart();
  for (const char* name : {"MODULE.EVOLVE.RUN", "MODULE.EVOLVE.DataDictionary", "MODULE.EVOLVE.LibrariesInterfaces",
                           "MODULE.EVOLVE.MDMetadatas"}) {
    const TKuvMethodProc routine = method_registry::Find(name);
    ASSERT_NE(routine, nullptr) << name;
    try {
      // The call passes no parameters. Getting the group message instead of the one about missing
      // MODULES or MODELS shows that the rights are checked first.
      CallMethod(routine, "", {});
      ADD_FAILURE() << name << " ran for USUARIOS";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), std::string("Acesso negado: ") + name + " exige o grupo ADMIN");
    }
  }
}

}  // namespace
}  // namespace kuv
