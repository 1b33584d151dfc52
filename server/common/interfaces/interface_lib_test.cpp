// Libraries written and read back: one-file and split, lazily, and the
// faults of saving.
#include "server/common/interfaces/interface_lib.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/os/fork_for_tests.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/interface_error.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interface_kinds.h"
#include "server/common/interfaces/interface_options.h"
#include "server/common/interfaces/interfaces_test_util.h"

using namespace kuv;

namespace {

class InterfaceLibTest : public InterfaceFolderTest {
 protected:
  std::unique_ptr<TKUVInterfaceLib> Reopen(const std::string& nameSpace) {
    auto library = std::make_unique<TKUVInterfaceLib>();
    library->SetLoadScripts(true);
    library->Open(nameSpace);
    return library;
  }
  // The sample as built in memory, under the same namespace (not saved).
  std::string Expected(const std::string& nameSpace, int count) {
    TKUVInterfaceLib library;
    library.StartNewFile(Path(nameSpace + ".kuv"));
    FillSample(library, count);
    return DescribeAll(library);
  }
};

int CountLoaded(TKUVInterfaceLib& library) {
  int loaded = 0;
  for (int i = 0; i < library.InterfaceCount(); ++i) loaded += library.InterfaceByPosition(i).HeaderLoaded();
  return loaded;
}

}  // namespace

TEST_F(InterfaceLibTest, OneFileAndSplitLibrariesReadBackEqualAndLazily) {
  for (bool split : {false, true}) {
    SCOPED_TRACE(split ? "split" : "one file");
    std::string nameSpace = split ? "dividida" : "inteira";
    WriteSample(nameSpace, 300, split);
    EXPECT_EQ(FileExists(Path(nameSpace + ".clientes.kuvo")), split);
    EXPECT_EQ(FileExists(Path(nameSpace + ".pedidos.kuvo")), split);

    auto library = Reopen(nameSpace);
    EXPECT_EQ(library->NotSplit(), !split);
    ASSERT_EQ(library->InterfaceCount(), 303);
    EXPECT_EQ(CountLoaded(*library), 0);
    TKUVInterface& one = library->InterfaceByName(nameSpace + ".PEDIDOS.metodo7");
    EXPECT_EQ(one.GetName(), "pedidos.Metodo7");
    EXPECT_EQ(one.GetCaption(), "Método número 7"_w);
    EXPECT_EQ(CountLoaded(*library), 1);
    EXPECT_FALSE(one.DefsLoaded());
    EXPECT_EQ(one.FieldDefs().SymbolByName("nome_cliente").GetCaption(), "Nome do cliente");
    EXPECT_EQ(DescribeAll(*library), Expected(nameSpace, 300));
  }
}

TEST_F(InterfaceLibTest, DescriptorsAndResultTypesAreKnownFromTheIndex) {
  WriteSample("quillomar", 30, false);
  auto library = Reopen("quillomar");
  EXPECT_EQ(library->Descriptor("CLIENTES"), "clientes.Descritor");
  TKUVInterface& intf = library->InterfaceByName("clientes.Metodo0");
  EXPECT_EQ(intf.DescriptorName(), "quillomar.clientes.Descritor");
  TKUVInterface& typed = library->InterfaceByName("pedidos.Metodo1");
  EXPECT_EQ(typed.FieldDefs().GetCaption(), "pedidos.Descritor");
  EXPECT_EQ(typed.ParamDefs().GetCaption(), "quillomar.pedidos.Metodo1");
}

TEST_F(InterfaceLibTest, SavingASplitLibraryRewritesOnlyTheChangedPrefix) {
  WriteSample("dividida", 30, true);
  int64_t clientes = FileSize(Path("dividida.clientes.kuvo"));
  int64_t pedidos = FileSize(Path("dividida.pedidos.kuvo"));
  std::string pedidosBytes = ReadFileBytes(Path("dividida.pedidos.kuvo"));
  {
    auto library = Reopen("dividida");
    library->InterfaceByName("clientes.Metodo3").SetCaption("Outro título"_w);
    library->SaveToFile();
    EXPECT_EQ(CountLoaded(*library), 11);  // the prefix "clientes": its descriptor and ten methods
  }
  EXPECT_GT(FileSize(Path("dividida.clientes.kuvo")), clientes);  // appended
  EXPECT_EQ(FileSize(Path("dividida.pedidos.kuvo")), pedidos);
  EXPECT_EQ(ReadFileBytes(Path("dividida.pedidos.kuvo")), pedidosBytes);
  auto library = Reopen("dividida");
  EXPECT_EQ(library->InterfaceByName("clientes.Metodo3").GetCaption(), "Outro título"_w);
  EXPECT_EQ(library->InterfaceByName("pedidos.Metodo4").GetScript(), "SELECT * FROM T4\r\nWHERE CODIGO = :CODIGO");
}

