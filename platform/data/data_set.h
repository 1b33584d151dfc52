#pragma once
// TDataSet: the base of datasets. A cursor over rows that a descendant
// serves (GetRecord and the other protected virtual operations) and a ring
// of record buffers, one per row the linked controls show: the number of
// buffers is the largest BufferCount among the data links, at least one.
// Buffers hold what the descendant lays into them; the base keeps which
// buffer is active, how many are filled and where the descendant's cursor
// stands (CurrentRecord), and moves buffers instead of reading rows again.
//
// States: browse, edit, insert, set-key, calc-fields, filter, new-value and
// internal-calc; opening while the cursor opens. Data sources hear every
// data event (DataEvent), and their links with them, the dataset's own
// custom codes included, unless the controls are disabled (counted).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/database_error.h"
#include "platform/data/field.h"
#include "platform/data/field_defs.h"
#include "platform/values/variant.h"

namespace kuv {

class TDataSource;
class TDataLink;

enum class TDataSetState : uint8_t {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsInternalCalc,
  dsOpening,
};

// Data events; descendants add their own codes above deLastStandard.
using TDataEvent = int32_t;
constexpr TDataEvent deFieldChange = 0;
constexpr TDataEvent deRecordChange = 1;
constexpr TDataEvent deDataSetChange = 2;
constexpr TDataEvent deDataSetScroll = 3;
constexpr TDataEvent deLayoutChange = 4;
constexpr TDataEvent deUpdateRecord = 5;
constexpr TDataEvent deUpdateState = 6;
constexpr TDataEvent deCheckBrowseMode = 7;
constexpr TDataEvent deFocusControl = 8;
constexpr TDataEvent deLastStandard = 8;

enum class TGetMode : uint8_t { gmCurrent, gmNext, gmPrior };
enum class TGetResult : uint8_t { grOK, grBOF, grEOF, grError };
enum class TBookmarkFlag : uint8_t { bfCurrent, bfBOF, bfEOF, bfInserted };
enum class TDataAction : uint8_t { daFail, daAbort, daRetry };

// Resync modes (flags).
constexpr uint8_t rmExact = 1;
constexpr uint8_t rmCenter = 2;
// Locate options (flags).
constexpr uint8_t loCaseInsensitive = 1;
constexpr uint8_t loPartialKey = 2;

using TRecBuf = uint8_t*;
using TBookmark = std::string;

class TDataSet {
 public:
  using TDataSetNotifyEvent = std::function<void(TDataSet& sender)>;
  using TDataSetErrorEvent = std::function<void(TDataSet& sender, EDatabaseError& error, TDataAction& action)>;

  TDataSet();
  // Descendants close in their own destructor (closing calls their operations).
  virtual ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  // ---- state --------------------------------------------------------------------
  TDataSetState State() const { return state_; }
  bool Active() const { return state_ != TDataSetState::dsInactive && state_ != TDataSetState::dsOpening; }
  void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool IsEmpty() const { return Active() && record_count_ == 0 && state_ != TDataSetState::dsInsert; }
  bool Modified() const { return modified_; }
  void SetModified() { modified_ = true; }
  // Design time: the component is being designed, not run.
  bool Designing = false;
  bool ObjectView = false;

  // ---- navigation -------------------------------------------------------------------
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  int32_t MoveBy(int32_t distance);
  virtual int32_t RecordCount() { return -1; }
  virtual int32_t RecNo() { return -1; }
  virtual void SetRecNo(int32_t) {}
  // Reads the buffers again around the cursor's row: rmExact keeps the
  // active row where it is (raises "Record not found" when it is gone),
  // rmCenter puts it in the middle.
  void Resync(uint8_t mode);
  TBookmark GetBookmark();
  void GotoBookmark(const TBookmark& bookmark);
  virtual int32_t CompareBookmarks(const TBookmark& a, const TBookmark& b);

