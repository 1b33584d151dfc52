#include "client/grids/record_editor_dialog.h"

#include <algorithm>

#include "client/methodviews/record_view.h"
#include "platform/controls/modal_form.h"
#include "platform/data/data_source.h"
#include "platform/graphics/screen.h"
#include "server/common/objects/message_boxes.h"

namespace kuv {

namespace {
// The form's size at design; the width then follows the columns.
constexpr int32_t kEditorDialogWidth = 412, kEditorDialogHeight = 329;
constexpr int32_t kEditorLinksHeight = 31;
}  // namespace

TRecordEditorDialog::TRecordEditorDialog() {
  SetBorderStyle(TFormBorderStyle::bsSingle);
  SetBounds(0, 0, kEditorDialogWidth, kEditorDialogHeight);
  links_.SetParent(this);
  links_.SetAlign(TAlign::alBottom);
  links_.SetBounds(0, kEditorDialogHeight - kEditorLinksHeight, kEditorDialogWidth, kEditorLinksHeight);
  auto add = [this](const std::string& caption, TShortCut shortCut, void (TRecordEditorDialog::*action)()) {
    TLink* link = links_.Links().Add();
    link->SetCaption(caption);
    link->SetShortCut(shortCut);
    link->OnClick = [this, action](TLink*) { (this->*action)(); };
  };
  add("OK", 0, &TRecordEditorDialog::Ok);
  add("Cancelar", 0, &TRecordEditorDialog::Cancel);
  add("Mudar Procura", VK_F3, &TRecordEditorDialog::ChangeSearch);
  editor_.Embedded = false;  // the rows go back on OK alone
  editor_.SetParent(this);
  editor_.SetAlign(TAlign::alClient);
}

TRecordEditorDialog::~TRecordEditorDialog() { Destroying(); }

bool TRecordEditorDialog::EditModal(TDataSource& source, const std::string& name) {
  editor_.SetFieldName(name);
  editor_.SetDataSource(&source);
  TField* field = source.DataSet() ? source.DataSet()->FindField(name) : nullptr;
  SetCaption("Tabela de " + (field ? field->DisplayLabel() : name));
  TDBGridEx& grid = editor_.Grid();
  int32_t width = Screen().ScrollBarWidth;
  for (int32_t c = 0; c < grid.ColCount(); ++c) width += grid.ColWidths(c);
  width = std::min(width, Screen().Width);
  SetBounds((Screen().Width - width) / 2, (Screen().Height - Height()) / 2, width, Height());
  SetModalResult(0);
  SetActiveControl(&grid);
  fieldChanged_ = false;
  ShowModal(*this);
  if (ModalResult() != mrOk) return false;
  fieldChanged_ = editor_.Changed();  // writing back clears it
  editor_.RecordView().WriteBack();
  return true;
}

bool TRecordEditorDialog::GetInterface(const TGUID& iid, void** obj) {
  if (iid == IDocument::IID && Document) {
    Document->AddRef();
    *obj = Document.get();
    return true;
  }
  return TForm::GetInterface(iid, obj);
}

void TRecordEditorDialog::WndProc(TMessage& message) {
  // Enter and Escape anywhere in the dialog, before the control with the focus sees them.
  bool plain = message.Msg == CM_CHILDKEY && message.LParam == 0;
  if (plain && (message.WParam == VK_RETURN || message.WParam == VK_ESCAPE)) {
    message.WParam == VK_RETURN ? Ok() : Cancel();
    message.Result = 1;
    return;
  }
  TForm::WndProc(message);
}

void TRecordEditorDialog::Ok() {
  TkuvRecordView& view = editor_.RecordView();
  bool editing = view.State() == TDataSetState::dsEdit || view.State() == TDataSetState::dsInsert;
  if (editing && view.Modified()) view.Post();  // a failure keeps the dialog open
  SetModalResult(mrOk);
  Close();
}

void TRecordEditorDialog::Cancel() {
  SetModalResult(mrCancel);
  Close();
}

void TRecordEditorDialog::ChangeSearch() {
  uint16_t key = VK_F3;
  editor_.Grid().Perform(WM_KEYDOWN, key);
}

}  // namespace kuv
