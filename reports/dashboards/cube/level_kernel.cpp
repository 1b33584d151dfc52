#include "reports/dashboards/cube/level_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "platform/core/large_block_allocator.h"
#include "platform/values/number_format.h"
#include "reports/dashboards/cube/fact_plan.h"
#include "server/common/defs/field_type.h"
#include "server/common/recordops/group_columns.h"
#include "server/common/recordops/number_group_table.h"
#include "server/common/recordops/record_reader.h"
#include "server/common/recordops/recordset_group.h"
#include "server/common/recordops/sort_key.h"
#include "server/common/recordset/record_writer.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {
constexpr uint64_t kFlatGroups = uint64_t{1} << 24;

// One dimension: a dense code per distinct value (as the sort finds values
// equal), then each code's rank in the order of the values, a null first.
struct TKernelDimension {
  int32_t Field = -1;
  // A value of up to 8 bytes that the sort compares as a number finds its
  // code by its bits; any other by its equality key (AppendEqualityKey).
  bool ByBits = false;
  bool ZeroSigned = false;
  size_t Size = 0;
  TNumberGroupTable BitCodes;
  int64_t NullCode = -1;
  std::unordered_map<std::string, uint32_t> Codes;
  // Per code: the stored bytes of its first record, empty for null.
  std::vector<std::string> Stored;
  std::vector<uint32_t> Ranks;
};

struct TKernelFact {
  TFactPlan Plan;
  // 10 to the scale of an exact sum.
  double ScaleFactor = 1;
  // The fact in the source, and an average's hidden sum and count there (-1
  // when the source is the base).
  int32_t Value = -1;
  int32_t Sum = -1;
  int32_t Count = -1;
  int32_t Output = -1;
  int32_t OutputSum = -1;
  int32_t OutputCount = -1;
};

// A fact's running state in a group. A rule keeps an exact sum, a floating
// sum with its compensation, or a value, never two of them: they share their
// bytes, so that an accumulator takes 24 bytes and a large level's groups
// meet fewer cache misses. All zero to begin with.
struct TAccumulator {
  // A floating sum and its running compensation.
  struct TFloating {
    double Sum;
    double Compensation;
  };
  union {
    // The exact sum's bytes: a member of 128 bits would align the
    // accumulator to 16 bytes and widen it to 32.
    uint64_t ExactBytes[2] = {0, 0};
    TFloating Floating;
    // Minimum, maximum, first, last or NULLDUP value; 0 when none came, as grouping writes it.
    double Value;
  };
  // Values taken; for NULLDUP, changes of value.
  int64_t Count = 0;

  __int128 Exact() const {
    __int128 exact;
    std::memcpy(&exact, ExactBytes, sizeof exact);
    return exact;
  }
  void AddExact(int64_t amount) {
    const __int128 exact = Exact() + amount;
    std::memcpy(ExactBytes, &exact, sizeof exact);
  }
  double FloatingSum() const { return Floating.Sum + Floating.Compensation; }
};
static_assert(sizeof(TAccumulator) == 24);

// A record's fact as the scan read it: its value (or an average's hidden
// sum) and the count behind it.
struct TFactInput {
  bool Null = true;
  double Value = 0;
  double Count = 1;
};

// Where a field read lies among a record's values, and how it is stored.
struct TFixedPlace {
  int32_t Offset = -1;
  size_t Size = 0;
  TValueKind Kind = TValueKind::Raw;
};

// The places of the fields a scan reads when every one lies at its fixed
// place (Fixed), each dimension is found by its bits and each fact read is a
// stored number: the scan reads records where they lie, without a layout
// look-up per value.
struct TValuePlaces {
  bool Fixed = false;
  std::vector<TFixedPlace> Dimensions;
  // Per fact: its value (an average's hidden sum when the source has it),
  // and its count (Offset -1 when the source has none).
  std::vector<TFixedPlace> Values;
  std::vector<TFixedPlace> Counts;
};

// Records are grouped a batch at a time: the batch's slots in the group table,
// then its groups' accumulators, are asked of the memory before they are
// used, so that the misses of a large level overlap instead of coming one
// after another.
constexpr int32_t kScanBatch = 32;

double PowerOfTen(int32_t scale) { return std::pow(10.0, scale); }

