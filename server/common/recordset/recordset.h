#pragma once
// TkuvRecordset: the table every server method exchanges. A schema (a
// TKUVSymbolDefs), a tag bag, a data stream holding the records one after the
// other (record_format.cpp), an index stream holding one 8-byte entry (int32
// offset, int32 length) per record in record order, and the current record's
// buffer with one null bit per field. The saved form is recordset_stream.cpp.
//
// A recordset belongs to one thread at a time. Data that is not the
// recordset's own (another recordset's shared data, a stream opened in place,
// files named by a stream) is never written: the first change copies it.
// Records are read through blocks of the data and index kept in memory
// (read_window.h); code that writes into Data() directly commits the record
// with FinishAppend, which drops what the blocks held of those bytes.
//
// Sorting, filters and indexes, grouping and calculated fields are in
// server/common/recordops/: what they keep with a recordset lives in its
// extension (TkuvRecordsetExtension), which the recordset tells of its
// changes and asks to compute calculated fields when they are read.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/stream.h"
#include "platform/values/variant.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/bits.h"
#include "server/common/recordset/field_codec.h"
#include "server/common/recordset/field_kind.h"
#include "server/common/recordset/read_window.h"
#include "server/common/recordset/record_buffer.h"
#include "server/common/recordset/record_format.h"
#include "server/common/recordset/recordset_error.h"
#include "server/common/streams/blob_stream.h"
#include "server/common/streams/kuv_stream.h"
#include "server/common/streams/tag_bag.h"

namespace kuv {

class TkuvRecordset;
class TSortRecord;

// How one edit or delete moved the records' stored bytes: the record that
// lay at Old (offset, length) now lies at New, or is gone; the bytes from
// ShiftFrom on moved by ShiftBy (0 when nothing else moved).
struct TRecordMove {
  int32_t OldOffset = 0;
  int32_t OldLength = 0;
  int32_t NewOffset = 0;
  int32_t NewLength = 0;
  bool Gone = false;
  int64_t ShiftFrom = 0;
  int64_t ShiftBy = 0;
};

// What the operations on recordsets (server/common/recordops/) keep with one
// recordset: indexes, the index before a filter, calculated-field engines,
// data saved by grouping in place. The recordset tells it of its changes and
// reaches the operations through it (the operations library registers the
// factory: see SetExtensionFactory).
class TkuvRecordsetExtension {
 public:
  virtual ~TkuvRecordsetExtension() = default;
  // Before every change (PrepareChange): temporary indexes go.
  virtual void BeforeChange() = 0;
  // After every schema change (PrepareFields).
  virtual void FieldsPrepared() = 0;
  // The record buffer was read again or a value stored: calculated values are stale.
  virtual void BufferChanged() = 0;
  // Computes the field into the record buffer when it is calculated.
  virtual void ComputeField(int32_t position) = 0;
  // The field is computed when read (a ranking column is not: it is stored).
  virtual bool IsCalculated(int32_t position) const = 0;
  // The records were emptied (Clear).
  virtual void Cleared() = 0;
  // Reset: data saved by grouping in place comes back first.
  virtual void BeforeReset() = 0;
  // An edit or a delete moved stored bytes: indexes kept aside follow them.
  virtual void RecordMoved(const TRecordMove& move) = 0;
  // The base of TkuvRecordset::CompareKeys over the running sort's fields.
  virtual int32_t CompareKeys(const uint8_t* a, const uint8_t* b) = 0;

  // The operations the host's rowset interfaces offer (recordset_data.h).
  virtual void Sort(const std::vector<std::string>& names) = 0;
  virtual void Distinct(const std::vector<std::string>& keys) = 0;
  virtual bool Locate(const std::vector<std::string>& names, const std::vector<Variant>& values) = 0;
  virtual void SetFilter(const std::string& expression) = 0;
  virtual std::string FilterText() = 0;
  // A new recordset joining this one (left) and right side by side on keys.
  virtual std::unique_ptr<TkuvRecordset> Join(TkuvRecordset& right, const std::vector<std::string>& leftKeys,
                                              const std::vector<std::string>& rightKeys, bool keepUnmatched) = 0;
};

class TkuvRecordset : public TkuvBlobSource {
 public:
  // Progress while loading: percent, and an abort flag that is not looked at.
  using TProgressEvent = std::function<void(TkuvRecordset& sender, int32_t percent, bool& abort)>;
  using TNotifyEvent = std::function<void(TkuvRecordset& sender)>;
  // Called with its data and the recordset when the recordset is destroyed.
  using TFreeRoutine = void (*)(void* data, TkuvRecordset& recordset);