  // ---- editing ------------------------------------------------------------------------
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  // Posts or cancels a pending edit (posts when modified).
  void CheckBrowseMode();
  // Raises "Dataset not in edit or insert mode" unless editing, inserting or setting keys.
  void CheckEditMode() const;
  // Links write their pending values into the record.
  void UpdateRecord();
  virtual bool CanModify() { return true; }

  // ---- controls --------------------------------------------------------------------------
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disable_count_ != 0; }
  // Sends the event to every data source and, through them, to their links.
  void DataEvent(TDataEvent event, intptr_t info);
  int32_t BufferCount() const { return buffer_count_; }
  int32_t ActiveRecord() const { return active_record_; }
  int32_t BufferedRecords() const { return record_count_; }

  // ---- fields ---------------------------------------------------------------------------------
  TFieldDefs& FieldDefs() { return field_defs_; }
  int32_t FieldCount() const { return static_cast<int32_t>(fields_.size()); }
  TField& Fields(int32_t i) const { return *fields_.at(static_cast<size_t>(i)); }
  TField* FindField(std::string_view name) const;
  // Raises "Field '<name>' not found".
  TField& FieldByName(std::string_view name) const;
  // A persistent field (made before opening; kept when closing).
  TField& AddField(std::unique_ptr<TField> field);
  // Frees a persistent field.
  void RemoveField(TField& field);
  // The field's place in the field list; moving it (clamped to the list)
  // tells the links of an open dataset that the layout changed.
  int32_t FieldIndex(const TField& field) const;
  void SetFieldIndex(TField& field, int32_t index);
  // Default fields are made from the field definitions at open and go at close.
  bool DefaultFields() const { return default_fields_; }
  Variant FieldValues(std::string_view names);