// Neumaier's summation: the compensation keeps what each addition lost.
void AddCompensated(TAccumulator& a, double value) {
  TAccumulator::TFloating& f = a.Floating;
  double total = f.Sum + value;
  f.Compensation += std::fabs(f.Sum) >= std::fabs(value) ? (f.Sum - total) + value : (value - total) + f.Sum;
  f.Sum = total;
}

class TLevelKernel {
 public:
  TLevelKernel(TkuvRecordset& source, const std::vector<std::string>& dimensions, const std::vector<std::string>& facts)
      : source_(source), names_(dimensions), fact_names_(facts) {}

  std::unique_ptr<TkuvRecordset> Run();

 private:
  void Resolve();
  std::unique_ptr<TKUVSymbolDefs> Schema();
  // A group per distinct combination, in the order first met; the
  // accumulators take each record's facts.
  void Scan();
  // The record's value's code in the dimension, a new one for a new value.
  uint32_t CodeOf(TKernelDimension& dimension, bool isNull, std::string_view stored);
  TFactInput ReadFact(const TKernelFact& fact);
  TValuePlaces ValuePlaces(const std::vector<int32_t>& fields) const;
  // Record r's codes and facts, from where its values lie (places) when they
  // all lie there, else through the reader.
  void ReadRecord(int32_t r, const TValuePlaces& places, uint32_t* codes, TFactInput* inputs);
  static void Accumulate(const TKernelFact& fact, const TFactInput& input, TAccumulator& a);
  // The groups in the order of their dimensions' values.
  std::vector<uint32_t> GroupOrder();
  // The columns grouping answers itself (ByGroup), in the same group order.
  std::unique_ptr<TkuvRecordset> GroupedColumns();
  void Write(TkuvRecordset& result);
  // Asks the memory for the group's accumulators, a little before they are used.
  void PrefetchAccumulators(uint32_t group) const {
    if (facts_.empty()) return;
    const TAccumulator* row = accumulators_.data() + size_t{group} * facts_.size();
    __builtin_prefetch(row, 1);
    __builtin_prefetch(row + facts_.size() - 1, 1);
  }
  Variant Result(const TKernelFact& fact, const TAccumulator& a) const;

  TkuvRecordset& source_;
  const std::vector<std::string>& names_;
  const std::vector<std::string>& fact_names_;
  // A deque: its tables neither move nor copy.
  std::deque<TKernelDimension> dimensions_;
  std::vector<TKernelFact> facts_;
  std::unique_ptr<TRecordReader> reader_;
  // Per group: its dimensions' codes, then its accumulators.
  // Large blocks, reserved for a group per record: only the pages the
  // groups reach are taken, the groups never move, and a level built again
  // finds the blocks already mapped.
  TLargeVector<uint32_t> group_codes_;
  TLargeVector<TAccumulator> accumulators_;
  uint32_t groups_ = 0;
  std::string equality_;
};

void TLevelKernel::Resolve() {
  for (const std::string& name : names_) {
    int32_t field = source_.FieldIndex(name);
    if (field < 0) throw EkuvRecordsetError("Field not found in group()");
    if (!SortComparerOf(source_.FieldLayout(field))) {
      throw EkuvRecordsetError("Unsuported field type in kuvStream.TkuvRecordset.Order " +
                               std::string(1, source_.FieldLayout(field).Letter));
    }
    const TFieldLayout& layout = source_.FieldLayout(field);
    TKernelDimension& dimension = dimensions_.emplace_back();
    dimension.Field = field;
    TValueKind kind = layout.Kind;
    dimension.ByBits = layout.FixedSize > 0 && layout.FixedSize <= 8 &&
                       (kind == TValueKind::Integer || kind == TValueKind::Float || kind == TValueKind::Money ||
                        kind == TValueKind::Date || kind == TValueKind::Time || kind == TValueKind::DateTime);
    // Zero of either sign is one value.
    dimension.ZeroSigned = kind == TValueKind::Float || kind == TValueKind::Money || kind == TValueKind::DateTime;
    dimension.Size = static_cast<size_t>(layout.FixedSize);
  }
  for (const std::string& name : fact_names_) {
    TKernelFact fact;
    fact.Value = source_.FieldIndex(name);
    fact.Plan = PlanFact(source_.FieldDef(fact.Value));
    fact.ScaleFactor = PowerOfTen(std::max(0, fact.Plan.Scale));
    if (fact.Plan.Rule == TFactRule::Avg) {
      fact.Sum = source_.FieldIndex(HiddenSumName(name));
      fact.Count = fact.Sum < 0 ? -1 : source_.FieldIndex(HiddenCountName(name));
      if (fact.Count < 0) fact.Sum = -1;
    }
    facts_.push_back(fact);
  }
}

