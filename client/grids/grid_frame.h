#pragma once
// TkuvGridFrame: the rows of a method view in a data grid (the master grid),
// with a collapsible side panel (TSubGrid) for every nested rowset of the
// view's result, each holding a frame of its own for that rowset. With
// DataField the frame shows one nested record field of the master dataset
// through a record view of its own, so frames nest to any depth.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/grids/db_grid_ex.h"
#include "platform/controls/win_control.h"
#include "platform/data/data_link.h"

namespace kuv {

class TDataSource;
class TDBGridGrouppingPanel;
class TkuvGridFrame;
class TkuvRecordView;
class TSubGrid;

// The master grid: the data grid as the frame shows it.
class TMasterGrid : public TDBGridEx {
 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMasterGrid");
    TDBGridEx::AddClassNames(names);
  }
};

// The look of the master grid; it keeps nothing of its own.
class TGridAttributes {
 public:
  explicit TGridAttributes(TMasterGrid& grid) : grid_(grid) {}
  TColor FixedColor() const { return grid_.FixedColor(); }
  void SetFixedColor(TColor color) { grid_.SetFixedColor(color); }
  const palgrid::TSelectionEffect& SelectionEffect() const { return grid_.SelectionEffect(); }
  void SetSelectionEffect(const palgrid::TSelectionEffect& effect) { grid_.SetSelectionEffect(effect); }
  const palgrid::TRowsEffect& RowsEffect() const { return grid_.RowsEffect(); }
  void SetRowsEffect(const palgrid::TRowsEffect& effect) { grid_.SetRowsEffect(effect); }
  TColor FooterColor() const { return grid_.FooterColor(); }
  void SetFooterColor(TColor color) { grid_.SetFooterColor(color); }
  TColor GridColor() const { return grid_.Color(); }
  void SetGridColor(TColor color) { grid_.SetColor(color); }
  void Assign(const TGridAttributes& source);

 private:
  TMasterGrid& grid_;
};

// The frame's link to its master dataset: an activity change binds the frame anew.
class TGVDataLink : public TDataLink {
 public:
  explicit TGVDataLink(TkuvGridFrame& frame) : frame_(frame) {}

 protected:
  void ActiveChanged() override;

 private:
  TkuvGridFrame& frame_;
};

enum class TGridBorderStyle : uint8_t { bsNone, bsSingle };

class TkuvGridFrame : public TWinControl {
 public:
  // The face of the master grid's titles, dark under their white text.
  static constexpr TColor kTitleColor = RGB(0, 0, 128);

  TkuvGridFrame();
  ~TkuvGridFrame() override;

  TGridBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TGridBorderStyle style);
  TGridAttributes& Attributes() { return attributes_; }
  void SetAttributes(const TGridAttributes& attributes) { attributes_.Assign(attributes); }
  TDataSource* DataSource() const { return dataSource_; }
  // None forgets the source and empties the grid.
  void SetDataSource(TDataSource* source);
  const std::string& DataField() const { return dataField_; }
  void SetDataField(const std::string& name);
  bool ShowGrouppingPanel() const { return showGrouppingPanel_; }
  void SetShowGrouppingPanel(bool show);
  std::function<void(TControl* sender)> OnEdit;

  TMasterGrid& MasterGrid() { return *grid_; }
  TDBGridGrouppingPanel* GrouppingPanel() const { return grouppingPanel_.get(); }
  int32_t SubGridCount() const { return static_cast<int32_t>(subGrids_.size()); }
  TSubGrid& SubGrids(int32_t index) const { return *subGrids_.at(static_cast<size_t>(index)); }
  // The record view of DataField (none before DataField is used).
  TkuvRecordView* RecordView() const { return recordView_.get(); }

  void Bind();
  void BuildSubGrids();
  void ClearSubGrids();
  void Loaded() override;
  // The master dataset opened or closed.
  void MasterActiveChanged();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TkuvGridFrame");
    TWinControl::AddClassNames(names);
  }
  void ParentChanged() override;
  void EraseBackground(TMessage& message) override { message.Result = 1; }

 private:
  // The source whose recordset the side panels follow.
  TDataSource* ShownSource() const;
  void AddSubGrid(const std::string& field, const std::string& caption);

  std::unique_ptr<TMasterGrid> grid_;
  TGridAttributes attributes_;
  TGVDataLink link_{*this};
  std::vector<std::unique_ptr<TSubGrid>> subGrids_;
  std::unique_ptr<TDBGridGrouppingPanel> grouppingPanel_;
  std::unique_ptr<TkuvRecordView> recordView_;
  std::unique_ptr<TDataSource> recordSource_;
  TDataSource* dataSource_ = nullptr;
  std::string dataField_;
  TGridBorderStyle borderStyle_ = TGridBorderStyle::bsNone;
  bool showGrouppingPanel_ = false;
  bool parented_ = false;
};

}  // namespace kuv