  // Open mode of the file constructor that opens a saved recordset in place.
  static constexpr int32_t kOpenModeReadOnly = 1;
  // The most fields a record's one-byte null-bit count can describe.
  static constexpr int32_t kMaxFields = TBits::kMaxBits;
  // Buffer size of data and index streams; a recordset whose data passes
  // kLargeDataBytes writes its streams through buffers of kLargeBufferBytes
  // and reads them only through its read windows.
  static constexpr int32_t kStreamBufferSize = 8192;
  static constexpr int64_t kLargeDataBytes = 1 << 20;
  static constexpr int32_t kLargeBufferBytes = 256 << 10;
  // Stream flags (recordset_stream.cpp).
  static constexpr uint8_t kFlagDefinitions = 0x01;
  static constexpr uint8_t kFlagSizePrefix = 0x02;
  static constexpr uint8_t kFlagNoLayoutEffect = 0x04;
  static constexpr uint8_t kFlagSharedFiles = 0x08;
  static constexpr uint8_t kFlagFullDefinitions = 0x10;
  static constexpr uint8_t kFlagNoData = 0x20;
  // Flags kept from a loaded stream when a save asks for flags 0.
  static constexpr uint8_t kKeptFlagsMask = 0xD1;

  // ---- construction ----------------------------------------------------
  // Data and index in buffered temporary streams of 8192 bytes.
  TkuvRecordset();
  // Open mode 1: the file is opened for reading and opened in place
  // (OpenReadOnly). Otherwise, with a file name, the data lives in that file
  // and the index in the same name with the extension ".fdx"; both are
  // emptied when opened and deleted when the recordset is freed. A non-empty
  // definition name goes to SetDefinitionName.
  TkuvRecordset(const std::string& fileName, bool resultDefinitions, int32_t openMode = 0,
                const std::string& definitionName = {});
  // Data in the given stream (a memory stream of its own when null), which
  // the recordset owns; the index in memory.
  static std::unique_ptr<TkuvRecordset> CreateFromStream(std::unique_ptr<TStream> data);
  // Opens a saved recordset in the caller's stream in place (OpenReadOnly);
  // the stream stays the caller's and must outlive the recordset.
  static std::unique_ptr<TkuvRecordset> CreateFromStream(TStream& source);
  static std::unique_ptr<TkuvRecordset> CreateOnStream(std::unique_ptr<TStream> data, bool resultDefinitions);
  // Calls the free listeners, gives dependants their private copies,
  // detaches open blob streams and leaves its data owner.
  virtual ~TkuvRecordset();
  TkuvRecordset(const TkuvRecordset&) = delete;
  TkuvRecordset& operator=(const TkuvRecordset&) = delete;

  // Answers the listener's position.
  int32_t AddFreeListener(TFreeRoutine routine, void* data);
  // Removes the first entry with the same routine and data; nothing while destroying.
  void RemoveFreeListener(TFreeRoutine routine, void* data);

