/*
 * Presents the rows of a transaction's recordset as a data set with its own record buffers.
 * Opening builds field definitions, fields, nested views and the buffer layout from the
 * recordset's schema; a dynamic view executes before that, any other view after it. Reads and
 * edits go through the buffers, and an edit reaches the recordset only in InternalPost, after the
 * checks in DoBeforePost. GetRecordset answers the derived (grouped) rows while there are any,
 * else the result itself. current_row_ and the recordset's own cursor must agree, so code that
 * walks the rows puts both back.
 */
#include "client/methodviews/custom_method_view.h"

#include <algorithm>
#include <mutex>

#include "client/methodviews/before_post_checks.h"
#include "client/methodviews/field_defaults.h"
#include "client/methodviews/method_view_list.h"
#include "client/methodviews/record_view.h"
#include "platform/core/stream.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "platform/values/number_format.h"
#include "server/common/defs/field_type.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interfaces.h"
#include "server/common/interfaces/interfaces_lock.h"
#include "server/common/recordops/olap_def.h"
#include "server/common/recordops/recordset_filter.h"
#include "server/common/recordops/recordset_group.h"
#include "server/common/recordops/recordset_locate.h"
#include "server/common/recordops/recordset_sort.h"
#include "server/common/remote/client_recordset.h"

