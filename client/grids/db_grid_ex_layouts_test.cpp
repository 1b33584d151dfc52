/*
 * Checks how the grid finds, merges, saves and reverts its column layouts, with registries kept in
 * memory. Each test builds a fresh bench whose grid sits in a panel that hands out a registry,
 * then binds the grid, which applies the stored layout. Values meant to take part in that first
 * merge must therefore be stored before Bind(). Results are read back from the shown columns, the
 * view's fields or the registry's own values.
 */
#include <gtest/gtest.h>

#include "client/grids/db_grid_ex.h"
#include "client/grids/grid_columns_for_tests.h"
#include "client/grids/grid_fixture_for_tests.h"
#include "client/ui/customize_dialog.h"
#include "client/methodframe/memory_registry_for_tests.h"
#include "client/ui/dm_base.h"
#include "client/ui/dm_document.h"
#include "client/ui/registry_holder.h"
#include "platform/controls/popup_menu.h"
#include "server/common/objects/class_registry.h"
#include "server/common/objects/com_object.h"

namespace kuv {
namespace {

using Names = std::vector<std::string>;

// A panel that holds a registry, as a method frame does.
class THoldingPanel : public TWinControl, public TRegistryHolder {
 public:
  IntfPtr<IRegistry> Registry;
  IRegistry* HeldRegistry() override { return Registry.get(); }
};

// The sales grid of the transaction "teste.Vendas" inside a panel holding
// a registry in memory; layouts live under "teste.Vendas\ResultSet".
struct TLayoutBench : test::TExGridOverSales<> {
  test::TSalesInterfaces interfaces;
  THoldingPanel holder;
  // A raw pointer for reaching Values, Put and Corrupted in the tests; the reference that keeps
  // the object alive goes to holder in the constructor.
  test::TMemoryRegistry* registry = new test::TMemoryRegistry;
  // The transaction's name, a backslash and the grid's key suffix; Open() must be given the same
  // transaction for stored values to be found.
  static constexpr const char* kKey = "teste.Vendas\\ResultSet";
  TLayoutBench() {
    holder.Registry = IntfPtr<IRegistry>(registry);
    holder.SetParent(&form);
    holder.SetBounds(0, 0, 400, 200);
    grid.SetParent(&holder);
    Open("teste.Vendas");
  }
  // The sales again, as the transaction's result (result fields: schema kind 0).
  void Open(const std::string& transaction) {
    // The view is closed while its recordset is replaced, and the definition name is set before
    // reopening because it forms the first half of the layout key.
    view.Close();
    auto rs = test::Sales(10);
    rs->SetDefinitionName(transaction);
    rs->Schema()->SetKind(0);
    view.SetClientRecordset(rs.release());
    view.Open();
  }
  Names Shown() { return test::ShownFields(grid); }
  Names Listed() { return test::ListedFields(grid); }
  // Keeps the same recordset, so a column that stays hidden afterwards does so through what the
  // grid remembers.
  void Reopen() {
    view.Close();
    view.Open();
  }
};

TEST(DBGridExLayouts, TheKeySuffixNamesTheNearestNamedControlOfAPassThroughView) {
  TLayoutBench t;
  t.Bind();
  std::string suffix;
  t.grid.GetLayoutKeySuffix(suffix);
  EXPECT_EQ(suffix, "ResultSet");
  t.Open("KUVSYSTEM.DIRECT.PASSTHROUGH");
  // The grid still has no name here, so the search goes outward to the panel; once the grid is
  // named below, its own name wins.
  t.holder.SetName("Frame1");
  t.grid.GetLayoutKeySuffix(suffix);
  EXPECT_EQ(suffix, "ResultSet\\Frame1") << "an unnamed grid takes its frame's name";
  t.grid.SetName("Grid1");
  t.grid.GetLayoutKeySuffix(suffix);
  EXPECT_EQ(suffix, "ResultSet\\Grid1");
  EXPECT_EQ(t.grid.GetLayoutRegistry().get(), static_cast<IRegistry*>(t.registry));
}

TEST(DBGridExLayouts, TheDocumentsContainerKeepsTheLayoutsBeforeAnEnclosingHolder) {
  TLayoutBench t;
  TdmDocument container;
  container.SetParent(&t.form);
  container.HandleNeeded();
  auto* containerRegistry = new test::TMemoryRegistry;
  container.Registry = IntfPtr<IRegistry>(containerRegistry);
  // The document's form: its holder is the container, which it sits in.
  IntfPtr<IDocument> document(TCustomCOMForm::CreateCOMForm<TDMBase>(static_cast<IFrame*>(&container), nullptr));
  auto* form = dynamic_cast<TDMBase*>(document.get());
  ASSERT_EQ(form->Parent(), &container);
  form->SetVisible(true);
  // The panel with its own registry is now the nearer holder and the container the outer one, so
  // the next check fails if the search simply stops at the nearest.
  t.holder.SetParent(form);
  EXPECT_EQ(t.grid.GetLayoutRegistry().get(), static_cast<IRegistry*>(containerRegistry));
  containerRegistry->Put(2, t.kKey, "PRODUTO.VISIBLE", "0");
  t.Bind();
  EXPECT_EQ(t.Shown(), (Names{"VENDA", "VALOR"})) << "the layout comes from the container's registry";
  container.Registry = nullptr;
  EXPECT_EQ(t.grid.GetLayoutRegistry().get(), static_cast<IRegistry*>(t.registry)) << "a container without one";
  // The document and the container are declared after t and are destroyed first, so the panel goes
  // back to a parent that outlives them.
  t.holder.SetParent(&t.form);
}

TEST(DBGridExLayouts, TheMergedLayoutDecidesVisibilityOrderWidthAndCaptions) {
  TLayoutBench t;
  // Cleared before Bind(), while the stored VISIBLE value below asks for the opposite, so the two
  // sources really conflict.
  t.view.ResultSymbolDef(0).Flags = 0;  // VENDA: invisible by definition
  // The first argument is the registry root. VALOR gets its order from root 0, its caption from
  // root 1 and its width from root 2, so all three must be merged to pass.
  t.registry->Put(0, t.kKey, "VENDA.VISIBLE", "1");
  t.registry->Put(0, t.kKey, "VALOR.ORDER", "0");
  t.registry->Put(0, t.kKey, "PRODUTO.ORDER", "1");
  t.registry->Put(1, t.kKey, "VALOR.FIELDLABEL", "Valor total");
  t.registry->Put(2, t.kKey, "VALOR.DISPLAYWIDTH", "40");
  int32_t applied = 0;
  t.grid.OnCustomizationApplied = [&](TDBGridEx&) { ++applied; };
  t.Bind();
  // The number of applications during binding is left open; one is the least that must be
  // reported.
  EXPECT_GE(applied, 1);
  EXPECT_EQ(t.Shown(), (Names{"VALOR", "PRODUTO"})) << "a stored layout never shows a field hidden by definition";
  EXPECT_EQ(t.Listed(), (Names{"VALOR", "PRODUTO"}));
  EXPECT_EQ(t.view.FieldByName("VALOR").DisplayLabel(), "Valor total");
  EXPECT_EQ(t.view.FieldByName("VALOR").DisplayWidth(), 40) << "the layout's width stands";
  EXPECT_EQ(t.view.FieldByName("PRODUTO").DisplayWidth(), 20);
  EXPECT_EQ(t.grid.ColumnSnapshot.size(), 2u) << "taken at the end";
}

TEST(DBGridExLayouts, AFieldHiddenByTheUserStaysHiddenWhenTheViewReopens) {
  TLayoutBench t;
  t.Bind();
  ASSERT_EQ(t.Shown(), (Names{"VENDA", "PRODUTO", "VALOR"}));
  t.grid.PopupMenu().Popup(0, 0);
  // Item 1 is the second of the three fields. Clicking it takes the user's path instead of setting
  // Visible directly.
  t.grid.MenuItem(0).Items(1)->Click();  // "Colunas", Produto
  t.Reopen();
  EXPECT_FALSE(t.view.FieldByName("PRODUTO").Visible);
  EXPECT_EQ(t.Shown(), (Names{"VENDA", "VALOR"}));
}

TEST(DBGridExLayouts, SavingWritesExactlyVisibleOrderAndWidthAndRevertingRestoresTheDefinitions) {
  TLayoutBench t;
  // A caption already in the user's root. The names expected after saving lack it, so saving has
  // to clear old values as well as write new ones.
  t.registry->Put(2, t.kKey, "PRODUTO.FIELDLABEL", "Item");
  t.Bind();
  // Gives the order VALOR, VENDA, PRODUTO, hence the stored positions 0, 1 and 2.
  t.view.FieldByName("VALOR").SetIndex(0);
  t.grid.RememberColumns();
  t.grid.SaveUserLayout();
  std::map<std::string, std::string> user;
  // Names in Values read root, key and value name, parted by "|". The dot is looked for after the
  // last "|", because the key has a dot of its own.
  for (const auto& [name, value] : t.registry->Values)
    if (name.rfind(std::string("2|") + t.kKey + "|", 0) == 0 && name.substr(name.rfind('|')).find('.') != std::string::npos)
      user[name.substr(name.rfind('|') + 1)] = value;
  Names names;
  for (const auto& [name, value] : user) names.push_back(name);
  EXPECT_EQ(names, (Names{"PRODUTO.DISPLAYWIDTH", "PRODUTO.ORDER", "PRODUTO.VISIBLE", "VALOR.DISPLAYWIDTH",
                          "VALOR.ORDER", "VALOR.VISIBLE", "VENDA.DISPLAYWIDTH", "VENDA.ORDER", "VENDA.VISIBLE"}));
  EXPECT_EQ(user["VALOR.ORDER"], "0");
  EXPECT_EQ(user["VENDA.ORDER"], "1");
  t.grid.RevertLayout();
  // Holds whether the value was removed or rewritten, as looking up an absent name gives an empty
  // string.
  EXPECT_NE(t.registry->Values[std::string("2|") + t.kKey + "|VALOR.ORDER"], "0");
  EXPECT_EQ(t.Shown(), (Names{"VENDA", "PRODUTO", "VALOR"}));
}

TEST(DBGridExLayouts, AFailingStoreReleasesTheLockAndNoRegistryStillTellsTheEnd) {
  TLayoutBench t;
  t.registry->Corrupted = true;
  EXPECT_THROW(t.Bind(), Exception);
  EXPECT_FALSE(t.grid.AcquireLayoutLock() == false) << "the lock was released";
  // Gives back the lock that the expectation above has just taken.
  t.grid.EndLayout();
  t.holder.Registry = nullptr;
  int32_t applied = 0;
  t.grid.OnCustomizationApplied = [&](TDBGridEx&) { ++applied; };
  t.grid.ApplyCustomization();
  EXPECT_EQ(applied, 1);
  // With this flag the callback is not called at all, so the count stays at 1, unlike the case
  // without a registry.
  t.grid.NoCustomCFG = true;
  t.grid.ApplyCustomization();
  EXPECT_EQ(applied, 1);
}

// The stand-in of the outside dialog: it hides PRODUTO for the user and answers Answer.
class TTestLayoutDialog : public TCOMObject, public ICustomizeDialog {
 public:
  using TCOMObject::TCOMObject;
  KUV_COM_INTERFACES(TCOMObject, ICustomizeDialog)
  static inline bool Answer = true;
  // The arguments of the last call as text, in parameter order, so that one comparison covers them
  // all.
  static inline std::vector<std::string> Seen;
  bool Execute(const char* suffix, const char* transaction, int32_t kind, IRegistry* registry, const char* fieldName,
               IStream* structure, int32_t zero, bool storeStructure, bool compact, IString* list, IString* furtherKey,
               IInterface*, IInterface*, uint8_t mode) override {
    Seen = {suffix, transaction, std::to_string(kind), fieldName, structure ? "stream" : "none", std::to_string(zero),
            storeStructure ? "1" : "0", compact ? "1" : "0", list ? "list" : "none", furtherKey ? "further" : "none", std::to_string(mode)};
    // Writes to the user's root under the same key the grid reads; the backslash is added only
    // when there is a suffix. This happens whatever Answer is, so after a false answer the change
    // is stored but must not show.
    registry->OpenKey(2, (std::string(transaction) + (*suffix ? "\\" : "") + suffix).c_str());
    registry->WriteValue("PRODUTO.VISIBLE", StrToIString("0").get());
    registry->CloseKey(true);
    return Answer;
  }
};

TEST(DBGridExLayouts, TheDialogsTrueAnswerReappliesTheLayout) {
  TLayoutBench t;
  t.Bind();
  t.grid.ShowAdvancedSettings();
  EXPECT_EQ(t.Shown(), (Names{"VENDA", "PRODUTO", "VALOR"})) << "without the module nothing happens";
  RegisterClassObject(ICustomizeDialog::IID, &COMClassOf<TTestLayoutDialog>, kCustomizeDialogModule, nullptr);
  TTestLayoutDialog::Answer = false;
  t.grid.ShowAdvancedSettings();
  EXPECT_EQ(TTestLayoutDialog::Seen,
            (Names{"ResultSet", "teste.Vendas", "0", "", "none", "0", "0", "0", "list", "none", "0"}));
  EXPECT_EQ(t.Shown(), (Names{"VENDA", "PRODUTO", "VALOR"})) << "a false answer applies nothing";
  TTestLayoutDialog::Answer = true;
  t.grid.ShowAdvancedSettings();
  EXPECT_EQ(t.Shown(), (Names{"VENDA", "VALOR"}));
  // The registration outlives the bench, so it is removed here to keep later tests without the
  // dialog.
  ClearClassObjects();
}

}  // namespace
}  // namespace kuv
