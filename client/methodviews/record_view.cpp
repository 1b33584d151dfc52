/*
 * Keeps a recordset of its own, filled from one field or parameter of the master's current row and
 * written back there on demand. Master events lead to Execute, which settles an open edit, loads
 * through LoadFromMaster and goes to the first row. Changes go through MarkDirty, which puts the
 * master into edit, and WriteBack stores the rows and clears the mark. While writing_back_,
 * posting_ or marking_ is set, Execute returns at once, so the view's own changes do not reload
 * it.
 */
#include "client/methodviews/record_view.h"

#include "platform/core/flag_scope.h"
#include "platform/core/stream.h"
#include "platform/core/stream_rest.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {
bool RecordViewEditing(TDataSet& dataSet) {
  return dataSet.State() == TDataSetState::dsEdit || dataSet.State() == TDataSetState::dsInsert;
}
}  // namespace

TkuvRecordView::TkuvRecordView(TField* owner)
    : own_(TkuvRecordset::CreateFromStream(std::make_unique<TMemoryStream>())) {
  FirstOnReload = true;
  FollowMasterActive = false;
  if (!owner) return;
  if (owner->DataType() != TFieldType::ftDataSet)
    throw Exception(std::string("Can´t create a TkuvRecordView for a "_w) + owner->ClassName() + " field");
  owner_field_ = owner;
  nested_source_ = std::make_unique<TDataSource>();
  nested_source_->SetDataSet(&owner->DataSet());
  // The name must stand before SetDataSource, which binds at once and looks the field up by it.
  field_name_ = owner->FieldName();
  SetDataSource(nested_source_.get());
}

TkuvRecordView::~TkuvRecordView() {
  // Cutting the link first lets the view close without a master whose events could still reach it.
  MasterLink().SetDataSource(nullptr);
  Close();
}

// ---- binding -------------------------------------------------------------------------------------

void TkuvRecordView::SetFieldName(const std::string& name) {
  if (name == field_name_) return;
  field_name_ = name;
  param_name_.clear();
  // The remembered type is keyed by the definitions' stamp alone, not by the name, so a new name
  // has to drop it.
  bound_stamp_ = 0;
  Bind();
}

void TkuvRecordView::SetParamName(const std::string& name) {
  if (name == param_name_) return;
  param_name_ = name;
  field_name_.clear();
  bound_stamp_ = 0;
  Bind();
}

void TkuvRecordView::SetDataSource(TDataSource* source) {
  TkuvCustomMethodView::SetDataSource(source);
  Bind();
}

TkuvCustomMethodView* TkuvRecordView::MasterView() {
  TDataSet* master = Master();
  return master ? master_view_.Cast(*master) : nullptr;
}

TkuvRecordset* TkuvRecordView::MasterParams() {
  TkuvCustomMethodView* master = MasterView();
  return master ? master->GetParamsRecordset() : nullptr;
}

TkuvRecordset* TkuvRecordView::MasterResult() {
  TkuvCustomMethodView* master = MasterView();
  return master ? master->GetRecordset() : nullptr;
}

// Looks the name up again only when the stamp differs from the remembered one. Stamp 0 counts as
// unknown: rows without a schema are searched on every call.
const std::optional<std::string>& TkuvRecordView::FieldTypeName(TkuvRecordset& rows, const std::string& name) {
  const TKUVSymbolDefs* schema = rows.Schema();
  const uint64_t stamp = schema ? schema->Stamp() : 0;
  if (stamp == 0 || stamp != bound_stamp_) {
    const int32_t index = rows.FieldIndex(name);
    bound_type_ = index >= 0 ? std::optional(rows.FieldDef(index).TypeName()) : std::nullopt;
    bound_stamp_ = stamp;
  }
  return bound_type_;
}

// Takes the record type from the named parameter if the master has parameters, else from the named
// result field. When the lookup finds nothing, the present name stays. binding_ keeps a call that
// comes back here during the work from starting it again.
void TkuvRecordView::Bind() {
  // A schema built here (the nested definitions of a field) stays.
  const bool localSchema = own_->Schema() && own_->DefinitionName().empty();
  if (binding_ || localSchema || !Master()) return;
  TFlagScope binding(binding_);
  try {
    std::string recordType = GetTransaction();
    TkuvRecordset* params = MasterParams();
    TkuvRecordset* result = MasterResult();
    if (!param_name_.empty() && params) {
      if (const auto& type = FieldTypeName(*params, param_name_)) recordType = *type;
    } else if (!field_name_.empty() && result && result->Schema()) {
      if (const auto& type = FieldTypeName(*result, field_name_)) recordType = *type;
    }
    if (!NameUnchanged(recordType)) StoreTransactionName(recordType);
  } catch (...) {
    // At design time a failing lookup only closes the view; at run time the caller gets the error.
    if (!Designing) throw;
    Close();
  }
}