  // ---- virtual operations, in slot order ----------------------------------
  // Sort-key comparison of a sort with the virtual flag (server/common/recordops/
  // recordset_sort.h): a null sorts first. Descendants order their own way.
  virtual int32_t CompareKeys(const uint8_t* a, const uint8_t* b) { return Extension().CompareKeys(a, b); }
  // Comparison of SortCustom; the base answers 0.
  virtual int32_t CompareRecords(TSortRecord&, TSortRecord&) { return 0; }
  // Test of ApplyFilter; the base answers true.
  virtual void FilterRecord(Variant& result) { result = Variant(true); }
  virtual void SetDescription(const std::string& text) { async_key_ = text; }
  virtual void SetOption(uint8_t option) { async_switch_ = option; }
  // True unless there are records and Current < Count.
  virtual bool Eof();
  // "ALIAS:NAME" keeps ALIAS as AliasPrefix. A name equal to DefinitionName
  // (case-insensitively) changes nothing; otherwise the records are emptied
  // and the schema becomes the named interface's result-field
  // (ResultDefinitions) or parameter definitions (none for an empty name).
  virtual void SetDefinitionName(const std::string& text);
  // Re-types the recordset to the named interface's definitions of its own
  // kind (result fields or parameters). Every new field must exist among the
  // current ones (by name, any case), else "Invalid recordset cast from
  // <DefinitionName> to <name>"; when each stands at its own position the
  // new definitions replace the current ones and the records stay, otherwise
  // nothing changes.
  void CastTo(const std::string& name);
  // The recordset saved without its definitions.
  virtual std::string GetAsString();
  // Empties the records, then loads the text (with its definitions, when it
  // has any); an empty text leaves the recordset empty.
  virtual void SetAsString(const std::string& text);
  // Fires OnSchemaChanged.
  virtual void SchemaChanged();
  virtual void CancelRequest() {}
  // Clears the error, then RecountRecords.
  virtual void Execute();
  // Count from the index; Current kept within the records (the first when
  // there are records and none is current); the buffer becomes stale.
  virtual void RecountRecords();
  virtual void First();
  virtual void Last() { GoTo(count_ - 1); }
  virtual void Next() { GoTo(current_ + 1); }
  virtual void Prior() { GoTo(current_ - 1); }
  // No range test: a position outside the records reads as a record whose
  // fields are all null. Posts a pending new record first.
  virtual void GoTo(int32_t position);

  // ---- schema -------------------------------------------------------------
  int32_t FieldCount() const { return static_cast<int32_t>(layouts_.size()); }
  // Raises "Field index out of bounds (<n>)" outside the fields.
  TKUVSymbolDef& FieldDef(int32_t position) const;
  // -1 when absent or without a schema (names compare case-insensitively).
  int32_t FieldIndex(std::string_view name) const;
  // Empties the records; the set becomes the schema (ownership passes).
  void SetFieldDefs(std::unique_ptr<TKUVSymbolDefs> defs);
  // Adds a copy of the definition to the fields added after the schema was
  // set (flag 0x0200); the records stay.
  void AddFieldDef(const TKUVSymbolDef& def);
  // AddFieldDef of each definition in order, the fields prepared once.
  void AddFieldDefs(const TKUVCustomSymbolDefs& defs);
  // Removes the added fields from the schema; the records stay.
  void ClearAddedFields();
  // The schema's namespace.
  std::string GetFieldDefsName() const;
  void SetDefinitionLevel(int32_t level) { definition_level_ = level; }
  int32_t DefinitionLevel() const { return definition_level_; }
  TKUVSymbolDefs* Schema() const { return schema_.get(); }
  const std::string& DefinitionName() const { return definition_name_; }
  const std::string& AliasPrefix() const { return alias_prefix_; }
  const TFieldLayout& FieldLayout(int32_t position) const;
  // Where the leading fixed-size fields of a record lie (record_format.h).
  const TFixedPrefix& FixedPrefix() const { return fixed_prefix_; }

  // ---- navigation -----------------------------------------------------------
  int32_t RecordCount() const { return count_; }
  int32_t Current() const { return current_; }