TEST_F(InterfaceLibTest, ALibraryChangesItsFormOnSave) {
  WriteSample("forma", 12, false);
  {
    auto library = Reopen("forma");
    library->SetNotSplit(false);
    library->SaveToFile();
  }
  EXPECT_TRUE(FileExists(Path("forma.produtos.kuvo")));
  auto library = Reopen("forma");
  EXPECT_FALSE(library->NotSplit());
  EXPECT_EQ(DescribeAll(*library), Expected("forma", 12));
}

TEST_F(InterfaceLibTest, SavingKeepsScriptsThatWereNotRead) {
  WriteSample("quillomar", 9, false);
  {
    TKUVInterfaceLib library;  // LoadScripts off
    library.Open("quillomar");
    library.InterfaceByName("clientes.Metodo0").SetCaption("Novo");
    EXPECT_EQ(library.InterfaceByName("pedidos.Metodo1").GetScript(), "");
    library.SaveToFile();
  }
  auto library = Reopen("quillomar");
  EXPECT_EQ(library->InterfaceByName("clientes.Metodo0").GetScript(), "SELECT * FROM T0\r\nWHERE CODIGO = :CODIGO");
  EXPECT_EQ(library->InterfaceByName("pedidos.Metodo1").GetScript(), "SELECT * FROM T1\r\nWHERE CODIGO = :CODIGO");
}

TEST_F(InterfaceLibTest, ReadingDefinitionsKeepsChangesToTheHeader) {
  WriteSample("quillomar", 3, false);
  auto library = Reopen("quillomar");
  TKUVInterface& intf = library->InterfaceByName("clientes.Metodo0");
  intf.SetCaption("Alterado");
  EXPECT_EQ(intf.FieldCount(), 3);
  EXPECT_EQ(intf.GetCaption(), "Alterado");
  EXPECT_TRUE(intf.Modified());
}

TEST_F(InterfaceLibTest, ReadingALibraryMarksNothingModified) {
  WriteSample("quillomar", 6, false);
  auto library = Reopen("quillomar");
  for (int i = 0; i < library->InterfaceCount(); ++i) {
    TKUVInterface& intf = library->InterfaceByPosition(i);
    intf.FieldDefs();
    EXPECT_FALSE(intf.Modified()) << intf.GetName();
    EXPECT_FALSE(intf.IsNew()) << intf.GetName();
  }
}

TEST_F(InterfaceLibTest, SavingIsRefusedBeforeAnythingIsWritten) {
  WriteSample("quillomar", 6, false);
  std::string before = ReadFileBytes(Path("quillomar.kuv"));
  struct Case {
    const char* what;
    std::function<void(TKUVInterfaceLib&)> change;
    const char* message;
  } cases[] = {
      {"a name the index would cut",
       [](TKUVInterfaceLib& l) { l.NewInterface("clientes", std::string(120, 'x'), kIntfList); },
       "mais de 127 caracteres"},
      {"a link name the string table would cut",
       [](TKUVInterfaceLib& l) { l.InterfaceByName("clientes.Metodo0").SetLinkName(std::string(256, 'l')); },
       "mais de 255 caracteres"},
      {"remarks longer than their field",
       [](TKUVInterfaceLib& l) { l.InterfaceByName("clientes.Metodo3").SetRemarks(std::string(70000, 'r')); },
       "mais de 65535 caracteres"},
      {"FilterDeleted on", [](TKUVInterfaceLib&) { SetFilterDeleted(true); }, "glb_FilterDeleted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto library = Reopen("quillomar");
    c.change(*library);
    try {
      library->SaveToFile();
      ADD_FAILURE() << "saved";
    } catch (const TKUVInterfaceError& e) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
    }
    SetFilterDeleted(false);
    EXPECT_EQ(ReadFileBytes(Path("quillomar.kuv")), before);
  }
  auto library = Reopen("quillomar");
  EXPECT_EQ(library->InterfaceCount(), 9);
}

