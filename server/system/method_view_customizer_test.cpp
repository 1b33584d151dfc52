/*
 * Exercises the loading and saving of field customisations against a test store that every test
 * creates afresh. Put seeds one registry value at a level, Make builds a customizer with its own
 * definitions, and Run carries out a Load or Save inside RunInConfigCall on that store. A test
 * therefore seeds first, loads next and then checks the items in memory. Put opens the key by its
 * full text, so that text has to equal the key the customizer derives from its method name and
 * SubKey.
 */
#include "server/system/method_view_customizer.h"

#include <gtest/gtest.h>

#include "server/common/defs/symbol_def.h"
#include "server/system/system_store_for_tests.h"
#include "server/system/registry_impl.h"

using namespace kuv;

namespace {

struct TDefinedField {
  const char* name;
  const char* group;
  uint16_t order;
  bool visible;
};

class MethodViewCustomizer : public ::testing::Test {
 protected:
  IntfPtr<TSystemStoreForTests> store_{new TSystemStoreForTests};

  // A customizer over the store for ana of vendas, on definitions given here.
  std::unique_ptr<TMethodViewCustomizer> Make(uint8_t mode, int32_t level,
                                              std::initializer_list<TDefinedField> fields = {
                                                  {"CLIENTE", "Dados", 1, true}, {"VALOR", "Dados", 2, true}}) {
    // These definitions die when Make returns, while Load runs later, so the customizer must not
    // hold on to this address.
    TKUVSymbolDefs defs;
    for (const TDefinedField& f : fields) {
      TKUVSymbolDef& def = defs.AddSymbol(f.name);
      def.SetGroupName(f.group);
      def.Order = f.order;
      def.Flags = f.visible ? kSymbolVisible : 0;
    }
    auto c = std::make_unique<TMethodViewCustomizer>();
    c->SetMethodName("vendas.pedido");
    c->SubKey = "\\RESULTSET";
    c->SetRegistry(IntfPtr<IRegistry>(new TkuvRegistryImpl("ctx", "ana", "vendas")));
    // Everything is set before the first Load, because setters that change what the items stand
    // for free them.
    c->SetMode(mode);
    c->SetLevel(level);
    c->SetStruct(&defs);
    return c;
  }
  void Put(int32_t level, const std::string& name, const std::string& value) {
    RunInConfigCall(*store_, [&] {
      IntfPtr<IRegistry> reg(new TkuvRegistryImpl("ctx", "ana", "vendas"));
      // The literal holds two backslashes: one joins the method name to SubKey, the other is the
      // one SubKey itself begins with.
      reg->OpenKey(level, "vendas.pedido\\\\RESULTSET");
      reg->WriteValue(name.c_str(), StrToIString(value).get());
      reg->CloseKey(true);
    });
  }
  void Run(const std::function<void()>& body) { RunInConfigCall(*store_, body); }
};

TEST_F(MethodViewCustomizer, LevelsMergeValueByValueAndModeOneReadsOneLevel) {
  Put(0, "CLIENTE.FIELDLABEL", "Cliente app");
  Put(0, "CLIENTE.VISIBLE", "0");
  Put(1, "VALOR.VISIBLE", "x");
  Put(2, "CLIENTE.FIELDLABEL", "Cliente ana");
  // Mode 2 applies no stored level, so this load yields the plain label that the cases with a null
  // label are compared with.
  auto plain = Make(2, 0);
  Run([&] { plain->Load(); });
  const std::string defined = plain->ItemByName("CLIENTE").FieldLabel;
  struct {
    // Mode 0 merges: level 2 replaces the label of level 0, while VISIBLE "0" survives because
    // level 2 stores none.
    uint8_t mode;
    int32_t level;
    const char* label;
    bool clienteVisible, valorVisible;
    uint16_t clienteFlags;
  } cases[] = {{0, 0, "Cliente ana", false, false, kcFieldLabel | kcVisible},
               {1, 1, nullptr, true, false, 0},
               {1, 0, "Cliente app", false, true, kcFieldLabel | kcVisible},
               {2, 0, nullptr, true, true, 0}};
  for (const auto& c : cases) {
    auto view = Make(c.mode, c.level);
    Run([&] { view->Load(); });
    SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.level));
    // The lower-case name shows that the lookup ignores case.
    EXPECT_EQ(view->ItemByName("cliente").FieldLabel, c.label ? c.label : defined);
    EXPECT_EQ(view->ItemByName("CLIENTE").Visible, c.clienteVisible);
    EXPECT_EQ(view->ItemByName("VALOR").Visible, c.valorVisible) << "only \"1\" reads as visible";
    EXPECT_EQ(view->ItemByName("CLIENTE").Flags, c.clienteFlags);
  }
  auto merged = Make(0, 0);
  Run([&] { merged->Load(); });
  EXPECT_EQ(std::count(merged->Versions.begin(), merged->Versions.end(), '|'), 3);
  EXPECT_THROW(merged->ItemByName("NONE"), Exception);
}

