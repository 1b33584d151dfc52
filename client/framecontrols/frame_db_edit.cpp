/*
 * Connects painted edits to one process-wide edit control. BindEditor points the shared edit's
 * data link at the active control's field, and DataChange brings in the text. Typing and pasting
 * ask the link to edit first, Change marks it modified, and the CM_EXIT sent on deactivation
 * writes the text back through UpdateRecord.
 */
#include "client/framecontrols/frame_db_edit.h"

#include "client/ui/std_painter.h"
#include "platform/data/field.h"

namespace kuv {

namespace {

TFrameDBEditChild* sharedFrameEdit = nullptr;

}  // namespace

TFrameDBEditChild::TFrameDBEditChild() {
  link_.OnDataChange = [this](TFieldDataLink&) { DataChange(); };
  link_.OnUpdateData = [this](TFieldDataLink&) {
    if (TField* field = link_.Field()) field->SetAsString(Text());
  };
}

TFrameDBEditChild::~TFrameDBEditChild() {
  Destroying();
  if (sharedFrameEdit == this) sharedFrameEdit = nullptr;
}

int32_t TFrameDBEditChild::QueryInterface(const TGUID& iid, void** obj) {
  return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

bool TFrameDBEditChild::GetInterface(const TGUID& iid, void** obj) {
  // The cast matters because the edit has two bases: through an untyped pointer, the caller needs
  // the address of the interface part.
  if (iid == IFrameChildControl::IID || iid == IID_IInterface) {
    *obj = static_cast<IFrameChildControl*>(this);
    return true;
  }
  return TFlatEdit::GetInterface(iid, obj);
}

void TFrameDBEditChild::DataChange() {
  TField* field = link_.Field();
  // The flag tells Change that this text comes from the field, so showing a value does not mark
  // the link as modified.
  showingField_ = true;
  SetText(field ? field->DisplayText() : std::string());
  showingField_ = false;
}

void TFrameDBEditChild::WndProc(TMessage& message) {
  if (message.Msg == CM_EXIT) return DoExit();
  TFlatEdit::WndProc(message);
}

void TFrameDBEditChild::KeyPress(char& key) {
  // The dataset edits before the first typed change reaches the text.
  if (key != 0 && !ReadOnly()) link_.Edit();
  TFlatEdit::KeyPress(key);
}

void TFrameDBEditChild::DoExit() {
  TFlatEdit::DoExit();
  link_.UpdateRecord();
}

void TFrameDBEditChild::Change() {
  TFlatEdit::Change();
  if (!showingField_) link_.Modified();
}

void TFrameDBEditChild::PasteText(const std::string& text) {
  if (!ReadOnly()) link_.Edit();
  if (keepCase_) return TEdit::PasteText(text);
  TFlatEdit::PasteText(text);
}

TFrameDBEditChild& SharedFrameEdit() {
  if (!sharedFrameEdit) sharedFrameEdit = new TFrameDBEditChild;
  return *sharedFrameEdit;
}

void FreeSharedFrameEdit() { delete sharedFrameEdit; }

TFrameDBEdit::TFrameDBEdit() { SetCursor(crIBeam); }

TFrameDBEdit::~TFrameDBEdit() {
  Destroying();
  // This has to happen here, while GetEditor still resolves to the shared edit.
  if (Active()) Deactivate();
  // Deactivate leaves the frame parent set. The pointer is tested directly because
  // SharedFrameEdit() would create an edit just to clear it.
  if (sharedFrameEdit && sharedFrameEdit->GetFrameParent() == this) sharedFrameEdit->SetFrameParent(nullptr);
}

void TFrameDBEdit::SetPasswordChar(char ch) {
  passwordChar_ = ch;
  Invalidate();
}

void TFrameDBEdit::BindEditor() {
  TFrameDBEditChild& edit = SharedFrameEdit();
  // Name and source are cleared first, so the new source is not paired with the previous control's
  // field name.
  edit.SetDataField("");
  edit.SetDataSource(nullptr);
  edit.SetDataSource(DataSource());
  edit.SetDataField(DataField());
  edit.SetReadOnly(readOnly_);
  edit.SetKeepCase(keepCase_);
  edit.SetPasswordChar(passwordChar_);
}

void TFrameDBEdit::Paint() {
  TRect client = ClientRect();
  TDeviceContext* dc = Canvas().Handle();
  StdPainter::PaintEditBackground(this, dc, client);
  // Zero means plain text; with '*', "12345" is painted as "*****".
  std::string shown = passwordChar_ ? std::string(Text().size(), passwordChar_) : Text();
  TRect inner{client.Left + 5, client.Top + 2, client.Right - 5, client.Bottom - 2};
  dc->State().TextColor = Font().Color;
  StdPainter::DrawEditText(this, dc, shown, Font(), inner);
  StdPainter::PaintEditBorder(this, dc, client);
}

}  // namespace kuv
