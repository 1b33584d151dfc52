#include "server/common/recordops/merge_join.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <span>

#include "platform/core/large_block_allocator.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/distinct_column_names.h"
#include "server/common/defs/field_type.h"
#include "server/common/recordops/fixed_field_rows.h"
#include "server/common/recordops/fixed_join_record.h"
#include "server/common/recordops/fixed_join_rows.h"
#include "server/common/recordops/hash_mix.h"
#include "server/common/recordops/key_order_rows.h"
#include "server/common/recordops/key_sorted_rows.h"
#include "server/common/recordops/number_order.h"
#include "server/common/recordops/rank_placement.h"
#include "server/common/recordops/record_reader.h"
#include "server/common/recordops/variant_comparers.h"
#include "server/common/recordset/field_codec.h"
#include "server/common/recordset/record_format.h"
#include "server/common/recordset/record_writer.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {
std::atomic<size_t> one_pass_least{kLargeBlockBytes};
std::atomic<size_t> one_pass_most{kRetainedBlockBytes};
std::atomic<bool> places_by_ranks{true};

// The number whose NumberOrderBits are bits (not a null's).
double NumberOfOrderBits(uint64_t bits) {
  constexpr uint64_t kSign = uint64_t{1} << 63;
  return std::bit_cast<double>((bits & kSign) != 0 ? bits & ~kSign : ~bits);
}

// The codes of an integer field's keys, exact without a double on the
// way: an int32's distance above INT32_MIN plus 1 (0 is a null's), with the
// least and greatest keys coded.
struct TIntegerCodes {
  int64_t Least = INT64_MAX;
  int64_t Most = INT64_MIN;
  uint64_t Code(int32_t key) {
    Least = std::min<int64_t>(Least, key);
    Most = std::max<int64_t>(Most, key);
    return static_cast<uint64_t>(int64_t{key} - INT32_MIN) + 1;
  }
  // What a key's code is less than its distance from Least plus 1.
  uint64_t Less() const { return static_cast<uint64_t>(Least - INT32_MIN); }
};

// A pass over one side's records: each record's fields where they lie in the
// data when the reader scans (nothing is copied), else through the reader.
class TSideReader {
 public:
  TSideReader(TkuvRecordset& source, const std::vector<int32_t>& fields) : source_(source), reader_(source, fields) {
    if (source.FieldCount() > 0) layouts_ = {&source.FieldLayout(0), static_cast<size_t>(source.FieldCount())};
  }
  void Read(uint32_t record) {
    if (reader_.Scans()) located_ = reader_.Locate(static_cast<int32_t>(record));
    else reader_.Read(static_cast<int32_t>(record));
  }
  bool IsNull(int32_t field) { return reader_.Scans() ? !located_[field].Data : reader_.IsNull(field); }
  // The field's stored bytes (a text's characters, with a NUL after them
  // when read through the reader); empty when null.
  std::string_view Bytes(int32_t field) {
    if (!reader_.Scans()) return reader_.Stored(field);
    const TStoredField& at = located_[field];
    return {reinterpret_cast<const char*>(at.Data), static_cast<size_t>(at.Size)};
  }
  double Number(int32_t field) {
    if (!reader_.Scans()) return reader_.Number(field);
    const TStoredField& at = located_[field];
    TValueKind kind = layouts_[static_cast<size_t>(field)].Kind;
    if ((kind == TValueKind::Integer && at.Size >= 4) || (IsNumberKind(kind) && at.Size >= 8)) {
      return StoredNumber(kind, at.Data);
    }
    return Value(field).ToDouble();
  }
  // Unassigned when null.
  Variant Value(int32_t field) {
    if (!reader_.Scans()) return reader_.Value(field);
    return IsNull(field) ? Variant() : source_.DataToVariant(Bytes(field), field);
  }

 private:
  TkuvRecordset& source_;
  TRecordReader reader_;
  // The source's field layouts, looked at for every number read.
  std::span<const TFieldLayout> layouts_;
  std::span<const TStoredField> located_;
};

struct TJoinColumn {
  // 0 left, 1 right.
  int32_t Side;
  int32_t Field;
  // Fields of the same name on each side, -1 when absent.
  int32_t InLeft;
  int32_t InRight;
};

class TMergeJoin {
 public:
  TMergeJoin(TkuvRecordset& target, TkuvRecordset& left, TkuvRecordset& right)
      : target_(target), sides_{&left, &right} {}

  void AddColumn(int32_t side, const std::string& name);
  const TKUVSymbolDef& FieldDefOf(const TJoinColumn& column) const { return sides_[column.Side]->FieldDef(column.Field); }
  void FindColumn(const std::string& name);
  void BuildSchema();
  void Run(const std::vector<std::string>& keys, bool untilBothEnd);

