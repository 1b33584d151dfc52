/*
 * Draws a button-like control for a field that holds a table, and opens a modal record editor on
 * it when clicked or when Enter or Space is pressed. Setting the source or the field resets the
 * null and edited flags, then reads the caption and null state from the active data set. Click
 * passes the editor's events on and updates the flags from its outcome. Mouse and focus changes
 * only store state and invalidate; Paint draws from that state.
 */
#include "client/rowsetframes/compound_rowset.h"

#include "client/grids/record_editor_dialog.h"
#include "client/methodviews/custom_method_view.h"
#include "client/ui/enclosing_document.h"
#include "platform/data/data_source.h"
#include "server/common/runtime/macro_caption.h"

namespace kuv {

namespace {
constexpr int kRowsetGlyphSize = 16;
constexpr int kRowsetGlyphLeft = 2;
constexpr int kRowsetTextGap = 4;  // between the glyph and the text
constexpr int kRowsetPressShift = 2;
constexpr int kRowsetFocusInset = 3;

// The caption of the field's definition; the field's label when the data
// set is no method view.
std::string DefinitionCaption(TField& field) {
  auto* view = dynamic_cast<TkuvCustomMethodView*>(&field.DataSet());
  // Field numbers start at 1 and definitions at 0, so field 1 reads definition 0. A number outside
  // the definitions falls back to the label.
  const int32_t index = field.FieldNo() - 1;
  if (view && index >= 0 && index < view->ResultFieldCount()) return view->ResultSymbolDef(index).GetCaption();
  return field.DisplayLabel();
}
}  // namespace

TCompoundRowset::TCompoundRowset() : glyph_(TFrameImage::Grid) {
  SetControlStyle(ControlStyle() | csCaptureMouse | csOpaque | csClickEvents);
  SetTabStop(true);
  SetBounds(0, 0, 150, kHeight3D);
}

TCompoundRowset::~TCompoundRowset() { Destroying(); }

// The field counts as null until UpdateCaption finds it and reads its real state.
void TCompoundRowset::ResetFlags() {
  null_ = true;
  edited_ = false;
}

void TCompoundRowset::SetDataSource(TDataSource* source) {
  source_ = source;
  ResetFlags();
  // The read-only state is pushed to the source here as well as in SetReadOnly, so the two setters
  // may be called in either order.
  if (source_) source_->AutoEdit = !read_only_;
  UpdateCaption();
}

void TCompoundRowset::SetDataField(const std::string& name) {
  field_ = name;
  ResetFlags();
  UpdateCaption();
}

void TCompoundRowset::SetReadOnly(bool readOnly) {
  read_only_ = readOnly;
  if (source_) source_->AutoEdit = !read_only_;
}

void TCompoundRowset::SetEditable(bool editable) {
  editable_ = editable;
  Invalidate();
}

void TCompoundRowset::SetCtl3D(bool on) {
  ctl3d_ = on;
  SetBounds(Left(), Top(), Width(), on ? kHeight3D : kHeightFlat);
}

void TCompoundRowset::UpdateCaption() {
  TDataSet* set = source_ ? source_->DataSet() : nullptr;
  // Looks the field up only in an active data set; otherwise null_ keeps its earlier value.
  TField* field = set && set->Active() && !field_.empty() ? set->FindField(field_) : nullptr;
  if (field) {
    null_ = field->IsNull();
    caption_ = "Tabela de " + ExpandMacroCaption(DefinitionCaption(*field));
  }
  Invalidate();
}

void TCompoundRowset::Click() {
  TCustomControl::Click();
  if (source_ == nullptr || field_.empty()) return;
  TRecordEditorDialog dialog;
  dialog.Document = EnclosingDocument(*this);
  TRecordEditor& editor = dialog.Editor();
  // The handlers capture this control, which is sound because the dialog is local and ends with
  // Click. They report the control's own field name, not the one the editor passes.
  editor.OnRecordDataChange = [this](TDataSource&, const std::string&, TField*) {
    if (OnRecordDataChange) OnRecordDataChange(field_);
  };
  editor.OnRecordDataAfterScroll = [this](TRecordEditor&, TDataSet&, const std::string&) {
    if (OnRecordDataAfterScroll) OnRecordDataAfterScroll(field_);
  };
  editor.OnRecordDataDelete = [this](TRecordEditor&, const std::string&, TField*) {
    if (OnRecordDataDelete) OnRecordDataDelete(field_);
  };
  // Either condition alone makes the editor read-only; a control that is not editable still opens
  // it for viewing.
  editor.SetReadOnly(read_only_ || !editable_);
  dialog.EditModal(*source_, field_);
  // Flags move only when the editor reports a change, so closing it without one leaves edited_ and
  // null_ as they were.
  if (dialog.FieldChanged()) {
    edited_ = true;
    null_ = false;
  }
  Invalidate();
}

void TCompoundRowset::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (button == TMouseButton::mbLeft) {
    if (CanFocus()) SetFocus();
    pressed_ = true;
    Invalidate();
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TCompoundRowset::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  SetHot(true);
  TCustomControl::MouseMove(shift, x, y);
}

void TCompoundRowset::SetHot(bool hot) {
  // Mouse moves arrive in streams; repainting only on a change avoids a redraw for each of them.
  if (hot == hot_) return;
  hot_ = hot;
  Invalidate();
}

void TCompoundRowset::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // Only a release that follows a press on this control clears the pressed look.
  if (button == TMouseButton::mbLeft && pressed_) {
    pressed_ = false;
    Invalidate();
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

void TCompoundRowset::KeyDown(uint16_t& key, TShiftState shift) {
  if (key == VK_RETURN || key == VK_SPACE) {
    // Zero marks the key as used, and the base class does not see it.
    key = 0;
    Click();
    return;
  }
  TCustomControl::KeyDown(key, shift);
}

void TCompoundRowset::WndProc(TMessage& message) {
  if (message.Msg == WM_ERASEBKGND) {  // the painting covers it all
    // A nonzero result tells the system the background is done, which avoids flicker before Paint.
    message.Result = 1;
    return;
  }
  // The dotted focus rectangle depends on Focused(), so gaining and losing focus both need a
  // repaint.
  if (message.Msg == WM_SETFOCUS || message.Msg == WM_KILLFOCUS) Invalidate();
  if (message.Msg == WM_MOUSELEAVE) SetHot(false);
  TCustomControl::WndProc(message);
}

void TCompoundRowset::Paint() {
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect();
  const TColor parentColor = Parent() ? Parent()->Color() : clBtnFace;
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = parentColor == clBtnFace ? clBtnShadow : kFrameColor;
  canvas.FrameRect(client);
  canvas.Brush.Color = clBtnFace;
  // One pixel is left on each side so the fill does not cover the frame just drawn.
  canvas.FillRect({client.Left + 1, client.Top + 1, client.Right - 1, client.Bottom - 1});
  const int shift = pressed_ ? kRowsetPressShift : 0;
  // Centres the glyph and moves it while pressed: in a client height of 24 it starts at (24 - 16)
  // / 2 = 4, or 6 when pressed.
  const int glyphTop = (client.Height() - kRowsetGlyphSize) / 2 + shift;
  const int glyphLeft = kRowsetGlyphLeft + shift;
  glyph_.Get()->Draw(canvas.Handle(), {glyphLeft, glyphTop, glyphLeft + kRowsetGlyphSize, glyphTop + kRowsetGlyphSize});
  // The text starts at 2 + 16 + 4 = 22, or 24 when pressed. Both edges shift together, so the
  // centred caption moves without changing its width.
  TRect text{glyphLeft + kRowsetGlyphSize + kRowsetTextGap, client.Top + shift, client.Right + shift,
             client.Bottom + shift};
  canvas.Font = Font();
  if (!editable_) canvas.Font.Color = clGrayText;
  // A clear brush keeps the caption and the focus rectangle from filling over what is already
  // painted.
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.DrawText(caption_, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (Focused()) {
    canvas.Pen = {clBlack, 1, TPenStyle::psDot};
    canvas.Rectangle(client.Left + kRowsetFocusInset, client.Top + kRowsetFocusInset,
                     client.Right - kRowsetFocusInset, client.Bottom - kRowsetFocusInset);
  }
}

}  // namespace kuv