namespace kuv {

namespace {
constexpr uint8_t kKindNeverCalled = 9;

bool IsCalcState(TDataSetState state) {
  return state == TDataSetState::dsCalcFields || state == TDataSetState::dsInternalCalc;
}

// The blank form of an edit mask: every '#' a blank.
std::string MaskBlank(const std::string& mask) {
  std::string blank = mask;
  std::replace(blank.begin(), blank.end(), '#', ' ');
  return blank;
}
}  // namespace

TkuvCustomMethodView::TkuvCustomMethodView() { MethodViewList().Add(this); }

TkuvCustomMethodView::~TkuvCustomMethodView() {
  MethodViewList().Remove(this);
  // The link is detached while the view is still whole, so the master's data source keeps no link
  // to a destroyed view.
  master_link_.SetDataSource(nullptr);
}

// ---- naming and opening ----------------------------------------------------------------

bool TkuvCustomMethodView::NameUnchanged(const std::string& name) const { return SameTextAscii(name, transaction_); }

void TkuvCustomMethodView::StoreTransactionName(const std::string& name) {
  transaction_ = name;
  // The old schema is marked stale and the view closed before the recordset learns the new name,
  // so no open view shows fields of another transaction.
  FieldDefs().SetUpdated(false);
  Close();
  TkuvRecordset* rs = GetResultRecordset();
  if (!rs || name.empty() || (Designing && !KuvInterfacesInstance().Exists(name))) return;
  rs->SetApplyInterfaceExtensions(1);
  rs->SetDefinitionName(name);
  // The lock covers both the lookup and the reading of the kind, because the pointer leads into
  // the shared interface list. Only the copied kind is used later.
  std::lock_guard<TCriticalSection> hold(InterfacesLock());
  TKUVInterface* found = KuvInterfacesInstance().FindForReference(rs->DefinitionName());
  interface_kind_ = found ? found->Kind() : 0;
}

void TkuvCustomMethodView::SetTransaction(const std::string& name) {
  // The comparison ignores ASCII case, so a name that differs only in case neither closes the view
  // nor replaces the stored spelling.
  if (NameUnchanged(name)) return;
  StoreTransactionName(name);
}

void TkuvCustomMethodView::InternalInitFieldDefs() {
  TkuvRecordset* rs = GetRecordset();
  TFieldDefs& defs = FieldDefs();
  {
    // The lock is taken for the clearing and again for each addition, so it is not held while the
    // recordset's definitions are read.
    std::lock_guard<std::mutex> hold(MethodViewLock());
    defs.Clear();
  }
  int32_t count = rs ? rs->FieldCount() : 0;
  for (int32_t i = 0; i < count; ++i) {
    const TKUVSymbolDef& def = rs->FieldDef(i);
    TFieldDef fieldDef;
    fieldDef.Name = def.Name();
    // A record column becomes a nested data set only with ObjectView on; otherwise it keeps the
    // type its definition gives.
    fieldDef.DataType = def.DataType() == kTypeRecord && ObjectView ? TFieldType::ftDataSet : def.FieldType();
    fieldDef.Size = fieldDef.DataType == TFieldType::ftString ? def.Size() : 0;
    // One-based: column 0 gets number 1, and the checks before posting subtract 1 again to find
    // the column.
    fieldDef.FieldNo = i + 1;
    fieldDef.ReadOnly = (def.Flags & kDefReadOnly) != 0;
    fieldDef.Required = (def.Flags & kDefRequired) != 0;
    // A ranking column (rank, rsum, ...) holds the value computed over all the
    // records; the record alone, as a calculated field reads it, has none.
    fieldDef.InternalCalcField = !def.Expression.empty() && !ParseOlapExpression(def.Expression);
    std::lock_guard<std::mutex> hold(MethodViewLock());
    defs.Add(std::move(fieldDef));
  }
  defs.SetUpdated(true);
}

void TkuvCustomMethodView::ApplyFieldProperties() {
  TkuvRecordset* rs = GetRecordset();
  for (int32_t f = 0; f < FieldCount(); ++f) {
    TField& field = Fields(f);
    int32_t index = ResultIndex(field);
    // Calculated fields and fields without a column in this recordset have no definition to copy
    // from and keep their properties.
    if (field.Calculated() || index < 0 || index >= rs->FieldCount()) continue;
    const TKUVSymbolDef& def = rs->FieldDef(index);
    if (field.DataType() == TFieldType::ftString) field.SetSize(def.Size());
    field.Visible = (def.Flags & kDefVisible) != 0;
    field.SetDisplayLabel(def.GetCaption());
    if (RequiredFromDefs) field.Required = (def.Flags & kDefRequired) != 0;
    field.DefaultExpression = def.DefaultExpression;
    field.CustomConstraint = def.Constraint;
    field.ConstraintErrorMessage = std::string("Erro de validação"_w);
    // A column with an expression is computed, so the user may not type into it.
    if (!def.Expression.empty()) field.ReadOnly = true;
    // A mask of "*" counts as no mask, both for display here and for editing below.
    bool hasMask = !def.Mask.empty() && def.Mask != "*";
    // Without a mask, two decimals give the format "#.##"; a Currency field keeps its own format.
    // Any decimals also take "+", "E" and "e" from the characters that can be typed, which rules
    // out exponents.
    if (field.IsNumeric()) {
      if (hasMask)
        field.DisplayFormat = def.Mask;
      else if (def.Decimals() > 0 && !field.Currency)
        field.DisplayFormat = "#." + std::string(def.Decimals(), '#');
      if (def.Decimals() > 0)
        for (char c : {'+', 'E', 'e'}) field.ValidChars.reset(static_cast<uint8_t>(c));
    }
    if (def.Mask != "*") field.EditMask = def.Mask;
  }
}

void TkuvCustomMethodView::InternalOpen() {
  if (Designing && !transaction_.empty() && !KuvInterfacesInstance().Exists(transaction_))
    DatabaseError("Transaction " + transaction_ + " not found");
  // executing_ tells ResyncRows not to rebuild the shown buffers while a call runs inside the
  // open, when the layout may not exist yet. It is cleared on an exception too, or later refreshes
  // would never redraw.
  auto runExecute = [this] {
    executing_ = true;
    try {
      Execute();
    } catch (...) {
      executing_ = false;
      throw;
    }
    executing_ = false;
  };
  // A dynamic view gets its columns from the call's result, so it must run before the field
  // definitions are built.
  if (dynamic_) {
    runExecute();
    FieldDefs().SetUpdated(false);
  }
  cursor_open_ = true;
  InternalInitFieldDefs();
  cursor_open_ = false;
  // Default fields are created anew from the definitions. Persistent fields stay as they are, and
  // only their string sizes follow the definitions.
  if (DefaultFields()) {
    CreateFields();
  } else {
    for (int32_t f = 0; f < FieldCount(); ++f)
      if (const TFieldDef* def = FieldDefs().Find(Fields(f).FieldName()); def && def->DataType == TFieldType::ftString)
        Fields(f).SetSize(def->Size);
  }
  BindFields();
  if (DefaultFields()) ApplyFieldProperties();
  CreateNestedViews();

  TkuvRecordset* rs = GetRecordset();
  int32_t count = rs ? rs->FieldCount() : 0;
  // Each column starts where the previous one ends. Long kinds take no bytes: sizes 4, long and 8
  // give the offsets 0, 4 and 4 and a data area of 12 bytes.
  offsets_.assign(static_cast<size_t>(count), 0);
  sizes_.assign(static_cast<size_t>(count), 0);
  int32_t offset = 0;
  for (int32_t i = 0; i < count; ++i) {
    const TFieldLayout& field = rs->FieldLayout(i);
    sizes_[static_cast<size_t>(i)] = IsLongKind(field.Kind) ? 0 : field.StorageSize;
    offsets_[static_cast<size_t>(i)] = offset;
    offset += sizes_[static_cast<size_t>(i)];
  }
  // One streamed field is enough to reserve a slot for every column, so that a slot is found by
  // the plain column index.
  bool blobs = false;
  for (int32_t f = 0; f < FieldCount(); ++f)
    blobs = blobs || Fields(f).ValueInStream();
  layout_ = TViewBufferLayout{offset, CalcFieldsSize(), count, blobs ? count : 0};
  // The view starts before the first row; the first step forward makes this 0.
  current_row_ = -1;
  BookmarkSize = 4;
  // A view that is not dynamic calls here, once its fields and buffer layout are in place.
  if (!dynamic_ && GetResultRecordset()) runExecute();
  cursor_open_ = FieldCount() > 0;
}

void TkuvCustomMethodView::InternalClose() {
  // Closed first: the nested views leaving their links ask for no buffers.
  cursor_open_ = false;
  // This must come before DestroyFields, because it walks the fields to clear their pointers to
  // the nested views.
  FreeNestedViews();
  if (DefaultFields()) DestroyFields();
  // Reopened, the view may show rows of another schema (a grouping grew them).
  scratch_.reset();
}

void TkuvCustomMethodView::CreateNestedViews() {
  for (int32_t f = 0; f < FieldCount(); ++f) {
    TField& field = Fields(f);
    // A field that already has a nested data set keeps it; only the missing ones are created and
    // owned here.
    if (field.DataType() != TFieldType::ftDataSet || field.NestedDataSet) continue;
    nested_views_.push_back(std::make_unique<TkuvRecordView>(&field));
    field.NestedDataSet = nested_views_.back().get();
  }
}

void TkuvCustomMethodView::FreeNestedViews() {
  for (int32_t f = 0; f < FieldCount(); ++f) {
    TField& field = Fields(f);
    // Only pointers to views owned here are cleared, so a data set assigned from elsewhere stays
    // with its field.
    for (const auto& view : nested_views_)
      if (field.NestedDataSet == view.get()) field.NestedDataSet = nullptr;
  }
  nested_views_.clear();
}

bool TkuvCustomMethodView::IsCursorOpen() { return cursor_open_ && HasResult(); }

void TkuvCustomMethodView::DoAfterOpen() {
  bool client = dynamic_cast<TkuvClientRecordset*>(GetResultRecordset()) != nullptr;
  // With ExecMode 0 or a recordset that is not remote, the open view is brought in line with its
  // rows here. For a remote recordset in another mode that is left to the call-complete handler.
  if (ExecMode == 0 || !client) {
    if (ExecuteEnabled)
      ExecuteDone();
    else
      ResyncRows();  // nothing ran: the present rows show
  }
  TDataSet::DoAfterOpen();
}

// ---- execution ------------------------------------------------------------------------

void TkuvCustomMethodView::Execute() { ExecuteSteps(); }

void TkuvCustomMethodView::ExecuteSteps() {
  if (!ExecuteEnabled) return;
  // A pending edit is dropped before the call, since its row may not exist in the new result.
  Cancel();
  reopened_ = false;
  TkuvRecordset* rs = GetResultRecordset();
  if (!rs) return;
  auto* client = dynamic_cast<TkuvClientRecordset*>(rs);
  if (client) {
    client->SetOption(ExecMode == 1 ? 1 : 0);
    client->SetWaitAsync(ExecMode == 2);
    client->SetDescription(Description);
    client->SetPageSize(RowLimit);
    client->SetRaiseErrors(RaiseErrors);
    // An asynchronous call, or a refresh of an open view, ends in ExecuteDone through this
    // handler. For a plain first open the handler is cleared, because DoAfterOpen does that work.
    if (client->AsyncSwitch() != 0 || Active())
      client->SetOnCallComplete([this](TkuvClientRecordset&) { ExecuteDone(); });
    else
      client->SetOnCallComplete(nullptr);
  } else if (Active()) {
    ExecuteDone();
  }
  // The options and the handler are set by now; for this kind only the call itself is left out.
  if (interface_kind_ == kKindNeverCalled) return;
  if (client) {
    TkuvRecordset* params = GetParamsRecordset();
    if (!params) return;
    client->Execute(CallParams(*params));
  } else {
    rs->Execute();
  }
}

void TkuvCustomMethodView::ExecuteDone() {
  // A closed view, or one without a recordset, announces no refresh: neither the event nor
  // OnRefreshDone fires.
  if (!ResyncRows()) return;
  DataEvent(deRefreshDone, 0);
  if (OnRefreshDone) OnRefreshDone(*this);
}

bool TkuvCustomMethodView::ResyncRows() {
  scratch_.reset();  // it copies the shown recordset's schema, which may have changed
  TkuvRecordset* rs = GetRecordset();
  if (!Active() || !rs) return false;
  // Without FirstOnReload the view tries to stay on its row, so the cursor is first taken from the
  // active buffer. Otherwise a view that stood on a row goes back to before the first.
  if (!FirstOnReload) {
    UpdateCursorPos();
    rs->RecountRecords();
  } else if (current_row_ >= 0) {
    InternalFirst();
  }
  // The new result may be shorter: row 9 of a result that now has 4 rows becomes 3, and with no
  // rows it becomes -1.
  current_row_ = std::min(current_row_, rs->RecordCount() - 1);
  rs->GoTo(current_row_);
  if (!executing_ && FieldCount() > 0) {
    if (rs->RecordCount() > 0 && State() != TDataSetState::dsInsert) {
      if (current_row_ < 0) current_row_ = 0;
      // The exact resync raises when the current row cannot be read again; the centred one then
      // settles on rows that can.
      try {
        Resync(rmExact);
      } catch (const EDatabaseError&) {
        Resync(rmCenter);
      }
    } else {
      Resync(rmCenter);
    }
  }
  return true;
}

void TkuvCustomMethodView::RefreshView() {
  if (!GetResultRecordset()) return;
  // An open view only runs the transaction again and keeps its fields; a closed one runs it as
  // part of opening.
  if (Active())
    Execute();
  else
    Open();
}

std::unique_ptr<TkuvCustomMethodView> TkuvCustomMethodView::CreateLookupView(const std::string&, std::string&,
                                                                           std::string&, std::string&,
                                                                           std::string&) {
  return nullptr;
}

// The call stays off through the open as well: the view shows the rows it has.
void TkuvCustomMethodView::CreatePersistentFields() {
  if (Active() || FieldCount() > 0) return;
  InternalInitFieldDefs();
  CreateFields();
  ApplyFieldProperties();
}

void TkuvCustomMethodView::RecreatePersistentFields() {
  if (Active()) return;
  DestroyFields();
  CreatePersistentFields();
}

void TkuvCustomMethodView::Reopen() {
  DisableControls();
  const bool saved = reopened_, enabled = ExecuteEnabled;
  try {
    // With execution off, Open rebuilds definitions, fields and layout over the rows already
    // present and calls nothing. The old setting comes back on both paths, while reopened_ stays
    // set after success until the next execution clears it.
    ExecuteEnabled = false;
    Close();
    FieldDefs().SetUpdated(false);
    reopened_ = true;
    Open();
  } catch (...) {
    ExecuteEnabled = enabled;
    reopened_ = saved;
    EnableControls();
    throw;
  }
  ExecuteEnabled = enabled;
  EnableControls();
}

bool TkuvCustomMethodView::GetHasError() {
  TkuvRecordset* rs = GetResultRecordset();
  return rs && rs->HasError();
}

std::string TkuvCustomMethodView::GetErrorText() {
  TkuvRecordset* rs = GetResultRecordset();
  return rs ? rs->ErrorText() : std::string();
}

Variant TkuvCustomMethodView::GetVariable(const std::string& name) {
  TField* field = FindField(name);
  if (!field) throw Exception("Constraint error. Field not fount(" + name + ") in " + transaction_);
  return field->AsVariant();
}

void TkuvCustomMethodView::SetDataSource(TDataSource* source) {
  TDataSet* master = source ? source->DataSet() : nullptr;
  auto* masterView = dynamic_cast<TkuvCustomMethodView*>(master);
  // Besides itself, a view refuses a master whose own master is this view. Without a source the
  // link is simply detached.
  if (master == this || (masterView && masterView->master_link_.DataSet() == this))
    DatabaseError("Circular datalinks are not allowed");
  master_link_.SetDataSource(source);
}

// ---- derived rows ----------------------------------------------------------------------

TkuvRecordset* TkuvCustomMethodView::GetRecordset() { return derived_ ? derived_.get() : GetResultRecordset(); }

void TkuvCustomMethodView::AssignRecordset(TkuvRecordset* recordset) {
  SetClientRecordset(recordset);
  // The new recordset may have other columns, so the next open must rebuild the definitions. The
  // view is not reopened here; KuvCloneConfiguration, for one, calls Reopen itself.
  FieldDefs().SetUpdated(false);
}

void TkuvCustomMethodView::ClearRows() {
  Cancel();
  if (TkuvRecordset* rs = GetResultRecordset()) rs->Reset();
  UpdateCursorPos();
}

void TkuvCustomMethodView::SortBy(const std::vector<std::string>& fields, bool customCompare) {
  TkuvRecordset* rs = GetRecordset();
  if (!rs) return;
  if (customCompare)
    SortCustom(*rs, fields);
  else
    Sort(*rs, fields);
  ResyncRows();
  DoAfterScroll();
}

void TkuvCustomMethodView::GroupRows(const std::vector<std::string>& fields, bool option) {
  // Grouping starts from the result, not from an earlier grouping, so the derived rows go first.
  // With an empty result nothing is derived and the result itself shows.
  derived_.reset();
  TkuvRecordset* rs = GetResultRecordset();
  if (rs && rs->RecordCount() > 0) {
    TGroupOptions options;
    options.Columns = fields;
    options.KeepSchema = option;
    derived_ = Group(*rs, options);
  }
  ResyncRows();
}

void TkuvCustomMethodView::GroupTree(const std::vector<std::string>& fields, int32_t depth) {
  derived_.reset();
  TkuvRecordset* rs = GetResultRecordset();
  if (depth >= 0 && rs && rs->RecordCount() > 0) {
    TGroupOptions options;
    options.KeepSchema = true;
    // The depth counts from 0: of the fields A, B and C, depth 1 takes min(3, 2) = 2, that is A
    // and B. A negative depth skips the grouping and shows the plain result.
    options.Columns.assign(fields.begin(), fields.begin() + std::min<size_t>(fields.size(), size_t(depth) + 1));
    options.LevelRows = true;
    options.LevelColumn = true;
    options.CopyDetails = true;
    derived_ = Group(*rs, options);
  }
  if (Active()) {
    ResyncRows();
    return;
  }
  // A closed view is opened on the grouped rows without a call. Its persistent fields must match
  // the level column first, because the open binds them to the columns.
  MatchLevelField();
  Reopen();
}

// Persistent fields name what the view shows, so "_level" is added or freed
// to follow the shown recordset; default fields take it from the definitions.
void TkuvCustomMethodView::MatchLevelField() {
  if (FieldCount() == 0) return;
  TkuvRecordset* shown = GetRecordset();
  const bool hasColumn = shown && shown->FieldIndex(kTreeLevelField) >= 0;
  TField* field = FindField(kTreeLevelField);
  if (hasColumn && !field)
    AddField(std::make_unique<TField>(*this, kTreeLevelField, TFieldType::ftInteger, 0, TFieldKind::fkData));
  else if (!hasColumn && field)
    RemoveField(*field);
}

void TkuvCustomMethodView::ClearDerived() {
  derived_.reset();
  ResyncRows();
}

void TkuvCustomMethodView::FilterRows(const std::string& expression, bool restore) {
  if (TkuvRecordset* rs = GetRecordset()) kuv::SetFilter(*rs, expression, restore);
  ResyncRows();
}

void TkuvCustomMethodView::FilterRows(const TFilterTest& test, bool restore) {
  if (TkuvRecordset* rs = GetRecordset()) kuv::Filter(*rs, restore, test);
  ResyncRows();
}

void TkuvCustomMethodView::SetFilterText(const std::string& text) {
  TDataSet::SetFilterText(text);
  // While filtering is off the text is only stored; switching it on applies it.
  if (Filtered()) ApplyDataSetFilter();
}

void TkuvCustomMethodView::SetFilterEnabled(bool value) {
  TDataSet::SetFilterEnabled(value);
  ApplyDataSetFilter();
}

// Switching the filter off is the same path with an empty expression.
void TkuvCustomMethodView::ApplyDataSetFilter() { FilterRows(Filtered() ? Filter() : std::string(), true); }

int32_t TkuvCustomMethodView::ResultFieldCount() {
  TkuvRecordset* rs = GetRecordset();
  return rs ? rs->FieldCount() : 0;
}

// There is no check here: a recordset must exist and the index must be in range, which
// ValidateField makes sure of by comparing with ResultFieldCount first.
TKUVSymbolDef& TkuvCustomMethodView::ResultSymbolDef(int32_t i) { return GetRecordset()->FieldDef(i); }

std::string TkuvCustomMethodView::ResultSchemaName() {
  TkuvRecordset* rs = GetRecordset();
  return rs ? rs->GetFieldDefsName() : std::string();
}

// ---- parameters ------------------------------------------------------------------------

int32_t TkuvCustomMethodView::ParamCount() {
  TkuvRecordset* params = GetParamsRecordset();
  return params ? params->FieldCount() : 0;
}

TKUVSymbolDef& TkuvCustomMethodView::ParamSymbolDef(int32_t i) { return GetParamsRecordset()->FieldDef(i); }

Variant TkuvCustomMethodView::GetParamValue(int32_t index) {
  TkuvRecordset* params = GetParamsRecordset();
  if (!params || params->IsNull(index)) return Variant::Null();
  return params->GetValueByIndex(index);
}

void TkuvCustomMethodView::SetParamValue(int32_t index, const Variant& value) {
  TkuvRecordset* params = GetParamsRecordset();
  if (!params) return;
  // An empty parameter recordset gets a new row, and further values go into that same row while it
  // is still being appended. One that has rows but no current row is moved to its first.
  if (params->RecordCount() == 0 && !params->Appending())
    params->Append();
  else if (!params->Appending() && params->Current() < 0)
    params->GoTo(0);
  params->SetValueByIndex(index, value);
}

// ---- buffers -------------------------------------------------------------------------------

TRecBuf TkuvCustomMethodView::AllocRecordBuffer() {
  auto* buffer = new uint8_t[static_cast<size_t>(layout_.RecordSize())];
  // Fresh memory holds random bytes, so the buffer is initialised before ClearSlots can ever read
  // its slot pointers.
  layout_.Init(buffer);
  return buffer;
}

void TkuvCustomMethodView::FreeRecordBuffer(TRecBuf& buffer) {
  if (!buffer) return;
  // The slots own the pending blob strings, which must be released before the memory holding their
  // pointers.
  layout_.ClearSlots(buffer);
  delete[] buffer;
  buffer = nullptr;
}

void TkuvCustomMethodView::InternalInitRecord(TRecBuf buffer) {
  // The slots are released while their pointers are still in the buffer; Init then starts it anew.
  layout_.ClearSlots(buffer);
  layout_.Init(buffer);
}

TBookmark TkuvCustomMethodView::GetBookmarkData(TRecBuf buffer) {
  // A bookmark is the row index as 4 raw bytes, so it names a position and not a record: after a
  // sort it may lead to other data.
  return TBookmark(reinterpret_cast<const char*>(buffer + layout_.RowIndexOffset()), 4);
}

void TkuvCustomMethodView::SetBookmarkData(TRecBuf buffer, const TBookmark& bookmark) {
  if (bookmark.size() == 4) std::memcpy(buffer + layout_.RowIndexOffset(), bookmark.data(), 4);
}

TBookmarkFlag TkuvCustomMethodView::GetBookmarkFlag(TRecBuf buffer) {
  return static_cast<TBookmarkFlag>(buffer[layout_.FlagOffset()]);
}

void TkuvCustomMethodView::SetBookmarkFlag(TRecBuf buffer, TBookmarkFlag flag) {
  buffer[layout_.FlagOffset()] = static_cast<uint8_t>(flag);
}

int32_t TkuvCustomMethodView::CompareBookmarks(const TBookmark& a, const TBookmark& b) {
  // A missing bookmark sorts before a real one: sizes 0 and 4 give -4. Otherwise the row indexes
  // decide.
  if (a.size() != 4 || b.size() != 4) return static_cast<int32_t>(a.size()) - static_cast<int32_t>(b.size());
  int32_t rowA, rowB;
  std::memcpy(&rowA, a.data(), 4);
  std::memcpy(&rowB, b.data(), 4);
  return rowA - rowB;
}

void TkuvCustomMethodView::InternalGotoBookmark(const TBookmark& bookmark) {
  // A bookmark of another length is ignored and the view stays where it is.
  if (bookmark.size() != 4) return;
  std::memcpy(&current_row_, bookmark.data(), 4);
  if (TkuvRecordset* rs = GetRecordset()) rs->GoTo(current_row_);
}

void TkuvCustomMethodView::InternalSetToRecord(TRecBuf buffer) { InternalGotoBookmark(GetBookmarkData(buffer)); }

void TkuvCustomMethodView::InternalFirst() {
  if (TkuvRecordset* rs = GetRecordset()) rs->First();
  // One before the first row, so that the next gmNext reads row 0.
  current_row_ = -1;
}

void TkuvCustomMethodView::InternalLast() {
  TkuvRecordset* rs = GetRecordset();
  if (rs) rs->Last();
  // One past the last row, so that the next gmPrior reads it: with 3 rows, 3 becomes 2.
  current_row_ = rs ? rs->RecordCount() : 0;
}

TGetResult TkuvCustomMethodView::GetRecord(TRecBuf buffer, TGetMode mode, bool doCheck) {
  TkuvRecordset* rs = GetRecordset();
  int32_t count = rs ? rs->RecordCount() : 0;
  if (count == 0) return TGetResult::grEOF;
  switch (mode) {
    case TGetMode::gmCurrent:
      if (current_row_ < 0 || current_row_ >= count) {
        if (doCheck) DatabaseError("No Records");
        return TGetResult::grError;
      }
      break;
    case TGetMode::gmNext: ++current_row_; break;
    case TGetMode::gmPrior:
      // At the first row the position is left unchanged, so a later step forward continues from
      // there.
      if (current_row_ <= 0) return TGetResult::grBOF;
      --current_row_;
      break;
  }
  rs->GoTo(current_row_);
  if (rs->Eof()) {
    // Kept at exactly the row count however often the end is passed, so one step back gives the
    // last row again.
    current_row_ = count;
    return TGetResult::grEOF;
  }
  FillBuffer(buffer, *rs);
  return TGetResult::grOK;
}

void TkuvCustomMethodView::FillBuffer(TRecBuf buffer, TkuvRecordset& rs) {
  for (int32_t i = 0; i < layout_.FieldCount; ++i) {
    bool isNull = rs.IsNull(i);
    *layout_.NullFlag(buffer, i) = isNull ? 1 : 0;
    // Columns of size 0 are the long kinds: only their null flag is kept here, and
    // CreateBlobStream fetches the bytes when they are asked for.
    int32_t size = StorageSize(i);
    if (isNull || size == 0) continue;
    uint8_t* at = buffer + DataOffset(i);
    const std::string& bytes = rs.FieldData(i);
    size_t n = std::min(bytes.size(), static_cast<size_t>(size));
    std::memcpy(at, bytes.data(), n);
    // Text stays zero-terminated even when it fills its space: with size 11, four bytes put the
    // zero at index 4, and eleven bytes overwrite index 10.
    if (rs.FieldLayout(i).Kind == TValueKind::Text) at[std::min(n, static_cast<size_t>(size) - 1)] = 0;
  }
  // Buffers are reused for other rows, so blob values pending from the previous row must not show
  // in this one.
  layout_.ClearSlots(buffer);
  SetBookmarkFlag(buffer, TBookmarkFlag::bfCurrent);
  layout_.SetRowIndex(buffer, current_row_);
  // This comes last, because calculated fields read the row's values and need them in the buffer.
  CalculateFields(buffer);
}

int32_t TkuvCustomMethodView::RecordCount() {
  TkuvRecordset* rs = GetRecordset();
  int32_t count = rs ? rs->RecordCount() : 0;
  // The row being inserted counts although the recordset does not hold it yet: 2 stored rows give
  // 3.
  return State() == TDataSetState::dsInsert ? count + 1 : count;
}

int32_t TkuvCustomMethodView::RecNo() {
  // While fields are being calculated the cursor must not move, so the position is taken from the
  // buffer as it stands.
  if (!IsCalcState(State())) UpdateCursorPos();
  if (BufferedRecords() == 0 || !ActiveBuffer()) return 0;
  return layout_.RowIndex(ActiveBuffer()) + 1;
}

void TkuvCustomMethodView::SetRecNo(int32_t value) {
  CheckBrowseMode();
  if (value == RecNo()) return;
  DoBeforeScroll();
  TkuvRecordset* rs = GetRecordset();
  // A number outside 1 to the row count is ignored without an error, and the view stays on its
  // row.
  if (!rs || value < 1 || value > rs->RecordCount()) return;
  current_row_ = value - 1;
  rs->GoTo(current_row_);
  Resync(rmCenter);
  DoAfterScroll();
}

// ---- field data -------------------------------------------------------------------------------

TRecBuf TkuvCustomMethodView::ReadBuffer() {
  // While calculating, fields read the calculation buffer, otherwise the active one. In other
  // states, or with no buffered rows, there is no buffer and the field reads as having no value.
  switch (State()) {
    case TDataSetState::dsCalcFields:
    case TDataSetState::dsInternalCalc: return CalcBuffer();
    case TDataSetState::dsBrowse:
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
    case TDataSetState::dsSetKey:
    case TDataSetState::dsNewValue: return BufferedRecords() > 0 ? ActiveBuffer() : nullptr;
    default: return nullptr;
  }
}

bool TkuvCustomMethodView::GetFieldData(TField& field, void* dest) {
  TRecBuf buffer = ReadBuffer();
  if (!buffer) return false;
  if (State() != TDataSetState::dsInsert && current_row_ < 0 && RecordCount() == 0) return false;
  int32_t index = ResultIndex(field);
  // A field without a result column has its value in the buffer's calculated area.
  if (index < 0) return ReadCalcField(buffer + layout_.CalcOffset(), field, dest);
  if (index >= layout_.FieldCount || *layout_.NullFlag(buffer, index)) return false;
  // Without a destination the caller only learns whether there is a value.
  if (dest) {
    auto n = static_cast<size_t>(std::min(field.DataSize(), StorageSize(index)));
    std::memcpy(dest, buffer + DataOffset(index), n);
  }
  return true;
}

void TkuvCustomMethodView::SetFieldData(TField& field, const void* source) {
  TDataSetState state = State();
  if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert && state != TDataSetState::dsSetKey &&
      state != TDataSetState::dsCalcFields && state != TDataSetState::dsFilter &&
      state != TDataSetState::dsNewValue && state != TDataSetState::dsInternalCalc)
    DatabaseError("Dataset not in edit or insert mode");
  int32_t index = ResultIndex(field);
  if (index < 0) {
    WriteCalcField(CalcBuffer() + layout_.CalcOffset(), field, source);
    return;
  }
  TRecBuf buffer = IsCalcState(state) ? CalcBuffer() : ActiveBuffer();
  if (!buffer || index >= layout_.FieldCount) return;
  uint8_t& nullFlag = *layout_.NullFlag(buffer, index);
  uint8_t* at = buffer + DataOffset(index);
  auto size = static_cast<size_t>(StorageSize(index));
  bool changed = false;
  // The given source is ignored for these fields: the value is taken from the scratch record that
  // PrepareInternalCalc filled from the row.
  if (field.FieldKind() == TFieldKind::fkInternalCalc) {
    if (scratch_ && !scratch_->IsNull(index) && size > 0) {
      const std::string& bytes = scratch_->FieldData(index);
      std::memcpy(at, bytes.data(), std::min(bytes.size(), size));
      if (scratch_->FieldLayout(index).Kind == TValueKind::Text) at[std::min(bytes.size(), size - 1)] = 0;
      nullFlag = 0;
    } else {
      nullFlag = 1;
    }
  } else if (source && size > 0) {
    // Empty text is stored as null, so clearing a field that was already null is no change.
    bool emptyText = field.DataType() == TFieldType::ftString && static_cast<const char*>(source)[0] == 0;
    size_t n = std::min(size, static_cast<size_t>(field.DataSize()));
    if (emptyText) {
      changed = nullFlag == 0;
      nullFlag = 1;
    } else {
      // Compared before the copy overwrites the old bytes; going from null to a value counts as a
      // change even if the bytes are equal.
      changed = nullFlag != 0 || std::memcmp(at, source, n) != 0;
      std::memcpy(at, source, n);
      nullFlag = 0;
    }
  } else {
    changed = nullFlag == 0;
    nullFlag = 1;
  }
  // Values set for a new record or by a calculation are not edits by the user: they announce no
  // change and do not touch other rows.
  if (GettingNewRecord() || IsCalcState(state)) return;
  if (changed && state != TDataSetState::dsFilter && state != TDataSetState::dsNewValue) DataChanged(field);
  ApplyExclusiveRule(field);
}

