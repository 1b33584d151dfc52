// The table item: its columns (the visible result fields in member order,
// read-only unless their item is editable, widths), rebuilt at every
// arrival; columns moved from another table; its element.
#include <gtest/gtest.h>

#include "client/grids/column_ex.h"
#include "dimmod/md_query_member.h"
#include "reports/dashboards/items/dash_grid.h"
#include "reports/dashboards/items/dash_table_view.h"
#include "reports/dashboards/items/dash_view_fixture_for_tests.h"
#include "reports/model/md_drag_source_for_tests.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {
namespace {

using MDModel::TxpObjModelEx;
using TTable = Testing::TRunnerOf<TMDODashTableView>;

// A control that offers one column to drop, as another table's grid does.
class TColumnSource : public TWinControl {
 public:
  explicit TColumnSource(const std::string& field, const std::string& caption)
      : Source(Testing::NewItemSource(0, field, caption)) {}
  // Only the item info is answered by the held source; any other interface goes to the control
  // itself. The reference handed out is counted first, because the caller releases it when done.
  bool GetInterface(const TGUID& iid, void** obj) override {
    if (iid != IMDPageItemInfo::IID) return TWinControl::GetInterface(iid, obj);
    Source->AddRef();
    *obj = static_cast<IMDPageItemInfo*>(Source.get());
    return true;
  }
  IntfPtr<Testing::TItemDragSource> Source;
};

class TableTest : public Testing::DataViewTest {
 protected:
  // The dashboard owns the table, so the reference returned stays good until the fixture goes.
  TTable& NewTable(const std::string& name) {
    auto* table = dashboard.Own(std::make_unique<TTable>(&dashboard));
    table->SetName(name);
    table->SetParent(&dashboard);
    table->SetBounds(0, 0, 600, 300);
    return *table;
  }
  // One text per grid column: the field name, with " ro" added when the column is read-only. A
  // single comparison of the lists thus checks which fields are shown, their order and their
  // editability together.
  static std::vector<std::string> ColumnFields(TMDODashTableView& table) {
    std::vector<std::string> fields;
    for (int32_t i = 0; i < table.Grid().Columns().Count(); ++i) {
      TColumn& column = table.Grid().Columns().Items(i);
      fields.push_back(column.FieldName() + (column.ReadOnly() ? " ro" : ""));
    }
    return fields;
  }
  // The index counts query members, hidden ones included, so it can differ from the grid's column
  // index. With the second of three items hidden, member 2 is grid column 1.
  static std::string Column(TMDODashTableView& table, int member) { return table.Query().GetMember(member).ColumnName; }
  static bool Editing(TMDODashTableView& table) {
    return table.Grid().Options() & Opt(TDBGridExOption::dgeEditing);
  }
};

// The limit is tested after the 4 pixels are added: 296 gives exactly 300 and does not wrap, while
// 297 gives 301, is cut to 300 and wraps. For a blob the default width plays no part, so 40 and
// 900 both end at 300.
TEST(DashColumnWidthTest, BlobsAre300AndWideColumnsAreCutAndWrap) {
  struct Case {
    bool blob, memo;
    int32_t defaultWidth;
    TDashColumnWidth expected;
  } const cases[] = {
      {true, true, 40, {300, true}},     // a memo wraps
      {true, false, 900, {300, false}},  // a picture does not
      {false, false, 60, {64, false}},   {false, false, 296, {300, false}},
      {false, false, 297, {300, true}},  {false, false, 496, {300, true}},  // 500 cut to 300
  };
  for (const Case& c : cases) {
    const TDashColumnWidth width = DashColumnWidth(c.blob, c.memo, c.defaultWidth);
    EXPECT_EQ(width.Width, c.expected.Width) << c.blob << c.memo << " " << c.defaultWidth;
    EXPECT_EQ(width.Wraps, c.expected.Wraps) << c.blob << c.memo << " " << c.defaultWidth;
  }
}

TEST_F(TableTest, ColumnsAreTheVisibleFieldsInMemberOrderAndReadOnlyByDefault) {
  TTable& table = NewTable("T");
  EXPECT_TRUE(table.Grid().Options() & Opt(TDBGridExOption::dgeColSizing));
  EXPECT_FALSE(table.Grid().Options() & Opt(TDBGridExOption::dgeProportionalColResize));
  EXPECT_TRUE(table.Grid().CanSaveColumnsOrder());
  AddItem(table, "faturamento", MDModel::mtFact);
  // Hidden but still a member of the query: it keeps its place in the member count and must get no
  // column.
  AddItem(table, "carteira.nome", MDModel::mtDim).Visible = false;
  AddItem(table, "carteira.uf", MDModel::mtDim);
  table.Rows = {{{"carteira.uf", Variant("SP")}, {"faturamento", Variant(10.5)}}};
  table.Open();
  ASSERT_EQ(table.Runs, 1);
  EXPECT_EQ(ColumnFields(table), (std::vector<std::string>{Column(table, 0) + " ro", Column(table, 2) + " ro"}));
  EXPECT_FALSE(Editing(table));
  // The measure's number reads in the universe's display format.
  EXPECT_EQ(table.Grid().Columns().Items(0).Field()->DisplayFormat, "#,##0.00");
  // The column starts at its field's default width plus 4, so a width above 4 shows that a real
  // default width went into it.
  const int32_t width = table.Grid().Columns().Items(1).Width();
  EXPECT_GT(width, 4);
  EXPECT_LE(width, TMDODashTableView::kMaxColumnWidth);
}

// Editability is decided per column, but the grid has a single editing switch: one editable column
// turns it on while the other column stays read-only.
TEST_F(TableTest, OneEditableItemMakesItsColumnAndTheGridEditable) {
  TTable& table = NewTable("T");
  AddItem(table, "carteira.uf", MDModel::mtDim);
  AddItem(table, "faturamento", MDModel::mtFact).Editable = true;
  table.Open();
  EXPECT_EQ(ColumnFields(table), (std::vector<std::string>{Column(table, 0) + " ro", Column(table, 1)}));
  EXPECT_TRUE(Editing(table));
}

// With a query text the table has no data items, so no item can hold a field back and both columns
// come without " ro".
TEST_F(TableTest, OverAQueryTextWithoutItemsEveryColumnIsEditable) {
  TTable& table = NewTable("T");
  table.SetQueryText("select carteira.uf, faturamento");
  table.Open();
  ASSERT_EQ(table.Grid().Columns().Count(), 2);
  EXPECT_EQ(ColumnFields(table), (std::vector<std::string>{Column(table, 0), Column(table, 1)}));
  EXPECT_TRUE(Editing(table));
}

TEST_F(TableTest, ColumnsAreRebuiltAtEveryArrival) {
  TTable& table = NewTable("T");
  AddItem(table, "carteira.uf", MDModel::mtDim);
  table.Open();
  ASSERT_EQ(table.Grid().Columns().Count(), 1);
  // The columns are emptied by hand between the arrivals. If the second arrival only added columns
  // for new fields, the first field would be missing from the list below.
  table.Grid().Columns().Clear();
  AddItem(table, "faturamento", MDModel::mtFact);
  table.Open();
  EXPECT_EQ(ColumnFields(table), (std::vector<std::string>{Column(table, 0) + " ro", Column(table, 1) + " ro"}));
}

// Two drops are tried: one that resolves, between the two existing items, and one whose expression
// the universe does not know.
TEST_F(TableTest, ADroppedColumnBecomesAnItemAtItsPlaceAndItsSourceIsTold) {
  TTable& table = NewTable("T");
  AddItem(table, "carteira.uf", MDModel::mtDim);
  AddItem(table, "faturamento", MDModel::mtFact);
  TColumnSource source("carteira.nome", "Cliente");
  table.ColumnDropped(&source, 1);
  ASSERT_EQ(table.Items().Count(), 3);
  TMDCustomDataItem& added = *table.Items().Item(1);
  EXPECT_EQ(added.GetExpression(), "carteira.nome");
  EXPECT_EQ(added.GetCaption(), "Cliente");
  EXPECT_TRUE(added.Visible);
  EXPECT_EQ(added.GetExprInfo().Kind, 1) << "resolved as an attribute";
  // The source is told of the move once the item has been taken in; this is what lets its own
  // table give the column up.
  EXPECT_EQ(source.Source->Ended, std::vector<std::string>{"carteira.nome moved"});
  // Index 9 lies past the end of the three items, so the new one lands last, at index 3. The
  // failure comes after the insertion, which is why the count is 4 although the call throws.
  TColumnSource unknown("NADA_AQUI", "");
  EXPECT_THROW(table.ColumnDropped(&unknown, 9), std::exception);
  ASSERT_EQ(table.Items().Count(), 4) << "the item stays, without type";
  EXPECT_EQ(table.Items().Item(3)->GetExpression(), "NADA_AQUI");
  // A failed drop must not report a move, or the other table would give up a column that did not
  // arrive.
  EXPECT_TRUE(unknown.Source->Ended.empty());
}

TEST_F(TableTest, AColumnTakenByAnotherTableLeavesItsItem) {
  TTable& source = NewTable("A");
  TTable& target = NewTable("B");
  AddItem(source, "carteira.uf", MDModel::mtDim);
  AddItem(source, "faturamento", MDModel::mtFact);
  source.Open();
  // Copied before the drag ends, because the handler takes away the item this name comes from.
  const std::string field = Column(source, 0);
  // Only the source's side is played: its grid reports the finished drag directly, without a real
  // drop on the other table.
  source.Grid().OnDragDone(source.Grid(), field, -1);
  ASSERT_EQ(source.Items().Count(), 1);
  EXPECT_EQ(source.Items().Item(0)->GetExpression(), "faturamento");
  (void)target;
}

TEST_F(TableTest, TheElementWritesItsItemsAfterTheDataViewsContentAndReadsThemBack) {
  TTable& table = NewTable("T");
  AddItem(table, "carteira.uf", MDModel::mtDim).Editable = true;
  const std::string saved = SaveToXMLText(table, "dash.table");
  const size_t contextLinks = saved.find("<contextlinks");
  const size_t items = saved.find("<items>");
  ASSERT_NE(items, std::string::npos) << saved;
  // A missing contextlinks element fails here too, since npos is larger than any position found.
  EXPECT_LT(contextLinks, items);
  table.SetName("Antiga");  // the copy takes the name written
  TTable& copy = NewTable("C");
  TxpObjModelEx xml;
  xml.LoadMemory(saved);
  copy.LoadFromXML(xml.DocumentElement());
  ASSERT_EQ(copy.Items().Count(), 1);
  EXPECT_EQ(copy.Items().Item(0)->GetExpression(), "carteira.uf");
  // Comparing the whole texts covers everything the table writes, the name T included, and not
  // just the expression checked above.
  EXPECT_EQ(SaveToXMLText(copy, "dash.table"), saved);
}

}  // namespace
}  // namespace kuv::Reports
