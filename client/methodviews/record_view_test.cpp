// Record views over the ITENS records of an order view, and parameter
// views, on recordsets held in memory.
#include "client/methodviews/record_view.h"

#include <gtest/gtest.h>

#include "client/methodviews/method_view.h"
#include "client/methodviews/parameter_view.h"
#include "client/methodviews/rules_test_interfaces.h"
#include "platform/core/stream.h"
#include "platform/data/memory_data_set_for_tests.h"
#include "platform/text/cp1252.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

// The saved text of teste.Item rows (product, quantity).
std::string Itens(const std::vector<std::pair<std::string, int>>& rows) {
  TkuvRecordset items;
  items.SetDefinitionName("teste.Item");
  for (const auto& [produto, quantidade] : rows) items.AppendValues(std::vector<Variant>{Variant(produto), Variant(quantidade)});
  return items.GetAsString();
}

// Order 1 with two items, order 2 with one.
std::unique_ptr<TkuvRecordset> Pedidos() {
  auto rs = test::Table({{"PEDIDO", 'N'}, {"ITENS", 'R'}},
                        {{Variant(1), Variant(Itens({{"Prego", 10}, {"Porca", 5}}))},
                         {Variant(2), Variant(Itens({{"Parafuso", 7}}))}});
  // Bind reads this type name from the master's definitions to learn the record type of the items.
  rs->FieldDef(1).SetTypeName("teste.Item");
  return rs;
}

// The products of the order's ITENS as stored in the recordset.
std::vector<std::string> StoredProducts(TkuvRecordset& rs, int32_t row) {
  // Rows count from 0, so order 2 is row 1. The call leaves the recordset standing on that row.
  rs.GoTo(row);
  TkuvRecordset items;
  items.SetDefinitionName("teste.Item");
  // Column 1 is ITENS; a null there reads as no items.
  items.SetAsString(rs.IsNull(1) ? std::string() : rs.GetFieldData(1));
  return test::Column(items, "PRODUTO");
}

// A record view over a master's ITENS, through a data source of its own.
struct TItemsView {
  explicit TItemsView(TDataSet& master) {
    source.SetDataSet(&master);
    // The source already has its master here, so SetFieldName can bind at once and the record type
    // is known before Open.
    view.SetDataSource(&source);
    view.SetFieldName("ITENS");
    view.Open();
  }
  // Declared before the view, so that it is destroyed after it.
  TDataSource source;
  TkuvRecordView view;
};

class RecordView : public ::testing::Test {
 protected:
  void OpenMaster(bool objectView = true) {
    auto rs = Pedidos();
    // The pointer stays after the release below, so that tests can look at the stored rows without
    // going through the view.
    rs_ = rs.get();
    master_.ObjectView = objectView;
    master_.SetClientRecordset(rs.release());
    master_.Open();
  }
  // Needs a master opened with ObjectView on. It asks the field for its view on every call and
  // opens it if it is closed.
  TkuvRecordView& Items() {
    auto* view = dynamic_cast<TkuvRecordView*>(master_.FieldByName("ITENS").NestedDataSet);
    if (!view) throw Exception("no nested record view");
    if (!view->Active()) view->Open();
    return *view;
  }

  // As the first member it is built before master_ and destroyed after it.
  test::TRulesTestInterfacesScope interfaces_;
  TkuvMethodView master_;
  TkuvRecordset* rs_ = nullptr;
};

TEST_F(RecordView, ItemsFollowTheMastersRowAndAnEditPutsTheOrderIntoEdit) {
  OpenMaster();
  TkuvRecordView& items = Items();
  EXPECT_EQ(items.GetTransaction(), "teste.Item");
  EXPECT_EQ(items.RecordCount(), 2);
  EXPECT_EQ(items.FieldByName("PRODUTO").AsString(), "Prego");
  master_.Next();
  EXPECT_EQ(items.RecordCount(), 1);
  EXPECT_EQ(items.FieldByName("PRODUTO").AsString(), "Parafuso");

  items.Edit();
  // Edit alone is enough, before any value changes: InternalEdit marks the view dirty, and that
  // puts the master into edit.
  EXPECT_EQ(master_.State(), TDataSetState::dsEdit);
  items.FieldByName("QUANTIDADE").SetAsInteger(8);
  items.Append();
  items.FieldByName("PRODUTO").SetAsString("Arruela");
  // The appended row is still open here. WriteBack posts it first, then stores both rows in the
  // master's field.
  items.PostToMaster();
  EXPECT_FALSE(items.Dirty());
  master_.Post();
  EXPECT_EQ(StoredProducts(*rs_, 1), (test::Texts{"Parafuso", "Arruela"}));
  // Order 1 must keep its own items, as the write belongs to the master's current row only.
  EXPECT_EQ(StoredProducts(*rs_, 0), (test::Texts{"Prego", "Porca"}));
  EXPECT_EQ(items.RecordCount(), 2) << "its own write did not reload it";
}

