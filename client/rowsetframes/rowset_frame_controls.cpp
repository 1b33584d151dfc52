/*
 * Creates the controls that stand for record fields in a method frame and registers them by name:
 * a button that opens a dialog, or a nested frame that shows the rows in place. Both factories
 * pass on the parent's events and settings first and bind the data source and field afterwards,
 * since binding can open the rows at once. The finished control is handed over to the caller.
 */
#include "client/rowsetframes/rowset_frame_controls.h"

#include "client/methodframe/frame_control_factory.h"
#include "client/methodviews/record_view.h"
#include "client/rowsetframes/compound_rowset.h"
#include "client/rowsetframes/rowset_frame.h"
#include "platform/graphics/screen.h"

namespace kuv {

namespace {

constexpr int kRowsetFrameDefaultWidth = 400;

// The width the layout gives a field of the whole row (record fields of kinds 2 and 8).
int UsableWidth(const TCustomMethodFrame& frame) {
  return frame.AvailableWidth() - Screen().ScrollBarWidth - frame.Margins.Left - frame.Margins.Right;
}

std::unique_ptr<TControl> CreateCompoundRowsetControl(const TFrameControlContext& context) {
  auto rowset = std::make_unique<TCompoundRowset>();
  // A read-only parent frame disables editing even where the field itself is enabled.
  rowset->SetEditable(context.Field.Enabled && !context.FrameReadOnly);
  if (TCustomMethodFrame* frame = context.Frame) {
    // The frame's record events, fired with the frame as their sender.
    auto hand = [frame](TCustomMethodFrame::TRecordDataEvent TCustomMethodFrame::*event) {
      // The parent's handler is looked up when the event fires, so it may be set or replaced
      // later. The button keeps the frame's plain pointer and must not fire after the frame is
      // gone.
      return [frame, event](const std::string& recordName) {
        if (frame->*event) (frame->*event)(*frame, recordName, nullptr);
      };
    };
    rowset->OnRecordDataChange = hand(&TCustomMethodFrame::OnRecordDataChange);
    rowset->OnRecordDataAfterScroll = hand(&TCustomMethodFrame::OnRecordDataAfterScroll);
    rowset->OnRecordDataDelete = hand(&TCustomMethodFrame::OnRecordDataDelete);
  }
  rowset->SetReadOnly(context.Field.ReadOnly);
  rowset->SetDataSource(context.DataSource);
  rowset->SetDataField(context.Field.Name);
  return rowset;
}

template <class TFrame>
std::unique_ptr<TControl> CreateRowsetFrameControl(const TFrameControlContext& context) {
  auto frame = std::make_unique<TFrame>();
  const TFieldInfo& f = context.Field;
  frame->MaxImageSize = context.MaxImageSize;
  frame->RecordName = f.Name;
  // These are copies: a handler the parent gets later does not reach a nested frame that already
  // exists.
  if (TCustomMethodFrame* parent = context.Frame) {
    frame->OnGetRecordFieldInfo = parent->OnGetRecordFieldInfo;
    frame->OnRecordDataChange = parent->OnRecordDataChange;
    frame->OnRecordDataAfterScroll = parent->OnRecordDataAfterScroll;
    frame->OnRecordDataDelete = parent->OnRecordDataDelete;
    frame->OnRecordLookupButtonClick = parent->OnRecordLookupButtonClick;
    frame->OnGetLookupData = parent->OnGetLookupData;
  }
  frame->SetEnabled(context.Editable());
  // It lays its fields out once bound: at the width the parent's layout gives it.
  frame->SetBounds(0, 0, context.Frame ? UsableWidth(*context.Frame) : kRowsetFrameDefaultWidth, frame->Height());
  // Set before binding, so it is in place whenever MF_LOADLIST asks for the rows.
  frame->FillTransaction = QualifiedLookup(context);
  frame->SetDataSource(context.DataSource);
  // The second of the two values that BindRecordView waits for, so the record view is opened here
  // if the parent's data set is active.
  frame->SetRecordField(f.Name);
  TkuvRecordView& rows = frame->RecordView();
  if (rows.Active() && !rows.IsEmpty()) {
    // Goes to the end and back, leaving the first row current before it is put into edit.
    rows.Last();
    rows.First();
    frame->Edit();
  }
  // The content height is known once the fields are laid out. It is at least 90, so the frame is
  // at least 100 high.
  frame->SetBounds(0, 0, frame->Width(), frame->ContentHeight() + 10);
  return frame;
}

}  // namespace

// The names must match those the frame asks for when it picks a field's control, and must be
// registered before it does.
void RegisterRowsetFrameControls() {
  RegisterFrameControl("Rowset", CreateCompoundRowsetControl);
  RegisterFrameControl("RowsetView", CreateRowsetFrameControl<TRowsetFrame>);
  RegisterFrameControl("SingleRowsetView", CreateRowsetFrameControl<TSingleRowsetFrame>);
}

}  // namespace kuv