void TkuvCustomMethodView::ApplyExclusiveRule(TField& field) {
  TkuvRecordset* rs = GetRecordset();
  int32_t index = ResultIndex(field);
  if (exclusive_running_ || !rs || field.DataType() != TFieldType::ftBoolean || index <= 0 ||
      (rs->FieldDef(index).Flags & kDefExclusive) == 0)
    return;
  // The other rows are set in the result recordset itself, so that the
  // pending edit of this row stays as it is.
  exclusive_running_ = true;
  // From here the flag keeps the rule from starting again inside itself, and the controls stay
  // quiet while the cursor visits the other rows.
  DisableControls();
  int32_t remembered = current_row_;
  try {
    const int16_t falseValue = 0;
    std::string falseBytes(reinterpret_cast<const char*>(&falseValue), sizeof falseValue);
    for (int32_t row = 0; row < rs->RecordCount(); ++row) {
      if (row == remembered) continue;
      rs->GoTo(row);
      // Rows that already hold false are left alone, so they get no needless update.
      if (!rs->IsNull(index) && rs->FieldData(index) == falseBytes) continue;
      rs->SetFieldRaw(index, falseBytes);
      rs->SetAppendOnlyUpdates(SoftUpdates);
      rs->Update();
    }
    // The shown buffers are copies of the rows, so they need the new value as well. The active
    // buffer holds the pending edit and is skipped.
    for (int32_t i = 0; i < BufferedRecords(); ++i) {
      TRecBuf shown = Buffer(i);
      if (shown == ActiveBuffer() || GetBookmarkFlag(shown) != TBookmarkFlag::bfCurrent) continue;
      *layout_.NullFlag(shown, index) = 0;
      std::memcpy(shown + DataOffset(index), falseBytes.data(), falseBytes.size());
    }
  } catch (...) {
    // Both positions, the flag and the controls are restored before the error goes on, or the rule
    // would stay switched off for good.
    current_row_ = remembered;
    rs->GoTo(remembered);
    exclusive_running_ = false;
    EnableControls();
    throw;
  }
  current_row_ = remembered;
  rs->GoTo(remembered);
  exclusive_running_ = false;
  EnableControls();
}