// Orders 1 and 3 hold the same items: a view must still load each row's own
// record, and an edited record must read back as written after other rows.
TEST(RecordViewRows, TheViewFollowsEveryMoveOfItsMasterAndReadsAnEditedRecordBack) {
  test::TRulesTestInterfacesScope interfaces;
  const std::string twoItems = Itens({{"Prego", 10}, {"Porca", 5}});
  auto rs = test::Table({{"PEDIDO", 'N'}, {"ITENS", 'R'}}, {{Variant(1), Variant(twoItems)},
                                                            {Variant(2), Variant(Itens({{"Parafuso", 7}}))},
                                                            {Variant(3), Variant(twoItems)},
                                                            {Variant(4), Variant::Null()}});
  rs->FieldDef(1).SetTypeName("teste.Item");
  TkuvMethodView master;
  master.SetClientRecordset(rs.release());
  master.Open();
  TItemsView itemsView(master);
  TkuvRecordView& items = itemsView.view;
  const auto products = [&] {
    test::Texts seen;
    // Starts from First, since an earlier walk leaves the view at its end.
    for (items.First(); !items.Eof(); items.Next()) seen.push_back(items.FieldByName("PRODUTO").AsString());
    return seen;
  };
  const test::Texts prego{"Prego", "Porca"};
  const test::Texts parafuso{"Parafuso"};
  // The order of the moves matters. Going from 1 to 3 meets equal items in another row, 4 is null
  // and must clear the rows of 3, and 2 after it must fill the view again.
  const struct {
    int row;
    test::Texts products;
  } moves[] = {{1, prego}, {2, parafuso}, {1, prego}, {3, prego}, {4, {}}, {2, parafuso}, {3, prego}};
  for (const auto& move : moves) {
    master.Locate("PEDIDO", Variant(move.row), {});
    EXPECT_EQ(products(), move.products) << "order " << move.row;
  }

  master.Locate("PEDIDO", Variant(2), {});
  items.First();
  items.Edit();
  items.FieldByName("PRODUTO").SetAsString("Rebite");
  items.PostToMaster();
  master.Post();
  // Moving to order 1 and back makes the view load order 2 from the master again, so Rebite must
  // come from the stored record and not from rows the view still held.
  master.Locate("PEDIDO", Variant(1), {});
  EXPECT_EQ(products(), prego);
  master.Locate("PEDIDO", Variant(2), {});
  EXPECT_EQ(products(), (test::Texts{"Rebite"}));
}

// A view's source may be moved to a data set that is no method view, which
// holds no records for it, and back: the view follows each as it is.
TEST_F(RecordView, AMasterThatIsNoMethodViewGivesNoItemsAndTheViewFollowsItsMasterBack) {
  OpenMaster();
  TItemsView items(master_);
  ASSERT_EQ(items.view.RecordCount(), 2);
  // The plain data set has a field of the same name, yet the view must not read it: without a
  // master view there is no result recordset, and LoadFromMaster clears the rows.
  test::TMemoryDataSet<int32_t> plain({1, 2}, {"ITENS", TFieldType::ftInteger, 0, 1});
  plain.Open();
  items.source.SetDataSet(&plain);
  items.view.LoadFromMaster();
  EXPECT_EQ(items.view.GetResultRecordset()->RecordCount(), 0);
  // The view remembers its check of the master's class, so the way back shows that the answer
  // follows the data set.
  items.source.SetDataSet(&master_);
  items.view.LoadFromMaster();
  EXPECT_EQ(items.view.GetResultRecordset()->RecordCount(), 2);
}

