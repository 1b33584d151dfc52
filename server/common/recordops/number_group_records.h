#pragma once
// TNumberGroupRecords: the result records of the grouping by one numeric key,
// laid out straight from each group's key and running state in their stored
// form, and handed to the record writer whole. The plan of each field (where
// its bytes come from and how they are encoded) is made once: a record then
// costs a copy of its null bits and one store per value, where going through
// the record buffer form costs a conversion and an append per field. Values
// the plan cannot store as they are (a count into a text field, a fraction
// into an integer field) go through the field's writer, as the record
// buffer would have them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "server/common/recordops/group_columns.h"
#include "server/common/recordops/number_group_state.h"

namespace kuv {

class TkuvRecordset;
class TRecordWriter;

// Appends the number in the record buffer form of the recordset's field: a
// field of doubles takes its bytes as they are.
void AppendNumberBytes(TkuvRecordset& recordset, int32_t field, int32_t number, std::string& out);
void AppendNumberBytes(TkuvRecordset& recordset, int32_t field, double number, std::string& out);

class TNumberGroupRecords {
 public:
  // What a result field takes.
  struct TCell {
    enum TTakes { Nothing, KeyBytes, Running, Constant } Takes = Nothing;
    size_t Aggregate = 0;        // Running: its place among the state's aggregates
    TGroupKind Kind = gkSum;     // Running: the aggregate's kind
    std::string Bytes;           // Constant: the value in its record buffer form
  };

  // cells: one per field of result.
  TNumberGroupRecords(TkuvRecordset& result, const std::vector<TCell>& cells, const TNumberGroupState& layout);

  // Adds the record of the group of state, whose key its records store as
  // stored (the key's bytes in the word's first bytes, zeros after them),
  // null for the null key.
  void Write(TRecordWriter& writer, const uint8_t* state, uint64_t stored, bool nullKey);

  // The bytes of a record whose values are all stored as they are.
  size_t RecordBytes() const { return record_bytes_; }

 private:
  enum class TEncoding { Copy, Double, Integer, Written };
  struct TStep {
    TCell::TTakes Takes;
    TEncoding Encoding;
    int32_t Field;
    size_t Aggregate;
    TGroupKind Kind;
    uint32_t Bytes;        // the value's stored size, but for Written
    std::string Constant;  // Constant: the stored bytes
  };
  // The value of a Running step, and whether it stores as the step says; a
  // value that does not is written by the field's writer into written_.
  bool Stores(const TStep& step, const uint8_t* state, double& number);

  TkuvRecordset& result_;
  const TNumberGroupState& layout_;
  std::vector<TStep> steps_;
  // The null bits' byte count and bits of a record whose steps all have
  // values: the fields no step writes are null.
  std::string null_bits_;
  size_t record_bytes_ = 0;
  std::string record_;
  // A value that goes through the field's writer: in the record buffer
  // form, then stored.
  std::string buffered_;
  std::string written_;
};

}  // namespace kuv
