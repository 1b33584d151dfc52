/*
 * Exercises the grid's column filters, collapsed groups and drop-down column menu on a fixture of
 * four rows, comparing what the grid shows as text. A row reads as its group level, or a dash for
 * a detail row, then UF, CIDADE and VENDA: 0:SP// is the SP group row and -:SP/Santos/1 one of its
 * details. The filter tests call the grid directly. The menu tests put the fixture's form in a
 * shown host, open a menu by column number and click its buttons in code, then run the message
 * queue before they read the outcome.
 */
#include <gtest/gtest.h>

#include "client/grids/column_menu.h"
#include "client/grids/db_grid_ex.h"
#include "client/grids/grouping_fixture_for_tests.h"
#include "client/ui/grid_cell_data.h"
#include "platform/controls/form.h"
#include "platform/controls/input_events.h"
#include "platform/controls/message_queue.h"

namespace kuv {
namespace {

using Rows = std::vector<std::string>;

TEST(DBGridExFilters, ColumnFiltersKeepTheirRowsAndTheLastFilteredFieldStillListsAllItsValues) {
  test::TGroupBench t;
  EXPECT_EQ(t.grid.SetColumnFilter("UF", "\"SP\""), 0);
  EXPECT_TRUE(t.grid.HasColumnFilter("uf"));
  EXPECT_EQ(t.Rows(), (Rows{"-:SP/Santos/1", "-:SP/Campinas/3", "-:SP/Santos/4"}));
  // UF was filtered last: its list offers RJ too; CIDADE lists what passes.
  EXPECT_EQ(t.grid.GetFilterItem("UF").DistinctValues->RecordCount(), 2);
  EXPECT_EQ(t.grid.GetFilterItem("CIDADE").DistinctValues->RecordCount(), 2);
  t.grid.SetColumnFilter("CIDADE", "\"Santos\"");
  EXPECT_EQ(t.Rows(), (Rows{"-:SP/Santos/1", "-:SP/Santos/4"}));
  // Both rows left are SP, so UF, now listed from the rows that pass, drops from two values to
  // one.
  EXPECT_EQ(t.grid.GetFilterItem("UF").DistinctValues->RecordCount(), 1) << "no longer the last";
  EXPECT_EQ(t.grid.GetFilterItem("CIDADE").DistinctValues->RecordCount(), 2) << "the last one's list stays as it was";
  // Setting UF again moves it last.
  t.grid.SetColumnFilter("UF", "\"SP\",\"RJ\"");
  EXPECT_EQ(t.grid.ColumnFilters.back()->FieldName, "UF");
  t.grid.ClearColumnFilter("CIDADE");
  EXPECT_EQ(t.Rows().size(), 4u);
  // An item without values stays, inactive.
  t.grid.SetColumnFilter("UF", "");
  EXPECT_FALSE(t.grid.HasColumnFilter("UF"));
  EXPECT_EQ(t.grid.ColumnFilters.size(), 1u);
}

TEST(DBGridExFilters, AFilterChangeShowsTheCollapsedDetailsUntilTheNextToggle) {
  test::TGroupBench t;
  t.grid.SetGroupFields({"UF"});
  t.grid.SortBy({"VENDA"});
  ASSERT_TRUE(t.GoTo("0:SP//"));
  t.grid.ToggleGroup();
  EXPECT_EQ(t.Rows(), (Rows{"0:RJ//", "-:RJ/Niteroi/2", "0:SP//"}));
  // SP is still recorded as collapsed here, yet its two Santos rows show again. Campinas is
  // missing because of the new filter, not the collapse.
  t.grid.SetColumnFilter("CIDADE", "\"Santos\",\"Niteroi\"");
  t.grid.SortBy({"VENDA"});
  EXPECT_EQ(t.Rows(), (Rows{"0:RJ//", "-:RJ/Niteroi/2", "0:SP//", "-:SP/Santos/1", "-:SP/Santos/4"}));
  // A press on the group row left of its indentation toggles it.
  const TRect rj = t.grid.CellRect(1, 1);
  MouseDown(t.form, TMouseButton::mbLeft, {rj.Left + 5, rj.Top + 5});
  MouseUp(t.form, TMouseButton::mbLeft, {rj.Left + 5, rj.Top + 5});
  // The press collapses RJ, and SP closes with it: a toggle rebuilds the collapse filter from
  // every recorded group, SP among them.
  EXPECT_EQ(t.Rows(), (Rows{"0:RJ//", "0:SP//"}));
  t.grid.ApplyFilters(false, 1);
  EXPECT_EQ(t.Rows(), (Rows{"0:RJ//", "0:SP//"})) << "mode 1 applies only the collapse filter";
}

// The grid inside a form, which its menu drops down from.
struct TMenuBench : test::TGroupBench {
  TForm host;
  TMenuBench() {
    host.SetBounds(0, 0, 500, 300);
    form.SetParent(&host);
    ShowTopLevelWindow(host, true);
    grid.SetOptions(grid.Options() & ~Opt(TDBGridExOption::dgeEditing));
  }
  // The host is destroyed before the base's form, so the form is detached first and doesn't keep a
  // parent that is gone.
  ~TMenuBench() { form.SetParent(nullptr); }
};

TEST(DBGridExColumnMenu, OpensOnlyForReadOnlyGridsAndDataFieldsOfTheResult) {
  TMenuBench t;
  t.grid.SetOptions(t.grid.Options() | Opt(TDBGridExOption::dgeEditing));
  t.grid.OpenColumnMenu(1);
  EXPECT_EQ(t.grid.ColumnMenu(), nullptr) << "dgeEditing";
  t.grid.SetOptions(t.grid.Options() & ~Opt(TDBGridExOption::dgeEditing));
  // Editing is off again by now, so it is the column alone that keeps the menu shut.
  t.grid.OpenColumnMenu(7);
  EXPECT_EQ(t.grid.ColumnMenu(), nullptr);
  t.grid.OpenColumnMenu(1);
  ASSERT_NE(t.grid.ColumnMenu(), nullptr);
  TColumnMenu& menu = *t.grid.ColumnMenu();
  EXPECT_EQ(menu.Field().FieldName(), "UF");
  EXPECT_EQ(menu.Width(), TColumnMenu::kMinWidth);
  EXPECT_EQ(menu.AscButton().Caption(), "Ordenação Crescente"_w);
  EXPECT_EQ(menu.ListView().RecordCount(), 2);
  EXPECT_EQ(menu.List().RowCount(), 2) << "the list shows every value";
  EXPECT_FALSE(menu.List().Options() & Opt(TDBGridExOption::dgeTitles));
  t.grid.OpenColumnMenu(2);
  ASSERT_NE(t.grid.ColumnMenu(), nullptr);
  EXPECT_EQ(t.grid.ColumnMenu()->Field().FieldName(), "CIDADE") << "one menu per grid";
  EXPECT_EQ(t.grid.MenuColumn(), 2);
}

// Checks the list's rows whose value is among texts, in that order.
void Check(TColumnMenu& menu, const std::vector<std::string>& texts) {
  TkuvMethodView& view = menu.ListView();
  // Locate moves the view's current row, and the selection then applies to that row. A failed
  // ASSERT leaves this helper only; the calling test goes on.
  for (const std::string& text : texts) {
    ASSERT_TRUE(view.Locate(menu.Field().FieldName(), Variant(text), 0)) << text;
    menu.List().SelectedRows().SetCurrentRowSelected(true);
  }
}

TEST(DBGridExColumnMenu, OkFiltersToTheCheckedValuesAndReopenedMenusCheckThemAgain) {
  TMenuBench t;
  t.grid.OpenColumnMenu(2);  // CIDADE
  Check(*t.grid.ColumnMenu(), {"Santos", "Campinas"});
  t.grid.ColumnMenu()->OkClick();
  ProcessMessages();
  EXPECT_EQ(t.grid.ColumnMenu(), nullptr) << "closing frees the menu";
  EXPECT_EQ(t.grid.GetFilterItem("CIDADE").Values, "\"Campinas\",\"Santos\"") << "in the check marks' order";
  EXPECT_EQ(t.Rows().size(), 3u);
  t.grid.OpenColumnMenu(2);
  TColumnMenu& again = *t.grid.ColumnMenu();
  EXPECT_EQ(again.ListView().RecordCount(), 3) << "the last filtered field lists all its values";
  EXPECT_EQ(again.List().SelectedRows().Count(), 2);
  // Every row checked: no filter.
  Check(again, {"Niteroi"});
  // Two marks came back with the menu and Niteroi is the third of three values. The reference must
  // not be used once the messages have run, since closing frees the menu.
  again.OkClick();
  ProcessMessages();
  EXPECT_FALSE(t.grid.HasColumnFilter("CIDADE"));
  EXPECT_EQ(t.Rows().size(), 4u);
}

TEST(DBGridExColumnMenu, TheGroupButtonAddsTheInnermostGroup) {
  TMenuBench t;
  t.grid.OpenColumnMenu(1);
  t.grid.ColumnMenu()->ButtonClick(&t.grid.ColumnMenu()->GroupButton());
  ProcessMessages();
  EXPECT_EQ(t.grid.GroupFields, Rows{"UF"});
  // Grouping by UF hid its column, so CIDADE has moved up to column 1.
  t.grid.OpenColumnMenu(1);  // CIDADE now
  t.grid.ColumnMenu()->ButtonClick(&t.grid.ColumnMenu()->DescButton());
  ProcessMessages();
  EXPECT_EQ(t.grid.SortFields, Rows{"CIDADE desc"});
}

}  // namespace
}  // namespace kuv