TEST_F(RecordView, ANestedDataSetFieldsRecordIsWhatADetailsParameterTakes) {
  OpenMaster();
  TkuvRecordView& items = Items();
  items.Edit();
  items.FieldByName("QUANTIDADE").SetAsInteger(8);
  items.PostToMaster();
  TkuvMethodView detail;
  // The detail gets no value for ITENS of its own; what GetParam returns has to come from the
  // master's nested field.
  detail.SetTransaction("teste.Pedido");
  detail.SetClientRecordset(test::Table({{"PEDIDO", 'N'}}, {}).release());
  TDataSource source;
  source.SetDataSet(&master_);
  detail.SetDataSource(&source);
  TkuvRecordset sent;
  sent.SetDefinitionName("teste.Item");
  sent.SetAsString(detail.GetParam("ITENS").ToString());
  // The master is not posted yet, so the parameter shows the row being edited: Prego went from 10
  // to 8, Porca keeps 5.
  EXPECT_EQ(test::Column(sent, "QUANTIDADE"), (test::Texts{"8", "5"}));
}

TEST_F(RecordView, DeletingEveryItemSticks) {
  OpenMaster();
  TkuvRecordView& items = Items();
  while (!items.IsEmpty()) items.Delete();
  // With no rows left, WriteField clears the field instead of writing an empty record, which the
  // null check below relies on.
  items.WriteBack();
  master_.Post();
  rs_->GoTo(0);
  EXPECT_TRUE(rs_->IsNull(1));
  master_.First();
  // Loading the null field finds nothing to read, so the view is cleared rather than left with
  // earlier items.
  EXPECT_TRUE(Items().IsEmpty());
  EXPECT_EQ(Items().FieldCount(), 2) << "an empty record keeps the record type's fields";
}

TEST_F(RecordView, ATypedWriteBackReadsBackInADynamicMaster) {
  // Set before the edit, because WriteField asks the master for it when choosing the form in which
  // the record is saved.
  master_.TypedRecordsets = true;
  OpenMaster();
  TkuvRecordView& items = Items();
  items.Edit();
  items.FieldByName("PRODUTO").SetAsString("Rebite");
  items.PostToMaster();
  master_.Post();

  // A dynamic master reads the record's definitions from the stored bytes.
  TkuvMethodView dynamicMaster;
  dynamicMaster.SetDynamic(true);
  auto copy = std::make_unique<TkuvRecordset>();
  copy->CopyFrom(*rs_, false, true);
  dynamicMaster.SetClientRecordset(copy.release());
  dynamicMaster.Open();
  // TakesDefinitions follows the master's GetDynamic, so this load takes its fields from the
  // stored bytes and fails to find PRODUTO if the typed save left them out.
  TItemsView reader(dynamicMaster);
  EXPECT_EQ(reader.view.FieldByName("PRODUTO").AsString(), "Rebite");
  EXPECT_EQ(reader.view.RecordCount(), 2);
}

TEST_F(RecordView, NamesAndOwners) {
  OpenMaster(false);
  try {
    // PEDIDO is a number field, so the constructor throws before it creates a data source.
    TkuvRecordView wrong(&master_.FieldByName("PEDIDO"));
    FAIL() << "no error";
  } catch (const Exception& error) {
    // The accent is expected as one byte, its Windows-1252 code.
    EXPECT_EQ(std::string(error.what()), "Can\xB4t create a TkuvRecordView for a TIntegerField field");
  }
  // Without a master Bind returns early, so only the names are at work: setting either one empties
  // the other.
  TkuvRecordView view;
  view.SetFieldName("ITENS");
  view.SetParamName("ITENS");
  EXPECT_EQ(view.FieldName(), "");
  view.SetFieldName("ITENS");
  EXPECT_EQ(view.ParamName(), "");
}

// A view binds several times a row and keeps what it looked up while the
// master's definitions stand: a field given another type must be seen.
TEST_F(RecordView, BindingFollowsANewTypeOfTheMastersField) {
  OpenMaster();
  TkuvRecordView& items = Items();
  EXPECT_EQ(items.GetTransaction(), "teste.Item");
  TkuvRecordset& rows = *master_.GetRecordset();
  rows.FieldDef(rows.FieldIndex("ITENS")).SetTypeName("teste.Pedido");
  // This call binds again. The changed definitions must carry another stamp, or the remembered
  // teste.Item would be given back.
  items.GetResultRecordset();
  EXPECT_EQ(items.GetTransaction(), "teste.Pedido");
}

