// TkuvRecordset: construction, schema and navigation. Values of the current
// record are in recordset_values.cpp, changes in recordset_editing.cpp and
// the saved form in recordset_stream.cpp.
#include "server/common/recordset/recordset.h"

#include <algorithm>

#include "platform/core/string_stream.h"
#include "platform/os/file_names.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "server/common/streams/buffered_stream.h"
#include "server/common/streams/buffered_temp_stream.h"
#include "server/common/streams/temp_stream.h"

namespace kuv {

namespace {
// Set once, before any recordset exists, by the operations library.
TkuvRecordset::TExtensionFactory gExtensionFactory = nullptr;

// The data and index files of a file-backed recordset: emptied when opened,
// deleted when closed.
std::unique_ptr<TkuvStream> FileStream(const std::string& fileName) {
  auto file = std::make_unique<TTempStream>(fileName, TTempStream::kModeReadWrite, true);
  file->SetSize(0);
  return std::make_unique<TkuvStream>(
      std::make_unique<TkuvBufferedStream>(std::move(file), TkuvRecordset::kStreamBufferSize));
}
}  // namespace

std::unique_ptr<TkuvStream> TkuvRecordset::NewTemporaryStream() {
  return std::make_unique<TkuvStream>(std::make_unique<TkuvBufferedTempStream>(TkuvRecordset::kStreamBufferSize));
}

// ---- construction -----------------------------------------------------------

TkuvRecordset::TkuvRecordset() { UseTemporaryStreams(); }

TkuvRecordset::TkuvRecordset(const std::string& fileName, bool resultDefinitions, int32_t openMode,
                             const std::string& definitionName)
    : result_definitions_(resultDefinitions) {
  // UseFileStreams empties the file it opens, so a read-only open must not take that way; it
  // starts on temporary streams and the file is read by OpenReadOnly below.
  if (openMode != kOpenModeReadOnly && !fileName.empty()) UseFileStreams(fileName);
  else UseTemporaryStreams();
  // The schema comes first: a recordset opened in place is read-only.
  if (!definitionName.empty()) SetDefinitionName(definitionName);
  if (openMode == kOpenModeReadOnly) OpenReadOnly(std::make_unique<TFileStream>(fileName, FileMode::OpenRead));
}

// Works directly on the given stream instead of temporary ones. No stream at all means an empty
// one in memory, so data_ is set in either case.
TkuvRecordset::TkuvRecordset(TOverStream, std::unique_ptr<TStream> data) {
  if (!data) data = std::make_unique<TMemoryStream>();
  data_ = std::make_unique<TkuvStream>(std::move(data));
  index_ = std::make_unique<TkuvStream>();
}

// The recordset takes over this stream as its data stream without reading a header from it. The
// overload below reads a stream that stays the caller's through OpenReadOnly.
std::unique_ptr<TkuvRecordset> TkuvRecordset::CreateFromStream(std::unique_ptr<TStream> data) {
  return std::unique_ptr<TkuvRecordset>(new TkuvRecordset(TOverStream{}, std::move(data)));
}

std::unique_ptr<TkuvRecordset> TkuvRecordset::CreateFromStream(TStream& source) {
  auto recordset = std::make_unique<TkuvRecordset>();
  recordset->OpenReadOnly(source);
  return recordset;
}

std::unique_ptr<TkuvRecordset> TkuvRecordset::CreateOnStream(std::unique_ptr<TStream> data, bool resultDefinitions) {
  std::unique_ptr<TkuvRecordset> recordset = CreateFromStream(std::move(data));
  // Set afterwards because no schema exists yet; the flag is first needed when SetDefinitionName
  // or CastTo chooses between result and parameter definitions.
  recordset->result_definitions_ = resultDefinitions;
  return recordset;
}

void TkuvRecordset::UseTemporaryStreams() {
  data_ = NewTemporaryStream();
  index_ = NewTemporaryStream();
}

void TkuvRecordset::UseFileStreams(const std::string& fileName) {
  data_ = FileStream(fileName);
  // The index lies beside the data under the same name: "orders.dat" gets "orders.fdx".
  index_ = FileStream(ChangeFileExt(fileName, ".fdx"));
}

TkuvRecordset::~TkuvRecordset() {
  // Set before the listeners run: one that calls RemoveFreeListener from its routine then returns
  // at once, instead of erasing from the list this loop is walking.
  destroying_ = true;
  try {
    for (auto& [routine, data] : free_listeners_) routine(data, *this);
    PrepareChange();
  } catch (const std::exception&) {
    // A destructor cannot raise; dependants that could not copy keep reading
    // nothing more from this recordset, which leaves them below.
  }
  // Walks a copy, so the loop holds even when a dependant leaves the list during the call.
  for (TkuvRecordset* dependant : std::vector<TkuvRecordset*>(dependants_)) dependant->DropSharedData();
  LeaveDataOwner();
}

// The number returned is the position at the time of adding. It shifts when an earlier listener is
// removed, and removal goes by routine and data, not by this number. A pair added twice is called
// twice, and each removal takes out one of them.
int32_t TkuvRecordset::AddFreeListener(TFreeRoutine routine, void* data) {
  free_listeners_.emplace_back(routine, data);
  return static_cast<int32_t>(free_listeners_.size()) - 1;
}

void TkuvRecordset::RemoveFreeListener(TFreeRoutine routine, void* data) {
  if (destroying_) return;
  auto it = std::find(free_listeners_.begin(), free_listeners_.end(), std::make_pair(routine, data));
  if (it != free_listeners_.end()) free_listeners_.erase(it);
}

// ---- virtual operations ---------------------------------------------------------

bool TkuvRecordset::Eof() { return !(count_ > 0 && current_ < count_); }

// Text of the form "x:Orders" is split at its first colon into the alias prefix "x" and the name
// "Orders". The prefix is replaced even when the name stays the same; in that case, compared
// without regard to case, the records and fields are kept. A new name clears the recordset, and an
// empty one leaves it without a schema.
void TkuvRecordset::SetDefinitionName(const std::string& text) {
  std::string name = text;
  alias_prefix_.clear();
  if (size_t colon = text.find(':'); colon != std::string::npos) {
    alias_prefix_ = text.substr(0, colon);
    name = text.substr(colon + 1);
  }
  if (AnsiSameText(name, definition_name_)) return;
  Clear();
  definition_name_ = name;
  schema_.reset();
  // The layouts point to definitions owned by the schema just dropped, so they are rebuilt at
  // once. Should the lookup below raise, the recordset has no fields rather than dangling ones.
  PrepareFields();
  if (!name.empty()) {
    std::unique_ptr<TKUVSymbolDefs> schema = TKUVSymbolDefs::CreateForInterface(
        name, result_definitions_ ? kResultKind : kParameterKind, apply_interface_extensions_ != 0);
    // Counted before the schema is installed, since PrepareFields merges the added fields into it.
    CheckFieldCount(MergedFieldCount(*schema));
    schema_ = std::move(schema);
    PrepareFields();
  }
  SchemaChanged();
}

// Changes the definition but, unlike SetDefinitionName, does not clear the records. For fields A,
// B, C a cast to A, B is taken over; one to B, A finds every name but at other positions and
// returns with nothing changed; one to A, X raises. All checks come before the first change.
void TkuvRecordset::CastTo(const std::string& name) {
  std::unique_ptr<TKUVSymbolDefs> defs = TKUVSymbolDefs::CreateForInterface(
      name, result_definitions_ ? kResultKind : kParameterKind, apply_interface_extensions_ != 0);
  bool samePositions = true;
  for (int i = 0; i < defs->Count(); ++i) {
    const int32_t at = FieldIndex(defs->GetItem(i).Name());
    if (at < 0) throw EkuvRecordsetError("Invalid recordset cast from " + definition_name_ + " to " + name);
    samePositions = samePositions && at == i;
  }
  if (!samePositions) return;
  CheckFieldCount(MergedFieldCount(*defs));
  schema_ = std::move(defs);
  definition_name_ = name;
  PrepareFields();
  RecountRecords();
  SchemaChanged();
}

std::string TkuvRecordset::GetAsString() {
  TMemoryStream saved;
  // A flags byte without the definitions bit that changes nothing else.
  SaveToStream(saved, kFlagNoLayoutEffect);
  return saved.ToString();
}

// Empty text is valid and leaves the recordset cleared.
void TkuvRecordset::SetAsString(const std::string& text) {
  Clear();
  if (text.empty()) return;
  TMemoryStream saved(text);
  LoadFromStream(saved, true);
}

// Carries the field definitions along, which GetAsString leaves out.
std::string TkuvRecordset::SaveToString() {
  TStringStream saved;
  SaveToStream(saved, kFlagDefinitions | kFlagFullDefinitions);
  return saved.TakeString();
}

void TkuvRecordset::SchemaChanged() {
  if (on_schema_changed_) on_schema_changed_(*this);
}

void TkuvRecordset::Execute() {
  SetError(false, {});
  RecountRecords();
}

void TkuvRecordset::SetError(bool hasError, const std::string& text) {
  has_error_ = hasError;
  error_text_ = text;
}

// The index alone gives the count: an entry is 8 bytes, so 24 bytes are 3 records. The current
// position is pulled back into range, from 5 to 2 for 3 records and to -1 for none, and a
// recordset that was at -1 moves to its first record once there is one. Dropping loaded_ makes the
// current record be read anew.
void TkuvRecordset::RecountRecords() {
  loaded_ = false;
  count_ = static_cast<int32_t>(std::min<int64_t>(index_->GetSize() / 8, INT32_MAX));
  current_ = std::min(current_, count_ - 1);
  if (count_ > 0 && current_ == -1) First();
  RecomputeAppendPosition();
}

void TkuvRecordset::First() {
  GoTo(0);
  // Tested after GoTo, which may have posted a pending record.
  if (count_ == 0) current_ = -1;
}

// The position is not checked against the count; one at or past the end makes Eof true. Going to
// the current position does nothing at all, so a pending append is not posted then.
void TkuvRecordset::GoTo(int32_t position) {
  if (position == current_) return;
  // Must come before current_ moves, while the state still belongs to the record being appended.
  if (appending_) PostPending();
  current_ = position;
  loaded_ = false;
  // The reads of the record being left decide for the next one: none or one sets in_place_, two or
  // more clear it. The counter may be restarted only after this.
  in_place_ = record_reads_ <= 1;
  record_reads_ = 0;
  buffer_.ForgetBlobPositions();
}

// ---- schema -----------------------------------------------------------------------

void TkuvRecordset::RaiseBadPosition(int32_t position) {
  throw EkuvRecordsetError("Field index out of bounds (" + std::to_string(position) + ")");
}

TKUVSymbolDef& TkuvRecordset::FieldDef(int32_t position) const { return schema_->GetItem(CheckedPosition(position)); }

// The reference points into layouts_, which PrepareFields clears and refills, so it must not be
// held across a change of the schema.
const TFieldLayout& TkuvRecordset::FieldLayout(int32_t position) const { return layouts_[CheckedPosition(position)]; }

int32_t TkuvRecordset::FieldIndex(std::string_view name) const { return schema_ ? schema_->IndexOf(name) : -1; }

void TkuvRecordset::RaiseNoField(std::string_view name) const {
  throw EkuvRecordsetError(std::string("Não existe um campo chamado \""_w) + std::string(name) + "\" em " +
                           definition_name_);
}

std::string TkuvRecordset::GetFieldDefsName() const { return schema_ ? schema_->GetNamespace() : std::string(); }

// A name present in both lists counts once: A, B with added B, C makes 3.
int64_t TkuvRecordset::MergedFieldCount(const TKUVCustomSymbolDefs& defs) const {
  int64_t count = defs.Count();
  for (int i = 0; i < AddedCount(); ++i) {
    if (defs.IndexOf(added_defs_->GetItem(i).Name()) < 0) ++count;
  }
  return count;
}

void TkuvRecordset::CheckFieldCount(int64_t count) {
  if (count > kMaxFields) {
    throw EkuvRecordsetError("A recordset can not have more than " + std::to_string(kMaxFields) + " fields");
  }
}

// Leaves the layouts pointing to the old schema, so the caller must run PrepareFields next. Any
// kind but the parameter kind counts as a result.
void TkuvRecordset::InstallSchema(std::unique_ptr<TKUVSymbolDefs> schema) {
  schema_ = std::move(schema);
  definition_name_ = schema_->GetName();
  result_definitions_ = schema_->GetKind() != kParameterKind;
}

void TkuvRecordset::SetFieldDefs(std::unique_ptr<TKUVSymbolDefs> defs) {
  // Checked before Clear, so a set with too many fields raises while the recordset is still
  // unchanged.
  CheckFieldCount(defs->Count());
  Clear();
  added_defs_.reset();
  InstallSchema(std::move(defs));
  PrepareFields();
  for (int i = 0; i < schema_->Count(); ++i) {
    // Fields with an expression are also noted as added. Their names are in the schema already, so
    // its count does not grow during the loop; they only get the mark by which ClearAddedFields
    // finds them.
    if (!schema_->GetItem(i).Expression.empty()) AddFieldDef(schema_->GetItem(i));
  }
  SchemaChanged();
}

void TkuvRecordset::AddFieldDef(const TKUVSymbolDef& def) {
  NoteAddedDef(def);
  FieldsAdded();
}

// Notes all the definitions first and prepares the fields once, where a call of AddFieldDef for
// each would rebuild the layouts and report a schema change every time.
void TkuvRecordset::AddFieldDefs(const TKUVCustomSymbolDefs& defs) {
  try {
    for (int i = 0; i < defs.Count(); ++i) NoteAddedDef(defs.GetItem(i));
  } catch (...) {
    FieldsAdded();  // those before the failing one stay added, as one call each would leave them
    throw;
  }
  FieldsAdded();
}

// Only records the definition; the field appears in the schema and the layouts when FieldsAdded
// runs.
void TkuvRecordset::NoteAddedDef(const TKUVSymbolDef& def) {
  // Merging needs a schema, if only an empty one. This has to precede the noting below, because
  // SetFieldDefs drops added_defs_.
  if (!schema_) SetFieldDefs(std::make_unique<TKUVSymbolDefs>());
  // Fields noted earlier in the same batch are not in the schema yet, but MergedFieldCount
  // includes them.
  CheckFieldCount(MergedFieldCount(*schema_) + (schema_->IndexOf(def.Name()) < 0 ? 1 : 0));
  // The new name is indexed as added: only the offsets follow the copied type.
  if (!added_defs_) added_defs_ = std::make_unique<TKUVSymbolDefs>();
  added_defs_->AddSymbol(def.Name()).Assign(def, true);
  added_defs_->RecomputeOffsets();
}

void TkuvRecordset::FieldsAdded() {
  PrepareFields();
  RecountRecords();
  SchemaChanged();
}

// Removes the marked fields from the schema. The added list must outlive the loop, as name refers
// into it, and must be gone before PrepareFields, which would otherwise merge the fields again.
void TkuvRecordset::ClearAddedFields() {
  for (int i = AddedCount() - 1; i >= 0 && schema_; --i) {
    const std::string& name = added_defs_->GetItem(i).Name();
    int position = schema_->IndexOf(name);
    if (position >= 0 && (schema_->GetItem(position).Flags & kSymbolMergedExtra)) schema_->RemoveSymbol(name);
  }
  added_defs_.reset();
  PrepareFields();
  RecountRecords();
  SchemaChanged();
}

// Can be repeated, as PrepareFields does: a field merged before is found by name and only marked
// again. With A, B in the schema and B, C added, the result is A, B, C, where B keeps its own
// definition and both B and C are marked. Needs a schema.
void TkuvRecordset::MergeAddedDefs() {
  bool merged = false;
  for (int i = 0; i < AddedCount(); ++i) {
    const TKUVSymbolDef& added = added_defs_->GetItem(i);
    int position = schema_->IndexOf(added.Name());
    TKUVSymbolDef& field = position >= 0 ? schema_->GetItem(position) : schema_->AddSymbol(added.Name());
    if (position < 0) field.Assign(added, true);
    merged = merged || position < 0;
    field.Flags |= kSymbolMergedExtra;
  }
  // Once for all the merged fields, not per field.
  if (merged) schema_->RecomputeOffsets();
}

// Must follow every change of the schema. Merging comes first because it can add fields, then the
// layouts, then the buffers, which hold one entry per layout. An extension is created here only
// when some field has an expression; an existing one is kept and told of the new fields even if
// none has.
void TkuvRecordset::PrepareFields() {
  if (schema_) MergeAddedDefs();
  int32_t count = schema_ ? schema_->Count() : 0;
  layouts_.clear();
  layouts_.reserve(static_cast<size_t>(count));
  // Every field is stored; the extension computes calculated fields into
  // the record buffer when they are read.
  for (int32_t i = 0; i < count; ++i) layouts_.push_back(FieldLayoutOf(schema_->GetItem(i)));
  fixed_prefix_ = TFixedPrefix(layouts_);
  buffer_.Values.resize(static_cast<size_t>(count));
  buffer_.BlobPositions.resize(static_cast<size_t>(count));
  buffer_.Located.resize(static_cast<size_t>(count));
  buffer_.HasLongFields = std::any_of(layouts_.begin(), layouts_.end(), [](const TFieldLayout& f) { return IsLongKind(f.Kind); });
  buffer_.NullBits.SetSize(count);
  ClearPreparedBuffer();
  bool expressions = std::any_of(layouts_.begin(), layouts_.end(), [](const TFieldLayout& f) { return !f.Def->Expression.empty(); });
  if (expressions && !extension_ && gExtensionFactory) extension_ = gExtensionFactory(*this);
  calculated_ = expressions && extension_;
  if (extension_) extension_->FieldsPrepared();
}

// Gives each value its storage size in zero bytes and makes every field null. It indexes the
// buffers by layout, so they must have been resized before.
void TkuvRecordset::ClearPreparedBuffer() {
  for (size_t i = 0; i < layouts_.size(); ++i) buffer_.Values[i].assign(static_cast<size_t>(layouts_[i].StorageSize), '\0');
  std::fill(buffer_.BlobPositions.begin(), buffer_.BlobPositions.end(), TRecordBuffer::kNoPosition);
  buffer_.Unfix();
  std::fill(buffer_.Located.begin(), buffer_.Located.end(), TStoredField{});
  buffer_.NullBits.SetAll(true);
}

// True only if preparing again would give the same layouts. Each layout is computed afresh and
// compared with the one in use, including which definition object it points to; added or
// calculated fields rule it out from the start.
bool TkuvRecordset::FieldsPrepared() const {
  // The extension's own preparing, without calculated fields, is undone by
  // the load's Clear already.
  if (!schema_ || AddedCount() > 0 || calculated_ || schema_->Count() != FieldCount()) return false;
  for (int32_t i = 0; i < FieldCount(); ++i) {
    const TFieldLayout now = FieldLayoutOf(schema_->GetItem(i));
    const TFieldLayout& was = layouts_[static_cast<size_t>(i)];
    if (now.Def != was.Def || now.Kind != was.Kind || now.Letter != was.Letter || now.StorageSize != was.StorageSize ||
        now.FixedSize != was.FixedSize || !now.Def->Expression.empty())
      return false;
  }
  return true;
}

void TkuvRecordset::SetExtensionFactory(TExtensionFactory factory) { gExtensionFactory = factory; }

// Creates the extension on first use, also for a recordset without calculated fields, and returns
// the same one from then on. Raises when no factory was set.
TkuvRecordsetExtension& TkuvRecordset::Extension() {
  if (!extension_ && gExtensionFactory) extension_ = gExtensionFactory(*this);
  if (!extension_) throw EkuvRecordsetError("Recordset operations are not available");
  return *extension_;
}

// Swaps only the index; the data stream stays. Entries hold offset and length, so another index
// can present the same data in another order or selection. The old index is moved out before it is
// replaced and belongs to the caller, who can put it back with a second call.
std::unique_ptr<TkuvStream> TkuvRecordset::ExchangeIndex(std::unique_ptr<TkuvStream> index) {
  std::unique_ptr<TkuvStream> old = std::move(index_);
  ReplaceIndex(std::move(index), false);
  return old;
}

}  // namespace kuv