TEST_F(InterfaceLibTest, ASaveThatFailsHalfwayLeavesTheOldLibrary) {
  WriteSample("dividida", 6, true);
  std::string before = ReadFileBytes(Path("dividida.kuv"));
  auto library = Reopen("dividida");
  library->InterfaceByName("clientes.Metodo0").SetCaption("Novo");
  library->NewInterface("estoque", "Saldo", kIntfRead);
  ASSERT_TRUE(ForceDirectories(Path("dividida.estoque.kuvo")));  // its records cannot be written
  EXPECT_ANY_THROW(library->SaveToFile());
  EXPECT_EQ(ReadFileBytes(Path("dividida.kuv")), before);
  EXPECT_EQ(Reopen("dividida")->InterfaceByName("clientes.Metodo0").GetCaption(), "Método número 0"_w);
  // The library in memory is still whole, and a later save goes through.
  EXPECT_EQ(library->InterfaceByName("pedidos.Metodo1").FieldCount(), 3);
  ASSERT_EQ(::rmdir(Path("dividida.estoque.kuvo").c_str()), 0);
  library->SaveToFile();
  auto read = Reopen("dividida");
  EXPECT_EQ(read->InterfaceByName("clientes.Metodo0").GetCaption(), "Novo");
  EXPECT_TRUE(read->HasInterface("estoque.Saldo"));
}

TEST_F(InterfaceLibTest, TemporariesOfAKilledSaveGoAtTheNextOpenOrSave) {
  WriteSample("quillomar", 3, false);
  auto killedSave = [&] {  // what a save killed in the middle of its write leaves beside the library
    KilledChild([&] {
      std::string name;
      CreateAtomicTempFile(Path("quillomar.kuv"), 0644, name);
    });
    return ListFiles(folder_.Path(), ".quillomar.kuv.*.tmp").size();
  };
  ASSERT_EQ(killedSave(), 1u);
  auto library = Reopen("quillomar");
  EXPECT_TRUE(ListFiles(folder_.Path(), ".quillomar.kuv.*.tmp").empty());
  ASSERT_EQ(killedSave(), 1u);
  library->InterfaceByName("clientes.Metodo0").SetCaption("Novo");
  library->SaveToFile();
  EXPECT_TRUE(ListFiles(folder_.Path(), "*.tmp").empty());
}

TEST_F(InterfaceLibTest, NewInterfacesAndTheirKinds) {
  TKUVInterfaceLib library;
  library.StartNewFile(Path("nova.kuv"));
  TKUVInterface& intf = library.NewInterface("vendas", "Lista", kIntfList);
  EXPECT_TRUE(intf.IsNew());
  EXPECT_TRUE(intf.DefsLoaded());
  EXPECT_EQ(intf.GetAttribute1(), 0);
  EXPECT_EQ(intf.GetAttribute2(), 1);
  EXPECT_THROW(library.NewInterface("VENDAS", "lista", kIntfRead), TKUVInterfaceError);
  TKUVInterface& same = library.NewInterface("vendas", "Params", kIntfParamResults);
  same.NewParam("A").SetDataType('N');
  same.NewParam("B").SetDataType('D');
  TKUVInterface& descriptor = library.NewInterface("vendas", "Descritor", kIntfScriptless);
  descriptor.SetScript("nunca");
  descriptor.SetKind(kIntfDescriptor);
  EXPECT_EQ(library.Descriptor("vendas"), "vendas.Descritor");
  library.SaveToFile();

  auto read = Reopen("nova");
  EXPECT_EQ(read->InterfaceByName("vendas.Params").FieldCount(), 2);  // kind 13: results are the parameters
  EXPECT_EQ(read->InterfaceByName("vendas.Descritor").GetScript(), "");
  EXPECT_EQ(read->Descriptor("VENDAS"), "vendas.Descritor");
  EXPECT_EQ(read->IndexOfName("VENDAS.LISTA"), 1);
  EXPECT_TRUE(read->HasInterface("vendas.params"));
  EXPECT_EQ(read->FindInterface("vendas.nada"), nullptr);
}
