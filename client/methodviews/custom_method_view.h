#pragma once
// TkuvCustomMethodView: a dataset whose rows live in a TkuvRecordset that
// a call of a server transaction filled. Rows are never copied: each
// visible row's buffer (view_buffer.h) is filled from the result
// recordset's record on demand, and edits go back into that record.
// ExecuteDone runs when an execution finished: it shows the new rows, sends
// deRefreshDone to the links and calls OnRefreshDone. Sorting, filtering and
// grouping the present rows only show them again (ResyncRows).
//
// The fields come from the result recordset's definitions (the flags byte:
// bit 0 visible, bit 4 required, bit 6 unique or, for Booleans, exclusive,
// bit 7 read-only). R fields shown as nested data sets (ObjectView) are
// served by record views (record_view.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/methodviews/mv_data_link.h"
#include "client/methodviews/view_buffer.h"
#include "platform/data/data_set.h"
#include "platform/data/data_source.h"
#include "server/common/recordops/recordset_filter.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

enum class TCacheType : uint8_t { ctNone = 0, ctInvalidade = 1, ctUseCache = 2 };

// Custom data events of method views.
constexpr TDataEvent dePostRecord = 100;
constexpr TDataEvent deRefreshDone = 101;
constexpr TDataEvent deRowsChanged = 110;

// Flag bits of result definitions that views use.
constexpr uint16_t kDefVisible = 0x01;
constexpr uint16_t kDefRequired = 0x10;
constexpr uint16_t kDefExclusive = 0x40;
constexpr uint16_t kDefReadOnly = 0x80;

// The integer field of grouped rows: null on detail rows, the depth on group rows.
constexpr const char* kTreeLevelField = "_level";

class TkuvCustomMethodView : public TDataSet {
 public:
  using TNotifyEvent = std::function<void(TkuvCustomMethodView& sender)>;

  TkuvCustomMethodView();
  ~TkuvCustomMethodView() override;

  // ---- state ----------------------------------------------------------------
  bool ReadOnly = false;
  uint8_t ExecMode = 0;
  bool RaiseErrors = true;
  std::string Description;
  int32_t RowLimit = 0;
  bool TypedRecordsets = false;
  bool SoftUpdates = false;
  TCacheType CacheType = TCacheType::ctNone;
  std::string CacheTag;
  bool RequiredFromDefs = true;
  bool FollowMasterActive = true;
  bool ExecuteEnabled = true;
  bool FirstOnReload = false;
  TNotifyEvent OnRefreshDone;

  uint8_t InterfaceKind() const { return interface_kind_; }
  int32_t CurrentRow() const { return current_row_; }
  bool Executing() const { return executing_; }
  bool Reopened() const { return reopened_; }
  TMVDataLink& MasterLink() { return master_link_; }
  void SetAsyncMode(uint8_t mode) { ExecMode = mode; }

  // ---- virtual operations ------------------------------------------------------
  virtual bool GetDynamic() { return dynamic_; }
  virtual void SetDynamic(bool value) { dynamic_ = value; }
  virtual bool GetHasError();
  virtual std::string GetErrorText();
  // Raises "Constraint error. Field not fount(<name>) in <transaction>".
  virtual Variant GetVariable(const std::string& name);
  virtual void ExecuteDone();
  virtual void Execute();
  // Raises "Circular datalinks are not allowed" when the source's dataset links to this view.
  virtual void SetDataSource(TDataSource* source);
  virtual void SetTransaction(const std::string& name);
  virtual const std::string& GetTransaction() const { return transaction_; }
  virtual bool GetTypedRecordsets() { return TypedRecordsets; }
  virtual void SetClientRecordset(TkuvRecordset*) {}
  virtual TkuvRecordset* GetResultRecordset() { return nullptr; }
  virtual TkuvRecordset* GetParamsRecordset() { return nullptr; }
  virtual void MasterRecordChanged(TMVDataLink&, TField*) {}
  virtual void MasterActivated(TMVDataLink&) {}
  virtual void PostToMaster() {}
  virtual void RefreshView();
  // A view of the lookup transaction for a field; the texts are the key
  // field, display code, display field and data field, which the answer may fill.
  virtual std::unique_ptr<TkuvCustomMethodView> CreateLookupView(const std::string& transaction, std::string& keyField,
                                                                 std::string& displayCode, std::string& displayField,
                                                                 std::string& dataField);

  // ---- operations ---------------------------------------------------------------
  void Reopen();
  // While the view is closed and has no fields: makes fields of the result
  // definitions that stay over opening and closing, so that calculated
  // fields can be added beside them.
  void CreatePersistentFields();
  // While the view is closed: drops its fields and makes them anew as above.
  void RecreatePersistentFields();
  void ClearRows();
  void SortBy(const std::vector<std::string>& fields, bool customCompare);
  void GroupRows(const std::vector<std::string>& fields, bool option);
  // Groups the result on fields[0..depth] in tree form: the detail rows with
  // "_level" null, and above each group's details one row per level with
  // "_level" set to its depth (0 for the outermost field). A depth of -1
  // only drops the grouping.
  void GroupTree(const std::vector<std::string>& fields, int32_t depth);
  void ClearDerived();
  void FilterRows(const std::string& expression, bool restore);
  // The same with a test of each record in place of an expression.
  void FilterRows(const TFilterTest& test, bool restore);
  // Shows the shown recordset's rows again, keeping the current row where it
  // can; false when the view is closed or has no rows to show.
  bool ResyncRows();
  // The derived recordset when there is one, else the result recordset.
  TkuvRecordset* GetRecordset();
  void AssignRecordset(TkuvRecordset* recordset);
  int32_t ResultFieldCount();
  TKUVSymbolDef& ResultSymbolDef(int32_t i);
  std::string ResultSchemaName();
  int32_t ParamCount();
  TKUVSymbolDef& ParamSymbolDef(int32_t i);
  Variant GetParamValue(int32_t index);
  void SetParamValue(int32_t index, const Variant& value);

