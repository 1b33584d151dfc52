/*
 * Puts a vector of values and a row cursor, current_, behind the virtual methods of TDataSet.
 * GetRecord copies a row into a record buffer, field reads and writes touch only that buffer, and
 * InternalPost copies it back, so an edit reaches rows_ on post and not before. Each buffer
 * carries its row number, from which InternalSetToRecord puts the cursor back.
 */
#pragma once
// Tests only: a dataset over rows held in memory, one column of one value
// per row, null where nulls_ marks it; the bookmark is the row number. Edits write back into the row,
// inserts append, deletes erase. Values that are plain bytes read and write
// as the field's data; other kinds override GetFieldData and SetFieldData.
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/data/data_set.h"
#include "platform/data/field_defs.h"

namespace kuv::test {

// The cursor step of GetRecord: current is the row read last (-1 before the
// first, count after the last); it moves to the row to read, which the
// answer grOK allows.
inline TGetResult StepRowCursor(int32_t& current, int32_t count, TGetMode mode) {
  // Without rows the answer is grEOF in each mode, and the cursor stays where it was.
  if (count == 0) return TGetResult::grEOF;
  if (mode == TGetMode::gmNext) {
    // With 3 rows and current at 2, the cursor parks at 3, so a following gmPrior reads row 2
    // again.
    if (current >= count - 1) {
      current = count;
      return TGetResult::grEOF;
    }
    ++current;
  } else if (mode == TGetMode::gmPrior) {
    if (current <= 0) {
      current = -1;
      return TGetResult::grBOF;
    }
    --current;
  } else if (current < 0 || current >= count) {
    // Reading the current row needs the cursor on a row, not parked at either end.
    return TGetResult::grError;
  }
  return TGetResult::grOK;
}

template <class TValue>
class TMemoryDataSet : public TDataSet {
 public:
  // A TRecBuf is a pointer to this struct, cast back by Of. Row stays -1 until a row is read, so
  // RecNo gives 0 for a new record.
  struct TRowBuffer {
    TValue Value{};
    bool IsNull = true;
    int32_t Row = -1;
    TBookmarkFlag Flag = TBookmarkFlag::bfInserted;
    // Sixteen bytes hold the calculated and lookup fields of one record together.
    uint8_t Calc[16]{};
  };

  TMemoryDataSet(std::vector<TValue> rows, TFieldDef column) : rows_(std::move(rows)), column_(std::move(column)) {}
  // Closes here because after this destructor virtual calls no longer reach this class's
  // overrides, such as InternalClose.
  ~TMemoryDataSet() override { Close(); }
  std::vector<TValue> rows_;
  std::vector<bool> nulls_;  // rows past its end are not null
  int32_t current_ = -1;
  int32_t reads_ = 0;  // records fetched from the rows

  int32_t RecordCount() override { return static_cast<int32_t>(rows_.size()); }
  int32_t RecNo() override { return BufferedRecords() ? Of(ActiveBuffer()).Row + 1 : 0; }

