#pragma once
// The record editor as a dialog: the rows of one nested record field in a
// modal form under a caption bar "Tabela de " + the field's caption, with
// the links "OK", "Cancelar" and "Mudar Procura" (F3) below. The dialog is
// as wide as the tool bar, the columns and a scroll bar (at most the
// screen); a screen narrower than 640 pixels shows it maximised, without a
// border, its caption bar 12 high. Enter means OK and Escape Cancelar,
// except in a cell whose editor holds typed text (Enter writes it into the
// field, Escape undoes it) or shows its drop-down list (they close it). OK writes what a cell editor holds and posts a
// pending row edit first; when that fails the dialog stays open and the
// failure passes on. On OK the rows are written back into the field; the
// editor's Changed tells whether they changed while it is shown,
// FieldChanged after EditModal whether they were written.
#include <memory>
#include <string>

#include "client/grids/record_editor.h"
#include "client/ui/document_interfaces.h"
#include "client/ui/link_list.h"
#include "platform/controls/form.h"

namespace kuv {

class TRecordEditorDialog : public TForm {
 public:
  TRecordEditorDialog();
  ~TRecordEditorDialog() override;

  // Shows the record field name of source's dataset modally; true on OK.
  bool EditModal(TDataSource& source, const std::string& name);
  // The last EditModal ended with OK and wrote changed rows into the field.
  bool FieldChanged() const { return fieldChanged_; }
  TRecordEditor& Editor() { return editor_; }
  // The caller's document: a modal dialog has no parent, so the dialog
  // answers IDocument with it, and the editor inside reaches the caller's
  // settings registry and extension context.
  IntfPtr<IDocument> Document;
  bool GetInterface(const TGUID& iid, void** obj) override;
  TLinkList& Links() { return links_; }
  // Panel1, the caption bar.
  TControl& CaptionBar() { return *captionBar_; }
  // What the links do.
  void Ok();
  void Cancel();
  void ChangeSearch();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TRecordEditorDialog");
    TForm::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;

 private:
  std::unique_ptr<TCustomControl> captionBar_;
  TCustomControl captionLine_;  // Panel3, the white line under the caption bar
  TRecordEditor editor_;
  TLinkList links_;
  bool fieldChanged_ = false;
};

}  // namespace kuv