std::unique_ptr<TKUVSymbolDefs> TLevelKernel::Schema() {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (size_t d = 0; d < names_.size(); ++d) {
    defs->AddSymbol(names_[d]).AssignFrom(source_.FieldDef(dimensions_[d].Field), false);
  }
  for (size_t f = 0; f < facts_.size(); ++f) {
    TKUVSymbolDef& def = defs->AddSymbol(fact_names_[f]);
    def.AssignFrom(source_.FieldDef(facts_[f].Value), false);
    // As grouping writes a sum.
    if (facts_[f].Plan.Rule == TFactRule::ExactSum) WidenIntegerSum(def);
    facts_[f].Output = defs->Count() - 1;
  }
  // Doubles: a sum or count of integers may pass what an int32 holds.
  auto hidden = [&](const std::string& name) {
    TKUVSymbolDef& def = defs->AddSymbol(name);
    def.SetDataType(kTypeNumber);
    def.SetSize(8);
    def.SetDecimals(7);
    return defs->Count() - 1;
  };
  for (size_t f = 0; f < facts_.size(); ++f) {
    if (facts_[f].Plan.Rule != TFactRule::Avg) continue;
    facts_[f].OutputSum = hidden(HiddenSumName(fact_names_[f]));
    facts_[f].OutputCount = hidden(HiddenCountName(fact_names_[f]));
  }
  return defs;
}

TFactInput TLevelKernel::ReadFact(const TKernelFact& fact) {
  TFactInput input;
  // Grouping answers these itself (GroupedColumns).
  if (fact.Plan.Rule == TFactRule::ByGroup) return input;
  int32_t field = fact.Sum >= 0 ? fact.Sum : fact.Value;
  input.Null = reader_->IsNull(field);
  if (input.Null) return input;
  input.Value = reader_->Number(field);
  if (fact.Count >= 0) input.Count = reader_->Number(fact.Count);
  return input;
}

void TLevelKernel::Accumulate(const TKernelFact& fact, const TFactInput& input, TAccumulator& a) {
  TFactRule rule = fact.Plan.Rule;
  if (rule == TFactRule::ByGroup || input.Null) return;
  double value = input.Value;
  switch (rule) {
    case TFactRule::ExactSum:
    case TFactRule::Avg:
      if (fact.Plan.Scale >= 0) a.AddExact(std::llround(value * fact.ScaleFactor));
      else AddCompensated(a, value);
      // A record without a count counts once: no rounding for it.
      a.Count += input.Count == 1 ? 1 : std::llround(input.Count);
      return;
    case TFactRule::FloatSum: AddCompensated(a, value); break;
    case TFactRule::Min:
      if (a.Count == 0 || value < a.Value) a.Value = value;
      break;
    case TFactRule::Max:
      if (a.Count == 0 || value > a.Value) a.Value = value;
      break;
    case TFactRule::First:
      if (a.Count == 0) a.Value = value;
      break;
    case TFactRule::Last: a.Value = value; break;
    case TFactRule::NullDup:
      // Grouping's test: the first value, then each that shows differently
      // (equal numbers show alike, and need no text).
      if (a.Count == 0 || (value != a.Value && FloatToStr(a.Value) != FloatToStr(value))) {
        a.Value = value;
        ++a.Count;
      }
      return;
    default: return;
  }
  ++a.Count;
}

uint32_t TLevelKernel::CodeOf(TKernelDimension& dimension, bool isNull, std::string_view stored) {
  auto next = static_cast<uint32_t>(dimension.Stored.size());
  uint32_t code = next;
  if (isNull && dimension.ByBits) {
    if (dimension.NullCode < 0) dimension.NullCode = next;
    code = static_cast<uint32_t>(dimension.NullCode);
  } else if (dimension.ByBits) {
    uint64_t bits = 0;
    std::memcpy(&bits, stored.data(), std::min(dimension.Size, stored.size()));
    if (dimension.ZeroSigned && (bits << 1) == 0) bits = 0;
    code = dimension.BitCodes.Find(bits, next);
  } else {
    equality_.clear();
    AppendEqualityKey(source_.FieldLayout(dimension.Field), stored, isNull, equality_);
    code = dimension.Codes.try_emplace(equality_, next).first->second;
  }
  if (code == next) dimension.Stored.push_back(isNull ? std::string() : std::string(stored));
  return code;
}

