#pragma once
// Tests only: the data grid over sales by state and city on the screen,
// with its grouping panel and selection panel below it (at y 200 and 225).
#include <memory>
#include <string>
#include <vector>

#include "client/grids/db_grid_panels.h"
#include "client/grids/grid_columns_for_tests.h"
#include "client/grids/grid_fixture_for_tests.h"
#include "platform/controls/top_level_windows.h"

namespace kuv::test {

// The grid over sales by state and city on the screen, with the panels below it.
struct TGroupBench : TExGridOverSales<> {
  TDBGridGrouppingPanel grouping;
  TDBGridSelectionPanel selection;
  explicit TGroupBench(std::unique_ptr<TkuvRecordset> rs = SalesByState()) : TExGridOverSales(std::move(rs)) {
    Bind();
    for (TDBGridCustomPanel* panel : {static_cast<TDBGridCustomPanel*>(&grouping),
                                      static_cast<TDBGridCustomPanel*>(&selection)}) {
      panel->SetParent(&form);
      panel->SetMeasureContext(std::make_unique<TRecordingDC>());
    }
    grouping.SetBounds(0, 200, 400, 25);
    selection.SetBounds(0, 225, 400, 25);
    grid.SetGrouppingPanel(&grouping);
    grid.SetSelectionPanel(&selection);
    selection.SetDisplayFieldName("CIDADE");
    ShowTopLevelWindow(form, true);
  }
  ~TGroupBench() { SetActiveWindow(nullptr); }
  // Each row as "level:UF/CIDADE/VENDA" ("-" for a detail row).
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (view.First(); !view.Eof(); view.Next()) {
      TField* level = view.FindField("_level");
      rows.push_back((level && !level->IsNull() ? level->AsString() : "-") + ":" + view.FieldByName("UF").AsString() +
                     "/" + view.FieldByName("CIDADE").AsString() + "/" + view.FieldByName("VENDA").AsString());
    }
    return rows;
  }
  std::vector<std::string> Shown() { return ShownFields(grid); }
  bool GoTo(const std::string& row) {
    std::vector<std::string> rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i] == row) {
        view.SetRecNo(static_cast<int32_t>(i) + 1);
        return true;
      }
    return false;
  }
};

}  // namespace kuv::test