void TkuvCustomMethodView::PrepareInternalCalc(TRecBuf buffer) {
  TkuvRecordset* rs = GetRecordset();
  if (!rs) return;
  // The scratch record copies the schema and holds one row that is never posted, so a single row's
  // expressions can be computed without touching the shown rows. ResyncRows and InternalClose drop
  // it, as the schema may change there.
  if (!scratch_) {
    scratch_ = std::make_unique<TkuvRecordset>();
    auto defs = std::make_unique<TKUVSymbolDefs>();
    defs->Assign(*rs->Schema());
    scratch_->SetFieldDefs(std::move(defs));
    scratch_->Append();
  }
  CopyBufferToRecord(buffer, *scratch_);
}

// ---- posting -----------------------------------------------------------------------------------------

void TkuvCustomMethodView::CopyBufferToRecord(TRecBuf buffer, TkuvRecordset& rs) {
  for (int32_t f = 0; f < FieldCount(); ++f) {
    TField& field = Fields(f);
    int32_t index = ResultIndex(field);
    if (field.FieldKind() != TFieldKind::fkData || index < 0 || index >= layout_.FieldCount) continue;
    bool isNull = *layout_.NullFlag(buffer, index) != 0;
    int32_t size = StorageSize(index);
    if (size > 0) {
      const char* at = reinterpret_cast<const char*>(buffer + DataOffset(index));
      // Text equal to the empty mask means nothing was typed: with the mask "##/##", two blanks, a
      // slash and two blanks are stored as null.
      bool blankText = field.DataType() == TFieldType::ftString &&
                       std::string_view(at, strnlen(at, static_cast<size_t>(size))) == MaskBlank(field.EditMask);
      if (isNull || blankText)
        rs.SetNull(index);
      else
        rs.SetFieldRaw(index, std::string_view(at, static_cast<size_t>(size)));
      continue;
    }
    // Long values are not in the buffer's data area. Pending bytes go to the record and empty the
    // slot; a value that is neither pending nor null is left as the record has it.
    if (std::string* pending = layout_.HasSlots() ? layout_.Slot(buffer, index) : nullptr) {
      rs.SetFieldRaw(index, *pending);
      layout_.ReplaceSlot(buffer, index, nullptr);
    } else if (isNull) {
      rs.SetNull(index);
    }
  }
}