 private:
  // The first key of a record beside its number, in key order: most
  // comparisons are settled here, in one block of memory.
  struct TEntry {
    double First;
    uint32_t Record;
    uint8_t Null;
  };
  // A side's records as read in index order, in two passes: their keys (and
  // the length of each one's row), then, once the keys are sorted, the
  // values the columns take from them. Order holds the records in key order
  // and At is the position in it. The rows are put near their places in key
  // order as they are read, in room made once, so they are never held
  // twice. A column whose field is laid out as the target's keeps its
  // stored bytes, copied as they are; any other keeps its value.
  struct TSide {
    static constexpr uint32_t kNoBytes = UINT32_MAX;
    size_t KeyCount = 0;
    size_t ValueCount = 0;
    // Not kept when the first key alone decides (one numeric key).
    std::vector<Variant> Keys;
    // The keys as doubles, where the key compares as a number and is not
    // null; not kept when the first key alone decides (Order has it).
    TLargeVector<double> Numbers;
    std::vector<bool> Raw;
    // Some column is not raw: Values is kept.
    bool AnyValue = false;
    // Per record, by its place in key order, its raw columns one after the
    // other, each as a uint32 length (kNoBytes when null) and the bytes.
    TKeyOrderRows Rows;
    // Per record (in index order) and column; only kept when a column is not raw.
    std::vector<Variant> Values;
    TLargeVector<TEntry> Order;
    // The least and greatest first keys that are not null, and whether each
    // is a whole number (then the sort takes their distance from the least,
    // whose few bytes that vary are all it passes over).
    double Least = std::numeric_limits<double>::infinity();
    double Most = -std::numeric_limits<double>::infinity();
    bool Whole = true;
    // Every first key not null is whole, and within 2^53 of the others (so
    // that its distance from Least is exact as a double).
    bool WholeKeys() const { return Whole && Least <= Most && Most - Least < 0x1p53; }
    size_t At = 0;
    // One number key and fixed rows: the rows in key order behind their
    // keys' codes, in place of Order and Rows.
    std::optional<TKeySortedRows> Sorted;
    // Sorted's codes are whole numbers' distances from Least plus 1 (0 is a
    // null's): few bits, that place most rows straight into their place in
    // key order. Else they are the numbers' NumberOrderBits.
    bool ByDistance = false;
    // Some fixed row may have a null (false once every row is known to be
    // copied whole by runs).
    bool NullRows = true;
    size_t Count() const { return Sorted ? Sorted->Count() : Order.size(); }
    bool AtEnd() const { return At >= Count(); }
    // The entry of the record at place at in key order (with Sorted, its
    // place stands for its record).
    TEntry Entry(size_t at) const {
      if (!Sorted) return Order[at];
      uint64_t code = Sorted->Code(at);
      bool null = code == kNullNumberBits;
      double number = ByDistance ? Least + static_cast<double>(code - 1) : NumberOfOrderBits(code);
      return {null ? 0.0 : number, static_cast<uint32_t>(at), static_cast<uint8_t>(null)};
    }
    // The row of the record at place at in key order, when the rows are fixed.
    const char* FixedRow(size_t at) const { return Sorted ? Sorted->Row(at) : Rows.Row(at); }
    const char* FixedRow() const { return FixedRow(At); }
    uint32_t Record() const { return Order[At].Record; }
    const Variant& Value(size_t column) const { return Values[Record() * ValueCount + column]; }
    // The current record's raw columns where its row holds them (no Data
    // where a column is null), in one walk over the row.
    void Walk(std::vector<TStoredField>& out) const {
      const char* at = Rows.Row(At);
      for (size_t c = 0; c < ValueCount; ++c) {
        uint32_t length;
        std::memcpy(&length, at, sizeof length);
        at += sizeof length;
        if (length == kNoBytes) {
          out[c] = {};
          continue;
        }
        out[c] = {reinterpret_cast<const uint8_t*>(at), static_cast<int32_t>(length)};
        at += length;
      }
    }
  };
  // The field each column takes from the side and whether its bytes are
  // kept as they are (Raw).
  void PlanSide(int32_t side);
  // Every column raw on both sides and of a fixed size in the target, which
  // takes stored records: the rows are kept as TFixedJoinRows.
  void PlanFixedRows();
  // The comparers of the keys (by the right's fields) and what settles them.
  void PlanKeys(const std::vector<std::string>& keys);
  // The side's keys and rows, its records put in key order.
  void ReadSide(int32_t side, const std::vector<std::string>& keys);
  // Whether the side's records are put in key order by the other side's
  // ranks (PlaceByRanks) rather than sorted: with keys compared as values
  // (not settled by one number), a side with more records than the other,
  // which is read first, and no key a NaN (which compares as no order).
  bool PlacesByRanks(int32_t side) const;
  // A hash of the record's keys, equal for keys that compare equal.
  uint64_t KeyHash(const TSide& side, uint32_t record) const;
  // Keeps Least, Most and Whole of the side's first keys.
  static void NoteKey(TSide& read, double key) {
    read.Least = std::min(read.Least, key);
    read.Most = std::max(read.Most, key);
    read.Whole = read.Whole && std::floor(key) == key;
  }
  // The same for one number key and fixed rows (TSide::Sorted): the keys,
  // then each row put in its place. The rows are read with the keys and held
  // in index order meanwhile when ReadsSortedRowsOnce, else read in a second
  // pass over the side (a large side is read twice rather than held twice).
  void ReadSortedRows(int32_t side, int32_t keyField);
  // Its pass over the keys: their codes in codes (in index order), each
  // record's row into held when there is one; answers the codes' width.
  // Keys that are whole numbers are coded by their distance from the
  // least (TSide::ByDistance): an integer field's codes are left as read,
  // each that distance once less by less (TKeySortedRows takes them so).
  int ReadKeyCodes(int32_t side, int32_t keyField, TRadixBuffer* held, TLargeVector<uint64_t>& codes, uint64_t& less);
  // The copies that make the side's row from where a record's values lie
  // (placed, of the fields read, in their order; none when they are not
  // served).
  std::optional<TByteRuns> RunsOf(int32_t side, const TFixedFieldRows& placed, const std::vector<int32_t>& read) const;
  // Writes the side's row at at: copied by runs from where the record's
  // values lie (values), else field by field through the reader. Answers
  // whether it was copied by runs (then none of its columns is null).
  // Inlined: a pass calls it for every record, and most are copied by runs.
  [[gnu::always_inline]] bool WriteSortedRow(int32_t side, TSideReader& reader, const std::optional<TByteRuns>& runs,
                                             const char* values, char* at) const {
    if (!values || !runs) return WriteRowByFields(side, reader, at);
    fixed_[side]->WriteRow(at, values, *runs);
    return true;
  }
  // The same field by field; answers false.
  bool WriteRowByFields(int32_t side, TSideReader& reader, char* at) const;
  // The side's fields its columns take (those it has), in column order.
  std::vector<int32_t> KeptFields(int32_t side) const {
    std::vector<int32_t> kept;
    std::copy_if(fields_[side].begin(), fields_[side].end(), std::back_inserter(kept), [](int32_t f) { return f >= 0; });
    return kept;
  }
  // Whether count rows of rowBytes are within SetMergeJoinOnePassBytes.
  static bool ReadsSortedRowsOnce(size_t count, size_t rowBytes);
  // A pass over the side's keys: Order (in index order) and what compares them.
  // Answers the bytes each record's row takes, by record.
  TLargeVector<uint32_t> ReadKeys(int32_t side, const std::vector<int32_t>& keyFields);
  // The room of the rows, from their lengths; answers each record's place
  // in key order, by record.
  static TLargeVector<uint32_t> PlaceRows(TSide& read, TLargeVector<uint32_t> lengths);
  // The bytes of the column i (of field) that the row keeps; none when the
  // column keeps no bytes (not raw) or is null. Inlined: it runs for every
  // column of every record, twice.
  [[gnu::always_inline]] static std::optional<std::string_view> RawBytes(const TSide& read, TSideReader& reader, size_t i, int32_t field);
  // The field's stored bytes; none when there is no field or it is null.
  [[gnu::always_inline]] static std::optional<std::string_view> FieldBytes(TSideReader& reader, int32_t field);
  // Writes the record's row from at on; answers where it ends.
  static char* ReadValues(TSide& read, TSideReader& reader, const std::vector<int32_t>& fields, char* at);
  void SortSide(TSide& read);
  // Two records' keys, of sides a and b, by the comparers.
  int32_t Compare(const TSide& a, uint32_t recordA, const TSide& b, uint32_t recordB) const;
  // By the entries' first keys when they are numbers, then by Compare.
  // Inlined: the merge asks it twice for every record written.
  [[gnu::always_inline]] int32_t CompareEntries(const TSide& a, const TEntry& x, const TSide& b, const TEntry& y) const;
  // Where the side's records of the left entry key end (the first not of
  // its key), from from on, a record of the key. The records after one of
  // the key's with its code are of the key, found without a comparison;
  // where codes are whole numbers' distances, the next code is another key.
  size_t EndOfKey(const TSide& read, size_t from, const TEntry& key) const {
    if (!read.Sorted) {
      size_t end = from + 1;
      while (end < read.Count() && CompareEntries(read, read.Entry(end), read_[0], key) == 0) ++end;
      return end;
    }
    size_t end = read.Sorted->EndOfCode(from);
    if (read.ByDistance) return end;
    while (end < read.Count() && CompareEntries(read, read.Entry(end), read_[0], key) == 0) {
      end = read.Sorted->EndOfCode(end);
    }
    return end;
  }
  int32_t CompareAt(int32_t side, const TSide& other, const TEntry& entry) const {
    return CompareEntries(read_[side], read_[side].Entry(read_[side].At), other, entry);
  }
  bool by_number_ = false;
  // One numeric key: the entries' first keys settle every comparison.
  bool first_decides_ = false;
  // The side read first, whose ranks may place the other's records.
  int32_t read_first_ = 1;
  // The column's value from a side's current record (its own field with
  // alone, else the column's field when the column is that side's).
  // What column i takes for a record: nothing (null), a value to encode, or
  // stored bytes (HasBytes).
  struct TColumnValue {
    const Variant* Value = nullptr;
    std::string_view Bytes;
    bool HasBytes = false;
  };
  // After WalkRows.
  TColumnValue ValueOf(size_t i, bool joined, int32_t side) const;
  // The raw columns of the current records that the record written takes.
  void WalkRows(bool joined, int32_t side);
  // Writes a record: joined takes each column from its own side's current
  // record, else every column from side's (by the field of its name).
  void Write(bool joined, int32_t side);
  // The same from rows kept as TFixedJoinRows, copied into the stored
  // record as they are.
  void WriteFixed(bool joined, int32_t side);
  // Each left record from leftFrom to leftTo joined with each right record
  // from rightFrom to rightTo.
  void WriteFixedPairs(size_t leftFrom, size_t leftTo, size_t rightFrom, size_t rightTo);
  // Whether no row of the side's records from from to to has a null.
  bool WholeRows(int32_t side, size_t from, size_t to) const;
  // The same where no row has a null: the records are all of one length,
  // laid out in rooms of at most kPairsPerRoom of them, each ended at once
  // (WritePairsInRoom).
  void WriteWholePairs(size_t leftFrom, size_t leftTo, size_t rightFrom, size_t rightTo);
  void WritePairsInRoom(size_t leftFrom, size_t leftTo, size_t rightFrom, size_t rightTo);
  // Lays out those pairs from at on, in room the writer gave.
  void LayPairs(char* at, size_t leftFrom, size_t leftTo, size_t rightFrom, size_t rightTo) const;
  // The pairs of several keys laid out in one room of the writer and ended
  // at once: a key of a few pairs then costs no room of its own.
  class TPairRoom {
   public:
    TPairRoom(TRecordWriter& writer, const TFixedJoinRecord& plan) : writer_(writer), plan_(plan) {}
    // Where count more pairs go; null when they are more than a room holds
    // (the room taken so far is ended first when they do not fit in it).
    char* Take(size_t count) {
      if (taken_ + count > kPairsPerRoom) End();
      if (count > kPairsPerRoom) return nullptr;
      if (taken_ == 0) room_ = writer_.StoredRoom((kPairsPerRoom - 1) * plan_.Bytes() + plan_.RoomBytes());
      char* at = room_ + taken_ * plan_.Bytes();
      taken_ += count;
      return at;
    }
    // Ends the pairs taken; before anything else is written.
    void End() {
      if (taken_ != 0) writer_.EndStoredRun(taken_, plan_.Bytes());
      taken_ = 0;
    }

