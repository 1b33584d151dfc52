#include "reports/rendering/recordset_join.h"

#include <algorithm>

#include "platform/core/exception.h"
#include "platform/core/large_block_allocator.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/entry/host_interfaces.h"
#include "server/common/recordops/group_key_table.h"
#include "server/common/recordops/record_reader.h"
#include "server/common/recordops/search_key.h"
#include "server/common/recordset/bits.h"
#include "server/common/recordset/record_format.h"
#include "server/common/recordset/record_writer.h"
#include "server/common/recordset/recordset.h"

namespace kuv {
namespace {

struct TJoinColumn {
  TkuvRecordset* Side;
  int32_t Field;
};

// The type a joined column takes: a number with decimals keeps 8 of them, a
// nested rowset becomes a blob, every other type stays (a date and time keeps
// its time). The stored bytes of the source field fit it unchanged.
void SetJoinedType(const TKUVSymbolDef& source, TKUVSymbolDef& column) {
  char letter = source.DataType();
  uint8_t decimals = source.Decimals();
  uint16_t size = source.Size();
  if (letter == kTypeAutoInc) letter = kTypeNumber;
  if (letter == kTypeNumber && decimals > 0) decimals = 8;
  if (letter == kTypeRecord) letter = kTypeBlob;
  if (letter == kTypeBlob) size = 0;
  column.SetDataType(letter);
  column.SetSize(size);
  column.SetDecimals(decimals);
}

std::unique_ptr<TKUVSymbolDefs> JoinSchema(const std::vector<TJoinColumn>& columns) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  std::vector<std::string> names;
  for (const TJoinColumn& c : columns) {
    const TKUVSymbolDef& source = c.Side->FieldDef(c.Field);
    const std::string name = source.Name();
    const auto earlier = std::count_if(names.begin(), names.end(), [&](const std::string& n) { return SameTextAscii(n, name); });
    names.push_back(earlier == 0 ? name : name + "_" + std::to_string(earlier));
    SetJoinedType(source, defs->AddSymbol(names.back()));
  }
  return defs;
}

std::vector<TJoinColumn> JoinColumns(TkuvRecordset& left, TkuvRecordset& right) {
  std::vector<TJoinColumn> columns;
  for (TkuvRecordset* side : {&left, &right})
    for (int32_t i = 0; i < side->FieldCount(); ++i) columns.push_back({side, i});
  return columns;
}

std::vector<int32_t> AllFields(TkuvRecordset& recordset) {
  std::vector<int32_t> fields(static_cast<size_t>(recordset.FieldCount()));
  for (int32_t i = 0; i < recordset.FieldCount(); ++i) fields[static_cast<size_t>(i)] = i;
  return fields;
}

// The join in two passes, each reading its side once in order: the right
// side gives the first record of each key (its nulls and its values in their
// record form) to a table; then each left record finds its key there and the
// joined record is laid out whole from both sides' bytes, which the joined
// columns store unchanged.
class TSideBySideJoin {
 public:
  TSideBySideJoin(TkuvRecordset& left, TkuvRecordset& right, const std::vector<std::string>& leftKeys,
                  const std::vector<std::string>& rightKeys)
      : left_(left), right_(right), right_layout_(SearchKeyLayout(right, rightKeys)),
        left_layout_(SearchKeyLayout(left, leftKeys)), left_count_(left.FieldCount()),
        right_count_(right.FieldCount()) {
    // Keys stored alike on both sides are compared as stored bytes; others
    // through their values, stored as the right side stores them.
    same_storage_ = std::equal(left_layout_.Parts.begin(), left_layout_.Parts.end(), right_layout_.Parts.begin(),
                               [&](const TKeyPart& l, const TKeyPart& r) {
                                 return l.Size == r.Size && l.Text == r.Text &&
                                        StoredLetter(left, l.Field) == StoredLetter(right, r.Field);
                               });
    nulls_.SetSize(left_count_ + right_count_);
  }

