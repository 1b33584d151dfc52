// The registry: lookups by full name, references, extension libraries,
// lookup lists and the reload after the watcher's notification.
#include "server/common/interfaces/interfaces.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "platform/os/files.h"
#include "platform/os/threads.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/interface_error.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/interfaces/file_watcher.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interface_file_fetcher.h"
#include "server/common/interfaces/interface_kinds.h"
#include "server/common/interfaces/interface_lib.h"
#include "server/common/interfaces/interfaces_test_util.h"
#include "server/common/interfaces/lookup_list.h"
#include "server/common/interfaces/merge_defs.h"
#include "server/common/interfaces/method_name.h"

using namespace kuv;

// The broker bridge finds this routine among the test program's exports, as
// it finds kuvhost's: the tests say whether the process runs in the server.
namespace {
std::atomic<bool> g_in_server{false};
}
extern "C" __attribute__((visibility("default"))) bool GetInServerEnv() { return g_in_server.load(); }

namespace {

class RegistryTest : public InterfaceFolderTest {
 protected:
  void TearDown() override {
    g_in_server = false;
    SetInterfaceFileFetcher(nullptr);
    InterfaceFolderTest::TearDown();
  }

  // "quillomar!extra.kuv": an extension of clientes.Metodo0 (a field in a
  // group the base lacks) and of every read interface (a parameter).
  void WriteExtension() {
    TKUVInterfaceLib library;
    library.StartNewFile(Path("quillomar!extra.kuv"));
    TKUVInterface& one = library.NewInterface("x", "Extra", kIntfRead);
    one.SetLinkKind(2);
    one.SetLinkName("quillomar.clientes.Metodo0");
    TKUVSymbolDef& field = one.NewField("EXTRA_CAMPO");
    field.SetDataType('A');
    field.SetGroupName("Adicionais");
    TKUVInterface& reads = library.NewInterface("x", "TodasLeituras", kIntfRead);
    reads.SetLinkKind(0);
    reads.SetLinkName("[read]");
    reads.NewParam("EMPRESA").SetDataType('N');
    library.SaveToFile();
  }