TValuePlaces TLevelKernel::ValuePlaces(const std::vector<int32_t>& fields) const {
  TValuePlaces places;
  for (int32_t field : fields) {
    if (field >= 0 && reader_->ValueOffset(field) < 0) return places;
  }
  for (const TKernelDimension& dimension : dimensions_) {
    if (!dimension.ByBits) return places;
  }
  for (const TKernelFact& fact : facts_) {
    if (fact.Plan.Rule == TFactRule::ByGroup) continue;
    for (int32_t field : {fact.Value, fact.Sum, fact.Count}) {
      if (field >= 0 && !IsStoredNumber(source_.FieldLayout(field))) return places;
    }
  }
  auto place = [&](int32_t field) {
    if (field < 0) return TFixedPlace();
    const TFieldLayout& layout = source_.FieldLayout(field);
    return TFixedPlace{reader_->ValueOffset(field), static_cast<size_t>(layout.FixedSize), layout.Kind};
  };
  for (const TKernelDimension& dimension : dimensions_) places.Dimensions.push_back(place(dimension.Field));
  for (const TKernelFact& fact : facts_) {
    places.Values.push_back(place(fact.Sum >= 0 ? fact.Sum : fact.Value));
    places.Counts.push_back(place(fact.Count));
  }
  places.Fixed = true;
  return places;
}

void TLevelKernel::ReadRecord(int32_t r, const TValuePlaces& places, uint32_t* codes, TFactInput* inputs) {
  const uint8_t* values = places.Fixed ? reader_->Values(r) : nullptr;
  if (!values) reader_->Read(r);
  for (size_t d = 0; d < dimensions_.size(); ++d) {
    TKernelDimension& dimension = dimensions_[d];
    if (!values) {
      codes[d] = CodeOf(dimension, reader_->IsNull(dimension.Field), reader_->Stored(dimension.Field));
      continue;
    }
    const TFixedPlace& place = places.Dimensions[d];
    const char* bytes = reinterpret_cast<const char*>(values) + place.Offset;
    codes[d] = CodeOf(dimension, false, std::string_view(bytes, place.Size));
  }
  for (size_t f = 0; f < facts_.size(); ++f) {
    const TKernelFact& fact = facts_[f];
    if (!values || fact.Plan.Rule == TFactRule::ByGroup) {
      inputs[f] = ReadFact(fact);
      continue;
    }
    // Every field read lies at its place: none is null.
    auto number = [&](const TFixedPlace& place) { return StoredNumber(place.Kind, values + place.Offset); };
    inputs[f].Null = false;
    inputs[f].Value = number(places.Values[f]);
    inputs[f].Count = places.Counts[f].Offset >= 0 ? number(places.Counts[f]) : 1;
  }
}