  void Run(TkuvRecordset& out, bool matchedOnly) {
    TakeRightSide();
    TRecordReader reader(left_, AllFields(left_));
    TRecordWriter writer(out);
    std::string record;
    for (int32_t position = 0; position < left_.RecordCount(); ++position) {
      reader.Read(position);
      const uint32_t match = Match(reader);
      const bool found = match < right_starts_.size() - 1;
      if (!found && matchedOnly) continue;
      for (int32_t i = 0; i < left_count_; ++i) nulls_.SetBit(i, reader.IsNull(i));
      for (int32_t i = 0; i < right_count_; ++i) nulls_.SetBit(left_count_ + i, !found || RightIsNull(match, i));
      record.clear();
      AppendNullBits(nulls_, record);
      for (int32_t i = 0; i < left_count_; ++i) {
        if (!reader.IsNull(i)) AppendBufferedValue(left_.FieldLayout(i), reader.Stored(i), record);
      }
      if (found) record.append(right_values_, right_starts_[match], right_starts_[match + 1] - right_starts_[match]);
      writer.PostStored(record);
    }
    writer.Flush();
  }

 private:
  static char StoredLetter(TkuvRecordset& recordset, int32_t field) {
    const char letter = recordset.FieldDef(field).DataType();
    return letter == kTypeAutoInc ? kTypeNumber : letter;
  }

  // Keys get ids in the order first seen: those of the right side come first,
  // and each keeps its first record.
  void TakeRightSide() {
    TRecordReader reader(right_, AllFields(right_));
    const auto nullBytes = static_cast<size_t>((right_count_ + 7) / 8);
    const auto records = static_cast<size_t>(right_.RecordCount());
    // Large blocks: those of a join run before serve again, already mapped.
    keys_.Reserve(records, static_cast<size_t>(right_layout_.Length));
    ReserveAtMost(right_values_, static_cast<size_t>(right_.Data().GetSize()));
    ReserveAtMost(right_nulls_, records * nullBytes);
    ReserveAtMost(right_starts_, records + 1);
    right_starts_.push_back(0);
    std::string values;
    for (int32_t position = 0; position < right_.RecordCount(); ++position) {
      reader.Read(position);
      ReaderSearchKey(reader, right_layout_, key_);
      bool added = false;
      keys_.Find(key_, added);
      if (!added) continue;
      right_nulls_.resize(right_nulls_.size() + nullBytes);
      uint8_t* bits = right_nulls_.data() + right_nulls_.size() - nullBytes;
      values.clear();
      for (int32_t i = 0; i < right_count_; ++i) {
        if (reader.IsNull(i)) bits[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
        else AppendBufferedValue(right_.FieldLayout(i), reader.Stored(i), values);
      }
      right_values_.append(values);
      right_starts_.push_back(right_values_.size());
    }
  }

  bool RightIsNull(uint32_t match, int32_t field) const {
    const uint8_t* bits = right_nulls_.data() + match * static_cast<size_t>((right_count_ + 7) / 8);
    return (bits[field / 8] >> (field % 8)) & 1;
  }

  // The id of the left record's key; an id past the right side's for none.
  uint32_t Match(TRecordReader& reader) {
    if (same_storage_) {
      ReaderSearchKey(reader, left_layout_, key_);
    } else {
      values_.resize(left_layout_.Parts.size());
      for (size_t i = 0; i < values_.size(); ++i) values_[i] = reader.Value(left_layout_.Parts[i].Field);
      ValuesSearchKey(right_, right_layout_.Parts, values_, key_);
    }
    return keys_.Lookup(key_);
  }

  TkuvRecordset& left_;
  TkuvRecordset& right_;
  TSearchKeyLayout right_layout_;
  TSearchKeyLayout left_layout_;
  const int32_t left_count_;
  const int32_t right_count_;
  bool same_storage_ = false;
  TGroupKeyTable keys_;
  // Per right key: its record's null bits, and where its values start in
  // right_values_ (one entry more at the end).
  TLargeVector<uint8_t> right_nulls_;
  TLargeVector<size_t> right_starts_;
  TLargeString right_values_;
  TBits nulls_;
  std::vector<Variant> values_;
  std::string key_;
};

}  // namespace

std::unique_ptr<TkuvRecordset> JoinSideBySide(TkuvRecordset& left, TkuvRecordset& right,
                                              const std::vector<std::string>& leftKeys,
                                              const std::vector<std::string>& rightKeys, bool matchedOnly) {
  if (leftKeys.size() != rightKeys.size()) throw Exception(JoinLengthText());
  std::unique_ptr<TkuvRecordset> out = TkuvRecordset::CreateFromStream(std::unique_ptr<TStream>());  // in memory
  out->SetFieldDefs(JoinSchema(JoinColumns(left, right)));
  TSideBySideJoin(left, right, leftKeys, rightKeys).Run(*out, matchedOnly);
  out->First();
  return out;
}

}  // namespace kuv