  // ---- values of the current record -----------------------------------------
  // An absent name raises "Não existe um campo chamado "<name>" em <DefinitionName>".
  // A null field gives an unassigned variant; a long field its bytes as text.
  Variant GetValue(std::string_view name);
  Variant GetValueByIndex(int32_t position) {
    // A scan reads every value of a record loaded once: a value found in the
    // record is made here, inline; any other read takes the general way. A
    // pass that reads several values of each record loads it here too, so
    // that its first value costs no more than the others; a pass reading one
    // value of each record reads it where it lies.
    if (!calculated_ && static_cast<uint32_t>(position) < layouts_.size()) {
      if (!loaded_ && !appending_) {
        if (in_place_) return ReadValueInPlace(position);
        ReadCurrentRecord();
      }
      const TStoredField& located = buffer_.Located[static_cast<size_t>(position)];
      // A record of the fixed layout has no null field.
      if (loaded_ && located.Data && (buffer_.FixedLayout || !buffer_.NullBits.GetBit(position))) {
        ++record_reads_;
        return StoredBytesToVariant(layouts_[static_cast<size_t>(position)],
                                    {reinterpret_cast<const char*>(located.Data), static_cast<size_t>(located.Size)});
      }
    }
    return ReadValueByIndex(position);
  }
  // The field's bytes in the record buffer; a long field not read with the
  // record is read into the buffer now. The reference lives until the
  // buffer changes.
  const std::string& FieldData(int32_t position) {
    CheckedPosition(position);
    LoadRecord();
    if (calculated_) extension_->ComputeField(position);
    if (buffer_.Located[position].Data) UnlocateValue(position);
    std::string& bytes = buffer_.Values[position];
    if (bytes.empty() && buffer_.BlobPositions[position] != TRecordBuffer::kNoPosition) LongFieldBytes(position, bytes);
    return bytes;
  }
  std::string GetFieldData(int32_t position) { return FieldData(position); }
  // A field's text without a copy, for callers that compare or copy it: an
  // `A` field's characters (up to its NUL), a long field's bytes, any other
  // field's stored bytes; empty for a null. Lives until the buffer changes.
  std::string_view FieldText(int32_t position);
  // Stored bytes to a value by the field's type letter; missing bytes of a
  // fixed-size value count as zeros.
  Variant DataToVariant(std::string_view bytes, int32_t position) const;
  bool IsNull(int32_t position);
  void SetValue(std::string_view name, const Variant& value);
  void SetValueByIndex(int32_t position, const Variant& value);
  // Empty, null and empty texts make the field null.
  void SetFieldFromVariant(int32_t position, const Variant& value);
  void SetNull(int32_t position);
  // Stores the bytes as they are; empty bytes make the field null.
  void SetFieldRaw(int32_t position, std::string_view bytes);
  void ClearRecordBuffer();
  // Any failure raises EkuvRecordsetError "EOF error trying to read a <name> recordset".
  void ReadCurrentRecord();
  // That error, for any reader of this recordset's records.
  [[noreturn]] void RaiseReadError() const;

  // ---- changing records -----------------------------------------------------
  // Starts a new record (all fields null) unless one is being appended.
  void Append();
  // Writes the buffer as a new record at the end and makes it current.
  void PostNew();
  // Posts a new record that was modified; leaves the appending state.
  void PostPending();
  // Drops the buffer's changes: a new record is not posted, an edited one
  // reads again from the data.
  void Cancel();
  // Rewrites the current record from the buffer (in place, or at the end of
  // the data when it grew and AppendOnly is set).
  void Update();
  // Deletes the current record.
  void Delete();
  // Appends one record whose fields take the values in schema order; missing
  // values are null and extra ones ignored. A value its field cannot take
  // raises "Error trying to write field <name> at <DefinitionName> to <letter>".
  void AppendValues(std::span<const Variant> values);
  // Commits a record written into the data at the append position (its
  // length is the data position minus the append position).
  void FinishAppend();
  // Appends records already in their stored form, one after the other, with
  // their lengths; a pending new record is posted first. The last one
  // becomes current.
  void AppendEncoded(std::string_view records, std::span<const int32_t> lengths);
  // Empties tags and records; the schema stays.
  void Clear();
  // Clear, then Append.
  void Reset();
  void SetAppendOnlyUpdates(bool value) { append_only_ = value; }
  // Called before every change: detaches open blob streams and gives every
  // dependant its private copy of the data.
  void PrepareChange();
  // Takes the source's tags, index and data (copied, or with share read from
  // the source's own data stream as its dependant) and, with copySchema, a
  // copy of its schema. Answers the position among the source's dependants
  // when sharing, else 0.
  int32_t CopyFrom(TkuvRecordset& source, bool share, bool copySchema);
  // Takes over the source's data, index, schema and tags; the source is left
  // empty without a schema. A source without them raises
  // "Invalid source in TkuvRecordset.Get".
  void Get(TkuvRecordset& source);
  // CRC-32 register over the whole data stream, recomputed after changes.
  uint32_t DataChecksum();
  void SetError(bool hasError, const std::string& text);
  bool WaitsForAsync() const { return false; }
  // Puts a new index in place (the recordset's own) and answers the old one;
  // the caller recounts.
  std::unique_ptr<TkuvStream> ExchangeIndex(std::unique_ptr<TkuvStream> index);
  // The operations' state of this recordset, made on first use. Raises
  // "Recordset operations are not available" when no factory is registered.
  TkuvRecordsetExtension& Extension();
  using TExtensionFactory = std::unique_ptr<TkuvRecordsetExtension> (*)(TkuvRecordset& recordset);
  // Registered once by the operations library; without it calculated fields
  // stay as stored and the operations are not available.
  static void SetExtensionFactory(TExtensionFactory factory);