   private:
    TRecordWriter& writer_;
    const TFixedJoinRecord& plan_;
    char* room_ = nullptr;
    size_t taken_ = 0;
  };
  // Calls use(rowOf), rowOf(i) the fixed row of the side's record at place
  // from + i: found by a stride where the rows lie one after the other.
  template <class Use>
  static void WithRows(const TSide& side, size_t from, Use use) {
    if (side.Sorted) {
      const char* first = side.Sorted->Row(from);
      const size_t stride = side.Sorted->Stride();
      return use([first, stride](size_t i) { return first + i * stride; });
    }
    use([&side, from](size_t i) { return side.Rows.Row(from + i); });
  }
  static constexpr size_t kPairsPerRoom = 4096;
  // The same field by field, for a target that sees each field it is given.
  void WriteThroughFields(bool joined, int32_t side);
  // The value in value_bytes_ as the record buffer holds it; false when it
  // stores as null.
  bool EncodeValue(int32_t field, const Variant& value);
  void RunByPosition(bool untilBothEnd);
  // Both sides in key order, side by side.
  void Merge(bool untilBothEnd);
  // Whether both sides hold their rows, none with a null, in the order of
  // codes that are their keys' distances from the least key: the merge then
  // walks the codes (MergeByCodes).
  bool MergesByCodes() const;
  // Merge over the codes: a key's records on each side are the run of its
  // code, and keys compare as the codes moved by their side's least key.
  void MergeByCodes(bool untilBothEnd);

  TkuvRecordset& target_;
  TkuvRecordset* sides_[2];
  std::vector<TJoinColumn> columns_;
  // The target's layouts of the columns, looked at for every record written.
  std::span<const TFieldLayout> target_layouts_;
  std::unique_ptr<TRecordWriter> writer_;
  // A column of an `N` field with no source record takes 0.
  const Variant zero_{0};
  // The null bits of a record whose fields are all null, the start of each
  // record written.
  std::string all_null_;
  std::string record_;
  std::string value_bytes_;
  // Per side, its current record's raw columns (WalkRows).
  std::vector<TStoredField> walked_[2];
  // Per side, the field each column takes from it (-1 when it has none).
  std::vector<int32_t> fields_[2];
  // Per side, its rows when every column is fixed (both sides or neither).
  std::optional<TFixedJoinRows> fixed_[2];
  bool Fixed() const { return fixed_[0].has_value(); }
  // What WriteFixed looks at per column: its side, whether each side has a
  // field for it, and the bytes of 0 where it takes 0 with no source record
  // (none for a column that is null then).
  struct TFixedColumn {
    int32_t Side;
    bool Has[2];
    const char* Zero;
  };
  std::vector<TFixedColumn> fixed_columns_;
  // The records WriteFixed writes from rows without nulls: from both sides,
  // and from each side alone.
  std::optional<TFixedJoinRecord> joined_record_;
  std::vector<TFixedJoinRecord> alone_records_;
  std::vector<std::string> zero_bytes_;
  // The room WriteFixed lays a record out in: its most bytes, and at least null_words_.
  size_t fixed_record_bytes_ = 0;
  // all_null_ and zeros up to a whole number of words: the start of each
  // record WriteFixed lays out, which its values then overwrite.
  std::string null_words_;
  std::vector<TVariantComparer> comparers_;
  std::vector<bool> numeric_;
  TSide read_[2];
};

void TMergeJoin::AddColumn(int32_t side, const std::string& name) {
  TkuvRecordset& source = *sides_[side];
  TJoinColumn column{side, source.FieldIndex(name), sides_[0]->FieldIndex(name), sides_[1]->FieldIndex(name)};
  const TKUVSymbolDef& def = source.FieldDef(column.Field);
  char letter = def.DataType();
  if (def.Size() == 0 && (letter == kTypeText || letter == kTypeBlob || letter == kTypeRecord)) source.SetEagerBlobs(true);
  columns_.push_back(column);
}

void TMergeJoin::FindColumn(const std::string& name) {
  size_t dot = name.find('.');
  if (dot != std::string::npos) {
    int32_t side = -1;
    try {
      side = std::stoi(name.substr(0, dot));
    } catch (const std::exception&) {
    }
    std::string field = name.substr(dot + 1);
    if ((side == 0 || side == 1) && sides_[side]->FieldIndex(field) >= 0) return AddColumn(side, field);
  } else {
    if (sides_[0]->FieldIndex(name) >= 0) return AddColumn(0, name);
    if (sides_[1]->FieldIndex(name) >= 0) return AddColumn(1, name);
  }
  throw EkuvRecordsetError("Error in MergeJoin. Field " + name + " not found");
}