void TkuvCustomMethodView::InternalPost() {
  TkuvRecordset* rs = GetRecordset();
  if (!rs) return;
  bool inserting = State() == TDataSetState::dsInsert;
  // The recordset is moved to the row of the active buffer before anything is written, because
  // reading other rows may have moved its cursor.
  if (!inserting) UpdateCursorPos();
  if (!inserting && current_row_ >= 0) rs->GoTo(current_row_);
  // Sent before the buffer is copied, so a value written to this row in response still belongs to
  // the post.
  DataEvent(dePostRecord, 0);
  if (inserting) rs->Append();
  CopyBufferToRecord(ActiveBuffer(), *rs);
  rs->SetAppendOnlyUpdates(SoftUpdates);
  if (inserting)
    rs->PostNew();
  else
    rs->Update();
  // The recordset decides where the row ended up. Its index goes into the buffer too, so that
  // RecNo and bookmarks name the posted row.
  current_row_ = rs->Current();
  layout_.SetRowIndex(ActiveBuffer(), current_row_);
}

void TkuvCustomMethodView::InternalDelete() {
  TkuvRecordset* rs = GetRecordset();
  if (!rs || current_row_ < 0) return;
  UpdateCursorPos();
  rs->SetAppendOnlyUpdates(SoftUpdates);
  rs->Delete();
  // The row that is current after the deletion is the recordset's choice and is taken over from
  // it.
  current_row_ = rs->Current();
}