TEST_F(RecordView, AParameterRecordIsWrittenAsTextAndNullWhenEmpty) {
  master_.SetTransaction("teste.Pedido");
  master_.SetParam("PEDIDO", Variant(1));
  master_.GetParamsRecordset()->PostPending();
  master_.SetClientRecordset(Pedidos().release());
  master_.Open();
  TDataSource source;
  source.SetDataSet(&master_);
  TkuvRecordView items;
  items.SetDataSource(&source);
  // The master has both a field and a parameter called ITENS. Order 1 holds two items in the
  // field, so the empty view below shows that the parameter is the one read.
  items.SetParamName("ITENS");
  items.Open();
  EXPECT_TRUE(items.IsEmpty());
  items.Append();
  items.FieldByName("PRODUTO").SetAsString("Prego");
  // Posts the open row and then sets the parameter; the master's ITENS field is not touched.
  items.PostToMaster();
  TkuvRecordset stored;
  stored.SetDefinitionName("teste.Item");
  stored.SetAsString(master_.GetParam("ITENS").ToString());
  EXPECT_EQ(test::Column(stored, "PRODUTO"), test::Texts{"Prego"});

  items.Delete();
  // The delete marked the view dirty again, and a recordset without rows is written as a null
  // parameter.
  items.WriteBack();
  EXPECT_TRUE(master_.GetParam("ITENS").IsNull());
}

TEST(ParamsView, ShowsTheParametersAndFollowsARenaming) {
  test::TRulesTestInterfacesScope interfaces;
  TkuvMethodView view;
  view.SetTransaction("teste.Item");
  TkuvParamsView params;
  params.SetMethodView(&view);
  // Binding the view to itself must change nothing, as the next check shows.
  params.SetMethodView(&params);
  EXPECT_EQ(params.MethodView(), &view);
  params.Open();
  EXPECT_NE(params.FindField("PRODUTO"), nullptr);
  params.Append();
  params.FieldByName("PRODUTO").SetAsString("Prego");
  params.Post();
  // No copying step is needed: the view edits the method view's own parameter recordset, so the
  // posted row is there at once.
  EXPECT_EQ(view.GetParam("PRODUTO").ToString(), "Prego");

  view.SetTransaction("teste.Pedido");
  EXPECT_TRUE(params.Active()) << "closed and opened around the renaming";
  EXPECT_NE(params.FindField("ITENS"), nullptr);
  EXPECT_EQ(params.FindField("PRODUTO"), nullptr);
  EXPECT_EQ(params.GetTransaction(), "teste.Pedido");
}

TEST(ParamsView, ReopensOnEveryChangeOfTheParameterRecordset) {
  test::TRulesTestInterfacesScope interfaces;
  TkuvMethodView view;
  view.SetTransaction("teste.Item");
  TkuvParamsView params;
  params.SetMethodView(&view);
  params.Open();
  ASSERT_NE(params.FindField("PRODUTO"), nullptr);

  // The definitions are changed on the recordset itself, not through the method view, and the open
  // parameter view must still hear of it.
  view.GetParamsRecordset()->SetFieldDefs(test::MakeSchema({{"LOTE", 'N'}}));
  EXPECT_TRUE(params.Active());
  EXPECT_NE(params.FindField("LOTE"), nullptr) << "the schema change reopened the view";
  EXPECT_EQ(params.FindField("PRODUTO"), nullptr);

  auto adopted = TkuvRecordset::CreateFromStream(std::make_unique<TMemoryStream>());
  adopted->SetFieldDefs(test::MakeSchema({{"SERIE", 'A', 5}}));
  // Here the whole recordset is replaced and ownership moves to the method view, so the parameter
  // view has to let go of the old one and open on the new.
  view.SetParamsRecordset(std::move(adopted));
  EXPECT_TRUE(params.Active());
  EXPECT_NE(params.FindField("SERIE"), nullptr) << "closed and opened around the adoption";
}

TEST(ParamsView, LeavesAMethodViewThatIsFreed) {
  test::TRulesTestInterfacesScope interfaces;
  // Declared outside the block, so that it outlives the method view it is bound to.
  TkuvParamsView params;
  {
    TkuvMethodView view;
    view.SetTransaction("teste.Item");
    params.SetMethodView(&view);
    params.Open();
  }
  // Had the pointer stayed, Leave in the destructor of params would reach into a destroyed view.
  EXPECT_EQ(params.MethodView(), nullptr);
  EXPECT_FALSE(params.Active());
}

}  // namespace
}  // namespace kuv