  // ---- long fields ------------------------------------------------------------
  // Mode 0 reads the field of the current record (none for a null field);
  // mode 1 writes it: the bytes are stored into the field when the stream is freed.
  std::unique_ptr<TkuvBlobStream> GetBlobStream(std::string_view name, uint8_t mode);
  // The same for the field at that position.
  std::unique_ptr<TkuvBlobStream> GetBlobStream(int32_t position, uint8_t mode);
  // The rows of an `R` field as a new recordset. A name that is no field
  // raises "Field <name> not found".
  std::unique_ptr<TkuvRecordset> GetNestedRecordset(std::string_view name);

  // ---- saved form (recordset_stream.cpp) ---------------------------------------
  // Flags 0 take the recordset's flags byte masked with 0xD1.
  void SaveToStream(TStream& stream, uint8_t flags);
  // Where a saved recordset comes from. Only a handoff inside this process
  // may name shared temporary files (flag 0x08): a stream from outside (the
  // network, a file, a record's nested value) could name any file of the
  // private temporary folder and have the reader open and delete it.
  enum class TStreamOrigin { InProcess, Outside };
  // Reads from the version byte on; the recordset is cleared first, and is
  // left cleared when the stream is refused. Compact definitions of the set
  // the recordset holds keep what its full ones say beyond them
  // (TKUVCustomSymbolDefs::CompleteFrom). Every index entry must lie
  // inside the data; a stream from outside that names shared files raises
  // "Invalid shared file name in recordset stream".
  void LoadFromStream(TStream& stream, bool loadDefinitions, TStreamOrigin origin = TStreamOrigin::InProcess);
  // Opens a saved recordset in place, copying nothing; the recordset becomes
  // read-only. The caller's stream must outlive the recordset and keep its
  // bytes while it is open.
  void OpenReadOnly(TStream& stream);
  // As above; the recordset owns the stream.
  void OpenReadOnly(std::unique_ptr<TStream> stream);
  // Saved with the flags 0x11.
  std::string SaveToString();

  // ---- state --------------------------------------------------------------------
  TkuvTagBag& Tags() { return tags_; }
  TkuvStream& Data() { return *data_; }
  // The blocks of the data kept in memory; readers of records share them.
  TReadWindow& DataWindow() { return data_window_; }
  // The blocks (or the map) of the index kept in memory: a pass over the
  // index reads its entries there.
  TReadWindow& IndexWindow() { return index_window_; }
  TkuvStream& Index() { return *index_; }
  bool ReadOnly() const { return read_only_; }
  bool Modified() const { return modified_; }
  bool Loaded() const { return loaded_; }
  bool Appending() const { return appending_; }
  bool AppendOnly() const { return append_only_; }
  bool DataChanged() const { return data_changed_; }
  int64_t AppendPosition() const { return append_position_; }
  uint8_t Flags() const { return flags_; }
  TkuvRecordset* DataOwner() const { return data_owner_; }
  int32_t DependantCount() const { return static_cast<int32_t>(dependants_.size()); }

