#pragma once
// TCrossTab: the matrix beside the record editor's row grid for records
// whose fields carry cross-table roles (cross_tab_roles.h). For the current
// group row a string grid shows the cell field of every nested row at
// (column value, row value), one extra column per value field, the totals
// of every column and row, a header with a drop-down per further axis and
// a small frame with the nested row's remaining fields. Entering a cell
// finds the nested row of that cell or appends one preset with the cell's
// values; a value typed into a value column reaches every nested row of
// the grid row.
//
// The axis values come from a simple list, a lookup transaction, or the
// distinct values of the field among the group's nested rows. Cells are
// found through a hash map keyed by the value texts, each followed by
// "|": the group fields', the row's and column's axis values', then the
// header's.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/grids/cross_tab_roles.h"
#include "client/grids/ct_header.h"
#include "client/ui/pal_grid.h"
#include "platform/controls/paint_box.h"
#include "platform/data/data_set.h"
#include "platform/values/variant.h"

namespace kuv {

class TDataSet;
class TkuvMethodFrame;
class TkuvRecordView;
class TSplitter;
class TCairoDC;

struct TCTGridAxis {
  std::string Transaction;  // the lookup transaction; empty when the values come from the rows
  std::string FieldName;    // empty for the column axis added to a single axis
  std::string Caption;
  std::string KeyField, CodeField, DescriptionField;
  std::vector<Variant> Keys;
  std::vector<Variant> Texts;  // the title of each value
  int32_t Stamp = 0;           // checksum of the parameters the values came from
};

// A grid cell (column, row) of the cell map.
struct TCellRef {
  int32_t Col = 0, Row = 0;
};

class TCrossTab {
 public:
  // What the cross-table asks of the record editor around it.
  struct TEditorLinks {
    std::function<TDataSet*()> Edited;  // the row grid's data set: its current row is the group row
    std::function<TDataSet*()> Master;
    std::function<std::string(const std::string&)> QualifiedTransaction;
    std::function<bool(const std::string&)> Evaluate;  // an editable-when expression
    std::function<void()> Resize;                       // the editor's client area lays out again
    std::function<void()> ShowFillItems;
    std::function<void()> Exited;  // the focus left the matrix, its nested row posted
  };
  static constexpr int32_t kColumnTotalsHeight = 20;
  static constexpr TColor kTotalsPen = clSilver;

  TCrossTab(TkuvRecordView& view, TWinControl& parent, TEditorLinks links);
  ~TCrossTab();
  TCrossTab(const TCrossTab&) = delete;
  TCrossTab& operator=(const TCrossTab&) = delete;

  // A binding's roles; the header's items, made once for a binding, go with the roles before.
  void SetRoles(TCrossTabRoles roles);
  const TCrossTabRoles& Roles() const { return roles_; }
  bool HasAxes() const { return !roles_.Axes.empty(); }
  int32_t MaxImageSize = 0;

  // Loads the axes and lays the grid out; nothing without axes.
  void Build();
  // Writes the nested rows of the current group row into the cells; needs
  // group fields, the grid and axes.
  void Fill();
  // Makes the nested row of a cell current: edited when it exists, else appended and preset.
  void LocateCell(int32_t col, int32_t row);
  // The tool bar's fill items: the current cell's text into every cell of
  // its column, of its row, or of the grid.
  void FillColumn();
  void FillRow();
  void FillAll();
  // The group row's field changed: every nested row of the group takes the value.
  void CopyToGroup(TField& field);
  // A nested row was posted outside copying: it belongs to the group.
  void RecordPosted();

  TPalGrid* Grid() const { return grid_.get(); }
  TCtHeader* Header() const { return header_.get(); }
  TWinControl* Container() const { return container_.get(); }
  TkuvMethodFrame* SideFrame() const { return sideFrame_.get(); }
  const std::vector<TCTGridAxis>& Axes() const { return axes_; }
  const std::vector<std::string>& ColumnTotalTexts() const { return columnTotals_; }
  const std::vector<std::string>& RowTotalTexts() const { return rowTotals_; }
  int32_t RowTotalsWidth() const { return rowTotalsWidth_; }
  // The width beside the row grid that shows every column, the row totals and the splitter.
  int32_t ShownWidth() const;
  bool Building() const { return building_; }
  // Building, or writing the nested rows itself.
  bool Busy() const { return building_ || applying_ || copying_; }

  // The current cell's editor holds text not yet in its nested row.
  bool CellEdited() const;
  // That text goes into the nested row, as leaving the cell would.
  void CommitCell();

  // The grid's events, public for the tool bar and tests.
  void CellEnter(int32_t col, int32_t row);
  void CellChanged(int32_t col, int32_t row);
  bool CanEditCell(int32_t col);

 private:
  void CreateControls();
  TCTGridAxis LoadAxis(const std::string& fieldName, std::unique_ptr<TkuvCustomMethodView>& view);
  std::unique_ptr<TkuvCustomMethodView> ListView(const std::string& items);
  void DistinctValues(TCTGridAxis& axis);
  void SizeGrid();
  void FillHeader(std::vector<std::unique_ptr<TkuvCustomMethodView>>& views);
  void HeaderChanged();
  bool SideFrameVisible(const std::string& fieldName);
  void UpdateTotals();
  int32_t TextWidth(const std::string& text);
  int32_t TitleWidth(const std::string& title);
  bool IsBooleanCell();
  bool IsValueColumn(int32_t col) const;
  int32_t AxisColumns() const;
  // The group row's value of each group field.
  std::vector<Variant> GroupValues();
  bool InGroup(const std::vector<Variant>& groupValues);
  void PostView();
  // Typed text into a field of the nested row, a number as the window shows it.
  void WriteCell(TField& field, int32_t col, int32_t row, const std::string& text);
  void SetCellText(int32_t col, int32_t row, const std::string& text);

  TkuvRecordView& view_;
  TWinControl& parent_;
  TEditorLinks links_;
  TCrossTabRoles roles_;
  std::vector<TCTGridAxis> axes_;
  std::unique_ptr<TWinControl> container_;
  std::unique_ptr<TPaintBox> columnTotalsBox_, rowTotalsBox_;
  std::unique_ptr<TPalGrid> grid_;
  std::unique_ptr<TkuvMethodFrame> sideFrame_;
  std::unique_ptr<TSplitter> sideSplitter_, splitter_;
  std::unique_ptr<TCtHeader> header_;
  std::unique_ptr<TCairoDC> measure_;
  std::vector<std::string> columnTotals_, rowTotals_;
  std::vector<TBookmark> groupBookmarks_;  // the nested rows of the current group row, in row order
  int32_t currentRow_ = 0, currentCol_ = 0;
  int32_t rowTotalsWidth_ = 60;
  bool building_ = false;
  bool copying_ = false;
  bool applying_ = false;
};

}  // namespace kuv
