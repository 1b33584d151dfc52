/*
 * Binds a data grid to a source, or to one nested record field of it read through a record view of
 * the frame's own, and docks a side panel for each field of type 'R'. Setting the source or field,
 * the end of loading and the link's activity events all lead to Bind, which does nothing until
 * loading is over and the dataset is active, so properties may be set in any order. A change of
 * source or activity drops the panels first. Grid styling and the grouping panel wait for the
 * first parent.
 */
#include "client/grids/grid_frame.h"

#include "client/grids/db_grid_panels.h"
#include "client/grids/sub_grid.h"
#include "client/methodviews/record_view.h"
#include "platform/data/data_source.h"

namespace kuv {

namespace {
// The sunken client edge of a single-bordered frame.
constexpr uint32_t kGridFrameClientEdge = 0x200;
}  // namespace

void TGridAttributes::Assign(const TGridAttributes& source) {
  SetFixedColor(source.FixedColor());
  SetSelectionEffect(source.SelectionEffect());
  SetRowsEffect(source.RowsEffect());
  SetFooterColor(source.FooterColor());
  SetGridColor(source.GridColor());
}

void TGVDataLink::ActiveChanged() { frame_.MasterActiveChanged(); }

// grid_ is declared before attributes_, so the grid exists when attributes_ takes its reference.
TkuvGridFrame::TkuvGridFrame() : grid_(std::make_unique<TMasterGrid>()), attributes_(*grid_) {
  grid_->DrawMemo = TgedmMemo::gedmYes;
  grid_->SetOptions(grid_->Options() | Opt(TDBGridExOption::dgeMultiSelect));
  grid_->SetCanSaveColumnsOrder(true);
  grid_->OnDblClick = [this](TControl*) {
    if (OnEdit) OnEdit(grid_.get());
  };
  grid_->OnKeyDown = [this](TControl*, uint16_t& key, TShiftState) {
    if (key != VK_RETURN) return;
    if (OnEdit) OnEdit(grid_.get());
    // Enter is consumed even when OnEdit is empty, so the grid does not act on it.
    key = 0;
  };
  SetBounds(Left(), Top(), 250, 150);
}

TkuvGridFrame::~TkuvGridFrame() {
  // The link lets go first, so that later dataset events cannot reach a half-destroyed frame. The
  // grid then drops the grouping panel and its source before it dies, while both still exist as
  // members.
  link_.SetDataSource(nullptr);
  subGrids_.clear();
  grid_->SetGrouppingPanel(nullptr);
  grid_->SetDataSource(nullptr);
  grid_.reset();
  Destroying();
}

void TkuvGridFrame::SetBorderStyle(TGridBorderStyle style) {
  borderStyle_ = style;
  SetExStyle(style == TGridBorderStyle::bsSingle ? (ExStyle() | kGridFrameClientEdge) : (ExStyle() & ~kGridFrameClientEdge));
  Invalidate();
}

void TkuvGridFrame::ParentChanged() {
  TWinControl::ParentChanged();
  // The setup runs once: moving the frame to another parent keeps the grid's current look and its
  // grouping panel.
  if (parented_ || !Parent()) return;
  parented_ = true;
  grid_->SetParent(this);
  grid_->SetAlign(TAlign::alClient);
  grid_->SetBorderStyle(TBorderStyle::bsNone);
  using O = TDBGridExOption;
  grid_->SetOptions((grid_->Options() & ~Opt(O::dgeProportionalColResize)) | Opt(O::dgeColSizing));
  grid_->SetColor(clWhite);
  // White titles on a dark face of their own, as link bars are drawn.
  TCanvasFont title = grid_->TitleFont();
  title.Color = clWhite;
  grid_->SetTitleFont(title);
  grid_->SetTitleColor(kTitleColor);
  grid_->SetDataSource(dataSource_);
  grouppingPanel_ = std::make_unique<TDBGridGrouppingPanel>();
  grouppingPanel_->SetAutoSize(true);  // as high as its items need, at least its minimum
  grid_->SetGrouppingPanel(grouppingPanel_.get());
  grouppingPanel_->SetParent(this);
  grouppingPanel_->SetAlign(TAlign::alTop);
  grouppingPanel_->SetVisible(true);
  SetShowGrouppingPanel(showGrouppingPanel_);  // a flag set before parenting applies now
}

void TkuvGridFrame::SetShowGrouppingPanel(bool show) {
  showGrouppingPanel_ = show;
  // The panel sizes itself, so a minimum of 0 lets an empty one shrink to no height without
  // touching Visible.
  if (grouppingPanel_) grouppingPanel_->SetMinHeight(show ? 30 : 0);
}

// Null when DataField is set but Bind has not yet created the record view; BuildSubGrids then
// makes no panels.
TDataSource* TkuvGridFrame::ShownSource() const { return dataField_.empty() ? dataSource_ : recordSource_.get(); }

void TkuvGridFrame::Bind() {
  if ((ComponentState() & csLoading) || !dataSource_ || !dataSource_->DataSet() || !dataSource_->DataSet()->Active())
    return;
  if (dataField_.empty()) {
    grid_->SetDataSource(dataSource_);
    BuildSubGrids();
    return;
  }
  if (!recordView_) {
    recordView_ = std::make_unique<TkuvRecordView>();
    recordSource_ = std::make_unique<TDataSource>();
    recordSource_->SetDataSet(recordView_.get());
  }
  // The view is closed while its field and source change, then opened to read the rowset under the
  // new settings. The view and its source are created once and reused.
  recordView_->Close();
  recordView_->SetFieldName(dataField_);
  recordView_->SetDataSource(dataSource_);
  recordView_->Open();
  grid_->SetDataSource(recordSource_.get());
}

void TkuvGridFrame::BuildSubGrids() {
  TDataSource* source = ShownSource();
  // Clearing first keeps a repeated call from doubling the panels, and leaves none if the dataset
  // is not a method view or has no recordset.
  ClearSubGrids();
  auto* view = source ? dynamic_cast<TkuvCustomMethodView*>(source->DataSet()) : nullptr;
  TkuvRecordset* recordset = view ? view->GetRecordset() : nullptr;
  if (!recordset) return;
  for (int32_t i = 0; i < recordset->FieldCount(); ++i) {
    TKUVSymbolDef& def = recordset->FieldDef(i);
    if (def.DataType() == 'R') AddSubGrid(def.Name(), def.GetCaption());
  }
}

void TkuvGridFrame::AddSubGrid(const std::string& field, const std::string& caption) {
  auto panel = std::make_unique<TSubGrid>(*this);
  panel->DataField = field;
  // The source the panels were found in: nested frames follow their own record view.
  panel->DataSource = ShownSource();
  panel->SetCaption(caption);
  panel->SetColor(grid_->Color());
  panel->SetFixedColor(grid_->FixedColor());
  panel->SetAlign(TAlign::alRight);
  panel->SetBounds(0, 0, 20, Height());
  panel->SetParent(this);
  subGrids_.push_back(std::move(panel));
}

void TkuvGridFrame::ClearSubGrids() { subGrids_.clear(); }

void TkuvGridFrame::SetDataSource(TDataSource* source) {
  if (source == dataSource_) return;
  // The link switches before dataSource_ does. Should that raise an activity event,
  // MasterActiveChanged sees the two differ and returns without binding to the old source.
  link_.SetDataSource(source);
  ClearSubGrids();
  dataSource_ = source;
  if (source) return Bind();
  grid_->SetDataSource(nullptr);  // no source: the grid shows nothing
  if (recordView_) recordView_->Close();
}

void TkuvGridFrame::SetDataField(const std::string& name) {
  if (name == dataField_) return;
  dataField_ = name;
  Bind();
}

void TkuvGridFrame::Loaded() {
  TWinControl::Loaded();
  Bind();
  // Bind builds panels only when DataField is empty, so a frame on a nested field gets them here.
  if (dataSource_ && dataSource_->DataSet() && dataSource_->DataSet()->Active() && subGrids_.empty()) BuildSubGrids();
}

// Opening and closing take the same path: the panels go, and Bind brings them back only if the
// dataset is active.
void TkuvGridFrame::MasterActiveChanged() {
  ClearSubGrids();
  if (link_.DataSource() != dataSource_) {  // the source itself went away
    dataSource_ = nullptr;
    grid_->SetDataSource(nullptr);
    return;
  }
  Bind();
}

}  // namespace kuv