TEST_F(MethodViewCustomizer, BehavioursComeFromTheFirstLevelOfEachLoad) {
  Put(0, "BEHbtPost", "level 0");
  Put(2, "BEHbtPost", "level 2");
  Put(2, "BEHbtDataChanged", "changed");
  // The merged load starts at level 0, which holds btPost, so neither behaviour of level 2 gets
  // in.
  auto view = Make(0, 0);
  Run([&] { view->Load(); });
  ASSERT_NE(view->Behaviors.GetByBehavior(btPost), nullptr);
  EXPECT_EQ(view->Behaviors.GetByBehavior(btPost)->Script, "level 0");
  EXPECT_FALSE(view->Behaviors.HasByBehavior(btDataChanged)) << "a later level adds no behaviour";
  // The same object is loaded again at a level with nothing stored, so behaviours left from the
  // first load would show.
  view->SetMode(1);
  view->SetLevel(1);
  Run([&] { view->Load(); });
  EXPECT_TRUE(view->Behaviors.Empty()) << "a load without behaviours holds none";
  EXPECT_THROW(
      {
        TBehaviorList list;
        list.AddBehavior("a", btPost);
        list.AddBehavior("b", btPost);
      },
      Exception);
}

TEST_F(MethodViewCustomizer, OrdersAreRenumberedGroupByGroup) {
  // Defined: A(g1) B(g2) C(g1) D(g2); stored orders interleave the groups.
  Put(2, "A.ORDER", "30");
  Put(2, "B.ORDER", "10");
  Put(2, "C.ORDER", "20");
  Put(2, "D.ORDER", "5");
  auto view = Make(1, 2, {{"A", "g1", 1, true}, {"B", "g2", 2, true}, {"C", "g1", 3, true}, {"D", "g2", 4, true}});
  Run([&] { view->Load(); });
  // Group g1 comes first, as in the definitions, and stored orders rank the fields inside each
  // group: C(20), A(30) become 0, 1 and D(5), B(10) become 2, 3.
  const std::pair<const char*, int32_t> expected[] = {{"A", 1}, {"B", 3}, {"C", 0}, {"D", 2}};
  for (const auto& [name, order] : expected) EXPECT_EQ(view->ItemByName(name).Order, order) << name;
  EXPECT_EQ(view->GetItem(0).Name, "A") << "items stay sorted by name";
}

TEST_F(MethodViewCustomizer, SaveWritesOnlyFlaggedValuesUnderTheSameKey) {
  auto view = Make(1, 2);
  Run([&] { view->Load(); });
  TKUVCItem& cliente = view->ItemByName("CLIENTE");
  cliente.FieldLabel = "Comprador";
  cliente.Flags = kcFieldLabel;
  // The value changes but its flag stays clear, so Save has to pass over it.
  view->ItemByName("VALOR").FieldLabel = "not flagged";
  view->Values = {{"COMPACTMODE", "1"}};
  Run([&] { view->Save(); });
  auto reread = Make(1, 2);
  // Values names what to read; the "0" here must be replaced by the stored "1".
  reread->Values = {{"COMPACTMODE", "0"}};
  Run([&] { reread->Load(); });
  EXPECT_EQ(reread->ItemByName("CLIENTE").FieldLabel, "Comprador");
  EXPECT_NE(reread->ItemByName("VALOR").FieldLabel, "not flagged");
  EXPECT_EQ(reread->ItemByName("VALOR").Flags, 0);
  EXPECT_EQ(reread->Values[0].second, "1");
  EXPECT_EQ(store_->entries_.count("QUILLOMAR\\WINREG\\2\\VENDAS\\ANA\\CTX\\VENDAS.PEDIDO\\\\RESULTSET"), 1u);

  // A merged view comes from several levels, so there is no single one to write back to.
  auto merged = Make(0, 0);
  try {
    merged->Save();
    ADD_FAILURE() << "merged save allowed";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Merged configurations can not be save.");
  }
}

TEST_F(MethodViewCustomizer, AStoredOrderThatIsNoNumberAbortsTheLoad) {
  Put(2, "CLIENTE.ORDER", "abc");
  auto view = Make(1, 2);
  EXPECT_THROW(Run([&] { view->Load(); }), Exception);
}

}  // namespace