  // ---- dataset overrides ------------------------------------------------------------
  int32_t RecordCount() override;
  int32_t RecNo() override;
  void SetRecNo(int32_t value) override;
  int32_t CompareBookmarks(const TBookmark& a, const TBookmark& b) override;
  bool CanModify() override { return !ReadOnly; }
  bool Locate(const std::string& keyFields, const Variant& keyValues, uint8_t options) override;
  Variant Lookup(const std::string& keyFields, const Variant& keyValues, const std::string& resultFields) override;
  std::unique_ptr<TStream> CreateBlobStream(TField& field, TBlobStreamMode mode) override;
  bool GetFieldData(TField& field, void* dest) override;
  void SetFieldData(TField& field, const void* source) override;
  const TViewBufferLayout& Layout() const { return layout_; }

 protected:
  TRecBuf AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecBuf& buffer) override;
  TGetResult GetRecord(TRecBuf buffer, TGetMode mode, bool doCheck) override;
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() override;
  void InternalInitFieldDefs() override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalInitRecord(TRecBuf buffer) override;
  void InternalPost() override;
  void InternalDelete() override;
  void InternalCancel() override;
  void InternalEdit() override { UpdateCursorPos(); }
  void InternalAddRecord(TRecBuf, bool) override { Abort(); }
  void InternalSetToRecord(TRecBuf buffer) override;
  void InternalGotoBookmark(const TBookmark& bookmark) override;
  TBookmark GetBookmarkData(TRecBuf buffer) override;
  void SetBookmarkData(TRecBuf buffer, const TBookmark& bookmark) override;
  TBookmarkFlag GetBookmarkFlag(TRecBuf buffer) override;
  void SetBookmarkFlag(TRecBuf buffer, TBookmarkFlag flag) override;
  void SetFilterText(const std::string& text) override;
  void SetFilterEnabled(bool value) override;
  void DoAfterOpen() override;
  // New rows take the default values of the result fields.
  void DoOnNewRecord() override;
  // The before-post checks (before_post_checks.h), then BeforePost.
  void DoBeforePost() override;
  void DoAfterCancel() override;
  void DoAfterInsert() override;
  void DoAfterDelete() override;
  void PrepareInternalCalc(TRecBuf buffer) override;

  // The common steps of Execute (after TkuvMethodView wrote its tags).
  void ExecuteSteps();
  // The parameters the call sends: by default the parameters themselves; a
  // view may send them in another form (it keeps the copy it answers).
  virtual TkuvRecordset& CallParams(TkuvRecordset& params) { return params; }
  void SetInterfaceKind(uint8_t kind) { interface_kind_ = kind; }
  void StoreTransactionName(const std::string& name);
  bool NameUnchanged(const std::string& name) const;

 private:
  void MatchLevelField();
  // Record views (record_view.h) for the nested data-set fields.
  void CreateNestedViews();
  void FreeNestedViews();
  friend class TMVDataLink;
  bool HasResult() { return GetRecordset() != nullptr; }
  TRecBuf ReadBuffer();
  void FillBuffer(TRecBuf buffer, TkuvRecordset& rs);
  // Posting step 3: the buffer's data fields into the recordset's current record.
  void CopyBufferToRecord(TRecBuf buffer, TkuvRecordset& rs);
  void ApplyFieldProperties();
  void ApplyExclusiveRule(TField& field);
  bool KeyMatches(const Variant& key, const Variant& value, uint8_t options);
  std::vector<Variant> KeyList(const Variant& keyValues, size_t count);
  void ApplyDataSetFilter();
  int32_t ResultIndex(const TField& field) const { return field.FieldNo() - 1; }
  int32_t DataOffset(int32_t index) const { return offsets_[static_cast<size_t>(index)]; }
  int32_t StorageSize(int32_t index) const { return sizes_[static_cast<size_t>(index)]; }

  std::string transaction_;
  uint8_t interface_kind_ = 0;
  bool dynamic_ = false;
  int32_t current_row_ = -1;
  bool executing_ = false;
  bool reopened_ = false;
  bool cursor_open_ = false;
  bool exclusive_running_ = false;
  TViewBufferLayout layout_;
  TMVDataLink master_link_{*this};
  std::unique_ptr<TkuvRecordset> derived_;
  std::unique_ptr<TkuvRecordset> scratch_;
  std::vector<std::unique_ptr<TkuvCustomMethodView>> nested_views_;
  // Per result field: offset in the data area and storage size (0: kept in a blob slot).
  std::vector<int32_t> offsets_;
  std::vector<int32_t> sizes_;
};

}  // namespace kuv