void TMergeJoin::BuildSchema() {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  std::vector<std::string> sourceNames;
  for (const auto& column : columns_) sourceNames.push_back(FieldDefOf(column).Name());
  const std::vector<std::string> names = DistinctColumnNames(sourceNames);
  for (size_t c = 0; c < columns_.size(); ++c) defs->AddSymbol(names[c]).AssignFrom(FieldDefOf(columns_[c]), false);
  if (TKUVSymbolDefs* previous = target_.Schema()) {
    for (int i = 0; i < previous->Count(); ++i) {
      const TKUVSymbolDef& def = previous->GetItem(i);
      int at = defs->IndexOf(def.Name());
      (at >= 0 ? defs->GetItem(at) : defs->AddSymbol(def.Name())).AssignFrom(def, false);
    }
  }
  target_.SetFieldDefs(std::move(defs));
}

int32_t TMergeJoin::Compare(const TSide& a, uint32_t recordA, const TSide& b, uint32_t recordB) const {
  for (size_t k = 0; k < comparers_.size(); ++k) {
    const Variant& x = a.Keys[recordA * a.KeyCount + k];
    const Variant& y = b.Keys[recordB * b.KeyCount + k];
    bool noX = x.IsEmpty() || x.IsNull();
    bool noY = y.IsEmpty() || y.IsNull();
    if (noX || noY) {
      if (noX && noY) continue;
      return noY ? 1 : -1;
    }
    int32_t c;
    if (numeric_[k]) {
      double p = a.Numbers[recordA * a.KeyCount + k];
      double q = b.Numbers[recordB * b.KeyCount + k];
      c = p < q ? -1 : (q < p ? 1 : 0);
    } else {
      c = comparers_[k](x, y);
    }
    if (c != 0) return c;
  }
  return 0;
}

void TMergeJoin::PlanKeys(const std::vector<std::string>& keys) {
  TkuvRecordset& right = *sides_[1];
  for (const std::string& key : keys) {
    comparers_.push_back(VariantComparerOf(right.FieldDef(right.FieldIndex(key)).DataType()));
    numeric_.push_back(comparers_.back() == VariantComparerOf(kTypeNumber));
  }
  by_number_ = !comparers_.empty() && numeric_[0];
  first_decides_ = by_number_ && comparers_.size() == 1;
  // The smaller side first when the larger may be placed by its ranks.
  const bool smallerLeft = sides_[0]->RecordCount() < sides_[1]->RecordCount();
  const bool ranks = !keys.empty() && !first_decides_ && places_by_ranks.load(std::memory_order_relaxed);
  read_first_ = ranks && smallerLeft ? 0 : 1;
}

bool TMergeJoin::PlacesByRanks(int32_t side) const {
  const TSide& read = read_[side];
  const TSide& other = read_[1 - side];
  auto noNaN = [](const TSide& s) {
    return std::none_of(s.Numbers.begin(), s.Numbers.end(), [](double d) { return std::isnan(d); });
  };
  return side != read_first_ && read.KeyCount > 0 && !first_decides_ &&
         places_by_ranks.load(std::memory_order_relaxed) && read.Order.size() > other.Order.size() && noNaN(read) &&
         noNaN(other);
}

uint64_t TMergeJoin::KeyHash(const TSide& side, uint32_t record) const {
  static const TVariantComparer booleans = VariantComparerOf(kTypeBoolean);
  uint64_t h = 0;
  for (size_t k = 0; k < comparers_.size(); ++k) {
    const Variant& value = side.Keys[record * side.KeyCount + k];
    uint64_t part;
    if (value.IsEmpty() || value.IsNull()) {
      part = 0;
    } else if (numeric_[k]) {
      // 0 and -0 compare equal.
      double number = side.Numbers[record * side.KeyCount + k];
      part = number == 0 ? 1 : std::bit_cast<uint64_t>(number);
    } else if (comparers_[k] == booleans) {
      part = value.ToBool() ? 2 : 1;
    } else {
      part = std::hash<std::string>{}(value.ToString());
    }
    h = MixedBits(h + part);
  }
  return h;
}

void TMergeJoin::ReadSide(int32_t side, const std::vector<std::string>& keys) {
  TkuvRecordset& source = *sides_[side];
  std::vector<int32_t> keyFields;
  for (const std::string& key : keys) keyFields.push_back(source.FieldIndex(key));
  const std::vector<int32_t>& fields = fields_[side];
  TSide& read = read_[side];
  read.KeyCount = keyFields.size();
  source.First();
  if (Fixed() && first_decides_ && TKeySortedRows::Fits(fixed_[side]->RowBytes())) return ReadSortedRows(side, keyFields[0]);
  auto count = static_cast<uint32_t>(source.RecordCount());
  TLargeVector<uint32_t> lengths = ReadKeys(side, keyFields);
  // Sorted before the rows are read: the sort's second array of entries is
  // given back before the rows take their room.
  if (PlacesByRanks(side)) {
    const TSide& other = read_[1 - side];
    PlaceByRanks(
        std::span<const TEntry>(other.Order.data(), other.Order.size()), read.Order,
        [&](const TEntry& a, bool aPlaced, const TEntry& b, bool bPlaced) {
          return CompareEntries(aPlaced ? read : other, a, bPlaced ? read : other, b);
        },
        [&](const TEntry& e, bool placed) { return KeyHash(placed ? read : other, e.Record); });
  } else {
    SortSide(read);
  }
  TLargeVector<uint32_t> places = PlaceRows(read, std::move(lengths));
  if (read.AnyValue) read.Values.reserve(size_t{count} * read.ValueCount);
  TSideReader reader(source, fields);
  for (uint32_t record = 0; record < count; ++record) {
    reader.Read(record);
    read.Rows.Append(places[record], [&](char* at) {
      if (!Fixed()) return ReadValues(read, reader, fields, at);
      return fixed_[side]->WriteRow(at, [&](size_t i) { return FieldBytes(reader, fields[i]); });
    });
  }
  read.Rows.Index();
}

bool TMergeJoin::ReadsSortedRowsOnce(size_t count, size_t rowBytes) {
  // The rows in index order, the codes, and the rows in key order.
  size_t stride = (rowBytes + 2 * sizeof(uint64_t) + 7) / 8 * 8;
  return count > 0 && count * rowBytes >= one_pass_least.load(std::memory_order_relaxed) &&
         count <= one_pass_most.load(std::memory_order_relaxed) / (rowBytes + stride);
}

std::optional<TByteRuns> TMergeJoin::RunsOf(int32_t side, const TFixedFieldRows& placed,
                                            const std::vector<int32_t>& read) const {
  if (placed.Offsets().empty()) return std::nullopt;
  const std::vector<int32_t>& fields = fields_[side];
  return fixed_[side]->RunsFrom([&](size_t i) {
    return placed.Offset(static_cast<size_t>(std::find(read.begin(), read.end(), fields[i]) - read.begin()));
  });
}