  bool ResultDefinitions() const { return result_definitions_; }
  void SetResultDefinitions(bool value) { result_definitions_ = value; }
  bool EagerBlobs() const { return eager_blobs_; }
  void SetEagerBlobs(bool value) { eager_blobs_ = value; }
  bool MoveToLastOnDelete() const { return move_to_last_on_delete_; }
  void SetMoveToLastOnDelete(bool value) { move_to_last_on_delete_ = value; }
  uint8_t ApplyInterfaceExtensions() const { return apply_interface_extensions_; }
  void SetApplyInterfaceExtensions(uint8_t value) { apply_interface_extensions_ = value; }

  const TProgressEvent& OnProgress() const { return on_progress_; }
  void SetOnProgress(TProgressEvent event) { on_progress_ = std::move(event); }
  void SetOnSchemaChanged(TNotifyEvent event) { on_schema_changed_ = std::move(event); }

  // Read by the remote-call recordset.
  uint8_t AsyncSwitch() const { return async_switch_; }
  const std::string& AsyncKey() const { return async_key_; }
  bool RaiseErrors() const { return raise_errors_; }
  void SetRaiseErrors(bool value) { raise_errors_ = value; }
  int32_t PageSize() const { return page_size_; }
  void SetPageSize(int32_t value) { page_size_ = value; }
  bool WaitAsync() const { return wait_async_; }
  void SetWaitAsync(bool value) { wait_async_ = value; }
  bool HasError() const { return has_error_; }
  // Makes an index stream that is not the recordset's own follow a move of
  // the records' bytes, so that its entries keep reading their own records.
  static void FollowMove(TkuvStream& index, const TRecordMove& move);
  const std::string& ErrorText() const { return error_text_; }

 protected:
  // Called first by PostNew.
  virtual void DoBeforePost() {}

  // TkuvBlobSource.
  const std::string* BlobBufferBytes(int32_t field) override;
  TStream& BlobDataStream() override { return *data_; }
  std::string BlobFieldName(int32_t field) override { return FieldDef(field).Name(); }
  void StoreBlob(const std::string& fieldName, const std::string& bytes) override;
  void BlobOpened(TkuvBlobStream& stream) override { open_blobs_.push_back(&stream); }
  void BlobClosed(TkuvBlobStream& stream) override;

 private:
  struct TIndexEntry {
    int32_t Offset;
    int32_t Length;
  };
  struct TOverStream {};
  // Records from the current one on that a read loads together (TouchAhead).
  static constexpr int32_t kTouchBatch = 32;
  // A batch whose records lie in ascending order within this many bytes is
  // not loaded ahead: the batch after it is prefetched instead.
  static constexpr int64_t kCloseBatchBytes = 16 << 10;
  TkuvRecordset(TOverStream, std::unique_ptr<TStream> data);

  // construction and schema
  void UseTemporaryStreams();
  void UseFileStreams(const std::string& fileName);
  void InstallSchema(std::unique_ptr<TKUVSymbolDefs> schema);
  void PrepareFields();
  // Whether PrepareFields would derive the fields as they stand: the schema
  // and its definitions' layouts as prepared, nothing added to merge, no
  // calculated field.
  bool FieldsPrepared() const;
  // The record buffer as PrepareFields leaves it, for the fields as they stand.
  void ClearPreparedBuffer();
  void MergeAddedDefs();
  // Enters a copy of def among the added definitions (not yet prepared).
  void NoteAddedDef(const TKUVSymbolDef& def);
  // Prepares the fields after definitions were added.
  void FieldsAdded();
  int32_t AddedCount() const { return added_defs_ ? added_defs_->Count() : 0; }
  // Fields of defs once the added definitions are merged in.
  int64_t MergedFieldCount(const TKUVCustomSymbolDefs& defs) const;
  // Raises when a record's null bits cannot describe count fields.
  static void CheckFieldCount(int64_t count);
  static std::unique_ptr<TkuvStream> NewTemporaryStream();
  int32_t CheckedPosition(int32_t position) const {
    if (position < 0 || position >= FieldCount()) RaiseBadPosition(position);
    return position;
  }
  [[noreturn]] static void RaiseBadPosition(int32_t position);
  [[noreturn]] void RaiseNoField(std::string_view name) const;

