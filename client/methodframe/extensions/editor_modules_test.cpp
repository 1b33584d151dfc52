// Editor modules of kind-10 parameters: which parameters get items, and how
// a module's object arrives and joins the frame's handlers.
#include "client/methodframe/extensions/editor_modules.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "client/methodframe/extensions/mfe_test_module.h"
#include "client/ui/document_interfaces.h"
#include "platform/os/main_thread_queue.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/objects/com_string.h"

namespace kuv {
namespace {

TEST(EditorModules, TheLibraryNameIsALineOfTheUpperCasedOptions) {
  const std::pair<const char*, const char*> cases[] = {
      {"LIBNAME=editorteste", "EDITORTESTE"},
      {"EDITONLY\r\nlibname=Foto", "FOTO"},
      {"EDITONLY", ""},
      {" LIBNAME=x", ""},
      {"LIBNAMES=x", ""},
      {"", ""},
  };
  // The options are printed on failure to show which row broke.
  for (const auto& [options, name] : cases) EXPECT_EQ(EditorLibraryName(options), name) << options;
}

// Notes the object reported as loaded and ignores the other notifications.
class TRecordingNotifier : public TInterfacedObject, public INotifier {
 public:
  KUV_INTERFACED(TRecordingNotifier, INotifier)
  void Reserved1() override {}
  void Loaded(IInterface* object) override { loaded = object; }
  void Failed(IString*, int32_t) override {}
  void GetLoadHandle(IntfPtr<IInterface>& handle) override { handle.reset(); }
  void SetLoadHandle(IInterface*) override {}
  void Progress(int32_t, int32_t) override {}
  // Held without a reference, so it may be used only while something else, here the handlers list,
  // keeps the object alive.
  IInterface* loaded = nullptr;
};

class EditorModulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_ / "apps");
    // The same module is copied under two names that differ in case and suffix. Both are expected
    // for the name EDITORTESTE, so the search must ignore case and accept the suffix.
    for (const char* name : {"editorteste.mfe", "EDITORTESTE_2.mfe"})
      std::filesystem::copy_file(KUV_MFE_TEST_MODULE, folder_ / (std::string("apps/") + name));
    // Has the right extension but cannot be loaded, which gives the failure case of the last test.
    folder_.Put("apps/quebrado.mfe", "not a module");
  }
  ScratchFolder folder_;
  // Declared after folder_, whose path it needs when it is built. That happens before SetUp copies
  // the modules, so the tests rely on the list looking into the folder later than its
  // construction.
  TMFEModuleList modules_{folder_ / "apps"};
};

// FOTO and ASSINATURA name a library with two modules and get two items each. SEMLIB has no
// LIBNAME line, OUTROKIND has kind 9 and NENHUM names a library without a module, so these three
// get none. Only FOTO has a lookup source, hence the "lookup" on its items alone.
TEST_F(EditorModulesTest, KindTenParametersNamingALibraryGetOneItemPerModule) {
  TKUVSymbolDefs params;
  auto add = [&params](const char* name, uint8_t kind, const char* options, const char* lookup) {
    TKUVSymbolDef& def = params.AddSymbol(name);
    def.EditorKind = kind;
    def.AuxText = options;
    def.LookupSource = lookup;
  };
  add("FOTO", 10, "EDITONLY\nLIBNAME=editorteste", "clientes.Fotos");
  add("ASSINATURA", 10, "LIBNAME=editorteste", "");
  add("SEMLIB", 10, "EDITONLY", "");
  add("OUTROKIND", 9, "LIBNAME=editorteste", "");
  add("NENHUM", 10, "LIBNAME=nenhum", "");
  const std::vector<TEditorModuleItem> items = EditorModuleItems(params, modules_);
  std::vector<std::string> seen;
  for (const TEditorModuleItem& item : items)
    seen.push_back(item.FieldName + " " + item.Link + (item.CustomLookup ? " lookup" : ""));
  EXPECT_EQ(seen, (std::vector<std::string>{"FOTO editorteste.mfe lookup", "FOTO EDITORTESTE_2.mfe lookup",
                                            "ASSINATURA editorteste.mfe", "ASSINATURA EDITORTESTE_2.mfe"}));
}

// Follows one module from the asynchronous request to the joined handler, then checks the
// synchronous path with a file that cannot be loaded.
TEST_F(EditorModulesTest, TheObjectArrivesThroughTheQueueAndItsHandlerJoins) {
  TMainThreadQueue queue;
  IntfPtr<IMFEEditorModule> arrived;
  bool called = false;
  CreateEditorModule(modules_.PathOf("editorteste.mfe"), true, queue, [&](IntfPtr<IMFEEditorModule> module) {
    called = true;
    arrived = module;
  });
  EXPECT_FALSE(called) << "made later, on the queue's thread";
  // Runs the waiting callback on this thread, so arrived is set when the call returns.
  queue.ProcessQueue();
  ASSERT_TRUE(arrived);

  TMFEHandlers handlers(modules_);
  IntfPtr<TRecordingNotifier> notifier(new TRecordingNotifier);
  // Any object can serve as the frame here, since AttachEditorModule hands it on as a plain
  // IInterface.
  IntfPtr<IString> frame = StrToIString("frame");
  AttachEditorModule(*arrived, "quillomar.clientes.Foto", frame.get(), notifier.get(), handlers);
  ASSERT_EQ(handlers.Items().size(), 1u);
  // Both sides are compared as IMFEHandler, because pointers to different interfaces of one object
  // need not be equal.
  EXPECT_EQ(Supports<IMFEHandler>(notifier->loaded).get(), handlers.Items()[0].get());
  // The log is an interface of the module object itself, so it shows that the reference and the
  // frame reached CreateEditor.
  IntfPtr<IMFETestLog> log = Supports<IMFETestLog>(arrived.get());
  EXPECT_EQ(Utf16ToCp1252(log->Calls()), "CreateEditor quillomar.clientes.Foto in a frame\n");

  bool failed = false;
  // The queue is not processed after this call, so failed can only be set by a callback made
  // before it returns.
  CreateEditorModule(modules_.PathOf("quebrado.mfe"), false, queue,
                     [&](IntfPtr<IMFEEditorModule> module) { failed = !module; });
  EXPECT_TRUE(failed) << "at once, and nil for a module that cannot be made";
}

}  // namespace
}  // namespace kuv