TkuvRecordset* TkuvRecordView::GetResultRecordset() {
  // Binding on each request lets a changed type of the master's field reach the view without an
  // event.
  Bind();
  return own_.get();
}

bool TkuvRecordView::GetTypedRecordsets() {
  TkuvCustomMethodView* master = MasterView();
  return master && master->GetTypedRecordsets();
}

bool TkuvRecordView::GetDynamic() {
  TkuvCustomMethodView* master = MasterView();
  return master && master->GetDynamic();
}

std::unique_ptr<TkuvCustomMethodView> TkuvRecordView::CreateLookupView(const std::string& transaction,
                                                                     std::string& keyField, std::string& displayCode,
                                                                     std::string& displayField,
                                                                     std::string& dataField) {
  TkuvCustomMethodView* master = MasterView();
  return master ? master->CreateLookupView(transaction, keyField, displayCode, displayField, dataField) : nullptr;
}

// ---- loading ---------------------------------------------------------------------------------------

void TkuvRecordView::LoadFromMaster() {
  TkuvRecordset* params = MasterParams();
  TkuvRecordset* result = MasterResult();
  const int32_t paramIndex = params && !param_name_.empty() ? params->FieldIndex(param_name_) : -1;
  if (paramIndex >= 0) {
    // The value is read from the current row, so parameters that have rows but no current one are
    // put on the first.
    if (params->Current() < 0 && params->RecordCount() > 0) params->GoTo(0);
    own_->SetAsString(params->IsNull(paramIndex) ? std::string() : params->GetFieldData(paramIndex));
    return;
  }
  // The rows of the master's last row go with anything that fails here; a
  // load that fails clears them itself.
  bool read = false;
  try {
    read = result && ReadMasterField();
  } catch (...) {
    own_->Clear();
    throw;
  }
  if (!read) {
    own_->Clear();
    return;
  }
  own_->LoadFromStream(loaded_, TakesDefinitions(loaded_, own_->Schema()), TkuvRecordset::TStreamOrigin::Outside);
  LoadedFromMaster(own_->Schema());
}

// Uses Master() unchecked: LoadFromMaster calls this only with a master result, which implies a
// master. On false, loaded_ may still hold an earlier row's bytes, so the caller must not load
// from it.
bool TkuvRecordView::ReadMasterField() {
  TField* field = field_name_.empty() ? nullptr : Master()->FindField(field_name_);
  if (!field) return false;
  std::unique_ptr<TStream> stream = Master()->CreateBlobStream(*field, TBlobStreamMode::bmRead);
  if (stream->GetSize() == 0) return false;
  // In one piece: the loader's small reads would each reach the master's
  // file. Into memory the view keeps, as it loads row after row.
  ReadRestOfStream(*stream, loaded_);
  return true;
}

bool TkuvRecordView::TakesDefinitions(TMemoryStream&, const TKUVSymbolDefs*) { return GetDynamic(); }

// A view made for a nested field copies that field's definitions before opening, so it has its
// fields even when the current row holds no record. If there is still no schema, a load from the
// master may bring one.
void TkuvRecordView::InternalOpen() {
  TkuvCustomMethodView* master = owner_field_ ? MasterView() : nullptr;
  TkuvRecordset* result = master ? master->GetRecordset() : nullptr;
  const int32_t index = result ? result->FieldIndex(owner_field_->FieldName()) : -1;
  if (index >= 0 && result->FieldDef(index).NestedDefs()) {
    auto defs = std::make_unique<TKUVSymbolDefs>();
    defs->Assign(*result->FieldDef(index).NestedDefs());
    own_->SetFieldDefs(std::move(defs));
  }
  if (!own_->Schema()) LoadFromMaster();
  TkuvCustomMethodView::InternalOpen();
}

void TkuvRecordView::Execute() {
  if ((!Active() && !Executing()) || writing_back_ || posting_ || marking_) return;
  // An open edit is settled before the rows under it are replaced: posted if something was typed,
  // else cancelled.
  if (RecordViewEditing(*this)) {
    if (Modified())
      Post();
    else
      Cancel();
  }
  TDataSet* master = Master();
  // With the master closed nothing is loaded and the rows held so far stay.
  if (master && master->Active()) LoadFromMaster();
  if (own_->RecordCount() > 0) own_->First();
  if (AfterLoadRecordset) AfterLoadRecordset(*this);
  if (Active()) ExecuteDone();
}