void TLevelKernel::Scan() {
  std::vector<int32_t> fields;
  for (const TKernelDimension& dimension : dimensions_) fields.push_back(dimension.Field);
  for (const TKernelFact& fact : facts_) {
    for (int32_t field : {fact.Value, fact.Sum, fact.Count}) fields.push_back(field);
  }
  reader_ = std::make_unique<TRecordReader>(source_, fields, true);
  const TValuePlaces places = ValuePlaces(fields);
  const size_t width = dimensions_.size();
  const size_t factCount = facts_.size();
  // Combinations of codes by their codes packed in 64 bits while each code
  // fits its share, else by their bytes.
  unsigned share = width == 0 ? 64 : static_cast<unsigned>(64 / width);
  bool packed = true;
  TNumberGroupTable byNumber;
  std::unordered_map<std::string, uint32_t> byBytes;
  std::string comboKey;
  auto bytesOf = [&](const uint32_t* group) {
    comboKey.assign(reinterpret_cast<const char*>(group), width * sizeof(uint32_t));
    return comboKey;
  };
  // The batch's records: their codes, packed codes, facts and groups.
  std::vector<uint32_t> codes(kScanBatch * width);
  std::vector<uint64_t> numbers(kScanBatch);
  std::vector<TFactInput> inputs(kScanBatch * factCount);
  std::vector<uint32_t> groups(kScanBatch);
  int32_t count = source_.RecordCount();
  ReserveAtMost(group_codes_, static_cast<size_t>(count) * width);
  ReserveAtMost(accumulators_, static_cast<size_t>(count) * factCount);
  for (int32_t first = 0; first < count; first += kScanBatch) {
    const int32_t batch = std::min(kScanBatch, count - first);
    for (int32_t i = 0; i < batch; ++i) {
      uint32_t* recordCodes = &codes[static_cast<size_t>(i) * width];
      ReadRecord(first + i, places, recordCodes, &inputs[static_cast<size_t>(i) * factCount]);
      uint64_t number = 0;
      for (size_t d = 0; d < width; ++d) {
        if (share < 32 && recordCodes[d] >> share != 0 && packed) {
          // Too many values for a share: every group by its bytes from now on.
          packed = false;
          for (uint32_t g = 0; g < groups_; ++g) byBytes.emplace(bytesOf(&group_codes_[g * width]), g);
        }
        number = share >= 64 ? recordCodes[d] : (number << share) | recordCodes[d];
      }
      numbers[static_cast<size_t>(i)] = number;
      if (packed) byNumber.PrefetchSlot(number);
    }
    for (int32_t i = 0; i < batch; ++i) {
      const uint32_t* recordCodes = &codes[static_cast<size_t>(i) * width];
      uint32_t group = packed ? byNumber.Find(numbers[static_cast<size_t>(i)], groups_)
                              : byBytes.try_emplace(bytesOf(recordCodes), groups_).first->second;
      if (group == groups_) {
        ++groups_;
        group_codes_.insert(group_codes_.end(), recordCodes, recordCodes + width);
        accumulators_.resize(accumulators_.size() + factCount);
      }
      groups[static_cast<size_t>(i)] = group;
      PrefetchAccumulators(group);
    }
    for (int32_t i = 0; i < batch; ++i) {
      TAccumulator* row = accumulators_.data() + size_t{groups[static_cast<size_t>(i)]} * factCount;
      const TFactInput* input = &inputs[static_cast<size_t>(i) * factCount];
      for (size_t f = 0; f < factCount; ++f) Accumulate(facts_[f], input[f], row[f]);
    }
  }
}

std::vector<uint32_t> TLevelKernel::GroupOrder() {
  for (TKernelDimension& dimension : dimensions_) {
    const TFieldLayout& layout = source_.FieldLayout(dimension.Field);
    TValueComparer compare = SortComparerOf(layout);
    std::vector<uint32_t> byValue(dimension.Stored.size());
    for (uint32_t c = 0; c < byValue.size(); ++c) byValue[c] = c;
    std::sort(byValue.begin(), byValue.end(), [&](uint32_t a, uint32_t b) {
      const std::string& x = dimension.Stored[a];
      const std::string& y = dimension.Stored[b];
      if (x.empty() || y.empty()) return x.empty() && !y.empty();
      return compare(reinterpret_cast<const uint8_t*>(x.data()), reinterpret_cast<const uint8_t*>(y.data()),
                     layout.StorageSize) < 0;
    });
    dimension.Ranks.resize(byValue.size());
    for (uint32_t rank = 0; rank < byValue.size(); ++rank) dimension.Ranks[byValue[rank]] = rank;
  }
  size_t width = dimensions_.size();
  std::vector<uint32_t> order;
  // While the combinations are few, a table of them in order places every group.
  uint64_t combinations = 1;
  for (const TKernelDimension& dimension : dimensions_) {
    combinations = std::min(kFlatGroups + 1, combinations * std::max<uint64_t>(1, dimension.Stored.size()));
  }
  auto number = [&](uint32_t group) {
    uint64_t at = 0;
    for (size_t d = 0; d < width; ++d) {
      at = at * dimensions_[d].Stored.size() + dimensions_[d].Ranks[group_codes_[group * width + d]];
    }
    return at;
  };
  if (combinations <= kFlatGroups) {
    std::vector<int64_t> table(combinations, -1);
    for (uint32_t g = 0; g < groups_; ++g) table[number(g)] = g;
    for (int64_t g : table) {
      if (g >= 0) order.push_back(static_cast<uint32_t>(g));
    }
    return order;
  }
  order.resize(groups_);
  for (uint32_t g = 0; g < groups_; ++g) order[g] = g;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    for (size_t d = 0; d < width; ++d) {
      uint32_t x = dimensions_[d].Ranks[group_codes_[a * width + d]];
      uint32_t y = dimensions_[d].Ranks[group_codes_[b * width + d]];
      if (x != y) return x < y;
    }
    return false;
  });
  return order;
}