// RecordCount still includes the unposted row here, hence the 2: with 2 stored rows it answers 3,
// and the position is limited to 1, the last real row.
void TkuvCustomMethodView::InternalCancel() {
  // The row an append would have added is gone.
  if (State() == TDataSetState::dsInsert) current_row_ = std::min(current_row_, RecordCount() - 2);
}

void TkuvCustomMethodView::DoOnNewRecord() {
  // The defaults are set before the new-record event, so a handler sees them and may overwrite
  // them.
  ApplyDefaults(*this, false, std::string());
  TDataSet::DoOnNewRecord();
}

void TkuvCustomMethodView::DoBeforePost() {
  // The checks run before the before-post event, so a refused row never reaches its handler. The
  // row index from the buffer lets the unique check skip the row itself.
  CheckBeforePost(*this, ActiveBuffer() ? layout_.RowIndex(ActiveBuffer()) : -1);
  TDataSet::DoBeforePost();
}

void TkuvCustomMethodView::DoAfterCancel() {
  TDataSet::DoAfterCancel();
  DataEvent(deRowsChanged, 0);
}

void TkuvCustomMethodView::DoAfterInsert() {
  TDataSet::DoAfterInsert();
  DataEvent(deRowsChanged, 0);
}

void TkuvCustomMethodView::DoAfterDelete() {
  TDataSet::DoAfterDelete();
  DataEvent(deRowsChanged, 0);
}

