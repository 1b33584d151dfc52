#pragma once
// TMDODashTableView ("dash.table"): the dashboard item that shows the rows
// of its query in a data grid. The grid's columns are the visible result
// fields in the order of the query's members, rebuilt at every data
// arrival with the user's column layout laid over them again. A column is
// read-only unless the data item that produces it is editable (a field no
// item produces is editable), and the grid edits when any column does.
// Columns move between tables: a column dropped on another table becomes
// a data item there and leaves its own table.
//
// XML after the data view's content:
//   items   the data item list
// Reading reads "items" first, then the data view's content.
#include <memory>
#include <string>

#include "reports/dashboards/items/dash_data_view.h"

namespace kuv {
class TDataSource;
class TField;
}  // namespace kuv

namespace kuv::Reports {

class TMDODashGrid;

// The width a column of this field starts with: a blob 300 pixels, any
// other field its default width plus 4, at most 300. Columns cut to 300
// and memo texts wrap (their rows take the text's height).
struct TDashColumnWidth {
  int32_t Width;
  bool Wraps;
};
TDashColumnWidth DashColumnWidth(bool blob, bool memo, int32_t defaultWidth);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDODashTableView : public TMDODashDataView {
 public:
  static constexpr int32_t kMaxColumnWidth = 300;

  explicit TMDODashTableView(TComponent* owner);
  ~TMDODashTableView() override;

  std::string GetTypeName() override { return "dash.table"; }
  // After the data view's, the columns are rebuilt in one layout batch.
  void DataArrived() override;
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;

  TMDODashGrid& Grid() const { return *grid_; }
  // One column per visible result field, in member order, read-only unless
  // editable (nothing while the query view has no fields).
  void LayoutColumns();
  // Editable unless a data item produces the field and is not editable.
  bool IsFieldEditable(const std::string& fieldName);
  // Another table's column dropped before column index: it becomes a
  // data item of this table and its own table lets it go.
  void ColumnDropped(TControl* source, int32_t index);
  // This table's column went to another table: its data item goes.
  void ColumnRemoved(const std::string& fieldName);

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashTableView");
    TMDODashDataView::AddClassNames(names);
  }

 private:
  // The visible result fields in the order of the query's members.
  std::vector<TField*> VisibleFields();
  void GridEntered();

  TMDODashGrid* grid_ = nullptr;
  std::unique_ptr<TDataSource> source_;
};
#pragma GCC diagnostic pop

}  // namespace kuv::Reports
