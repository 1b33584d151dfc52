#include "client/grids/record_editor.h"

#include "client/methodviews/record_view.h"
#include "platform/data/data_source.h"
#include "platform/data/database_error.h"
#include "platform/text/ansi_case.h"

namespace kuv {

TRecordEditor::TRecordEditor()
    : view_(std::make_unique<TkuvRecordView>()), viewSource_(std::make_unique<TDataSource>()) {
  viewSource_->SetDataSet(view_.get());
  grid_.SetParent(this);
  grid_.SetAlign(TAlign::alClient);
  using O = TDBGridExOption;
  grid_.SetOptions((grid_.Options() & ~Opt(O::dgeProportionalColResize)) | Opt(O::dgeColSizing) | Opt(O::dgeEditing));
  grid_.OnEditButtonClick = [this](TCustomHLGrid&) {
    if (OnLookupButton) OnLookupButton(*this);
  };
  view_->BeforeInsert = [this](TDataSet&) {
    if (editOnly_) Abort();
  };
  view_->BeforeDelete = [this](TDataSet&) {
    if (editOnly_) Abort();
    if (OnBeforeDelete) OnBeforeDelete(*this);
  };
  view_->AfterDelete = [this](TDataSet&) {
    if (OnDelete) OnDelete(*this);
  };
  view_->AfterScroll = [this](TDataSet&) {
    if (OnAfterScroll) OnAfterScroll(*this);
  };
  view_->AfterPost = [this](TDataSet&) {
    if (OnDataChange) OnDataChange(*this);
  };
}

TRecordEditor::~TRecordEditor() {
  grid_.SetDataSource(nullptr);
  view_->Close();
  Destroying();
}

void TRecordEditor::SetDataSource(TDataSource* source) {
  dataSource_ = source;
  Bind();
}

void TRecordEditor::SetRecordField(const std::string& name) {
  recordField_ = name;
  Bind();
}

void TRecordEditor::SetOptionText(const std::string& text) { editOnly_ = AnsiSameText(text, "EDITONLY"); }

void TRecordEditor::SetReadOnly(bool value) {
  readOnly_ = value;
  grid_.SetReadOnly(value);
  view_->ReadOnly = value;
}

bool TRecordEditor::Changed() const { return view_->Dirty(); }

void TRecordEditor::Bind() {
  grid_.SetDataSource(nullptr);
  view_->Close();
  if (!dataSource_ || recordField_.empty()) return;
  view_->SetFieldName(recordField_);
  view_->SetDataSource(dataSource_);
  if (dataSource_->DataSet() && dataSource_->DataSet()->Active()) view_->Open();
  grid_.SetDataSource(viewSource_.get());
}

void TRecordEditor::WndProc(TMessage& message) {
  switch (message.Msg) {
    case MF_FIELDCHANGED: {
      auto* field = reinterpret_cast<TField*>(message.WParam);
      if (field && AnsiSameText(field->FieldName(), recordField_) && view_->Active()) view_->LoadFromMaster();
      return;
    }
    case MF_LOADLIST:
      RefreshLists();
      return;
    case MF_RELOADFIELDINFO:
      Bind();
      return;
    default: TCustomControl::WndProc(message);
  }
}

}  // namespace kuv