void TkuvRecordView::MasterRecordChanged(TMVDataLink&, TField* field) {
  // A null field stands for the whole row and always goes on. A named field matters only if it is
  // the one bound, compared without regard to case.
  if (field && !AnsiSameText(field->FieldName(), field_name_) && !AnsiSameText(field->FieldName(), param_name_))
    return;
  if (FieldCount() > 0) {
    Execute();
  } else if (Active()) {
    // A view open without fields is closed and opened instead of reloaded, so that InternalOpen
    // chooses its definitions again.
    Close();
    Open();
  }
}

void TkuvRecordView::MasterActivated(TMVDataLink&) { Execute(); }

void TkuvRecordView::RefreshView() {
  if (!writing_back_) TkuvCustomMethodView::RefreshView();
}

// ---- marking and writing back ----------------------------------------------------------------------

void TkuvRecordView::PutMasterInEdit() {
  TDataSet* master = Master();
  if (!master || !master->Active() || RecordViewEditing(*master)) return;
  // An empty master has no row to edit, so one is appended to hold the record.
  if (master->IsEmpty())
    master->Append();
  else
    master->Edit();
}

// The master's record change that its edit sends is the view's own doing:
// reloading then would drop the change being made.
void TkuvRecordView::MarkDirty(bool flag) {
  dirty_ = flag;
  // Clearing the mark leaves the master in whatever state it is in.
  if (!flag) return;
  TFlagScope marking(marking_);
  PutMasterInEdit();
}

void TkuvRecordView::InternalEdit() {
  TkuvCustomMethodView::InternalEdit();
  MarkDirty(true);
}

void TkuvRecordView::InternalInsert() {
  TkuvCustomMethodView::InternalInsert();
  // A row from AppendOffered is not marked here; if it is posted, InternalPost marks it.
  if (!offering_) MarkDirty(true);
}

void TkuvRecordView::AppendOffered() {
  TFlagScope offering(offering_);
  Append();
}

void TkuvRecordView::InternalPost() {
  {
    // The flag covers the base's post only: meanwhile Execute does not reload and WriteBack does
    // not post a second time. The mark follows once the row is stored.
    TFlagScope posting(posting_);
    TkuvCustomMethodView::InternalPost();
  }
  MarkDirty(true);
}

void TkuvRecordView::InternalDelete() {
  TkuvCustomMethodView::InternalDelete();
  MarkDirty(true);
}

void TkuvRecordView::SetFieldData(TField& field, const void* source) {
  TkuvCustomMethodView::SetFieldData(field, source);
  TDataSet* master = Master();
  // A typed value makes the master's row modified too, provided the master is already being
  // edited.
  if (Modified() && master && RecordViewEditing(*master)) master->SetModified();
}

void TkuvRecordView::PostToMaster() {
  if (BeforePostRecordset) BeforePostRecordset(*this);
  WriteBack();
}

void TkuvRecordView::WriteParameter(TkuvRecordset& params) {
  const int32_t index = params.FieldIndex(param_name_);
  if (index < 0) return;
  // The master view exists here, as WriteBack passes parameters it got from that same view.
  TkuvCustomMethodView& master = *MasterView();
  master.SetParamValue(index, own_->RecordCount() == 0 ? Variant::Null() : Variant(own_->GetAsString()));
}

// An empty nested recordset makes the field null, so deleting the last row sticks.
void TkuvRecordView::WriteField() {
  TField* field = Master()->FindField(field_name_);
  if (!field) return;
  // The master must be editing before the field is cleared or written.
  PutMasterInEdit();
  if (own_->RecordCount() == 0) {
    field->Clear();
    return;
  }
  const std::string text = GetTypedRecordsets() ? own_->SaveToString() : own_->GetAsString();
  std::unique_ptr<TStream> stream = Master()->CreateBlobStream(*field, TBlobStreamMode::bmWrite);
  stream->Write(text.data(), static_cast<int64_t>(text.size()));
}

// Posts an open row first, which also sets dirty_, and then stores the whole recordset if anything
// changed. A named parameter goes before a field. If storing throws, the last line is not reached
// and the view stays dirty, so a later call tries again.
void TkuvRecordView::WriteBack() {
  // What an editor still holds (a grid's open cell) goes into the row first.
  if (RecordViewEditing(*this) && !posting_) {
    UpdateRecord();
    if (Modified()) Post();
  }
  if (writing_back_ || !dirty_) return;
  // Until this ends, the record change that the write causes in the master neither reloads nor
  // refreshes the view.
  TFlagScope writing(writing_back_);
  TDataSet* master = Master();
  if (master && master->Active()) {
    TkuvRecordset* params = MasterParams();
    if (!param_name_.empty() && params)
      WriteParameter(*params);
    else if (!field_name_.empty() && MasterResult())
      WriteField();
  }
  MarkDirty(false);
}

}  // namespace kuv