 protected:
  static TRowBuffer& Of(TRecBuf b) { return *reinterpret_cast<TRowBuffer*>(b); }
  TRecBuf AllocRecordBuffer() override { return reinterpret_cast<TRecBuf>(new TRowBuffer{}); }
  void FreeRecordBuffer(TRecBuf& b) override {
    delete reinterpret_cast<TRowBuffer*>(b);
    b = nullptr;
  }
  TGetResult GetRecord(TRecBuf buffer, TGetMode mode, bool) override {
    TGetResult result = StepRowCursor(current_, RecordCount(), mode);
    if (result != TGetResult::grOK) return result;
    ++reads_;
    TRowBuffer& row = Of(buffer);
    // Clears what the buffer held before, including the calculated bytes of another row.
    row = TRowBuffer{};
    row.Value = rows_[static_cast<size_t>(current_)];
    row.IsNull = IsNullRow(current_);
    row.Row = current_;
    row.Flag = TBookmarkFlag::bfCurrent;
    // Comes last, since a calculation may read the value and null mark set above.
    CalculateFields(buffer);
    return TGetResult::grOK;
  }
  void InternalOpen() override {
    current_ = -1;
    // Added only once, so opening again does not repeat the column.
    if (FieldDefs().Count() == 0) FieldDefs().Add(column_);
    if (DefaultFields()) CreateFields();
    BindFields();
    open_ = true;
    BookmarkSize = 4;
  }
  void InternalClose() override {
    if (DefaultFields()) DestroyFields();
    open_ = false;
  }
  bool IsCursorOpen() override { return open_; }
  // One step before the first row, so the next gmNext reads row 0; InternalLast mirrors this with
  // the row count and gmPrior.
  void InternalFirst() override { current_ = -1; }
  void InternalLast() override { current_ = RecordCount(); }
  void InternalInitRecord(TRecBuf b) override { Of(b) = TRowBuffer{}; }
  void InternalPost() override {
    const TRowBuffer& b = Of(ActiveBuffer());
    // Any state but dsEdit appends at the end, wherever the cursor stood, and moves the cursor to
    // the new row.
    if (State() != TDataSetState::dsEdit) {
      rows_.emplace_back();
      current_ = RecordCount() - 1;
    }
    rows_[static_cast<size_t>(current_)] = b.Value;
    // nulls_ may be shorter than rows_; growing it marks the added rows as not null and makes the
    // index below valid.
    nulls_.resize(rows_.size());
    nulls_[static_cast<size_t>(current_)] = b.IsNull;
  }
  void InternalDelete() override {
    rows_.erase(rows_.begin() + current_);
    if (static_cast<size_t>(current_) < nulls_.size()) nulls_.erase(nulls_.begin() + current_);
    // After the last row is deleted the cursor moves to the new last one, or to -1 when none is
    // left.
    if (current_ >= RecordCount()) current_ = RecordCount() - 1;
  }
  void InternalAddRecord(TRecBuf, bool) override { Abort(); }
  void InternalSetToRecord(TRecBuf b) override { current_ = Of(b).Row; }
  void InternalGotoBookmark(const TBookmark& bm) override { std::memcpy(&current_, bm.data(), 4); }
  TBookmark GetBookmarkData(TRecBuf b) override { return TBookmark(reinterpret_cast<const char*>(&Of(b).Row), 4); }
  void SetBookmarkData(TRecBuf b, const TBookmark& bm) override { std::memcpy(&Of(b).Row, bm.data(), 4); }
  TBookmarkFlag GetBookmarkFlag(TRecBuf b) override { return Of(b).Flag; }
  void SetBookmarkFlag(TRecBuf b, TBookmarkFlag f) override { Of(b).Flag = f; }
  bool GetFieldData(TField& field, void* dest) override {
    // While fields are calculated, the record worked on is the calculation buffer, not the active
    // one.
    bool calc = State() == TDataSetState::dsCalcFields;
    TRecBuf b = calc ? CalcBuffer() : ActiveBuffer();
    if (!b || (!calc && BufferedRecords() == 0 && State() != TDataSetState::dsInsert)) return false;
    // Tested before the row's null mark, so a calculated field can have a value in a null row.
    if (field.Calculated()) return ReadCalcField(Of(b).Calc, field, dest);
    if (Of(b).IsNull) return false;
    if constexpr (std::is_trivially_copyable_v<TValue>) {
      // Copies sizeof(TValue) bytes, so TValue must be as long as the column's DataSize.
      if (dest) std::memcpy(dest, &Of(b).Value, sizeof(TValue));
    }
    return true;
  }
  void SetFieldData(TField& field, const void* source) override {
    if (State() == TDataSetState::dsCalcFields) {
      // Calculated values need no edit mode and report no change.
      WriteCalcField(Of(CalcBuffer()).Calc, field, source);
      return;
    }
    CheckEditMode();
    TRowBuffer& b = Of(ActiveBuffer());
    b.IsNull = source == nullptr;
    if constexpr (std::is_trivially_copyable_v<TValue>) {
      if (source) std::memcpy(&b.Value, source, sizeof(TValue));
    }
    DataChanged(field);
  }

 private:
  bool IsNullRow(int32_t row) const { return static_cast<size_t>(row) < nulls_.size() && nulls_[static_cast<size_t>(row)]; }
  TFieldDef column_;
  bool open_ = false;
};

}  // namespace kuv::test
