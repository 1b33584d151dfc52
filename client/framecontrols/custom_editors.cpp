/*
 * Manages the life of field editors and the data that passes through them. GetEditor has the
 * item's event make a control, which the item remembers until DestroyEditor. Loading, saving and
 * clearing reach it through IFieldEditor and do nothing when there is no editor or it lacks that
 * interface, so GetEditor has to come first. RefreshLink feeds the same LoadEditor from a link
 * view's result once its refresh is done.
 */
#include "client/framecontrols/custom_editors.h"

#include "client/methodviews/method_view.h"
#include "client/ui/dm_document.h"
#include "platform/data/database_error.h"
#include "platform/text/ansi_case.h"
#include "server/common/objects/stream_istream_adapter.h"

namespace kuv {

namespace {

// The editor's field-editor interface when it is a document module that has one.
IntfPtr<IFieldEditor> FieldEditorOf(TControl* editor) {
  return Supports<IFieldEditor>(dynamic_cast<TdmDocument*>(editor));
}

}  // namespace

// Defined here, where TkuvMethodView is complete: the header only declares it, and unique_ptr
// needs the full type to delete it.
TCustomEditorItem::TCustomEditorItem() = default;
TCustomEditorItem::~TCustomEditorItem() = default;

TkuvMethodView& TCustomEditorItem::LinkView() {
  if (!linkView_) linkView_ = std::make_unique<TkuvMethodView>();
  return *linkView_;
}

TCustomEditors::~TCustomEditors() { DestroyEditors(); }

TCustomEditorItem& TCustomEditors::Add() {
  items_.push_back(std::make_unique<TCustomEditorItem>());
  return *items_.back();
}

void TCustomEditors::Delete(int index) {
  // Items throws on a bad index before anything is destroyed, so erase gets a valid position.
  DestroyEditor(Items(index));
  items_.erase(items_.begin() + index);
}

TCustomEditorItem& TCustomEditors::Items(int index) const {
  if (index < 0 || index >= Count()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return *items_[size_t(index)];
}

TCustomEditorItem* TCustomEditors::FindByField(const std::string& name) const {
  for (const auto& item : items_)
    if (SameTextAscii(item->FieldName, name)) return item.get();
  return nullptr;
}

void TCustomEditors::DestroyEditors() {
  for (const auto& item : items_) DestroyEditor(*item);
}

TControl* TCustomEditors::GetEditor(TCustomEditorItem& item, TWinControl* parent) {
  if (item.editor_) return item.editor_;
  if (!item.OnCreateEditor) throw Exception("Can not create custom editor for field " + item.FieldName);
  // The event writes straight into editor_. If it leaves null there, the next call asks it again.
  item.OnCreateEditor(item, parent, item.editor_);
  return item.editor_;
}

void TCustomEditors::DestroyEditor(TCustomEditorItem& item) {
  // Cleared before the event or the delete runs, so a nested call for the same item finds no
  // editor and cannot free it twice.
  TControl* editor = std::exchange(item.editor_, nullptr);
  if (!editor) return;
  if (item.OnDestroyEditor)
    item.OnDestroyEditor(item, editor->Parent(), editor);
  else
    delete editor;
}

std::string TCustomEditors::RecordTypeName(TCustomEditorItem& item) { return frame_.RecordTypeName(item.FieldName); }

void TCustomEditors::LoadEditor(TCustomEditorItem& item, TStream& stream) {
  IntfPtr<IFieldEditor> editor = FieldEditorOf(item.editor_);
  if (!editor) return;
  editor->LoadData(RecordTypeName(item).c_str(), StreamToIStream(stream).get());
  editor->SetFrame(frame_.FrameHost());
}

void TCustomEditors::SaveEditor(TCustomEditorItem& item) {
  try {
    IntfPtr<IFieldEditor> editor = FieldEditorOf(item.editor_);
    if (!editor) return;
    editor->PrepareSave();
    TMemoryStream saved;
    editor->SaveData(RecordTypeName(item).c_str(), StreamToIStream(saved).get());
    // Writing leaves the position at the end; without the rewind the event would find nothing left
    // to read.
    saved.Seek(0, SeekOrigin::Begin);
    if (item.OnGetExtensionData) item.OnGetExtensionData(item, saved);
  } catch (const std::exception&) {
    // Abort throws EAbort, so the caller is still stopped, but without the first error's text.
    // This also covers errors thrown by OnGetExtensionData.
    Abort();
  }
}

void TCustomEditors::ClearEditor(TCustomEditorItem& item) {
  if (IntfPtr<IFieldEditor> editor = FieldEditorOf(item.editor_)) editor->ClearData();
}

void TCustomEditors::RefreshLink(TCustomEditorItem& item) {
  TkuvMethodView& view = item.LinkView();
  // Set once and kept for later refreshes. The captured item reference survives growth of the
  // list, because the vector holds pointers and the items themselves do not move.
  if (!view.OnRefreshDone) view.OnRefreshDone = [this, &item](TkuvCustomMethodView&) { LinkRefreshed(item); };
  view.Server = frame_.ViewServer();
  view.SetTransaction(frame_.LinkTransaction(item.FieldName));
  // With unchanged values no refresh starts here, and the editor keeps the data it has.
  if (frame_.CopyFormValues(view)) view.RefreshView();
}

void TCustomEditors::LinkRefreshed(TCustomEditorItem& item) {
  TkuvRecordset* result = item.LinkView().GetResultRecordset();
  if (!result) return;
  TMemoryStream saved;
  result->SaveToStream(saved, TkuvRecordset::kFlagNoLayoutEffect);
  saved.Seek(0, SeekOrigin::Begin);
  LoadEditor(item, saved);
}

}  // namespace kuv