  void ExpectExtended() {
    TKUVInterface& base = KuvInterfacesInstance().InterfaceByName("quillomar.clientes.Metodo0");
    TKUVInterfaceSymbolDefs& fields = base.FieldDefs();
    ASSERT_GE(fields.IndexOf("EXTRA_CAMPO"), 0);
    TKUVSymbolDef& extra = fields.SymbolByName("EXTRA_CAMPO");
    EXPECT_EQ(extra.ExtensionName, "quillomar!extra.x.Extra");
    EXPECT_EQ(extra.GetGroupName(), "Adicionais");
    for (int i = 0; i < fields.Count(); ++i)
      if (&fields.GetItem(i) != &extra) {
        EXPECT_LT(fields.GetItem(i).Order, extra.Order);
      }
    EXPECT_TRUE(base.Extended());
    EXPECT_GE(base.ParamDefs().IndexOf("EMPRESA"), 0);
    // A list interface is not a read: only the interface's own extensions.
    EXPECT_LT(KuvInterfacesInstance().InterfaceByName("quillomar.pedidos.Metodo1").ParamDefs().IndexOf("EMPRESA"), 0);
  }
};

class TListFetcher : public TKUVInterfaceFileFetcher {
 public:
  void FetchFile(const std::string& fileName) override { fetched.push_back(fileName); }
  std::vector<std::string> GetFileList(const std::string& mask) override {
    masks.push_back(mask);
    return {"apps\\quillomar!extra.kuv"};
  }
  std::vector<std::string> fetched;
  std::vector<std::string> masks;
};

void WaitForChange(const TKUVInterfaceLib& library) {
  for (int i = 0; i < 500 && library.ChangeCount() == 0; ++i) Sleep(10);
}

void SetModified(const std::string& path, time_t seconds) {
  timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace

TEST(MethodName, SplitsFullNames) {
  struct {
    const char* full;
    const char* ns;
    const char* library;
    const char* method;
    const char* libraryMethod;
  } cases[] = {
      {"quillomar.clientes.Lista", "quillomar", "clientes", "Lista", "clientes.Lista"},
      {"clientes.Lista", "", "clientes", "Lista", "clientes.Lista"},
      {"Lista", "", "", "Lista", "Lista"},
      {"ns.a.b.Metodo", "ns", "a.b", "Metodo", "a.b.Metodo"},
  };
  for (const auto& c : cases) {
    TMethodName name = SplitMethodName(c.full);
    EXPECT_EQ(name.Namespace, c.ns) << c.full;
    EXPECT_EQ(name.Library, c.library) << c.full;
    EXPECT_EQ(name.Method, c.method) << c.full;
    EXPECT_EQ(LibraryMethodOf(c.full), c.libraryMethod) << c.full;
  }
}

TEST(LookupList, ParsesWritesAndMerges) {
  TLookupList list;
  ParseLookupValues("list:'1','Hoje';'2','Esta Semana';'3'", list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItem(1).Key, "2");
  EXPECT_EQ(list.GetItem(1).Caption, "Esta Semana");
  TLookupList unterminated;
  ParseLookupValues("'a','b';'c','d", unterminated);
  EXPECT_EQ(unterminated.Count(), 1);
  EXPECT_EQ(list.IndexOfKey("2"), 1);
  EXPECT_EQ(WriteLookupList(list), "list:'1','Hoje';'2','Esta Semana';");
  EXPECT_EQ(MergeLookupLists("list:'a','A';", "list:'A','outro';'b','B';"), "list:'a','A';'b','B';");
}

TEST(MergeDefs, AnExtensionFieldInANewGroupComesAfterAllOthers) {
  TKUVSymbolDefs target(kResultKind);
  for (const char* name : {"A", "B"}) {
    auto def = std::make_unique<TKUVSymbolDef>(&target, kResultKind);
    def->SetName(name);
    target.AddDef(std::move(def)).SetGroupName("G1");
  }
  target.GetItem(0).Order = 1;
  target.GetItem(1).Order = 5;
  TKUVSymbolDefs source(kResultKind);
  source.SetDefName("ns!ext.x.Extra");
  auto def = std::make_unique<TKUVSymbolDef>(&source, kResultKind);
  def->SetName("C");
  source.AddDef(std::move(def)).SetGroupName("Novo");
  MergeDefs(target, source, TMergeMode::Extension);
  ASSERT_EQ(target.Count(), 3);
  TKUVSymbolDef& added = target.SymbolByName("C");
  EXPECT_EQ(added.GetGroupName(), "Novo");
  EXPECT_GT(added.Order, 5);
  EXPECT_EQ(added.ExtensionName, "ns!ext.x.Extra");
  EXPECT_EQ(target.GroupIndex("Novo"), 1);
}

TEST_F(RegistryTest, FindsInterfacesByFullNameInAnyLetterCase) {
  WriteSample("quillomar", 30, false);
  TKUVInterfaces& registry = KuvInterfacesInstance();
  TKUVInterface& intf = registry.InterfaceByName("QUILLOMAR.Clientes.METODO0");
  EXPECT_EQ(intf.FullName(), "quillomar.clientes.Metodo0");
  EXPECT_EQ(&registry.InterfaceByName("quillomar.clientes.metodo0"), &intf);
  EXPECT_EQ(registry.LibraryCount(), 1);
  EXPECT_TRUE(registry.Exists("quillomar.pedidos.Metodo1"));
  EXPECT_FALSE(registry.Exists("quillomar.pedidos.Nada"));
  EXPECT_FALSE(registry.Exists("ausente.pedidos.Nada"));
  EXPECT_EQ(registry.Find("quillomar.CLIENTES.metodo0"), &intf);
  EXPECT_EQ(registry.Find("quillomar.pedidos.Nada"), nullptr);
  try {
    registry.InterfaceByName("quillomar.pedidos.Nada");
    FAIL();
  } catch (const TKUVInterfaceError& e) {
    EXPECT_EQ(e.Message(), "Interface não encontrada:pedidos.Nada"_w);
  }
  EXPECT_THROW(registry.InterfaceByName("pedidos.Metodo1"), Exception);  // no namespace
  EXPECT_THROW(registry.InterfaceByName("../x.a.b"), Exception);
  EXPECT_EQ(registry.LibraryCount(), 1);
}

TEST_F(RegistryTest, OpenLibrarySelectsTheCurrentLibraryUntilClosed) {
  WriteSample("quillomar", 3, false);
  TKUVInterfaces& registry = KuvInterfacesInstance();
  EXPECT_THROW(registry.InterfaceCount(), TKUVInterfaceError);  // "No Current Interface"
  registry.OpenLibrary("quillomar");
  EXPECT_EQ(registry.Current()->UseCount(), 1);
  EXPECT_EQ(registry.InterfaceCount(), 6);
  EXPECT_EQ(registry.InterfaceByIndex(0).GetName(), "clientes.Descritor");
  registry.CloseLibrary();
  EXPECT_EQ(registry.Current()->UseCount(), 0);
}

TEST_F(RegistryTest, CreateForInterfaceCopiesTheDefinitions) {
  WriteSample("quillomar", 3, false);
  auto params = TKUVSymbolDefs::CreateForInterface("quillomar.clientes.Metodo0", kParameterKind, true);
  EXPECT_EQ(params->Count(), 2);
  EXPECT_EQ(params->DefName(), "quillomar.clientes.Metodo0");
  EXPECT_EQ(params->Kind(), kParameterKind);
  EXPECT_EQ(params->FormatVersion(), 37);
  EXPECT_THROW(TKUVSymbolDefs::CreateForInterface("quillomar.clientes.Nada", 0, true), TKUVInterfaceError);
}

TEST_F(RegistryTest, CopiesOfDefinitionsFollowEditsAndRewrites) {
  WriteSample("quillomar", 6, false);
  const std::string name = "quillomar.clientes.Metodo0";
  EXPECT_EQ(TKUVSymbolDefs::CreateForInterface(name, kParameterKind, true)->Count(), 2);
  EXPECT_EQ(TKUVSymbolDefs::CreateForInterface(name, kParameterKind, true)->Count(), 2);
  TKUVInterfaces& registry = KuvInterfacesInstance();
  TKUVInterface& intf = registry.InterfaceByName(name);
  intf.NewParam("NOVO").SetDataType('N');
  EXPECT_EQ(TKUVSymbolDefs::CreateForInterface(name, kParameterKind, true)->IndexOf("NOVO"), 2);
  intf.ParamDefs().SymbolByName("NOVO").SetName("RENOMEADO");
  EXPECT_EQ(TKUVSymbolDefs::CreateForInterface(name, kParameterKind, true)->IndexOf("RENOMEADO"), 2);
  intf.ClearParams();
  EXPECT_EQ(TKUVSymbolDefs::CreateForInterface(name, kParameterKind, true)->Count(), 0);

  // The file rewritten with other parameters: the next copy has them.
  TKUVInterfaceLib& library = *registry.Current();
  {
    TKUVInterfaceLib rewritten;
    rewritten.StartNewFile(Path("quillomar.kuv"));
    rewritten.NewInterface("clientes", "Metodo0", kIntfRead).NewParam("SO_ESTE").SetDataType('A');
    rewritten.SaveToFile();
  }
  SetModified(Path("quillomar.kuv"), time(nullptr) + 60);
  WaitForChange(library);
  auto params = TKUVSymbolDefs::CreateForInterface(name, kParameterKind, true);
  ASSERT_EQ(params->Count(), 1);
  EXPECT_EQ(params->GetItem(0).Name(), "SO_ESTE");
}

TEST_F(RegistryTest, ReferencesGoBothWays) {
  WriteSample("quillomar", 30, false);
  TKUVInterfaces& registry = KuvInterfacesInstance();
  TKUVInterface& descriptor = registry.InterfaceByName("quillomar.pedidos.Descritor");
  std::vector<std::string> usedBy = descriptor.GetUsedBy();
  EXPECT_EQ(usedBy.size(), 10u);
  EXPECT_NE(std::find(usedBy.begin(), usedBy.end(), "quillomar.pedidos.Metodo1"), usedBy.end());
  TKUVInterface& typed = registry.InterfaceByName("quillomar.pedidos.Metodo1");
  EXPECT_EQ(typed.Uses(), std::vector<std::string>{"quillomar.pedidos.Descritor"});

  TKUVInterface& linked = registry.InterfaceByName("quillomar.clientes.Metodo3");
  linked.SetLinkName("produtos.Metodo2");
  EXPECT_EQ(linked.Uses().size(), 2u);
  std::vector<std::string> linkUsers = registry.InterfaceByName("quillomar.produtos.Metodo2").GetUsedBy();
  EXPECT_EQ(linkUsers, std::vector<std::string>{"quillomar.clientes.Metodo3"});
  linked.SetLinkName("");
  EXPECT_TRUE(registry.InterfaceByName("quillomar.produtos.Metodo2").GetUsedBy().empty());
}

TEST_F(RegistryTest, ExtensionLibrariesBesideTheLibraryInsideTheServer) {
  g_in_server = true;
  WriteSample("quillomar", 6, false);
  WriteExtension();
  ExpectExtended();
  TKUVInterfaceLib& library = *KuvInterfacesInstance().Current();
  ASSERT_EQ(library.SubLibraries().size(), 1u);
  EXPECT_EQ(library.SubLibraries()[0]->Namespace(), "quillomar!extra");
}

TEST_F(RegistryTest, ExtensionLibrariesFromTheServersListOutsideIt) {
  TListFetcher fetcher;
  SetInterfaceFileFetcher(&fetcher);
  WriteSample("quillomar", 6, false);
  WriteExtension();
  ExpectExtended();
  EXPECT_EQ(fetcher.masks, std::vector<std::string>{"apps\\*!*.kuv"});
  EXPECT_EQ(fetcher.fetched, (std::vector<std::string>{"quillomar.kuv", "quillomar!extra.kuv"}));
}

TEST_F(RegistryTest, ALoadThatFailsStillScansTheExtensionLibraries) {
  g_in_server = true;
  WriteSample("quillomar", 6, false);
  WriteExtension();
  std::string bytes = ReadFileBytes(Path("quillomar.kuv"));
  bytes[6] = '\x7F';  // the header counts more interfaces than the index holds
  WriteFileAtomic(Path("quillomar.kuv"), bytes);
  TKUVInterfaceLib library;
  EXPECT_THROW(library.Open(Path("quillomar.kuv")), TKUVInterfaceError);
  EXPECT_FALSE(library.Loading());
  ASSERT_EQ(library.SubLibraries().size(), 1u);
  EXPECT_NE(library.Extensions().Find("clientes.Metodo0"), nullptr);
  EXPECT_NE(library.FileDate(), 0);
  // A file that cannot be opened any more: the extensions are scanned once, not twice.
  ASSERT_TRUE(DeleteFile(Path("quillomar.kuv")));
  EXPECT_THROW(library.Load(), TKUVInterfaceError);
  EXPECT_EQ(library.SubLibraries().size(), 1u);
  ASSERT_NE(library.Extensions().Find("clientes.Metodo0"), nullptr);
  EXPECT_EQ(library.Extensions().Find("clientes.Metodo0")->size(), 1u);
}

TEST_F(RegistryTest, ARewrittenLibraryIsReloadedOnTheNextLookup) {
  WriteSample("quillomar", 6, false);
  TKUVInterfaces& registry = KuvInterfacesInstance();
  registry.InterfaceByName("quillomar.clientes.Metodo0");
  TKUVInterfaceLib& library = *registry.Current();
  EXPECT_FALSE(registry.Exists("quillomar.clientes.Metodo9"));

  // Another file of the folder changes: no reload.
  WriteFileAtomic(Path("outro.txt"), "x");
  Sleep(200);
  EXPECT_EQ(library.ChangeCount(), 0);

  WriteSample("quillomar", 12, false);
  SetModified(Path("quillomar.kuv"), time(nullptr) + 60);
  WaitForChange(library);
  EXPECT_GT(library.ChangeCount(), 0);
  TKUVInterface& reloaded = registry.InterfaceByName("quillomar.clientes.Metodo9");
  EXPECT_EQ(reloaded.GetCaption(), "Método número 9"_w);
  EXPECT_EQ(library.InterfaceCount(), 15);
  // Later notifications of the same rewrite find the date read: no second load.
  Sleep(100);
  EXPECT_EQ(&registry.InterfaceByName("quillomar.clientes.Metodo9"), &reloaded);
}

TEST(FileWatcher, TellsOnlyOfFilesWhoseDateChanged) {
  ScratchFolder folder;
  std::string path = folder / "a.kuv";
  WriteFileAtomic(path, "1");
  std::atomic<int> calls{0};
  TFileWatcher& watcher = AcquireWatcher();
  watcher.Watch(path, &calls, FileDateOf(path), [&calls] { ++calls; });
  WriteFileAtomic(folder / "b.kuv", "2");
  Sleep(200);
  EXPECT_EQ(calls.load(), 0);
  WriteFileAtomic(path, "3");
  SetModified(path, time(nullptr) + 60);
  for (int i = 0; i < 500 && calls.load() == 0; ++i) Sleep(10);
  EXPECT_GE(calls.load(), 1);
  EXPECT_EQ(watcher.LastChanged(), path);
  watcher.Unwatch(path, &calls);
  ReleaseWatcher();
}

TEST_F(RegistryTest, ThreadsShareTheRegistry) {
  WriteSample("quillomar", 60, true);
  WriteSample("outra", 30, false);
  std::atomic<int> read{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &read] {
      TKUVInterfaces& registry = KuvInterfacesInstance();
      for (int i = t; i < 60; i += 2) {
        const char* prefix = i % 3 == 0 ? "clientes" : i % 3 == 1 ? "pedidos" : "produtos";
        std::string name = std::string(prefix) + ".Metodo" + std::to_string(i);
        std::string nameSpace = i % 2 ? "quillomar." : "outra.";
        if (!registry.Exists(nameSpace + name)) continue;
        auto params = TKUVSymbolDefs::CreateForInterface(nameSpace + name, kParameterKind, true);
        read += params->Count() == 2;
        registry.InterfaceByName(nameSpace + prefix + ".Descritor").GetUsedBy();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(read.load(), (15 + 14) + (30 + 29));  // outra has Metodo0..29, quillomar Metodo0..59
}

TEST_F(RegistryTest, InterfacesThatFollowEachOtherAreReadOnce) {
  {
    TKUVInterfaceLib library;
    library.StartNewFile(Path("ciclo.kuv"));
    TKUVInterface& a = library.NewInterface("x", "A", kIntfRead);
    a.NewField("DE_A").SetDataType('N');
    a.SetLinkKind(1);
    a.SetLinkName("x.B");
    TKUVInterface& b = library.NewInterface("x", "B", kIntfRead);
    b.NewField("DE_B").SetDataType('N');
    b.SetLinkKind(1);
    b.SetLinkName("x.A");
    library.SaveToFile();
  }
  TKUVInterface& a = KuvInterfacesInstance().InterfaceByName("ciclo.x.A");
  TKUVInterfaceSymbolDefs& fields = a.FieldDefs();
  EXPECT_GE(fields.IndexOf("DE_A"), 0);
  EXPECT_GE(fields.IndexOf("DE_B"), 0);
  EXPECT_EQ(fields.SymbolByName("DE_B").ParamExtensionName, "ciclo.x.B");
}
