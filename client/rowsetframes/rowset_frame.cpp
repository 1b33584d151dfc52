/*
 * Edits the rows stored in one field of the parent's data set inside a nested method frame. Once
 * the data source and the field name are known, BindRecordView opens a record view on the field
 * and makes it the frame's method view. A data link reports changes of that view to RowsChanged,
 * which keeps the dock's text and visibility in step. Dock clicks act on the view, and leaving the
 * frame calls CommitRows to write the rows back to the parent.
 */
#include "client/rowsetframes/rowset_frame.h"

#include <algorithm>

#include "client/frameeditors/lookup_copy.h"
#include "client/methodframe/frame_client.h"
#include "client/methodviews/field_defaults.h"
#include "client/methodviews/fill_method.h"
#include "client/methodviews/frame_messages.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/record_view.h"
#include "platform/data/data_link.h"
#include "platform/data/data_source.h"
#include "server/common/defs/symbol_def.h"

namespace kuv {

// The row count is tested first: (2, 1) gives "1/2", (2, 0) gives "(ins)", and (0, 0) gives an
// empty text and not "(ins)".
std::string RowsetPositionText(int32_t rows, int32_t recNo) {
  if (rows <= 0) return {};
  if (recNo <= 0) return "(ins)";
  return std::to_string(recNo) + "/" + std::to_string(rows);
}

// The record source's link: whole-row changes, scrolling, edit states and
// opening or closing of the record view update the position and the dock.
class TRowsetFrame::TRecordSourceLink : public TDataLink {
 public:
  // Just stores the reference, since the frame is still being constructed when the link is made.
  explicit TRecordSourceLink(TRowsetFrame& frame) : frame_(frame) {}

 protected:
  void ActiveChanged() override { frame_.RowsChanged(); }
  void EditingChanged() override { frame_.RowsChanged(); }
  void RecordChanged(TField* field) override {
    // A null field stands for the whole row. A change of one field alters neither the count nor
    // the position and is ignored.
    if (field == nullptr) frame_.RowsChanged();
  }