bool TMergeJoin::WriteRowByFields(int32_t side, TSideReader& reader, char* at) const {
  const std::vector<int32_t>& fields = fields_[side];
  fixed_[side]->WriteRow(at, [&](size_t i) { return FieldBytes(reader, fields[i]); });
  return false;
}

int TMergeJoin::ReadKeyCodes(int32_t side, int32_t keyField, TRadixBuffer* held, TLargeVector<uint64_t>& codes,
                             uint64_t& less) {
  TkuvRecordset& source = *sides_[side];
  TSide& read = read_[side];
  const size_t rowBytes = fixed_[side]->RowBytes();
  auto count = static_cast<uint32_t>(source.RecordCount());
  const TFieldLayout& key = source.FieldLayout(keyField);
  // An integer field's keys are coded as integers (the others by their
  // numbers' order bits).
  const bool integer = key.Kind == TValueKind::Integer;
  TIntegerCodes integers;
  std::vector<int32_t> wanted = KeptFields(side);
  if (!held) wanted.clear();
  wanted.insert(wanted.begin(), keyField);
  TSideReader reader(source, wanted);
  // The key first, where the records' values lie, when it is a stored number.
  TFixedFieldRows placed(source, IsStoredNumber(key) ? wanted : std::vector<int32_t>{});
  std::optional<TByteRuns> runs = held ? RunsOf(side, placed, wanted) : std::nullopt;
  const int32_t keyAt = placed.Offsets().empty() ? -1 : placed.Offset(0);
  bool byRuns = true;
  // Inlined: it runs for every record.
  placed.ForEach(static_cast<int32_t>(count), [&](int32_t position, const uint8_t* at) __attribute__((always_inline)) {
    auto record = static_cast<uint32_t>(position);
    // Where placed serves the record, the runs copy its row from there.
    const auto* values = reinterpret_cast<const char*>(at);
    bool null = false;
    double number;
    if (values) {
      number = StoredNumber(key.Kind, reinterpret_cast<const uint8_t*>(values + keyAt));
    } else {
      reader.Read(record);
      null = reader.IsNull(keyField);
      number = null ? 0.0 : reader.Number(keyField);
    }
    if (null) {
      codes.push_back(kNullNumberBits);
    } else if (integer) {
      codes.push_back(integers.Code(static_cast<int32_t>(number)));
    } else {
      NoteKey(read, number);
      codes.push_back(NumberOrderBits(number));
    }
    if (!held) return;
    char* row = reinterpret_cast<char*>(held->Bytes() + size_t{record} * rowBytes);
    byRuns = WriteSortedRow(side, reader, runs, values, row) && byRuns;
  });
  if (held) read.NullRows = !byRuns;
  if (integer && integers.Least <= integers.Most) {
    read.Least = static_cast<double>(integers.Least);
    read.Most = static_cast<double>(integers.Most);
  }
  read.ByDistance = read.WholeKeys();
  less = 0;
  if (!read.ByDistance) return 64;
  if (integer) {
    less = integers.Less();
  } else {
    for (uint64_t& code : codes) {
      if (code != kNullNumberBits) code = static_cast<uint64_t>(NumberOfOrderBits(code) - read.Least) + 1;
    }
  }
  return std::bit_width(static_cast<uint64_t>(read.Most - read.Least) + 1);
}

void TMergeJoin::ReadSortedRows(int32_t side, int32_t keyField) {
  TkuvRecordset& source = *sides_[side];
  const size_t rowBytes = fixed_[side]->RowBytes();
  auto count = static_cast<uint32_t>(source.RecordCount());
  // Filled as the records are read, not zeroed first; at least a large
  // block's room, from the blocks kept for reuse rather than fresh heap pages.
  TLargeVector<uint64_t> codes;
  codes.reserve(std::max<size_t>(count, kLargeBlockBytes / sizeof(uint64_t)));
  // Rows read with their keys, in index order until their places are known.
  std::optional<TRadixBuffer> held;
  if (ReadsSortedRowsOnce(count, rowBytes)) held.emplace(count * rowBytes);
  uint64_t less;
  int width = ReadKeyCodes(side, keyField, held ? &*held : nullptr, codes, less);
  TKeySortedRows& rows =
      read_[side].Sorted.emplace(std::span<const uint64_t>(codes.data(), codes.size()), width, rowBytes, less);
  if (held) {
    rows.AddCopies(std::span<const uint64_t>(codes.data(), codes.size()), reinterpret_cast<const char*>(held->Bytes()));
  } else {
    const std::vector<int32_t> kept = KeptFields(side);
    TSideReader reader(source, kept);
    TFixedFieldRows placed(source, kept);
    std::optional<TByteRuns> runs = RunsOf(side, placed, kept);
    bool byRuns = true;
    placed.ForEach(static_cast<int32_t>(count), [&](int32_t position, const uint8_t* at) __attribute__((always_inline)) {
      auto record = static_cast<uint32_t>(position);
      const auto* values = reinterpret_cast<const char*>(at);
      if (!values) reader.Read(record);
      rows.Add(codes[record], [&](char* row) { byRuns = WriteSortedRow(side, reader, runs, values, row) && byRuns; });
    });
    read_[side].NullRows = !byRuns;
  }
  rows.Sort();
}

void TMergeJoin::PlanSide(int32_t side) {
  TkuvRecordset& source = *sides_[side];
  // The field each column takes from this side: its own, or the same name's.
  std::vector<int32_t>& fields = fields_[side];
  for (const TJoinColumn& column : columns_) {
    fields.push_back(column.Side == side ? column.Field : (side == 0 ? column.InLeft : column.InRight));
  }
  TSide& read = read_[side];
  read.ValueCount = fields.size();
  for (size_t i = 0; i < fields.size(); ++i) {
    const TFieldLayout& layout = target_layouts_[i];
    const TFieldLayout* from = fields[i] >= 0 ? &source.FieldLayout(fields[i]) : nullptr;
    read.Raw.push_back(!from || (!IsLongKind(layout.Kind) && from->Kind == layout.Kind && from->Letter == layout.Letter &&
                                 from->FixedSize == layout.FixedSize && from->StorageSize == layout.StorageSize));
  }
  read.AnyValue = std::find(read.Raw.begin(), read.Raw.end(), false) != read.Raw.end();
  walked_[side].resize(fields.size());
}