  // ---- searching ---------------------------------------------------------------------------------
  // keyFields: names separated by ';'; keyValues: one value, or an array of one per name.
  virtual bool Locate(const std::string& keyFields, const Variant& keyValues, uint8_t options);
  virtual Variant Lookup(const std::string& keyFields, const Variant& keyValues, const std::string& resultFields);
  const std::string& Filter() const { return filter_text_; }
  void SetFilter(const std::string& text);
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool value);

  // ---- blobs ------------------------------------------------------------------------------------------
  virtual std::unique_ptr<TStream> CreateBlobStream(TField& field, TBlobStreamMode mode);

  // ---- field data (for TField) ----------------------------------------------------------------------
  virtual bool GetFieldData(TField& field, void* dest) = 0;
  virtual void SetFieldData(TField& field, const void* source) = 0;
  // After a field's value was stored: the field-change event.
  void DataChanged(TField& field);

  // ---- events ---------------------------------------------------------------------------------------------
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, BeforeEdit,
      AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll,
      AfterScroll, OnNewRecord, OnCalcFields;
  TDataSetErrorEvent OnEditError, OnPostError, OnDeleteError;

 protected:
  // ---- the cursor (descendants) ---------------------------------------------------------------------------
  virtual TRecBuf AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecBuf& buffer) = 0;
  virtual TGetResult GetRecord(TRecBuf buffer, TGetMode mode, bool doCheck) = 0;
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() = 0;
  virtual void InternalInitFieldDefs() {}
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual void InternalInitRecord(TRecBuf buffer) = 0;
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalPost() = 0;
  virtual void InternalCancel() {}
  virtual void InternalDelete() = 0;
  virtual void InternalAddRecord(TRecBuf buffer, bool append) = 0;
  virtual void InternalHandleException(std::exception_ptr error);
  virtual void InternalSetToRecord(TRecBuf buffer) = 0;
  virtual void InternalGotoBookmark(const TBookmark& bookmark) = 0;
  virtual TBookmark GetBookmarkData(TRecBuf buffer) = 0;
  virtual void SetBookmarkData(TRecBuf buffer, const TBookmark& bookmark) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecBuf buffer) = 0;
  virtual void SetBookmarkFlag(TRecBuf buffer, TBookmarkFlag flag) = 0;
  virtual void SetFilterText(const std::string& text) { filter_text_ = text; }
  virtual void SetFilterEnabled(bool value) { filtered_ = value; }

  // ---- steps descendants extend --------------------------------------------------------------------------------
  virtual void DoAfterOpen();
  virtual void DoOnNewRecord();
  virtual void DoBeforePost();
  virtual void DoAfterCancel();
  virtual void DoAfterInsert();
  virtual void DoAfterDelete();
  virtual void DoAfterScroll();
  virtual void DoBeforeScroll();
  // Computes the calculated fields of a buffer: internal ones first (state
  // internal-calc: the descendant fills them in SetFieldData), then the
  // others through OnCalcFields (state calc-fields).
  void CalculateFields(TRecBuf buffer);
  virtual void PrepareInternalCalc(TRecBuf) {}
  // Makes default fields from the field definitions.
  virtual void CreateFields();
  void DestroyFields();
  // Gives calculated fields their offsets in the calculated area.
  void BindFields();

  // ---- helpers ---------------------------------------------------------------------------------------------------
  void SetState(TDataSetState value);
  TRecBuf ActiveBuffer() const { return buffers_.empty() ? nullptr : buffers_[static_cast<size_t>(active_record_)]; }
  TRecBuf CalcBuffer() const { return calc_buffer_; }
  TRecBuf Buffer(int32_t i) const { return buffers_[static_cast<size_t>(i)]; }
  int32_t CalcFieldsSize() const { return calc_fields_size_; }
  // Calculated area: per field a null byte then DataSize bytes.
  static bool ReadCalcField(const uint8_t* area, const TField& field, void* dest);
  static void WriteCalcField(uint8_t* area, const TField& field, const void* source);
  bool HasCalcFields() const;
  void CursorPosChanged() { current_record_ = -1; }
  void UpdateCursorPos();
  void SetCurrentRecord(int32_t index);
  void ClearBuffers();
  int32_t BookmarkSize = 0;
  bool InternalCalcFieldsPresent() const;
  // Notifies the links, then the after-scroll event.
  void FinishScroll();
  bool GettingNewRecord() const { return initialising_record_; }
  void CheckActive() const;

 private:
  friend class TDataSource;
  friend class TDataLink;

  // First (the first rows in the buffers) or Last (the last rows).
  void MoveToEdge(bool last);
  void OpenCursor();
  void CloseCursor();
  void UpdateBufferCount();
  void SetBufferCount(int32_t value);
  void FreeBuffers();
  bool GetNextRecord();
  bool GetPriorRecord();
  int32_t GetNextRecords();
  int32_t GetPriorRecords();
  void ActivateBuffers();
  void MoveBuffer(int32_t from, int32_t to);
  void InitRecord(TRecBuf buffer);
  void BeginInsertAppend();
  void EndInsertAppend();
  void RunWithErrorEvent(const TDataSetErrorEvent& handler, const std::function<void()>& step);
  void AddDataSource(TDataSource* source);
  void RemoveDataSource(TDataSource* source);
  std::vector<TDataLink*> AllLinks() const;
  static void Fire(const TDataSetNotifyEvent& event, TDataSet& sender) {
    if (event) event(sender);
  }

  TDataSetState state_ = TDataSetState::dsInactive;
  TDataSetState disabled_state_ = TDataSetState::dsInactive;
  std::vector<TRecBuf> buffers_;
  TRecBuf calc_buffer_ = nullptr;
  int32_t buffer_count_ = 0;
  int32_t record_count_ = 0;
  int32_t active_record_ = 0;
  int32_t current_record_ = -1;
  bool bof_ = true;
  bool eof_ = true;
  bool modified_ = false;
  bool initialising_record_ = false;
  int32_t disable_count_ = 0;
  TDataEvent enable_event_ = -1;
  bool default_fields_ = false;
  int32_t calc_fields_size_ = 0;
  TFieldDefs field_defs_;
  std::vector<std::unique_ptr<TField>> fields_;
  std::vector<TDataSource*> data_sources_;
  std::string filter_text_;
  bool filtered_ = false;
};

// Splits "A;B;C" into names (blanks around names dropped).
std::vector<std::string> SplitFieldNames(std::string_view names);

}  // namespace kuv