 private:
  TRowsetFrame& frame_;
};

TRowsetFrame::TRowsetFrame() : TRowsetFrame(true) {}

TRowsetFrame::TRowsetFrame(bool alwaysShow)
    : always_show_(alwaysShow),
      record_view_(std::make_unique<TkuvRecordView>()),
      record_source_(std::make_unique<TDataSource>()),
      record_link_(std::make_unique<TRecordSourceLink>(*this)) {
  SetViewType(TViewType::vtFields);
  // The dock must exist before the view and the link are connected below, because the link's
  // events end in RowsChanged, which uses it without a null check.
  dock_ = Own(std::make_unique<TRowsetDock>());
  dock_->SetParent(this);
  dock_->SetVisible(always_show_);
  dock_->OnButtonClick = [this](int tag) { ButtonClick(tag); };
  record_source_->SetDataSet(record_view_.get());
  record_link_->SetDataSource(record_source_.get());
  // RecordName is read when a row is deleted, so the name given after construction is the one
  // reported. No single field is concerned, hence the null.
  record_view_->AfterDelete = [this](TDataSet&) {
    if (OnRecordDataDelete) OnRecordDataDelete(*this, RecordName, nullptr);
  };
}

TRowsetFrame::~TRowsetFrame() {
  Destroying();
  // Unhooked first, so that closing the view below no longer calls back into the frame.
  record_link_->SetDataSource(nullptr);
  SetMethodView(nullptr);  // the frame lets go of the record view before it goes
  record_view_->Close();
}

void TRowsetFrame::SetDataSource(TDataSource* source) {
  record_view_->SetDataSource(source);
  BindRecordView();
}

void TRowsetFrame::SetRecordField(const std::string& name) {
  record_view_->SetFieldName(name);
  BindRecordView();
}

// Both setters end here, in either order, and the frame stays unbound until the source has a data
// set and the field has a name. Letting go of the old view comes before closing it. If the master
// is closed, the view is attached without being opened.
void TRowsetFrame::BindRecordView() {
  SetMethodView(nullptr);
  record_view_->Close();
  TDataSet* master = record_view_->MasterLink().DataSet();
  if (master == nullptr || record_view_->FieldName().empty()) return;
  if (master->Active()) record_view_->Open();
  SetMethodView(record_view_.get());
}

const std::string& TRowsetFrame::PositionText() const { return dock_->Position().Caption(); }

void TRowsetFrame::RowsChanged() {
  // The dock and the layout must not be touched while the frame is being torn down.
  if (ComponentState() & csDestroying) return;
  TkuvRecordView& view = *record_view_;
  // A closed view counts as 0 rows, which empties the position text.
  const int32_t rows = view.Active() ? view.RecordCount() : 0;
  dock_->Position().SetCaption(RowsetPositionText(rows, view.Active() ? view.RecNo() : 0));
  // TSingleRowsetFrame passes false for always_show_, so its dock appears with the second row and
  // goes when one is left.
  const bool show = always_show_ || rows > 1;
  // Most changes end here; a new layout is needed just when the dock appears or disappears.
  if (show == dock_->Visible()) return;
  dock_->SetVisible(show);
  PlaceDock();
  ScheduleRelayout();  // the pages move beside the dock or back
}

void TRowsetFrame::ButtonClick(int tag) {
  // With the focus inside the frame, moving it elsewhere later runs DoExit, which commits what the
  // click changed.
  if (CanFocus()) SetFocus();
  TkuvRecordView& view = *record_view_;
  if (view.Active()) {
    switch (tag) {
      case 0: view.Prior(); break;
      case 1: view.Next(); break;
      case 2: view.Append(); break;
      case 3: view.Delete(); break;
      default: break;
    }
  }
  RowsChanged();
}

void TRowsetFrame::Edit() {
  TDataSet* set = DataSet();
  // A row already being edited or inserted is left in its state.
  if (set && set->State() == TDataSetState::dsBrowse && !set->IsEmpty()) set->Edit();
}

void TRowsetFrame::CommitRows() {
  TCustomMethodFrame::CommitRows();
  // The check on DataSet skips the write while the frame is not bound to its record view.
  if (DataSet() == record_view_.get() && record_view_->Active()) record_view_->PostToMaster();
}

int TRowsetFrame::ContentHeight() const { return std::max(kMinContentHeight, TCustomMethodFrame::ContentHeight()); }

int TRowsetFrame::AvailableWidth() const {
  const int width = TCustomMethodFrame::AvailableWidth();
  // The dock takes its 25 pixels from the fields: 400 becomes 375 while it shows. AdjustPageRect
  // moves the pages by the same amount, and the two must agree.
  return dock_->Visible() ? width - TRowsetDock::kWidth : width;
}

// The pages start right of the dock while it shows.
TRect TRowsetFrame::AdjustPageRect(TRect rect) const {
  rect = TCustomMethodFrame::AdjustPageRect(rect);
  if (dock_->Visible()) rect.Left += TRowsetDock::kWidth;
  return rect;
}

void TRowsetFrame::PlaceDock() {
  const TRect rect = TCustomMethodFrame::AdjustPageRect(ClientRect());
  // Just the top and bottom come from the page area; the dock keeps to the left edge at 1.
  dock_->SetBounds(1, rect.Top, TRowsetDock::kWidth, rect.Bottom - rect.Top);
}

void TRowsetFrame::BoundsChanged() {
  TCustomMethodFrame::BoundsChanged();
  PlaceDock();
}

void TRowsetFrame::DoExit() {
  // Focus moving into one of the frame's own controls does not leave it.
  for (TControl* c = FocusedControl(); c; c = c->Parent())
    if (c == this) return TCustomMethodFrame::DoExit();
  // Reached when the focus is outside this frame or nowhere. The rows are written back before the
  // base class handles the exit.
  CommitRows();
  TCustomMethodFrame::DoExit();
}

std::unique_ptr<TFrameClient> TRowsetFrame::CreatePage() {
  std::unique_ptr<TFrameClient> page = TCustomMethodFrame::CreatePage();
  // The frame is sized to its content height when it is created, so the page itself does not
  // scroll.
  page->AutoScroll = false;
  return page;
}

void TRowsetFrame::LoadFillRows() {
  TkuvRecordView& target = *record_view_;
  // Lists load by themselves whenever a page shows: filling a rowset that
  // already holds rows would replace a stored record's rows unasked.
  if (FillTransaction.empty() || !target.Active() || target.RecordCount() > 0) return;
  // Needed for the call alone; the fill below uses none of the four.
  std::string key, code, display, data;
  std::unique_ptr<TkuvCustomMethodView> fill = target.CreateLookupView(FillTransaction, key, code, display, data);
  if (!fill) {
    // Without a lookup view for that name, a plain method view runs the transaction directly.
    fill = std::make_unique<TkuvMethodView>();
    fill->SetTransaction(FillTransaction);
  }
  if (!TFillMethod::HasNoVisibleParams(*fill)) return;  // only a user could fill those
  ApplyParamDefaults(*fill);
  // Values from the parent's record are copied after the defaults have been applied, and both come
  // before Open, which runs with these parameters.
  if (TDataSet* master = target.MasterLink().DataSet()) CopyFormValuesToLookup(*fill, *master);
  fill->ExecMode = 0;
  fill->Open();
  // The temporary takes over the fill view, which must not be used after this line.
  TFillMethod(std::move(fill)).Fill(target);
}

void TRowsetFrame::WndProc(TMessage& message) {
  switch (message.Msg) {
    case MF_LOADLIST:
      LoadFillRows();
      return;
    case MF_RELOADFIELDINFO:  // a nested frame builds again from the start
      // Turned into a full rebuild and not passed on to the base class.
      Perform(MF_REBUILD);
      return;
    case CM_EXIT:
      CommitRows();
      return;
    default:
      TCustomMethodFrame::WndProc(message);
  }
}

// Passing false hides the dock until there is more than one row.
TSingleRowsetFrame::TSingleRowsetFrame() : TRowsetFrame(false) {
  Margins.Left = kSingleRowsetLeftMargin;
  Margins.Right = 0;
}

}  // namespace kuv
