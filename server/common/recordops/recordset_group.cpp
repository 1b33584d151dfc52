#include "server/common/recordops/recordset_group.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <typeinfo>

#include "platform/values/number_format.h"
#include "server/common/defs/field_type.h"
#include "server/common/recordops/fix_rec_sort.h"
#include "server/common/recordops/group_columns.h"
#include "server/common/recordops/group_key_table.h"
#include "server/common/recordops/integer_group_range.h"
#include "server/common/recordops/list_items.h"
#include "server/common/recordops/number_batch.h"
#include "server/common/recordops/number_group_records.h"
#include "server/common/recordops/number_group_state.h"
#include "server/common/recordops/number_group_table.h"
#include "server/common/recordops/number_order.h"
#include "server/common/recordops/pivot_map.h"
#include "server/common/recordops/record_reader.h"
#include "server/common/recordops/recordset_ops.h"
#include "server/common/recordops/recordset_sort.h"
#include "server/common/recordops/saved_data.h"
#include "server/common/recordset/field_codec.h"
#include "server/common/recordset/record_writer.h"
#include "server/common/recordset/recordset.h"
#include "server/common/streams/buffered_temp_stream.h"

namespace kuv {

namespace {
constexpr uint16_t kArrayFieldSize = 8190;
const char kLevelField[] = "_LEVEL";

std::string Quoted(const std::string& text) { return "\"" + text + "\" "; }

TKUVSymbolDef& AddTextField(TKUVSymbolDefs& defs, const std::string& name, uint16_t flags) {
  TKUVSymbolDef& def = defs.AddSymbol(name);
  def.SetDataType(kTypeText);
  def.SetSize(kArrayFieldSize);
  def.Flags = flags;
  return def;
}

std::unique_ptr<TStream> ResultDataStream(TkuvRecordset& source) {
  int64_t size = source.Data().GetSize();
  if (size > TkuvRecordset::kLargeDataBytes && !dynamic_cast<TMemoryStream*>(&source.Data().Inner())) {
    return std::make_unique<TkuvBufferedTempStream>(TkuvRecordset::kStreamBufferSize);
  }
  return std::make_unique<TMemoryStream>();
}

// The source as it was: order, filter, current record and long-field reading.
class TSourceGuard {
 public:
  explicit TSourceGuard(TkuvRecordset& source) : source_(source), current_(source.Current()), eager_(source.EagerBlobs()) {}
  ~TSourceGuard() {
    if (sorted_away_) source_.ExchangeIndex(std::move(sorted_away_));
    if (filtered_) Ops(source_).UnfilteredIndex = source_.ExchangeIndex(std::move(filtered_));
    source_.SetEagerBlobs(eager_);
    source_.RecountRecords();
    source_.GoTo(current_);
  }
  TSourceGuard(const TSourceGuard&) = delete;
  TSourceGuard& operator=(const TSourceGuard&) = delete;

  void ShowUnfiltered() {
    TkuvRecordsetOps& ops = Ops(source_);
    if (!ops.UnfilteredIndex) return;
    filtered_ = source_.ExchangeIndex(std::move(ops.UnfilteredIndex));
    source_.RecountRecords();
  }
  void SortBy(const std::vector<std::string>& names) {
    sorted_away_ = Order(source_, names, VirtualCompareKeys, &source_);
  }

 private:
  TkuvRecordset& source_;
  int32_t current_;
  bool eager_;
  std::unique_ptr<TkuvStream> filtered_;
  std::unique_ptr<TkuvStream> sorted_away_;
};

class TGrouping {
 public:
  TGrouping(TkuvRecordset& source, const TGroupOptions& options)
      : source_(source), options_(options),
        columns_(AnalyseGroupColumns(source, options.Columns, options.RowFields, options.PivotFields)) {}

  std::unique_ptr<TkuvRecordset> Run();

 private:
  void BuildPivotMap();
  void CollectPivot(std::string& rowKey, TPivotItem& item);
  std::unique_ptr<TKUVSymbolDefs> ResultSchema();
  void AddOutputFields(TKUVSymbolDefs& defs);
  void AddPivotFields(TKUVSymbolDefs& defs);
  // Groups in order of their keys, found by sorting the source and scanning it.
  void Scan();
  // The same groups found with a hash table in one pass in index order, then
  // written in the order of their keys (the source is not sorted).
  void HashScan();
  // The sort keys (keySize bytes each) rise strictly one after the other.
  bool InStrictKeyOrder(const std::string& keys, int32_t keySize);
  bool CanHash() const { return columns_.PivotCount == 0 && !options_.LevelRows && !options_.CopyDetails; }
  // HashScan for one numeric key ordered by number and aggregates of numbers
  // (or counts), every field stored: the records are read where they lie,
  // numbers straight from their bytes, and the key's bits find the group.
  bool GroupsByNumber();
  void NumberScan();
  // The aggregate columns (aggregates_), and whether some aggregate is of a text.
  void CollectAggregates();
  // A group found by a hash pass: room for its running values, and its key
  // columns' stored bytes (the first record's) for its output.
  void AddGroup(std::string_view keyBytes);
  // The groups of a hash pass written in the order of their keys: by
  // numberKeys_ when they are set, else by the sorted keys (each with its
  // group's id in its first 8 bytes).
  void WriteGroups(TStream* sorted, int32_t keySize);
  // The groups of NumberScan written in the order of their keys, a null
  // key's first, then those of the range in its order, or without a range
  // those of number_stored_ sorted; each record is laid out straight from
  // the group's key and its state (of layout).
  void WriteNumberGroups(const TNumberGroupState& layout, int64_t nullGroup, const TIntegerGroupRange* range);
  // What each result field of WriteNumberGroups takes.
  std::vector<TNumberGroupRecords::TCell> NumberCells();
  // Appends the field's value in the record as the sort compares it
  // (AppendEqualityKey): so a key falls in one group whatever the path.
  void AppendKeyPart(TRecordReader& record, int32_t field, std::string& key) const {
    AppendEqualityKey(source_.FieldLayout(field), record.Stored(field), record.IsNull(field), key);
  }
  // The key columns' parts one after the other.
  void GroupKeyOf(TRecordReader& record, std::string& key) const;
  // The key columns' stored bytes, each after its uint32 length.
  void AppendKeyBytes(TRecordReader& record, TLargeString& packed) const;
  // A reader over the fields the grouping reads.
  std::unique_ptr<TRecordReader> NewReader(bool scan);
  // One numeric key that the recordset's own comparison orders: the groups
  // are put in order by a radix sort of their keys.
  bool OrdersByNumber() const;
  // The running value, count and text of an aggregate column.
  struct TRunning {
    double& Value;
    int32_t& Count;
    std::string& Text;
  };
  void SelectCell(const std::string& rowKey, const TPivotItem& item);
  // Adds the record's values to the maps' running values (and their cells).
  void Accumulate();
  // Adds the record's values to the group's running values.
  void AccumulateGroup(size_t group);
  void AccumulateColumn(TGroupFieldMap& map, TRunning running);
  void AccumulateText(TGroupFieldMap& map, TRunning running);
  void AccumulateNumber(TGroupFieldMap& map, TRunning running, bool isNull, double value);
  // The group's running values into the maps, for FinishGroup.
  void TakeGroup(size_t group);
  void FinishGroup(int32_t changed);
  void WriteColumn(TGroupFieldMap& map, bool write);
  void WriteLevels(int32_t changed);
  std::string DisplayText(const TGroupFieldMap& map, const std::string& bytes);
  std::string CellList(const TGroupFieldMap& map) const;
  std::string TextCellList(const TGroupFieldMap& map);

