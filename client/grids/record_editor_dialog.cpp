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
constexpr int32_t kCaptionBarHeight = 19, kNarrowCaptionBarHeight = 12, kCaptionLineHeight = 2;
// Below this screen width the dialog takes the whole screen.
constexpr int32_t kNarrowScreenWidth = 640;
constexpr TColor kCaptionBarColor = 15385706;

// Panel1: the form's caption in white bold on the bar's blue.
class TCaptionBar : public TCustomControl {
 public:
  explicit TCaptionBar(const TCustomForm& form) : form_(form) {}

 protected:
  void Paint() override {
    TCanvas& canvas = Canvas();
    canvas.Brush = {kCaptionBarColor, TBrushStyle::bsSolid};
    canvas.FillRect(ClientRect());
    canvas.Font = {{.Name = "Segoe UI", .Points = 8, .Bold = true}, clWhite};
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.TextRect(ClientRect(), 4, (Height() - canvas.TextHeight(form_.Caption())) / 2, form_.Caption());
  }

 private:
  const TCustomForm& form_;
};
}  // namespace

TRecordEditorDialog::TRecordEditorDialog() : captionBar_(std::make_unique<TCaptionBar>(*this)) {
  SetBorderStyle(TFormBorderStyle::bsSingle);
  SetBounds(0, 0, kEditorDialogWidth, kEditorDialogHeight);
  captionBar_->SetParent(this);
  captionBar_->SetAlign(TAlign::alTop);
  captionBar_->SetBounds(0, 0, kEditorDialogWidth, kCaptionBarHeight);
  captionLine_.SetParent(this);
  captionLine_.SetAlign(TAlign::alTop);
  captionLine_.SetColor(clWhite);
  captionLine_.SetBounds(0, kCaptionBarHeight, kEditorDialogWidth, kCaptionLineHeight);
  links_.SetParent(this);
  links_.SetAlign(TAlign::alBottom);
  links_.SetBounds(0, kEditorDialogHeight - kEditorLinksHeight, kEditorDialogWidth, kEditorLinksHeight);
  // A click on the links leaves the focus where it is: Cancelar closes
  // over a refused value without checking it again (OK's post checks it).
  links_.SetTabStop(false);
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
  if (Screen().Width < kNarrowScreenWidth) {
    SetBorderStyle(TFormBorderStyle::bsNone);
    captionBar_->SetBounds(0, 0, Width(), kNarrowCaptionBarHeight);
    SetBounds(0, 0, Screen().Width, Screen().Height);
  } else {
    const int32_t width = std::min(editor_.ShownWidth() + Width() - ClientRect().Width(), Screen().Width);
    SetBounds((Screen().Width - width) / 2, (Screen().Height - Height()) / 2, width, Height());
  }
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
  // Enter and Escape anywhere in the dialog, before the control with the
  // focus sees them, unless a cell's editor holds typed text: the cell
  // takes them then, to write or undo it.
  bool plain = message.Msg == CM_CHILDKEY && message.LParam == 0;
  if (plain && (message.WParam == VK_RETURN || message.WParam == VK_ESCAPE) && !editor_.EditPending()) {
    message.WParam == VK_RETURN ? Ok() : Cancel();
    message.Result = 1;
    return;
  }
  TForm::WndProc(message);
}

void TRecordEditorDialog::Ok() {
  editor_.CommitEdits();  // a refused value keeps the dialog open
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