void TMergeJoin::PlanFixedRows() {
  if (!writer_->TakesStoredRecords() || columns_.size() > TFixedJoinRows::kMostColumns) return;
  if (read_[0].AnyValue || read_[1].AnyValue) return;
  std::vector<int32_t> sizes;
  for (size_t i = 0; i < columns_.size(); ++i) {
    const TFieldLayout& layout = target_layouts_[i];
    if (layout.Kind == TValueKind::Text || IsLongKind(layout.Kind) || layout.FixedSize <= 0) return;
    sizes.push_back(layout.FixedSize);
    std::string& zero = zero_bytes_.emplace_back();
    if (layout.Letter == kTypeNumber && EncodeValue(static_cast<int32_t>(i), zero_)) {
      AppendBufferedValue(layout, value_bytes_, zero);
    }
  }
  // After every zero is made: the strings stay where they are.
  for (size_t i = 0; i < columns_.size(); ++i) {
    fixed_columns_.push_back({columns_[i].Side, {fields_[0][i] >= 0, fields_[1][i] >= 0},
                              zero_bytes_[i].empty() ? nullptr : zero_bytes_[i].data()});
  }
  for (int32_t side = 0; side < 2; ++side) {
    uint64_t kept = 0;
    for (size_t i = 0; i < columns_.size(); ++i) kept |= uint64_t{fields_[side][i] >= 0} << i;
    fixed_[side].emplace(sizes, kept);
  }
  std::vector<TFixedJoinRecord::TSource> joined;
  std::vector<TFixedJoinRecord::TSource> alone[2];
  for (const TFixedColumn& column : fixed_columns_) {
    joined.push_back({column.Side, nullptr});
    for (int32_t side = 0; side < 2; ++side) {
      alone[side].push_back(column.Has[side] ? TFixedJoinRecord::TSource{side, nullptr} : TFixedJoinRecord::TSource{-1, column.Zero});
    }
  }
  std::array<const TFixedJoinRows*, 2> rows{&*fixed_[0], &*fixed_[1]};
  joined_record_.emplace(all_null_, joined, rows);
  for (int32_t side = 0; side < 2; ++side) alone_records_.emplace_back(all_null_, alone[side], rows);
  // Copied a word at a time, with the null bits' last word whole.
  null_words_ = all_null_;
  null_words_.resize((all_null_.size() + 7) / 8 * 8, '\0');
  fixed_record_bytes_ = std::max(all_null_.size() + fixed_[0]->ValueBytes(), null_words_.size());
}

TLargeVector<uint32_t> TMergeJoin::PlaceRows(TSide& read, TLargeVector<uint32_t> lengths) {
  read.Rows.Plan(read.Order.size(), [&](size_t place) { return lengths[read.Order[place].Record]; });
  // The lengths are spent: the same array takes the places.
  for (size_t i = 0; i < read.Order.size(); ++i) lengths[read.Order[i].Record] = static_cast<uint32_t>(i);
  return lengths;
}

TLargeVector<uint32_t> TMergeJoin::ReadKeys(int32_t side, const std::vector<int32_t>& keyFields) {
  TSide& read = read_[side];
  TkuvRecordset& source = *sides_[side];
  const std::vector<int32_t>& fields = fields_[side];
  std::vector<int32_t> needed = keyFields;
  if (!Fixed()) needed.insert(needed.end(), fields.begin(), fields.end());
  TSideReader reader(source, needed);
  TLargeVector<uint32_t> lengths;
  auto count = static_cast<uint32_t>(source.RecordCount());
  if (!first_decides_) {
    read.Keys.reserve(count * read.KeyCount);
    ReserveAtMost(read.Numbers, count * read.KeyCount);
  }
  ReserveAtMost(read.Order, count);
  ReserveAtMost(lengths, count);
  for (uint32_t record = 0; record < count; ++record) {
    reader.Read(record);
    bool firstNull = true;
    double first = 0;
    for (size_t k = 0; k < keyFields.size(); ++k) {
      bool null = reader.IsNull(keyFields[k]);
      double number = numeric_[k] && !null ? reader.Number(keyFields[k]) : 0.0;
      if (k == 0) {
        firstNull = null;
        first = number;
      }
      if (first_decides_) continue;
      read.Numbers.push_back(number);
      read.Keys.push_back(reader.Value(keyFields[k]));
    }
    read.Order.push_back({by_number_ ? first : 0.0, record, static_cast<uint8_t>(firstNull)});
    if (!firstNull) NoteKey(read, first);
    if (Fixed()) {
      lengths.push_back(static_cast<uint32_t>(fixed_[side]->RowBytes()));
      continue;
    }
    size_t length = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
      std::optional<std::string_view> bytes = RawBytes(read, reader, i, fields[i]);
      length += sizeof(uint32_t) + (bytes ? bytes->size() : 0);
    }
    lengths.push_back(static_cast<uint32_t>(length));
  }
  return lengths;
}

inline std::optional<std::string_view> TMergeJoin::RawBytes(const TSide& read, TSideReader& reader, size_t i, int32_t field) {
  return read.Raw[i] ? FieldBytes(reader, field) : std::nullopt;
}

inline std::optional<std::string_view> TMergeJoin::FieldBytes(TSideReader& reader, int32_t field) {
  if (field < 0 || reader.IsNull(field)) return std::nullopt;
  return reader.Bytes(field);
}

char* TMergeJoin::ReadValues(TSide& read, TSideReader& reader, const std::vector<int32_t>& fields, char* at) {
  for (size_t i = 0; i < fields.size(); ++i) {
    int32_t field = fields[i];
    std::optional<std::string_view> bytes = RawBytes(read, reader, i, field);
    uint32_t length = bytes ? static_cast<uint32_t>(bytes->size()) : TSide::kNoBytes;
    std::memcpy(at, &length, sizeof length);
    at += sizeof length;
    if (bytes && !bytes->empty()) {
      std::memcpy(at, bytes->data(), bytes->size());
      at += bytes->size();
    }
    if (read.AnyValue) read.Values.push_back(read.Raw[i] || field < 0 ? Variant() : reader.Value(field));
  }
  return at;
}

inline int32_t TMergeJoin::CompareEntries(const TSide& a, const TEntry& x, const TSide& b, const TEntry& y) const {
  if (by_number_ && (x.Null != y.Null || (!x.Null && x.First != y.First))) {
    return x.Null != y.Null ? (x.Null ? -1 : 1) : (x.First < y.First ? -1 : 1);
  }
  return first_decides_ ? 0 : Compare(a, x.Record, b, y.Record);
}

void TMergeJoin::SortSide(TSide& read) {
  if (!first_decides_) {
    // Stable: records of one key keep their order.
    std::stable_sort(read.Order.begin(), read.Order.end(),
                     [&](const TEntry& x, const TEntry& y) { return CompareEntries(read, x, read, y) < 0; });
    return;
  }
  // Whole numbers within 2^53 of each other sort by their distance from the
  // least (exact as a double), nulls first.
  if (read.WholeKeys()) {
    double least = read.Least;
    return SortByNumberBits(read.Order, [least](const TEntry& entry) {
      return entry.Null ? uint64_t{0} : static_cast<uint64_t>(entry.First - least) + 1;
    });
  }
  SortByNumberBits(read.Order,
                   [](const TEntry& entry) { return entry.Null ? kNullNumberBits : NumberOrderBits(entry.First); });
}

TMergeJoin::TColumnValue TMergeJoin::ValueOf(size_t i, bool joined, int32_t side) const {
  const TJoinColumn& column = columns_[i];
  int32_t from = joined ? column.Side : side;
  const TSide& read = read_[from];
  bool present = joined ? !read.AtEnd() : (side == 0 ? column.InLeft : column.InRight) >= 0;
  if (!present) return {target_layouts_[i].Letter == kTypeNumber ? &zero_ : nullptr, {}, false};
  if (!read.Raw[i]) return {&read.Value(i), {}, false};
  const TStoredField& stored = walked_[from][i];
  if (!stored.Data) return {};
  return {nullptr, {reinterpret_cast<const char*>(stored.Data), static_cast<size_t>(stored.Size)}, true};
}

