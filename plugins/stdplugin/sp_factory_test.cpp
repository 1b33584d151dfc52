/*
 * Tests the provider factory twice over: linked into the test program, where a test row is added
 * behind the standard ones, and through the built module's exported routines. The in-program tests
 * call RegisterOnce first, because they share one process-wide table. The PluginModule tests work
 * on the loaded module, whose table does not contain the test row.
 */
#include <gtest/gtest.h>

#include "platform/os/dyn_lib.h"
#include "plugins/stdplugin/plugin_settings.h"
#include "plugins/stdplugin/provider_table.h"
#include "plugins/stdplugin/sp_factory.h"
#include "plugins/stdplugin/transaction_providers.h"
#include "server/common/objects/module_class.h"
#include "server/common/objects/object_runtime.h"

namespace kuv {
namespace {

class TTestSP : public TBasicSecurityProvider {
 public:
  using TBasicSecurityProvider::TBasicSecurityProvider;
};

const TGUID CLASS_TestSP{0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};

// The test program is the module: the standard table first, then test rows.
void RegisterOnce() {
  // The table only grows, so the static initialiser keeps repeated calls from adding the rows
  // again. The standard rows go in first and therefore win over "x.*" for a key that both match.
  static const bool done = [] {
    RegisterStandardProviders();
    RegisterSecurityProvider(CLASS_TestSP, "x.*", &COMClassOf<TTestSP>);
    return true;
  }();
  (void)done;
}

IntfPtr<ISecurityProvider> Provider(ISecurityProviderFactory& factory, const char* key) {
  IntfPtr<ISecurityProvider> provider;
  factory.GetProvider(key, provider.Receive());
  return provider;
}

TEST(SPFactory, CachesOneProviderPerKeyIgnoringCase) {
  RegisterOnce();
  IntfPtr<ISecurityProviderFactory> factory(NewCOMObject<TSPFactory>());
  IntfPtr<ISecurityProvider> upper = Provider(*factory, "STANDARD.TDATAEDIT");
  IntfPtr<ISecurityProvider> lower = Provider(*factory, "standard.tdataedit");
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper.get(), lower.get());
  // A plain pointer adds no reference, so the counts below are exactly the cache's one plus those
  // of upper and lower.
  auto* object = dynamic_cast<TCOMObject*>(upper.get());
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->RefCount(), 3);  // the cache's and the test's two
  // Destroying the factory destroys its cache. The object survives because upper and lower still
  // hold it, which makes reading its count afterwards valid.
  factory.reset();
  EXPECT_EQ(object->RefCount(), 2);  // the factory let its one go
}

TEST(SPFactory, FirstMatchingRowMakesTheProvider) {
  RegisterOnce();
  IntfPtr<ISecurityProviderFactory> factory(NewCOMObject<TSPFactory>());
  const TPluginSettings& forms = PluginSettings();
  // The key differs in case from the pattern "x.*" and still matches.
  EXPECT_NE(dynamic_cast<TTestSP*>(Provider(*factory, "X.Anything").get()), nullptr);
  EXPECT_NE(dynamic_cast<TTipoPedido*>(Provider(*factory, forms.OrderType.c_str()).get()), nullptr);
  EXPECT_NE(dynamic_cast<TPedidoVendaQuitar*>(Provider(*factory, forms.SalesOrderSettlement.c_str()).get()), nullptr);
  EXPECT_NE(dynamic_cast<TRegraSP*>(Provider(*factory, forms.WarehouseRule.c_str()).get()), nullptr);
  EXPECT_FALSE(Provider(*factory, "y.anything"));
  // A null key is looked up as an empty one, which no registered pattern matches.
  EXPECT_FALSE(Provider(*factory, nullptr));
}

TEST(SPFactory, SharedClassIdCreatesTheFirstRowsClass) {
  RegisterOnce();
  // The call returns a reference that the caller owns. Attach takes it over without adding
  // another, so held releases the object exactly once.
  ISecurityProvider* provider = nullptr;
  ASSERT_TRUE(CreateRegisteredObject(ModuleFileName(), nullptr, CLASS_TipoPedido, ISecurityProvider::IID,
                                     reinterpret_cast<void**>(&provider)));
  IntfPtr<ISecurityProvider> held = IntfPtr<ISecurityProvider>::Attach(provider);
  EXPECT_NE(dynamic_cast<TTipoPedido*>(held.get()), nullptr);
}

// The built module, loaded as the loading program loads it.
class PluginModule : public ::testing::Test {
 protected:
  // Must stay declared before create_, whose initialiser looks up the routine in it. The tests'
  // interface pointers are locals, so they are released before this member is destroyed.
  TDynLib module_{KUV_STDPLUGIN_PATH};
  TDLLCreateObjectProc create_ = module_.Proc<TDLLCreateObjectProc>("DLLCreateObject");

  // Checks the returned flag apart from the object, since the two can differ: a registered class
  // that lacks the interface gives true and a null object. An unknown class gives false.
  IntfPtr<IInterface> Create(const TGUID& classId, const TGUID& iid, bool expected) {
    IInterface* obj = nullptr;
    EXPECT_EQ(create_(nullptr, classId, iid, reinterpret_cast<void**>(&obj)), expected);
    return IntfPtr<IInterface>::Attach(obj);
  }
};

TEST_F(PluginModule, CreatesObjectsByClassId) {
  IntfPtr<IInterface> first = Create(CLASS_SPFactory, ISecurityProviderFactory::IID, true);
  IntfPtr<IInterface> second = Create(CLASS_SPFactory, ISecurityProviderFactory::IID, true);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());  // classes are registered, never instances
  EXPECT_FALSE(Create(CLASS_SPFactory, IString::IID, true));          // the class lacks the interface
  EXPECT_FALSE(Create(CLASS_TestSP, ISecurityProviderFactory::IID, false));  // not the module's class
  EXPECT_TRUE(Create(CLASS_RegraSP, ISecurityProvider::IID, true));

  // The cast is valid because first was requested with this interface's IID, so the pointer
  // already refers to that interface.
  auto* factory = static_cast<ISecurityProviderFactory*>(first.get());
  IntfPtr<ISecurityProvider> provider;
  factory->GetProvider(PluginSettings().EventList.c_str(), provider.Receive());
  EXPECT_TRUE(provider);
  // provider still holds the previous object here; an unmatched key must leave it null, not
  // unchanged.
  factory->GetProvider("nada.nada", provider.Receive());
  EXPECT_FALSE(provider);
}

int32_t NoBox(uintptr_t, const char*, const char*, uint32_t) { return 7; }

TEST_F(PluginModule, ExportsTheOtherTwoRoutines) {
  EXPECT_TRUE(module_.Proc<TDLLCanUnloadNowProc>("DLLCanUnloadNow")());
  auto install = module_.Proc<TDLLInstallMessageHandlerProc>("DLLInstallMessageHandler");
  // The routine returns the handler now in force, not the one it replaced: installing NoBox
  // returns NoBox, and installing null returns null. The second call also leaves the module
  // without a pointer into this test.
  EXPECT_EQ(install(&NoBox), &NoBox);
  EXPECT_EQ(install(nullptr), nullptr);
}

}  // namespace
}  // namespace kuv