  // the current record
  // GetValueByIndex for a value not found in a loaded record.
  Variant ReadValueByIndex(int32_t position);
  // GetValueByIndex of a field that is not calculated, in a record not
  // loaded, by a pass that reads one value of each record: read where it
  // lies when it lies in the fixed prefix, else by loading the record.
  Variant ReadValueInPlace(int32_t position);
  // A field's bytes in the record being edited, to be replaced; then
  // ValueStored marks them as the field's value (null when empty).
  std::string& EditedValue(int32_t position);
  void ValueStored(int32_t position);
  void LoadRecord() {
    ++record_reads_;
    if (!loaded_ && !appending_) ReadCurrentRecord();
  }
  // Inline, with ReadCurrentEntry: a pass calls them for every record.
  void ReadIndexEntry(int32_t position, TIndexEntry& entry) {
    std::memcpy(&entry, index_window_.At(*index_, int64_t{position} * 8, sizeof entry), sizeof entry);
  }
  // Reads the current record's index entry into current_entry_.
  void ReadCurrentEntry() {
    if (current_ < 0 || current_ >= count_) {
      current_entry_ = {0, 0};
      return;
    }
    ReadIndexEntry(current_, current_entry_);
    // Records read in index order after a sort lie scattered over the data.
    if (current_ < touched_from_ || current_ >= touched_to_) TouchAhead();
  }
  // Where a leading fixed-size field of the current record, not loaded, lies
  // in its bytes (read where they lie, valid until the next read of the data).
  // Inline in ReadValueInPlace, which a pass calls for every record.
  [[gnu::always_inline]] TPrefixPlace PlaceUnloaded(int32_t position, TStoredField& placed);
  // Loads a byte at each end of the kTouchBatch records from the current one
  // on that the data window holds, all together: their cache and TLB misses
  // overlap instead of coming one record at a time. Records that lie close
  // together are not loaded: the next batch's are prefetched.
  void TouchAhead();
  // Asks for the cache lines of the batch of records from from on, when
  // they lie close together in ascending order and the data window holds them.
  void PrefetchCloseBatch(int32_t from);
  bool LongFieldBytes(int32_t position, std::string& bytes);
  // Copies a value located in the record read into its buffer string.
  void UnlocateValue(int32_t position);
  std::string BuildEditedRecord(std::vector<std::pair<int32_t, int64_t>>& blobPositions);
  // Where an edited record of length bytes is written; in place, the bytes
  // behind the old record are moved to fit it.
  int64_t PlaceEditedRecord(const TIndexEntry& old, int64_t length);

  // storage
  [[noreturn]] void RaiseReadOnly() const;
  void CheckWritable() const;
  TkuvStream& WritableData();
  TkuvStream& WritableIndex();
  void LeaveDataOwner();
  // Replaces the data stream; dependants first take their private copies.
  void ReplaceData(std::unique_ptr<TkuvStream> data, bool foreign);
  void ReplaceIndex(std::unique_ptr<TkuvStream> index, bool foreign);
  void UseLargeBuffers();
  void GiveDependantsPrivateData();
  // For a dependant whose owner is freed without it having a copy: empty.
  void DropSharedData();
  void FreeSourceStream();
  void RecomputeAppendPosition();
  void CheckDataLimit(int64_t end) const;
  std::vector<TIndexEntry> ReadWholeIndex();
  void WriteWholeIndex(const std::vector<TIndexEntry>& entries);
  static void ShiftEntriesFrom(std::vector<TIndexEntry>& entries, int64_t from, int64_t by);
  void WriteRecordAt(int64_t offset, const std::string& bytes);

  // Computes the calculated fields of every record and stores them in the
  // records, which are written anew one after the other.
  void StoreCalculatedFields();