void TMergeJoin::WalkRows(bool joined, int32_t side) {
  for (int32_t s = 0; s < 2; ++s) {
    if ((joined || s == side) && !read_[s].AtEnd()) read_[s].Walk(walked_[s]);
  }
}

void TMergeJoin::Write(bool joined, int32_t side) {
  if (Fixed()) return WriteFixed(joined, side);
  WalkRows(joined, side);
  if (!writer_->TakesStoredRecords()) return WriteThroughFields(joined, side);
  // The record in its stored form: null bits (every field null at first),
  // then the values of the columns that have one.
  record_.assign(all_null_);
  for (size_t i = 0; i < columns_.size(); ++i) {
    TColumnValue value = ValueOf(i, joined, side);
    auto field = static_cast<int32_t>(i);
    std::string_view bytes = value.Bytes;
    if (value.Value) {
      if (!EncodeValue(field, *value.Value)) continue;
      bytes = value_bytes_;
    } else if (!value.HasBytes) {
      continue;
    }
    record_[1 + i / 8] = static_cast<char>(record_[1 + i / 8] & ~(1 << (i % 8)));
    AppendBufferedValue(target_layouts_[i], bytes, record_);
  }
  writer_->PostStored(record_);
}

void TMergeJoin::WriteFixed(bool joined, int32_t side) {
  // Each side's current row where the record takes columns from it.
  std::array<const char*, 2> rows{};
  for (int32_t s = 0; s < 2; ++s) {
    if ((joined || s == side) && !read_[s].AtEnd()) rows[s] = read_[s].FixedRow();
  }
  // Rows without nulls, from every side the record takes columns from, are
  // copied in runs over the record's laid-out start.
  const TFixedJoinRecord* plan = nullptr;
  if (!joined) plan = &alone_records_[static_cast<size_t>(side)];
  else if (rows[0] && rows[1]) plan = &*joined_record_;
  if (plan && (!rows[0] || !fixed_[0]->HasNulls(rows[0])) && (!rows[1] || !fixed_[1]->HasNulls(rows[1]))) {
    char* room = writer_->StoredRoom(plan->RoomBytes());
    return writer_->EndStored(plan->Write(room, rows));
  }
  // Laid out where the writer keeps it.
  char* record = writer_->StoredRoom(fixed_record_bytes_);
  for (size_t w = 0; w < null_words_.size(); w += sizeof(uint64_t)) {
    std::memcpy(record + w, null_words_.data() + w, sizeof(uint64_t));
  }
  char* at = record + all_null_.size();
  for (size_t i = 0; i < fixed_columns_.size(); ++i) {
    const TFixedColumn& column = fixed_columns_[i];
    int32_t from = joined ? column.Side : side;
    // A side with no record, or no field for the column, gives 0 to a
    // number column; a null field gives null.
    const char* bytes = rows[from] && column.Has[from] ? fixed_[from]->Column(rows[from], i) : column.Zero;
    if (!bytes) continue;
    record[1 + i / 8] = static_cast<char>(record[1 + i / 8] & ~(1 << (i % 8)));
    at = fixed_[0]->Copy(i, bytes, at);
  }
  writer_->EndStored(static_cast<size_t>(at - record));
}

void TMergeJoin::WriteFixedPairs(size_t leftFrom, size_t leftTo, size_t rightFrom, size_t rightTo) {
  if (WholeRows(0, leftFrom, leftTo) && WholeRows(1, rightFrom, rightTo)) {
    return WriteWholePairs(leftFrom, leftTo, rightFrom, rightTo);
  }
  TSide& left = read_[0];
  TSide& right = read_[1];
  for (left.At = leftFrom; left.At < leftTo; ++left.At) {
    for (right.At = rightFrom; right.At < rightTo; ++right.At) WriteFixed(true, 0);
  }
}

bool TMergeJoin::WholeRows(int32_t side, size_t from, size_t to) const {
  if (!read_[side].NullRows) return true;
  const TFixedJoinRows& rows = *fixed_[side];
  bool whole = true;
  WithRows(read_[side], from, [&](auto rowOf) {
    for (size_t i = 0; whole && i < to - from; ++i) whole = !rows.HasNulls(rowOf(i));
  });
  return whole;
}

void TMergeJoin::WriteWholePairs(size_t leftFrom, size_t leftTo, size_t rightFrom, size_t rightTo) {
  // Several left records to a room when their pairs fit one, else each left
  // record's pairs in as many rooms as they need; in order either way. No
  // division for the usual single right record of a key: its latency is
  // much of a short key's cost.
  const size_t rights = rightTo - rightFrom;
  const size_t leftsPerRoom = rights == 1 ? kPairsPerRoom : std::max<size_t>(1, kPairsPerRoom / rights);
  for (size_t left = leftFrom; left < leftTo; left += leftsPerRoom) {
    for (size_t right = rightFrom; right < rightTo; right += kPairsPerRoom) {
      WritePairsInRoom(left, std::min(leftTo, left + leftsPerRoom), right, std::min(rightTo, right + kPairsPerRoom));
    }
  }
}

void TMergeJoin::WritePairsInRoom(size_t leftFrom, size_t leftTo, size_t rightFrom, size_t rightTo) {
  const TFixedJoinRecord& plan = *joined_record_;
  const size_t count = (leftTo - leftFrom) * (rightTo - rightFrom);
  const size_t bytes = plan.Bytes();
  // Each record writes its whole room, over the start of the next one's.
  LayPairs(writer_->StoredRoom((count - 1) * bytes + plan.RoomBytes()), leftFrom, leftTo, rightFrom, rightTo);
  writer_->EndStoredRun(count, bytes);
}

void TMergeJoin::LayPairs(char* at, size_t leftFrom, size_t leftTo, size_t rightFrom, size_t rightTo) const {
  WithRows(read_[0], leftFrom, [&](auto leftRow) {
    WithRows(read_[1], rightFrom, [&](auto rightRow) {
      joined_record_->WritePairs(at, leftRow, leftTo - leftFrom, rightRow, rightTo - rightFrom);
    });
  });
}

void TMergeJoin::WriteThroughFields(bool joined, int32_t side) {
  for (size_t i = 0; i < columns_.size(); ++i) {
    TColumnValue value = ValueOf(i, joined, side);
    auto field = static_cast<int32_t>(i);
    if (value.Value && EncodeValue(field, *value.Value)) writer_->Set(field, value_bytes_);
    // An empty text in the buffer's form, where no bytes would mean null.
    else if (value.HasBytes) writer_->Set(field, value.Bytes.empty() ? std::string_view("", 1) : value.Bytes);
  }
  writer_->Post();
}

bool TMergeJoin::EncodeValue(int32_t field, const Variant& value) {
  if (value.IsEmpty() || value.IsNull() || (value.IsText() && value.RawText().empty())) return false;
  try {
    value_bytes_.clear();
    WriteFieldValue(target_.FieldDef(field), target_.FieldLayout(field), value, false, value_bytes_);
  } catch (const std::exception&) {
    const TKUVSymbolDef& def = target_.FieldDef(field);
    throw EkuvRecordsetError("Error trying to write field " + def.Name() + " at " + target_.DefinitionName() + " to " +
                             std::string(1, def.DataType()));
  }
  return true;
}