std::unique_ptr<TkuvRecordset> TLevelKernel::GroupedColumns() {
  TGroupOptions options;
  options.Columns = names_;
  size_t own = options.Columns.size();
  for (size_t f = 0; f < facts_.size(); ++f) {
    if (facts_[f].Plan.Rule != TFactRule::ByGroup) continue;
    options.Columns.push_back(facts_[f].Plan.Function + "(" + fact_names_[f] + ") as " + fact_names_[f]);
  }
  if (options.Columns.size() == own) return nullptr;
  std::unique_ptr<TkuvRecordset> grouped = Group(source_, options);
  if (grouped->RecordCount() != static_cast<int32_t>(groups_)) {
    throw EkuvRecordsetError("Logical error in cube level: grouping found other groups");
  }
  return grouped;
}

Variant TLevelKernel::Result(const TKernelFact& fact, const TAccumulator& a) const {
  double scale = PowerOfTen(std::max(0, fact.Plan.Scale));
  switch (fact.Plan.Rule) {
    case TFactRule::ExactSum:
      // The double nearest the exact total: one rounding.
      return Variant(static_cast<double>(a.Exact()) / scale);
    case TFactRule::FloatSum: return Variant(a.FloatingSum());
    case TFactRule::Avg:
      if (a.Count == 0) return Variant(0.0);
      if (fact.Plan.Scale < 0) return Variant(a.FloatingSum() / static_cast<double>(a.Count));
      return Variant(static_cast<double>(a.Exact()) / (scale * static_cast<double>(a.Count)));
    case TFactRule::NullDup: return a.Count >= 2 ? Variant::Null() : Variant(a.Value);
    default: return Variant(a.Value);
  }
}

void TLevelKernel::Write(TkuvRecordset& result) {
  std::vector<uint32_t> order = GroupOrder();
  std::unique_ptr<TkuvRecordset> grouped = GroupedColumns();
  TRecordWriter writer(result);
  size_t width = dimensions_.size();
  if (grouped) grouped->First();
  // The groups are written in their values' order, not the order they were
  // met in: each group's codes and accumulators are asked for a few groups ahead.
  constexpr size_t kAhead = 8;
  for (size_t at = 0; at < order.size(); ++at) {
    if (at + kAhead < order.size()) {
      const uint32_t ahead = order[at + kAhead];
      PrefetchAccumulators(ahead);
      if (width > 0) __builtin_prefetch(&group_codes_[ahead * width]);
    }
    const uint32_t group = order[at];
    for (size_t d = 0; d < width; ++d) {
      writer.Set(static_cast<int32_t>(d), dimensions_[d].Stored[group_codes_[group * width + d]]);
    }
    const TAccumulator* row = accumulators_.data() + size_t{group} * facts_.size();
    for (size_t f = 0; f < facts_.size(); ++f) {
      const TKernelFact& fact = facts_[f];
      if (fact.Plan.Rule == TFactRule::ByGroup) {
        int32_t column = grouped->FieldIndex(fact_names_[f]);
        writer.Set(fact.Output, grouped->IsNull(column) ? std::string() : grouped->FieldData(column));
        continue;
      }
      writer.SetValue(fact.Output, Result(fact, row[f]));
      if (fact.OutputSum < 0) continue;
      bool exact = fact.Plan.Scale >= 0;
      double sum = exact ? static_cast<double>(row[f].Exact()) / PowerOfTen(fact.Plan.Scale) : row[f].FloatingSum();
      writer.SetValue(fact.OutputSum, Variant(sum));
      writer.SetValue(fact.OutputCount, Variant(static_cast<double>(row[f].Count)));
    }
    writer.Post();
    if (grouped) grouped->Next();
  }
  writer.Flush();
}

std::unique_ptr<TkuvRecordset> TLevelKernel::Run() {
  Resolve();
  std::unique_ptr<TkuvRecordset> result = TkuvRecordset::CreateFromStream(std::unique_ptr<TStream>());
  result->SetFieldDefs(Schema());
  Scan();
  Write(*result);
  result->First();
  return result;
}
}  // namespace

std::unique_ptr<TkuvRecordset> GroupLevel(TkuvRecordset& source, const std::vector<std::string>& dimensions,
                                          const std::vector<std::string>& facts) {
  return TLevelKernel(source, dimensions, facts).Run();
}

}  // namespace kuv