  // saved form (recordset_stream.cpp)
  void ReadTagChunk(TkuvStream& in);
  void ReadDefinitionsChunk(TkuvStream& in, bool loadDefinitions);
  // Reads the definitions chunk into the schema (none for an empty chunk).
  void LoadDefinitionsChunk(TkuvStream& in);
  void OpenSharedFiles(TkuvStream& in, TStreamOrigin origin);
  void CheckRecordsInsideData() const;
  void CopyChunk(TkuvStream& in, TStream& destination, int32_t base, int32_t span);
  // Reads a chunk into destination, or passes over it for none.
  void PassChunk(TkuvStream& in, TStream* destination, int32_t base, int32_t span);
  static std::unique_ptr<TkuvStream> ChunkWindow(TkuvStream& in);
  void ReportProgress(int32_t percent);
  void OpenInPlace(TStream& stream, std::unique_ptr<TStream> owned);
  void ClearAfterFailedLoad();

  // state (see the class comment). Members are grouped by size, so that a
  // recordset stays small enough for the allocator's per-thread cache: a
  // call makes and frees a few.
  TRecordBuffer buffer_;
  std::unique_ptr<TKUVSymbolDefs> schema_;
  std::string definition_name_;
  // The caller's stream opened in place, and the one the recordset owns.
  TStream* source_stream_ = nullptr;
  std::unique_ptr<TStream> owned_source_;
  std::unique_ptr<TkuvStream> data_;
  std::unique_ptr<TkuvStream> index_;
  TkuvTagBag tags_;
  std::vector<TFieldLayout> layouts_;
  TFixedPrefix fixed_prefix_;
  TkuvRecordset* data_owner_ = nullptr;
  TProgressEvent on_progress_;
  std::string async_key_;
  // Fields added after the schema was set; made with the first of them.
  std::unique_ptr<TKUVSymbolDefs> added_defs_;
  std::string error_text_;
  std::vector<TkuvBlobStream*> open_blobs_;
  std::vector<TkuvRecordset*> dependants_;
  TNotifyEvent on_schema_changed_;
  std::string alias_prefix_;
  std::vector<std::pair<TFreeRoutine, void*>> free_listeners_;
  int64_t append_position_ = 0;
  TIndexEntry current_entry_{0, 0};
  int32_t current_ = -1;
  int32_t count_ = 0;
  // The index positions whose records TouchAhead loaded last, and what it read.
  int32_t touched_from_ = 0;
  int32_t touched_to_ = 0;
  // Reads of the current record's values (loads included), and whether its
  // first value is read where it lies, which is so when the record before
  // had at most one: a reader of many fields gains by loading each record.
  uint32_t record_reads_ = 0;
  uint32_t checksum_ = 0;
  int32_t progress_base_ = 0;
  int32_t progress_span_ = 0;
  int32_t page_size_ = 0;
  int32_t definition_level_ = 2;
  bool in_place_ = false;
  uint8_t touched_bytes_ = 0;
  bool data_changed_ = false;
  bool modified_ = false;
  uint8_t async_switch_ = 0;
  bool raise_errors_ = false;
  bool loaded_ = false;
  bool result_definitions_ = false;
  bool appending_ = false;
  // The stream is not the recordset's own: copied before the first write.
  bool data_foreign_ = false;
  bool index_foreign_ = false;
  bool large_buffers_ = false;
  bool eager_blobs_ = false;
  bool read_only_ = false;
  bool append_only_ = false;
  bool wait_async_ = false;
  uint8_t flags_ = 0;
  bool has_error_ = false;
  uint8_t apply_interface_extensions_ = 1;
  bool move_to_last_on_delete_ = true;
  bool destroying_ = false;
  // Some field has an Expression and an extension computes it when read.
  bool calculated_ = false;

  // Scratch space reused between records.
  std::string record_bytes_;
  std::string value_bytes_;
  // Blocks of the data and index kept for reading (read_window.h).
  TReadWindow data_window_;
  TReadWindow index_window_;
  // Last, so that it goes first.
  std::unique_ptr<TkuvRecordsetExtension> extension_;
};

}  // namespace kuv