void TMergeJoin::RunByPosition(bool untilBothEnd) {
  auto done = [&] { return untilBothEnd ? read_[0].AtEnd() && read_[1].AtEnd() : read_[0].AtEnd() || read_[1].AtEnd(); };
  for (; !done(); ++read_[0].At, ++read_[1].At) Write(true, 0);
}

void TMergeJoin::Run(const std::vector<std::string>& keys, bool untilBothEnd) {
  writer_ = std::make_unique<TRecordWriter>(target_);
  if (!columns_.empty()) target_layouts_ = {&target_.FieldLayout(0), columns_.size()};
  TBits nulls;
  nulls.SetSize(target_.FieldCount());
  nulls.SetAll(true);
  AppendNullBits(nulls, all_null_);
  PlanSide(0);
  PlanSide(1);
  PlanFixedRows();
  PlanKeys(keys);
  ReadSide(read_first_, keys);
  ReadSide(1 - read_first_, keys);
  if (keys.empty()) RunByPosition(untilBothEnd);
  else Merge(untilBothEnd);
  writer_->Flush();
}

void TMergeJoin::Merge(bool untilBothEnd) {
  if (MergesByCodes()) return MergeByCodes(untilBothEnd);
  TSide& left = read_[0];
  TSide& right = read_[1];
  auto done = [&] { return untilBothEnd ? left.AtEnd() && right.AtEnd() : left.AtEnd() || right.AtEnd(); };
  while (!done()) {
    int32_t c = left.AtEnd() ? -1 : (right.AtEnd() ? 1 : CompareAt(1, left, left.Entry(left.At)));
    if (c != 0) {
      int32_t side = c < 0 ? 1 : 0;
      Write(false, side);
      ++read_[side].At;
      continue;
    }
    // Every left record of the key meets every right record of it (each
    // side's records of the key found once).
    TEntry first = left.Entry(left.At);
    size_t rightStart = right.At;
    size_t rightEnd = EndOfKey(right, rightStart, first);
    size_t leftStart = left.At;
    size_t leftEnd = EndOfKey(left, leftStart, first);
    if (Fixed()) {
      WriteFixedPairs(leftStart, leftEnd, rightStart, rightEnd);
    } else {
      for (left.At = leftStart; left.At < leftEnd; ++left.At) {
        for (right.At = rightStart; right.At < rightEnd; ++right.At) Write(true, 0);
      }
    }
    left.At = leftEnd;
    right.At = rightEnd;
  }
}

bool TMergeJoin::MergesByCodes() const {
  for (const TSide& side : read_) {
    if (!side.Sorted || !side.ByDistance || side.NullRows) return false;
  }
  // The sides' least keys apart by a whole number that a code can be moved by.
  return std::abs(read_[0].Least - read_[1].Least) < 0x1p53;
}

void TMergeJoin::MergeByCodes(bool untilBothEnd) {
  TSide& left = read_[0];
  TSide& right = read_[1];
  // A code's key as its distance from the least of both sides plus 1 (0 a
  // null's, first in key order and equal to another null).
  const double least = std::min(left.Least, right.Least);
  const uint64_t moves[2] = {static_cast<uint64_t>(left.Least - least), static_cast<uint64_t>(right.Least - least)};
  uint64_t codes[2] = {0, 0};
  auto key = [&](int32_t side) { return codes[side] == 0 ? 0 : codes[side] + moves[side]; };
  TPairRoom room(*writer_, *joined_record_);
  auto done = [&] { return untilBothEnd ? left.AtEnd() && right.AtEnd() : left.AtEnd() || right.AtEnd(); };
  while (!done()) {
    for (int32_t side = 0; side < 2; ++side) {
      TKeySortedRows& rows = *read_[side].Sorted;
      // The rows passed are freed while the output grows.
      rows.GiveBackBefore(read_[side].At);
      if (!read_[side].AtEnd()) codes[side] = rows.Code(read_[side].At);
    }
    // The side whose key comes first writes its records of it alone.
    int32_t alone = left.AtEnd() ? 1 : (right.AtEnd() ? 0 : (key(0) == key(1) ? -1 : (key(1) < key(0) ? 1 : 0)));
    if (alone >= 0) {
      room.End();
      TSide& read = read_[alone];
      for (const size_t end = read.Sorted->EndOfCode(read.At); read.At < end; ++read.At) Write(false, alone);
      continue;
    }
    const size_t leftEnd = left.Sorted->EndOfCode(left.At);
    const size_t rightEnd = right.Sorted->EndOfCode(right.At);
    if (char* at = room.Take((leftEnd - left.At) * (rightEnd - right.At))) LayPairs(at, left.At, leftEnd, right.At, rightEnd);
    else WriteWholePairs(left.At, leftEnd, right.At, rightEnd);
    left.At = leftEnd;
    right.At = rightEnd;
  }
  room.End();
}
}  // namespace

void SetMergeJoinPlacesByRanks(bool on) { places_by_ranks.store(on, std::memory_order_relaxed); }

void SetMergeJoinOnePassBytes(size_t least, size_t most) {
  one_pass_least.store(least, std::memory_order_relaxed);
  one_pass_most.store(most, std::memory_order_relaxed);
}

void MergeJoin(TkuvRecordset& target, TkuvRecordset& left, TkuvRecordset& right, const std::vector<std::string>& columns,
               const std::vector<std::string>& keys, bool untilBothEnd) {
  target.PrepareChange();
  TMergeJoin join(target, left, right);
  for (const std::string& key : keys) join.FindColumn("0." + key);
  for (const std::string& column : columns) join.FindColumn(column);
  join.BuildSchema();
  join.Run(keys, untilBothEnd);
}

std::unique_ptr<TkuvRecordset> JoinRecordsets(TkuvRecordset& left, TkuvRecordset& right,
                                              const std::vector<std::string>& leftKeys,
                                              const std::vector<std::string>& rightKeys, bool keepUnmatched) {
  // The right side under the left's key names.
  auto renamed = std::make_unique<TkuvRecordset>();
  auto defs = std::make_unique<TKUVSymbolDefs>();
  if (right.Schema()) defs->Assign(*right.Schema());
  for (size_t i = 0; i < rightKeys.size() && i < leftKeys.size(); ++i) {
    int at = defs->IndexOf(rightKeys[i]);
    if (at < 0) throw EkuvRecordsetError("Error in MergeJoin. Field " + rightKeys[i] + " not found");
    defs->GetItem(at).SetName(leftKeys[i]);
  }
  defs->RebuildIndex();
  renamed->SetFieldDefs(std::move(defs));
  renamed->CopyFrom(right, false, false);
  std::vector<std::string> columns;
  auto isKey = [&](const std::string& name) {
    return std::any_of(leftKeys.begin(), leftKeys.end(), [&](const std::string& key) { return AnsiSameText(key, name); });
  };
  for (int32_t side = 0; side < 2; ++side) {
    TkuvRecordset& source = side == 0 ? left : *renamed;
    for (int32_t i = 0; i < source.FieldCount(); ++i) {
      const std::string& name = source.FieldDef(i).Name();
      if (!isKey(name)) columns.push_back(std::to_string(side) + "." + name);
    }
  }
  auto result = std::make_unique<TkuvRecordset>();
  MergeJoin(*result, left, *renamed, columns, leftKeys, keepUnmatched);
  result->First();
  return result;
}

}  // namespace kuv