// ---- searching ------------------------------------------------------------------------------------------

std::vector<Variant> TkuvCustomMethodView::KeyList(const Variant& keyValues, size_t count) {
  std::vector<Variant> keys;
  // A single field may take its value bare; several fields need an array.
  if (count == 1 && !keyValues.IsArray()) {
    keys.push_back(keyValues);
    return keys;
  }
  for (int32_t i = keyValues.ArrayLowBound(); i <= keyValues.ArrayHighBound(); ++i) keys.push_back(keyValues.GetElement(i));
  // Too few values raise an error; extra ones are accepted, and the comparisons use only the first
  // as many as there are fields.
  if (keys.size() < count) DatabaseError("Field count and value count differ");
  return keys;
}

bool TkuvCustomMethodView::KeyMatches(const Variant& key, const Variant& value, uint8_t options) {
  bool keyNull = key.IsNull() || key.IsEmpty();
  bool valueNull = value.IsNull() || value.IsEmpty();
  // A missing key matches only a missing value, and null and empty count as the same.
  if (keyNull || valueNull) return keyNull && valueNull;
  Variant compared = value;
  // A Boolean key may meet a value stored as text: "1" becomes true, while "0" and text that is no
  // number become false.
  if (key.VarType() == varBoolean && value.IsText()) compared = Variant(StrToIntDef(value.ToString(), 0) != 0);
  std::string keyText = key.ToString();
  std::string valueText = compared.ToString();
  // The value is cut to the key's length, so the key "Pre" matches "Prego".
  if (options & loPartialKey) valueText = valueText.substr(0, keyText.size());
  return (options & loCaseInsensitive) ? AnsiCompareText(keyText, valueText) == 0
                                       : AnsiCompareStr(keyText, valueText) == 0;
}