  TkuvRecordset& source_;
  const TGroupOptions& options_;
  TGroupColumns columns_;
  std::unique_ptr<TkuvRecordset> result_;
  std::unique_ptr<TRecordReader> reader_;
  std::unique_ptr<TRecordWriter> writer_;
  std::unique_ptr<TPivotMap> pivots_;
  const TPivotList* list_ = nullptr;
  std::string row_key_;
  TPivotItem item_;
  // HashScan: per group and aggregate column, its running value and count,
  // and its text when some aggregate is of a text.
  TLargeVector<double> values_;
  TLargeVector<int32_t> counts_;
  std::vector<std::string> texts_;
  bool text_aggregates_ = false;
  // The running text of number columns, which none of them touches.
  std::string no_text_;
  std::vector<size_t> aggregates_;
  // Each group's key columns as its first record holds them (AppendKeyBytes),
  // one group after the other: they name the group.
  TLargeString first_keys_;
  TLargeVector<size_t> first_key_starts_;
  // With one numeric key: each group's number order bits beside its id.
  TLargeVector<TNumberKey> number_keys_;
  // NumberScan without a range of integer keys: each group's key as its
  // first record stores it (a range knows its keys by their places).
  TLargeVector<uint64_t> number_stored_;
  // NumberScan: the states (TNumberGroupState) of the groups outside a
  // range, each in whole 8-byte words.
  TLargeVector<uint64_t> number_states_;
  int32_t cell_ = -1;
  int32_t level_field_ = -1;
};

void TGrouping::CollectPivot(std::string& rowKey, TPivotItem& item) {
  // Compared as the keys are: the row fields stay the same within a group.
  rowKey.clear();
  for (const std::string& name : columns_.PivotRowFields) {
    int32_t field = source_.FieldIndex(name);
    if (field >= 0) AppendKeyPart(*reader_, field, rowKey);
  }
  item.assign(static_cast<size_t>(columns_.PivotCount), std::string());
  for (const TGroupFieldMap& map : columns_.Maps) {
    if (map.Kind != gkPivot || map.Source < 0) continue;
    std::string& bytes = item[static_cast<size_t>(map.PivotPosition)];
    bytes = reader_->Stored(map.Source);
    if (!bytes.empty()) bytes.resize(static_cast<size_t>(source_.FieldLayout(map.Source).StorageSize), '\0');
  }
}

void TGrouping::BuildPivotMap() {
  if (columns_.PivotCount == 0) return;
  std::vector<TPivotField> fields(static_cast<size_t>(columns_.PivotCount));
  for (const TGroupFieldMap& map : columns_.Maps) {
    if (map.Kind != gkPivot || map.Source < 0) continue;
    const TFieldLayout& layout = source_.FieldLayout(map.Source);
    TValueComparer comparer = SortComparerOf(layout);
    if (!comparer) {
      throw EkuvRecordsetError("Unsuported field type in kuvStream.TkuvRecordset.Order " + std::string(1, layout.Letter));
    }
    fields[static_cast<size_t>(map.PivotPosition)] = {comparer, layout.StorageSize, map.Descending};
  }
  pivots_ = std::make_unique<TPivotMap>(std::move(fields));
  reader_ = NewReader(true);
  for (int32_t i = 0; i < source_.RecordCount(); ++i) {
    reader_->Read(i);
    CollectPivot(row_key_, item_);
    pivots_->Add(row_key_, item_);
  }
}

void TGrouping::AddOutputFields(TKUVSymbolDefs& defs) {
  if (options_.KeepSchema) {
    defs.Assign(*source_.Schema());
    for (TGroupFieldMap& map : columns_.Maps) map.Output = map.Source < 0 ? -1 : defs.IndexOf(map.FieldName);
  } else {
    for (TGroupFieldMap& map : columns_.Maps) {
      if (map.Source < 0) continue;
      defs.AddSymbol(map.OutputName).AssignFrom(source_.FieldDef(map.Source), false);
      map.Output = defs.Count() - 1;
    }
  }
  for (int i = 0; i < defs.Count() && options_.DropExpressions; ++i) defs.GetItem(i).Expression.clear();
  for (const TGroupFieldMap& map : columns_.Maps) {
    if (map.Output < 0) continue;
    TKUVSymbolDef& def = defs.GetItem(map.Output);
    // Copied details keep the source's layout, so their sums keep its type.
    if (map.Kind == gkSum && !options_.CopyDetails) WidenIntegerSum(def);
    if (map.Kind != gkList) continue;
    // A list of any field is a text, and longer than the field's values.
    def.SetDataType(kTypeText);
    def.SetSize(kArrayFieldSize);
    def.SetDecimals(0);
  }
}

void TGrouping::AddPivotFields(TKUVSymbolDefs& defs) {
  // Expanded columns follow the combinations of the empty row key.
  const TPivotList* columnsList = pivots_->Find(std::string());
  for (TGroupFieldMap& map : columns_.Maps) {
    if (map.Output < 0 || map.Kind < gkPivot) continue;
    std::string name = defs.GetItem(map.Output).Name();
    AddTextField(defs, "ARRAY_" + name, options_.ExpandPivots ? 0 : 1);
    map.PivotColumn = defs.Count() - 1;
    if (!options_.ExpandPivots || !map.IsAggregate() || !columnsList) continue;
    uint8_t decimals = defs.GetItem(map.Output).Decimals();
    int32_t firstPivot = -1;
    for (const TGroupFieldMap& pivot : columns_.Maps) {
      if (pivot.Kind == gkPivot && pivot.PivotPosition == 0) firstPivot = pivot.Source;
    }
    for (int32_t j = 0; j < columnsList->Count(); ++j) {
      const std::string& bytes = columnsList->Item(j)[0];
      std::string text = bytes.empty() || firstPivot < 0 ? std::string() : source_.DataToVariant(bytes, firstPivot).ToString();
      TKUVSymbolDef& def = defs.AddSymbol("FIELD_" + name + "_" + text);
      def.SetDataType(kTypeNumber);
      def.SetSize(8);
      def.SetDecimals(decimals);
      def.Flags = 1;
      def.SetCaption(text);
      map.Expanded.push_back(defs.Count() - 1);
    }
  }
}

std::unique_ptr<TKUVSymbolDefs> TGrouping::ResultSchema() {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  if (TKUVSymbolDefs* schema = source_.Schema()) {
    defs->SetDefName(schema->GetName());
    defs->SetNamespace(schema->GetNamespace());
    defs->SetKind(schema->GetKind());
  }
  if (source_.Schema()) AddOutputFields(*defs);
  if (options_.NullDupColumns) {
    for (TGroupFieldMap& map : columns_.Maps) {
      if (map.Kind != gkNullDup || map.Output < 0) continue;
      AddTextField(*defs, "NULLDUP_" + defs->GetItem(map.Output).Name(), 1);
      map.PivotColumn = defs->Count() - 1;
    }
  }
  if (pivots_) AddPivotFields(*defs);
  if ((options_.LevelRows || options_.LevelColumn)) {
    level_field_ = defs->IndexOf(kLevelField);
    if (level_field_ < 0) {
      TKUVSymbolDef& def = defs->AddSymbol(kLevelField);
      def.SetDataType(kTypeNumber);
      def.SetSize(8);
      level_field_ = defs->Count() - 1;
    }
  }
  return defs;
}

std::string TGrouping::DisplayText(const TGroupFieldMap& map, const std::string& bytes) {
  if (bytes.empty() || map.Source < 0) return {};
  return source_.DataToVariant(bytes, map.Source).ToString();
}

std::string TGrouping::CellList(const TGroupFieldMap& map) const {
  std::string list;
  for (double value : map.Cells) list += Quoted(FloatToStr(value));
  return list;
}

std::string TGrouping::TextCellList(const TGroupFieldMap& map) {
  std::string list;
  for (const std::string& text : map.CellTexts) {
    list += Quoted(map.Kind == gkList ? JoinListItems(text) : DisplayText(map, text));
  }
  return list;
}

void TGrouping::SelectCell(const std::string& rowKey, const TPivotItem& item) {
  if (!list_ || rowKey != row_key_) list_ = pivots_->Find(rowKey);
  cell_ = list_ ? list_->IndexOf(item) : -1;
  if (cell_ < 0) throw EkuvRecordsetError("Logical error in kuvRecordset.Group! No pivot found for record");
  row_key_ = rowKey;
  for (TGroupFieldMap& map : columns_.Maps) {
    if (!map.IsAggregate()) continue;
    auto size = static_cast<size_t>(list_->Count());
    map.Cells.resize(size);
    map.CellCounts.resize(size);
    map.CellTexts.resize(size);
  }
}

void TGrouping::AccumulateText(TGroupFieldMap& map, TRunning running) {
  const std::string& value = reader_->Stored(map.Source);
  std::string* cellText = cell_ >= 0 ? &map.CellTexts[cell_] : nullptr;
  int32_t* cellCount = cell_ >= 0 ? &map.CellCounts[cell_] : nullptr;
  bool isNull = value.empty();
  switch (map.Kind) {
    case gkMin:
    case gkMax: {
      if (isNull) return;
      bool min = map.Kind == gkMin;
      auto better = [&](const std::string& held) { return (min && held.empty()) || (min ? value < held : value > held); };
      if (better(running.Text)) running.Text = value;
      if (cellText && better(*cellText)) *cellText = value;
      if (cellCount) ++*cellCount;
      ++running.Count;
      return;
    }
    case gkFirst:
    case gkLast:
      if (map.Kind == gkLast || running.Count == 0) running.Text = value;
      if (cellText && (map.Kind == gkLast || *cellCount == 0)) *cellText = value;
      if (cellCount) ++*cellCount;
      ++running.Count;
      return;
    case gkList: {
      if (reader_->IsNull(map.Source)) return;
      std::string text = map.Source >= 0 && source_.FieldDef(map.Source).DataType() == kTypeText
                             ? std::string(StoredText(value))
                             : DisplayText(map, value);
      AddListItem(running.Text, text);
      if (cellText) AddListItem(*cellText, text);
      return;
    }
    case gkNullDup:
      if (isNull) return;
      if (running.Text != value) {
        running.Text = value;
        ++running.Count;
      }
      if (cellText && *cellText != value) {
        *cellText = value;
        ++*cellCount;
      }
      return;
    default: return;
  }
}

// Inlined: the grouping by number runs it for every value.
[[gnu::always_inline]] inline void TGrouping::AccumulateNumber(TGroupFieldMap& map, TRunning running, bool isNull, double value) {
  if (isNull) return;
  if (map.Kind == gkCount) {
    // Every value that is not null counts, in the group and in its cell.
    running.Value = ++running.Count;
    if (cell_ >= 0) ++map.CellCounts[cell_];
    return;
  }
  double* cell = cell_ >= 0 ? &map.Cells[cell_] : nullptr;
  int32_t* cellCount = cell_ >= 0 ? &map.CellCounts[cell_] : nullptr;
  switch (map.Kind) {
    case gkSum:
    case gkAvg:
      running.Value += value;
      if (cell) *cell += value;
      break;
    case gkMin:
    case gkMax: {
      bool min = map.Kind == gkMin;
      auto better = [&](double held) { return min ? value < held : value > held; };
      if (running.Count == 0 || better(running.Value)) running.Value = value;
      if (cell && (*cellCount == 0 || better(*cell))) *cell = value;
      break;
    }
    case gkFirst:
    case gkLast:
      if (map.Kind == gkLast || running.Count == 0) running.Value = value;
      if (cell && (map.Kind == gkLast || *cellCount == 0)) *cell = value;
      break;
    case gkNullDup:
      // The first value counts whatever it is: a 0 differs from nothing.
      if (running.Count == 0 || FloatToStr(running.Value) != FloatToStr(value)) {
        running.Value = value;
        ++running.Count;
      }
      if (cell && (*cellCount == 0 || FloatToStr(*cell) != FloatToStr(value))) {
        *cell = value;
        ++*cellCount;
      }
      return;
    default: return;
  }
  ++running.Count;
  if (cellCount) ++*cellCount;
}

void TGrouping::AccumulateColumn(TGroupFieldMap& map, TRunning running) {
  if (map.Kind != gkCount && map.IsText) return AccumulateText(map, running);
  bool isNull = reader_->IsNull(map.Source);
  AccumulateNumber(map, running, isNull, isNull || map.Kind == gkCount ? 0 : reader_->Number(map.Source));
}

void TGrouping::Accumulate() {
  for (TGroupFieldMap& map : columns_.Maps) {
    if (map.IsAggregate() && map.Source >= 0) AccumulateColumn(map, {map.Value, map.Count, map.Text});
  }
}

void TGrouping::AccumulateGroup(size_t group) {
  for (size_t a = 0; a < aggregates_.size(); ++a) {
    size_t slot = group * aggregates_.size() + a;
    AccumulateColumn(columns_.Maps[aggregates_[a]], {values_[slot], counts_[slot], text_aggregates_ ? texts_[slot] : no_text_});
  }
}

void TGrouping::TakeGroup(size_t group) {
  for (size_t a = 0; a < aggregates_.size(); ++a) {
    size_t slot = group * aggregates_.size() + a;
    TGroupFieldMap& map = columns_.Maps[aggregates_[a]];
    map.Value = values_[slot];
    map.Count = counts_[slot];
    if (text_aggregates_) map.Text = std::move(texts_[slot]);
  }
}

void TGrouping::WriteColumn(TGroupFieldMap& map, bool write) {
  TRecordWriter& writer = *writer_;
  auto setPivot = [&](const std::string& text) {
    if (write && map.PivotColumn >= 0) writer.SetValue(map.PivotColumn, Variant(text));
  };
  auto setValue = [&](const Variant& value) {
    if (write && map.Output >= 0) writer.SetValue(map.Output, value);
  };
  auto setNumber = [&](auto number) {
    if (!write || map.Output < 0) return;
    std::string bytes;
    AppendNumberBytes(*result_, map.Output, number, bytes);
    writer.Set(map.Output, bytes);
  };
  auto setText = [&](const std::string& bytes) {
    if (write && map.Output >= 0) writer.Set(map.Output, bytes);
  };
  auto takeRecordText = [&]() { map.Text = map.Source < 0 ? std::string() : reader_->Stored(map.Source); };
  if (map.IsKey()) {
    setText(map.Text);
    takeRecordText();
    return;
  }
  if (map.Kind == gkPivot) {
    std::string list;
    for (int32_t i = 0; list_ && i < list_->Count(); ++i) list += Quoted(DisplayText(map, list_->Item(i)[map.PivotPosition]));
    setPivot(list);
    return;
  }
  if (map.Kind == gkCount) {
    std::string list;
    for (int32_t count : map.CellCounts) list += Quoted(std::to_string(count));
    setPivot(list);
    setNumber(map.Count);
    for (size_t j = 0; write && j < map.Expanded.size() && j < map.CellCounts.size(); ++j) {
      writer.SetValue(map.Expanded[j], Variant(map.CellCounts[j]));
    }
    return;
  }
  if (map.Kind == gkAvg) {
    for (size_t j = 0; j < map.Cells.size(); ++j) {
      if (map.CellCounts[j] > 0) map.Cells[j] /= map.CellCounts[j];
    }
    if (map.Count > 0) map.Value /= map.Count;
  }
  if (map.IsText) {
    if (map.Kind == gkNullDup && map.Count > 1) {
      for (size_t j = 0; j < map.CellTexts.size(); ++j) {
        if (map.CellCounts[j] > 1) map.CellTexts[j].clear();
      }
    }
    bool keep = map.Kind != gkNullDup || map.Count < 2;
    if (map.Kind == gkList) setText(JoinListItems(map.Text));
    else setText(keep ? map.Text : std::string());
    setPivot(TextCellList(map));
    std::fill(map.CellTexts.begin(), map.CellTexts.end(), std::string());
    // The next group's values start from nothing, as in the hash pass.
    map.Text.clear();
    return;
  }
  if (map.Kind == gkNullDup) {
    for (size_t j = 0; j < map.Cells.size(); ++j) {
      if (map.CellCounts[j] > 1) map.Cells[j] = 0;
    }
  }
  setPivot(CellList(map));
  if (map.Kind == gkNullDup && map.Count >= 2) setValue(Variant());
  else setNumber(map.Value);
  for (size_t j = 0; write && j < map.Expanded.size() && j < map.Cells.size(); ++j) {
    writer.SetValue(map.Expanded[j], Variant(map.Cells[j]));
  }
}

void TGrouping::WriteLevels(int32_t changed) {
  auto columns = static_cast<int32_t>(columns_.Maps.size());
  int32_t top = options_.CopyDetails ? columns - 1 : columns - 2;
  if (!(options_.LevelRows || (options_.CopyDetails && options_.LevelColumn)) || changed > top) return;
  for (int32_t level = top; level >= std::max(changed, 0); --level) {
    for (int32_t c = 0; options_.LevelRows && c <= level; ++c) {
      const TGroupFieldMap& map = columns_.Maps[static_cast<size_t>(c)];
      if (map.Output >= 0) writer_->Set(map.Output, map.SavedText);
    }
    writer_->SetValue(level_field_, Variant(level));
    writer_->Post();
  }
}

void TGrouping::FinishGroup(int32_t changed) {
  bool write = !options_.CopyDetails;
  if (options_.LevelRows) {
    for (TGroupFieldMap& map : columns_.Maps) map.SavedText = map.Text;
  }
  for (TGroupFieldMap& map : columns_.Maps) {
    WriteColumn(map, write);
    map.Value = 0;
    map.Count = 0;
    std::fill(map.Cells.begin(), map.Cells.end(), 0.0);
    std::fill(map.CellCounts.begin(), map.CellCounts.end(), 0);
  }
  if (write) {
    if (level_field_ >= 0) writer_->SetValue(level_field_, Variant(static_cast<int32_t>(columns_.Maps.size()) - 1));
    writer_->Post();
  }
  WriteLevels(changed);
}

std::unique_ptr<TRecordReader> TGrouping::NewReader(bool scan) {
  std::vector<int32_t> fields;
  for (const TGroupFieldMap& map : columns_.Maps) fields.push_back(map.Source);
  for (const std::string& name : columns_.PivotRowFields) fields.push_back(source_.FieldIndex(name));
  return std::make_unique<TRecordReader>(source_, fields, scan);
}

void TGrouping::Scan() {
  int32_t count = source_.RecordCount();
  // The records are read in the sorted order: through the current record,
  // which reads them where they lie.
  reader_ = NewReader(false);
  reader_->Read(0);
  // Per column, the key's part (AppendKeyPart) in the current group and in
  // the record.
  std::vector<std::string> groupKeys(columns_.Maps.size());
  std::vector<std::string> recordKeys(columns_.Maps.size());
  auto readKeys = [&](std::vector<std::string>& keys) {
    for (size_t i = 0; i < columns_.Maps.size(); ++i) {
      keys[i].clear();
      if (columns_.Maps[i].IsKey()) AppendKeyPart(*reader_, columns_.Maps[i].Source, keys[i]);
    }
  };
  readKeys(groupKeys);
  for (TGroupFieldMap& map : columns_.Maps) {
    if (map.IsKey()) map.Text = reader_->Stored(map.Source);
  }
  std::string rowKey;
  TPivotItem item;
  for (int32_t current = 0; current <= count; ++current) {
    reader_->Read(current);
    bool finished = current == count && count > 0;
    int32_t changed = -1;
    if (current < count && current > 0) {
      readKeys(recordKeys);
      for (size_t i = 0; i < columns_.Maps.size(); ++i) {
        if (recordKeys[i] == groupKeys[i]) continue;
        finished = true;
        if (changed < 0) changed = static_cast<int32_t>(i);
      }
      if (finished) groupKeys.swap(recordKeys);
    }
    if (finished) FinishGroup(current == count ? -1 : changed);
    if (current == count) break;
    if (pivots_) {
      CollectPivot(rowKey, item);
      SelectCell(rowKey, item);
    }
    Accumulate();
  }
}

void TGrouping::GroupKeyOf(TRecordReader& record, std::string& key) const {
  key.clear();
  for (const TGroupFieldMap& map : columns_.Maps) {
    if (map.IsKey()) AppendKeyPart(record, map.Source, key);
  }
}

void TGrouping::AppendKeyBytes(TRecordReader& record, TLargeString& packed) const {
  for (const TGroupFieldMap& map : columns_.Maps) {
    if (!map.IsKey()) continue;
    const std::string& bytes = record.Stored(map.Source);
    auto length = static_cast<uint32_t>(bytes.size());
    packed.append(reinterpret_cast<const char*>(&length), sizeof length);
    packed.append(bytes);
  }
}

bool TGrouping::OrdersByNumber() const {
  if (columns_.SortNames.size() != 1 || typeid(source_) != typeid(TkuvRecordset)) return false;
  int32_t field = source_.FieldIndex(columns_.SortNames[0]);
  TValueKind kind = field < 0 ? TValueKind::Raw : source_.FieldLayout(field).Kind;
  return kind == TValueKind::Integer || kind == TValueKind::Float || kind == TValueKind::Money;
}

void TGrouping::CollectAggregates() {
  for (size_t i = 0; i < columns_.Maps.size(); ++i) {
    const TGroupFieldMap& map = columns_.Maps[i];
    if (!map.IsAggregate() || map.Source < 0) continue;
    aggregates_.push_back(i);
    text_aggregates_ = text_aggregates_ || map.IsText;
  }
}

void TGrouping::AddGroup(std::string_view keyBytes) {
  first_key_starts_.push_back(first_keys_.size());
  first_keys_.append(keyBytes);
  values_.resize(values_.size() + aggregates_.size());
  counts_.resize(counts_.size() + aggregates_.size());
  if (text_aggregates_) texts_.resize(texts_.size() + aggregates_.size());
}

void TGrouping::HashScan() {
  CollectAggregates();
  std::vector<TSortFieldDesc> descs = SortFieldDescs(source_, columns_.SortNames);
  int32_t keySize = SortKeySize(descs);
  bool byNumber = OrdersByNumber();
  int32_t numberField = byNumber ? descs[0].Field : -1;
  int32_t count = source_.RecordCount();
  reader_ = NewReader(true);
  std::string key;
  TLargeString keyBytes;
  TGroupKeyTable groups;
  // Each group's sort key, with its id in the place of the index entry.
  std::string sortKeys;
  std::vector<uint8_t> sortKey(static_cast<size_t>(keySize));
  // Once the table outgrows the caches, a second reader goes a few records
  // ahead and asks the memory for the table slots of their keys, so that the
  // waits for memory overlap.
  constexpr int32_t kSlotsAhead = 16;
  constexpr uint32_t kCachedGroups = 32768;
  std::unique_ptr<TRecordReader> ahead;
  std::string aheadKey;
  for (int32_t current = 0; current < count; ++current) {
    if (!ahead && reader_->Scans() && groups.Count() > kCachedGroups) ahead = NewReader(true);
    if (ahead && current + kSlotsAhead < count) {
      ahead->Read(current + kSlotsAhead);
      GroupKeyOf(*ahead, aheadKey);
      groups.PrefetchSlot(aheadKey);
    }
    reader_->Read(current);
    bool added = options_.UniqueKeys;
    uint64_t group = static_cast<uint64_t>(current);
    if (!added) {
      GroupKeyOf(*reader_, key);
      group = groups.Find(key, added);
    }
    if (added) {
      keyBytes.clear();
      AppendKeyBytes(*reader_, keyBytes);
      AddGroup(keyBytes);
      if (byNumber) {
        uint64_t bits = reader_->IsNull(numberField) ? kNullNumberBits : NumberOrderBits(reader_->Number(numberField));
        number_keys_.push_back({bits, static_cast<uint32_t>(group)});
      } else {
        FillSortKey(*reader_, descs, sortKey.data());
        std::memcpy(sortKey.data(), &group, sizeof group);
        sortKeys.append(reinterpret_cast<const char*>(sortKey.data()), sortKey.size());
      }
    }
    AccumulateGroup(group);
  }
  std::unique_ptr<TStream> sorted;
  if (!byNumber) {
    TSortDescsScope scope(std::move(descs));
    bool inOrder = options_.UniqueKeys && InStrictKeyOrder(sortKeys, keySize);
    auto keys = std::make_unique<TMemoryStream>(std::move(sortKeys));
    if (inOrder) sorted = std::move(keys);
    else TFixRecSort(keySize).Sort(*keys, sorted, &source_, VirtualCompareKeys);
  }
  WriteGroups(sorted.get(), keySize);
}

bool TGrouping::InStrictKeyOrder(const std::string& keys, int32_t keySize) {
  // Each key below the next: the one order any sort gives them. A tie (texts
  // equal apart from case) leaves the order to the sort.
  const auto* bytes = reinterpret_cast<const uint8_t*>(keys.data());
  auto size = static_cast<size_t>(keySize);
  for (size_t at = size; at + size <= keys.size(); at += size) {
    if (VirtualCompareKeys(&source_, bytes + at - size, bytes + at) >= 0) return false;
  }
  return true;
}

bool TGrouping::GroupsByNumber() {
  if (!CanHash() || !OrdersByNumber() || !writer_->TakesStoredRecords()) return false;
  if (std::count_if(columns_.Maps.begin(), columns_.Maps.end(), [](const TGroupFieldMap& map) { return map.IsKey(); }) != 1) {
    return false;
  }
  for (const TGroupFieldMap& map : columns_.Maps) {
    if (!map.IsAggregate() || map.Source < 0 || map.Kind == gkCount) continue;
    if (map.IsText || !IsNumberKind(source_.FieldLayout(map.Source).Kind)) return false;
  }
  return NewReader(true)->Scans();
}

void TGrouping::NumberScan() {
  CollectAggregates();
  int32_t keyField = source_.FieldIndex(columns_.SortNames[0]);
  TValueKind keyKind = source_.FieldLayout(keyField).Kind;
  size_t aggregates = aggregates_.size();
  // The fields read: the key, then each aggregate's.
  std::vector<int32_t> read{keyField};
  std::vector<TValueKind> kinds;
  std::vector<TGroupKind> groupKinds;
  for (size_t map : aggregates_) {
    read.push_back(columns_.Maps[map].Source);
    kinds.push_back(source_.FieldLayout(columns_.Maps[map].Source).Kind);
    groupKinds.push_back(columns_.Maps[map].Kind);
  }
  // Every group's state is a cell of a range's form, in the range or in
  // number_states_: leaving the range copies cells as they are.
  TNumberGroupState layout(groupKinds, TIntegerGroupRange::kMarkBytes);
  size_t cellWords = layout.Bytes() / sizeof(uint64_t);
  auto tableState = [&](uint32_t group) { return reinterpret_cast<uint8_t*>(number_states_.data() + group * cellWords); };
  int32_t count = source_.RecordCount();
  reader_ = NewReader(true);
  TNumberBatch batch(source_, read, kinds);
  // Integer keys keep their groups' states at their places in a range while
  // their values lie close together (ids, codes, years), else the groups are
  // found through the table and their states kept in number_states_, as the
  // null key's always is.
  bool ranged = keyKind == TValueKind::Integer;
  std::optional<TIntegerGroupRange> range;
  TNumberGroupTable keyTable;
  // The null key's group, when there is one.
  int64_t nullGroup = -1;
  // The groups kept in number_states_.
  uint32_t groups = 0;
  auto addTableGroup = [&] {
    number_states_.resize(number_states_.size() + cellWords);
    return groups++;
  };
  // The keys spread too far for the range: its groups go to the table, in
  // the order of their keys, kept as their records store them.
  auto leaveRange = [&] {
    number_stored_.assign(groups, 0);
    range->VisitInOrder([&](const uint8_t* cell, int32_t integer) {
      number_stored_.push_back(static_cast<uint32_t>(integer));
      keyTable.Find(number_stored_.back(), groups);
      std::memcpy(tableState(addTableGroup()), cell, layout.Bytes());
    });
    ranged = false;
    range.reset();
  };
  // A batch of records is read first (its keys and numbers), then the states
  // of its groups (or the table slots of its keys) are asked of the memory
  // before they are used, so that with many groups the waits overlap.
  constexpr int32_t kBatch = TNumberBatch::kMostRecords;
  // The states of the groups found so far fit the cache below this size.
  constexpr size_t kCachedStateBytes = 256 << 10;
  std::vector<uint32_t> batchGroups(kBatch);
  std::vector<uint8_t*> states(kBatch);
  // Once a sample of the records is grouped through the table, room is made
  // at once for the groups the whole pass finds at the sample's rate, when
  // they are many: the table and the arrays are then not grown (and copied)
  // step by step.
  constexpr int32_t kSampleRecords = 65536;
  bool estimated = false;
  for (int32_t first = 0; first < count; first += kBatch) {
    int32_t size = std::min(kBatch, count - first);
    if (!estimated && first >= kSampleRecords) {
      estimated = true;
      if (!ranged && size_t{groups} * 4 > static_cast<size_t>(first)) {
        size_t expected =
            std::min<size_t>(count, size_t{groups} * static_cast<size_t>(count) / static_cast<size_t>(first) * 9 / 8);
        ReserveAtMost(number_states_, expected * cellWords);
        keyTable.Reserve(expected);
        ReserveAtMost(number_stored_, expected);
        ReserveAtMost(number_keys_, expected);
      }
    }
    batch.Read(*reader_, first, size);
    // The range takes the batch's keys at once: holding the lowest and the
    // highest, it holds those between.
    if (ranged && batch.Lowest() <= batch.Highest()) {
      if (!range) range.emplace(batch.Lowest(), static_cast<size_t>(count), layout.Bytes());
      if (!range->Include(batch.Lowest()) || !range->Include(batch.Highest())) leaveRange();
    }
    // States that stay in the cache are not asked for early: that only adds steps.
    size_t stateBytes = !ranged ? size_t{groups} * layout.Bytes() : range ? range->KeyBytes() : 0;
    for (int32_t r = 0; r < size && stateBytes > kCachedStateBytes; ++r) {
      const TNumberBatch::TKey& key = batch.Key(r);
      if (key.Null) continue;
      if (ranged) range->PrefetchState(static_cast<int32_t>(key.Stored));
      else keyTable.PrefetchSlot(key.Bits);
    }
    for (int32_t r = 0; r < size && (!ranged || batch.NullKeys() > 0); ++r) {
      const TNumberBatch::TKey& key = batch.Key(r);
      if (ranged && !key.Null) continue;
      uint32_t group = key.Null ? static_cast<uint32_t>(nullGroup < 0 ? groups : nullGroup) : keyTable.Find(key.Bits, groups);
      if (group == groups) {
        if (key.Null) nullGroup = groups;
        if (!ranged) number_stored_.push_back(key.Stored);
        addTableGroup();
      }
      __builtin_prefetch(tableState(group));
      batchGroups[r] = group;
    }
    // The states are found once the whole batch is read and its groups
    // added: a range that moved, or a table that grew, for a later record
    // holds the earlier ones' states elsewhere.
    for (int32_t r = 0; r < size; ++r) {
      const TNumberBatch::TKey& key = batch.Key(r);
      states[r] = ranged && !key.Null ? range->Find(static_cast<int32_t>(key.Stored)) : tableState(batchGroups[r]);
    }
    for (size_t a = 0; a < aggregates; ++a) {
      layout.AddColumn(a, states.data(), batch.Numbers(), batch.Nulls(), aggregates, static_cast<size_t>(size));
    }
  }
  if (!range) {
    for (uint32_t group = 0; group < number_stored_.size(); ++group) {
      auto stored = reinterpret_cast<const uint8_t*>(&number_stored_[group]);
      if (group != nullGroup) number_keys_.push_back({NumberOrderBits(StoredNumber(keyKind, stored)), group});
    }
    SortNumberKeys(number_keys_);
  }
  WriteNumberGroups(layout, nullGroup, range ? &*range : nullptr);
}

std::vector<TNumberGroupRecords::TCell> TGrouping::NumberCells() {
  using TCell = TNumberGroupRecords::TCell;
  // As FinishGroup writes them: a later column writing the same field wins.
  std::vector<TCell> cells(static_cast<size_t>(result_->FieldCount()));
  for (size_t i = 0; i < columns_.Maps.size(); ++i) {
    const TGroupFieldMap& map = columns_.Maps[i];
    if (map.PivotColumn >= 0) cells[static_cast<size_t>(map.PivotColumn)] = {};
    if (map.Output < 0) continue;
    TCell& cell = cells[static_cast<size_t>(map.Output)];
    cell = {};
    if (map.IsKey()) cell.Takes = TCell::KeyBytes;
    if (!map.IsAggregate()) continue;
    cell.Takes = TCell::Running;
    cell.Kind = map.Kind;
    cell.Aggregate = static_cast<size_t>(std::find(aggregates_.begin(), aggregates_.end(), i) - aggregates_.begin());
  }
  if (level_field_ >= 0) {
    TCell& level = cells[static_cast<size_t>(level_field_)];
    level.Takes = TCell::Constant;
    AppendNumberBytes(*result_, level_field_, static_cast<int32_t>(columns_.Maps.size()) - 1, level.Bytes);
  }
  return cells;
}

void TGrouping::WriteNumberGroups(const TNumberGroupState& layout, int64_t nullGroup, const TIntegerGroupRange* range) {
  TNumberGroupRecords records(*result_, NumberCells(), layout);
  size_t groups = (nullGroup >= 0 ? 1 : 0) + (range ? range->Found() : number_keys_.size());
  // Their final sizes: memory streams take their room at once.
  writer_->Expect(groups, groups * records.RecordBytes());
  size_t cellWords = layout.Bytes() / sizeof(uint64_t);
  auto tableState = [&](uint32_t group) { return reinterpret_cast<const uint8_t*>(number_states_.data() + group * cellWords); };
  if (nullGroup >= 0) records.Write(*writer_, tableState(static_cast<uint32_t>(nullGroup)), 0, true);
  if (range) {
    // The states lie in the order of their keys.
    range->VisitInOrder([&](const uint8_t* cell, int32_t key) { records.Write(*writer_, cell, static_cast<uint32_t>(key), false); });
    return;
  }
  // The groups of the table are taken in key order, so their states lie
  // anywhere in memory: those of a few groups ahead are asked for early.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < number_keys_.size(); ++i) {
    if (i + kAhead < number_keys_.size()) {
      uint32_t ahead = number_keys_[i + kAhead].Id;
      __builtin_prefetch(tableState(ahead));
      __builtin_prefetch(&number_stored_[ahead]);
    }
    uint32_t group = number_keys_[i].Id;
    records.Write(*writer_, tableState(group), number_stored_[group], false);
  }
}

void TGrouping::WriteGroups(TStream* sorted, int32_t keySize) {
  if (sorted == nullptr) SortNumberKeys(number_keys_);
  std::vector<uint8_t> sortKey(static_cast<size_t>(keySize));
  reader_->Read(source_.RecordCount());
  // The groups are taken in key order, so their keys and values lie anywhere
  // in memory: those of a few groups ahead are asked for early.
  constexpr uint32_t kAhead = 8;
  auto groups = static_cast<uint32_t>(first_key_starts_.size());
  for (uint32_t i = 0; i < groups; ++i) {
    uint64_t group = 0;
    if (sorted == nullptr) {
      if (i + 2 * kAhead < groups) __builtin_prefetch(&first_key_starts_[number_keys_[i + 2 * kAhead].Id]);
      if (i + kAhead < groups) {
        uint32_t ahead = number_keys_[i + kAhead].Id;
        __builtin_prefetch(first_keys_.data() + first_key_starts_[ahead]);
        __builtin_prefetch(values_.data() + ahead * aggregates_.size());
        __builtin_prefetch(counts_.data() + ahead * aggregates_.size());
      }
      group = number_keys_[i].Id;
    } else {
      sorted->ReadBuffer(sortKey.data(), keySize);
      std::memcpy(&group, sortKey.data(), sizeof group);
    }
    std::string_view packed(first_keys_.data() + first_key_starts_[group], first_keys_.size() - first_key_starts_[group]);
    size_t at = 0;
    for (TGroupFieldMap& map : columns_.Maps) {
      if (!map.IsKey()) continue;
      uint32_t length;
      std::memcpy(&length, packed.data() + at, sizeof length);
      map.Text.assign(packed.substr(at + sizeof length, length));
      at += sizeof length + length;
    }
    TakeGroup(group);
    FinishGroup(-1);
  }
}

std::unique_ptr<TkuvRecordset> TGrouping::Run() {
  source_.PrepareChange();
  TSourceGuard guard(source_);
  if (options_.IgnoreFilter) guard.ShowUnfiltered();
  if (columns_.NeedsEagerBlobs) source_.SetEagerBlobs(true);
  BuildPivotMap();
  if (!CanHash()) guard.SortBy(columns_.SortNames);
  result_ = TkuvRecordset::CreateOnStream(ResultDataStream(source_), source_.ResultDefinitions());
  result_->SetFieldDefs(ResultSchema());
  if (options_.CopyDetails) result_->CopyFrom(source_, false, false);
  writer_ = std::make_unique<TRecordWriter>(*result_);
  if (GroupsByNumber()) NumberScan();
  else if (CanHash()) HashScan();
  else Scan();
  writer_->Flush();
  if (options_.CopyDetails && (options_.LevelRows || options_.LevelColumn)) {
    std::vector<std::string> names;
    for (const TGroupFieldMap& map : columns_.Maps) {
      if (map.Output >= 0) names.push_back(result_->FieldDef(map.Output).Name());
    }
    // Level records without level rows carry no keys: they follow the details.
    if (options_.LevelRows) names = GroupTreeSortKeys(names);
    else names.push_back("_level");
    Sort(*result_, names, false);
  }
  result_->First();
  return std::move(result_);
}
}  // namespace

std::unique_ptr<TkuvRecordset> Group(TkuvRecordset& source, const TGroupOptions& options) {
  return TGrouping(source, options).Run();
}

std::vector<std::string> GroupTreeSortKeys(const std::vector<std::string>& groupFields) {
  std::vector<std::string> keys;
  for (const std::string& name : groupFields) keys.push_back(name + std::string(kNullsFirst));
  keys.push_back("_level");
  return keys;
}

void GroupInPlace(TkuvRecordset& recordset, TGroupOptions options) {
  options.IgnoreFilter = false;
  options.NullDupColumns = false;
  options.DropExpressions = false;
  std::unique_ptr<TkuvRecordset> result = Group(recordset, options);
  ReplaceKeepingSavedData(recordset, *result);
  recordset.First();
}

void DistinctBy(TkuvRecordset& recordset, bool keepSchema, const std::vector<std::string>& keys) {
  TGroupOptions options;
  options.KeepSchema = keepSchema;
  options.Columns = keys;
  GroupInPlace(recordset, options);
}

void Distinct(TkuvRecordset& recordset, const std::vector<std::string>& keys) { DistinctBy(recordset, true, keys); }

}  // namespace kuv
