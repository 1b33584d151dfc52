#pragma once
// TkuvRecordsetData: the host's rowset interfaces (IkuvData, IkuvWriteData)
// over a recordset, so that a library hands its recordsets to the host and to
// other libraries. Nested-rowset fields come out as further adapters,
// long texts and blobs as stream interfaces, nulls as null values.
//
// Sorting, distinct, locate, filters and joins are the recordset operations
// (server/common/recordops/), reached through the recordset's extension.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/interface.h"
#include "server/common/entry/host_interfaces.h"

namespace kuv {

class TkuvRecordset;
class TKUVSymbolDef;

// The type letter, size and decimals AddField gives a field of a type code:
// 1 text of size (1 to 65535), 3 integer, 5 boolean, 6 floating number, 9
// date, 11 date and time, 15 blob, 16 long text; other codes raise
// UnsupportedFieldTypeText.
void SetAddedFieldType(TKUVSymbolDef& def, int32_t size, int32_t type);

class TkuvRecordsetData : public TInterfacedObject, public IkuvWriteData {
 public:
  // Over a recordset the adapter frees with itself.
  explicit TkuvRecordsetData(std::unique_ptr<TkuvRecordset> recordset);
  // Over a recordset that stays the caller's and must outlive the adapter.
  explicit TkuvRecordsetData(TkuvRecordset& recordset);
  ~TkuvRecordsetData() override;
  KUV_INTERFACED(TkuvRecordsetData, IkuvWriteData, IkuvData)

  TkuvRecordset& Recordset() const { return *recordset_; }

  // IkuvData
  int32_t FieldCount() override;
  // 1 sized text, 3 integer, 5 boolean, 6 floating number or money, 9 date,
  // 11 time or date and time, 15 blob, 16 long text, 29 nested rowset, 0 other letters.
  int32_t FieldType(int32_t index) override;
  IntfPtr<IkuvData> NestedRowset(const std::string& field) override;
  Variant ValueByIndex(int32_t index) override;
  Variant Value(const std::string& field) override;
  std::string FieldText(const std::string& field) override;
  void First() override;
  std::string Position() override;
  void GoTo(const std::string& position) override;
  std::string FieldName(int32_t index) override;
  int32_t FieldIndex(const std::string& field) override;
  bool Eof() override;
  void Next() override;
  int32_t FieldSize(int32_t index) override;
  bool IsNestedRowset(int32_t index) override;

  // IkuvWriteData
  void SetField(const std::string& field, const Variant& value) override;
  void SetFieldByIndex(int32_t index, const Variant& value) override;
  void Append() override;
  void PostEdit() override;
  void Delete() override;
  // Posts the row being appended, else rewrites the current row.
  void Post() override;
  int32_t RowCount() override;
  std::string RowsetName() override;
  // The recordset with its definitions, saved with the flags 0x11.
  std::string AsText() override;
  void Sort(const std::string& fields) override;
  void Distinct(const std::string& fields) override;
  void AppendRows(IkuvData* other) override;
  void Reset() override;
  bool Locate(const std::vector<std::string>& fields, int32_t option, const std::vector<Variant>& values) override;
  void Load(IStream* stream) override;
  // The expression of the filter in force ("" when none).
  std::string Filter() override;
  void SetFilter(const std::string& filter) override;
  // A new rowset: the keys, this rowset's other fields, then the other's;
  // options bit 0 keeps the rows of either side without a match.
  IntfPtr<IkuvWriteData> Join(IkuvData* other, const std::vector<std::string>& left,
                              const std::vector<std::string>& right, int32_t options) override;
  IntfPtr<IkuvWriteData> JoinOnNames(IkuvData* other, const std::vector<std::string>& fields,
                                     int32_t options) override;
  IntfPtr<IkuvWriteData> AppendRowsAndReturn(IkuvData* other) override;
  IntfPtr<IkuvWriteData> SetFilterAndReturn(const std::string& filter) override;
  IntfPtr<IkuvWriteData> SortAndReturn(const std::vector<std::string>& fields) override;
  IntfPtr<IkuvWriteData> DistinctAndReturn(const std::vector<std::string>& fields) override;
  void SortByText(const std::string& fields) override;
  void DistinctByText(const std::string& fields) override;
  // Adds a field after the schema was set; the rows stay.
  void AddField(const std::string& name, const std::string& caption, int32_t size, int32_t type) override;

 private:
  int32_t IndexOrRaise(const std::string& field);

  std::unique_ptr<TkuvRecordset> owned_;
  TkuvRecordset* recordset_;
};

}  // namespace kuv