bool TkuvCustomMethodView::Locate(const std::string& keyFields, const Variant& keyValues, uint8_t options) {
  CheckActive();
  CheckBrowseMode();
  TkuvRecordset* rs = GetRecordset();
  std::vector<TField*> fields;
  for (const std::string& name : SplitFieldNames(keyFields)) fields.push_back(&FieldByName(name));
  std::vector<Variant> keys = KeyList(keyValues, fields.size());
  auto matches = [&](auto valueOf) {
    for (size_t i = 0; i < fields.size(); ++i)
      if (!KeyMatches(keys[i], valueOf(*fields[i]), options)) return false;
    return true;
  };
  // If the active row already matches, the view stays there without a scan. A partial key skips
  // this shortcut and is searched from the first row.
  if (!(options & loPartialKey) && BufferedRecords() > 0 && matches([](TField& f) { return f.AsVariant(); }))
    return true;
  if (!rs) return false;
  int32_t saved = current_row_;
  int32_t found = -1;
  for (int32_t row = 0; row < rs->RecordCount() && found < 0; ++row) {
    rs->GoTo(row);
    // A field without a result column counts as null, so only a null key can match it.
    if (matches([&](TField& f) { return ResultIndex(f) < 0 ? Variant::Null() : rs->GetValueByIndex(ResultIndex(f)); }))
      found = row;
  }
  // The scan moved the recordset, so it is put back first: a miss leaves the view where it was,
  // and a hit moves it through SetRecNo, which counts from 1.
  current_row_ = saved;
  rs->GoTo(saved);
  if (found < 0) return false;
  SetRecNo(found + 1);
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
  return true;
}

Variant TkuvCustomMethodView::Lookup(const std::string& keyFields, const Variant& keyValues,
                                     const std::string& resultFields) {
  TkuvRecordset* rs = GetRecordset();
  if (!rs) return Variant::Null();
  std::vector<std::string> names = SplitFieldNames(keyFields);
  std::vector<Variant> keys = KeyList(keyValues, names.size());
  int32_t saved = current_row_;
  Variant result = Variant::Null();
  // This search moves the recordset's cursor but not the view, which is why the position is
  // restored below whether or not a row was found.
  if (kuv::Locate(*rs, names, keys)) {
    std::vector<std::string> wanted = SplitFieldNames(resultFields);
    auto valueOf = [&](const std::string& name) {
      int32_t index = rs->FieldIndex(name);
      return index < 0 ? Variant() : rs->GetValueByIndex(index);
    };
    if (wanted.size() == 1) {
      result = valueOf(wanted[0]);
    } else {
      // Several result names give an array that starts at 0, in the order asked for; an unknown
      // name gives an empty element.
      result = Variant::CreateArray(0, static_cast<int32_t>(wanted.size()) - 1);
      for (size_t i = 0; i < wanted.size(); ++i) result.SetElement(static_cast<int32_t>(i), valueOf(wanted[i]));
    }
  }
  current_row_ = saved;
  rs->GoTo(saved);
  return result;
}

// ---- blob streams ---------------------------------------------------------------------------------------

std::unique_ptr<TStream> TkuvCustomMethodView::CreateBlobStream(TField& field, TBlobStreamMode mode) {
  int32_t index = ResultIndex(field);
  if (index < 0) throw Exception("Blob fields can not be calculated (" + field.FieldName() + ")");
  TkuvRecordset* rs = GetRecordset();
  TRecBuf buffer = ReadBuffer();
  if (!rs || index >= layout_.FieldCount) return std::make_unique<TMemoryStream>();
  if (mode != TBlobStreamMode::bmRead || !buffer) {
    if (mode != TBlobStreamMode::bmRead) CheckEditMode();
    std::unique_ptr<TkuvBlobStream> stream = rs->GetBlobStream(index, mode == TBlobStreamMode::bmRead ? 0 : 1);
    if (!stream) return std::make_unique<TMemoryStream>();
    // Closing the stream must not write to the recordset: the bytes wait in the active buffer's
    // slot until CopyBufferToRecord takes them at the post, so a cancelled edit leaves the record
    // unchanged.
    stream->SetWriteBack(false);
    // The handler keeps the view and the field by reference, so both must outlive the stream.
    stream->SetOnClose([this, index, &field](TkuvBlobStream& written) {
      try {
        TRecBuf target = ActiveBuffer();
        if (!target || !layout_.HasSlots()) return;
        auto bytes = std::make_unique<std::string>(reinterpret_cast<const char*>(written.GetMemory()),
                                                   static_cast<size_t>(written.GetSize()));
        *layout_.NullFlag(target, index) = bytes->empty() ? 1 : 0;
        layout_.ReplaceSlot(target, index, bytes.release());
        DataChanged(field);
      } catch (...) {
        // An error here is handed to the exception handler rather than thrown out of the closing
        // stream.
        InternalHandleException(std::current_exception());
      }
    });
    return stream;
  }
  // Bytes not yet posted come before the stored ones, so a reader sees the value as edited.
  if (layout_.HasSlots())
    if (const std::string* pending = layout_.Slot(buffer, index)) return std::make_unique<TMemoryStream>(*pending);
  if (!*layout_.NullFlag(buffer, index)) {
    // The buffer being read may belong to another row than the recordset's current one, so the
    // recordset is moved to the buffer's row first.
    rs->GoTo(layout_.RowIndex(buffer));
    if (std::unique_ptr<TkuvBlobStream> stream = rs->GetBlobStream(index, 0)) return stream;
  }
  return std::make_unique<TMemoryStream>();
}

}  // namespace kuv
