#include "reports/dashboards/cube/level_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <span>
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
#include "server/common/recordset/field_codec.h"
#include "server/common/recordset/record_format.h"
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
  // A text: its buffered bytes end in a NUL the record does not store.
  bool Text = false;
  size_t Size = 0;
  // By bits: the code of each value's bits. A text: the entry in RawCodes
  // of each short text's stored bytes, so that a text met before is found by
  // one number, without making its equality key.
  TNumberGroupTable BitCodes;
  std::vector<uint32_t> RawCodes;
  int64_t NullCode = -1;
  std::unordered_map<std::string, uint32_t> Codes;
  // Per code: the stored bytes of its first record, empty for null.
  std::vector<std::string> Stored;
  // Per code its rank, and per rank its code.
  std::vector<uint32_t> Ranks;
  std::vector<uint32_t> ByRank;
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

// A field read: its position, where it lies among a record's values (when
// fixed), and how it is stored.
struct TFixedPlace {
  int32_t Field = -1;
  int32_t Offset = -1;
  int32_t Size = 0;
  TValueKind Kind = TValueKind::Raw;
};

// The fields a scan reads, when the reader scans the records and each fact
// read is a stored number: the scan then reads records where they lie
// (Located), without copying them or a layout look-up per value. When
// besides every field lies at its fixed place and each dimension is found by
// its bits (Fixed), a record whose fields are not null is read without
// walking its fields.
struct TValuePlaces {
  bool Located = false;
  bool Fixed = false;
  std::vector<TFixedPlace> Dimensions;
  // Per fact: its value (an average's hidden sum when the source has it),
  // and its count (Offset -1 when the source has none).
  std::vector<TFixedPlace> Values;
  std::vector<TFixedPlace> Counts;
};

double PowerOfTen(int32_t scale) { return std::pow(10.0, scale); }

// The first n (at most 8) bytes at p as the low bytes of a number, the
// others zero. Loads of fixed sizes: a copy of a variable size goes
// through memory, and the number's load then waits for it.
[[gnu::always_inline]] inline uint64_t LowBytes(const uint8_t* p, size_t n) {
  auto load = [](const uint8_t* at, auto word) {
    std::memcpy(&word, at, sizeof word);
    return uint64_t{word};
  };
  if (n >= 4) return load(p, uint32_t{}) | load(p + n - 4, uint32_t{}) << (8 * (n - 4));
  if (n == 0) return 0;
  return uint64_t{p[0]} | uint64_t{p[n / 2]} << (8 * (n / 2)) | uint64_t{p[n - 1]} << (8 * (n - 1));
}

// Neumaier's summation: the compensation keeps what each addition lost.
void AddCompensated(TAccumulator& a, double value) {
  TAccumulator::TFloating& f = a.Floating;
  double total = f.Sum + value;
  f.Compensation += std::fabs(f.Sum) >= std::fabs(value) ? (f.Sum - total) + value : (value - total) + f.Sum;
  f.Sum = total;
}

// A record of a level laid out as the data stream keeps it: null bits (set
// but for the fields given, as the writer's Post sets them), then the values
// that are not null, field after field. The writer takes it whole, without a
// buffer string per field.
class TLevelRecord {
 public:
  explicit TLevelRecord(TkuvRecordset& result)
      : result_(result), bit_bytes_(static_cast<size_t>(NullBitBytesFor(result.FieldCount()))) {}
  void Start() {
    bytes_.assign(1 + bit_bytes_, '\xFF');
    bytes_[0] = static_cast<char>(bit_bytes_);
    next_ = 0;
  }
  // The next field: null, its stored bytes, its bytes as a record buffer
  // holds them (empty for null), or its value (as the writer's SetValue).
  void AddNull() { ++next_; }
  void AddEncoded(std::string_view stored) {
    bytes_.append(stored);
    Given();
  }
  void AddBuffered(std::string_view bytes) {
    if (bytes.empty()) return AddNull();
    AppendBufferedValue(result_.FieldLayout(static_cast<int32_t>(next_)), bytes, bytes_);
    Given();
  }
  void AddValue(const Variant& value) {
    if (value.IsEmpty() || value.IsNull()) return AddNull();
    const auto field = static_cast<int32_t>(next_);
    scratch_.clear();
    WriteFieldValue(result_.FieldDef(field), result_.FieldLayout(field), value, false, scratch_);
    AddBuffered(scratch_);
  }
  std::string_view Bytes() const { return bytes_; }

 private:
  void Given() {
    bytes_[1 + next_ / 8] = static_cast<char>(bytes_[1 + next_ / 8] & ~(1 << (next_ % 8)));
    ++next_;
  }

  TkuvRecordset& result_;
  size_t bit_bytes_;
  size_t next_ = 0;
  std::string bytes_;
  std::string scratch_;
};

class TLevelKernel {
 public:
  TLevelKernel(TkuvRecordset& source, const std::vector<std::string>& dimensions, const std::vector<std::string>& facts)
      : source_(source), names_(dimensions), fact_names_(facts) {}

  std::unique_ptr<TkuvRecordset> Run();

 private:
  void Resolve();
  std::unique_ptr<TKUVSymbolDefs> Schema();
  // A group per distinct combination of codes; the accumulators take each
  // record's facts. Two passes over the records: their codes, then, their
  // groups known, their facts.
  void Scan();
  void CodeRecords(const TValuePlaces& places);
  // Each code's rank in the order of the values, a null first.
  void RankCodes();
  // While the dimensions' values make few combinations, every record's
  // group from a table of the combinations, the groups in the order of
  // their values (in_order_); false for more combinations.
  bool GroupByCombination();
  // Else from a hash table of the combinations met, the groups in the order
  // first met.
  void GroupByHash();
  void AddFacts(const TValuePlaces& places);
  // The code in the dimension of a record's value (Data null for null, a
  // text without its NUL), a new one for a new value.
  uint32_t CodeOf(TKernelDimension& dimension, TStoredField value);
  uint32_t EqualityCode(TKernelDimension& dimension, std::string_view bytes);
  // The dimension's value in the record the reader read.
  TStoredField Buffered(const TKernelDimension& dimension);
  TFactInput ReadFact(const TKernelFact& fact);
  TValuePlaces ValuePlaces(const std::vector<int32_t>& fields) const;
  // Record r's codes and facts (either pointer may be null), from where its
  // values lie (places) when they all lie there, else through the reader.
  void ReadRecord(int32_t r, const TValuePlaces& places, uint32_t* codes, TFactInput* inputs);
  static void Accumulate(const TKernelFact& fact, const TFactInput& input, TAccumulator& a);
  // The groups in the order of their dimensions' values.
  std::vector<uint32_t> GroupOrder();
  // The columns grouping answers itself (ByGroup), in the same group order.
  std::unique_ptr<TkuvRecordset> GroupedColumns();
  void Write(TkuvRecordset& result);
  // Asks the memory for the group's accumulators, a little before they are
  // used: their first and last bytes, as they may span two lines of the
  // cache. Always inline: GCC takes a function that only prefetches for one
  // without effects, and drops the calls it does not inline.
  [[gnu::always_inline]] void PrefetchAccumulators(uint32_t group) const {
    if (facts_.empty()) return;
    const TAccumulator* row = accumulators_.data() + size_t{group} * facts_.size();
    __builtin_prefetch(row);
    __builtin_prefetch(reinterpret_cast<const char*>(row + facts_.size()) - 1);
  }
  Variant Result(const TKernelFact& fact, const TAccumulator& a) const;

  TkuvRecordset& source_;
  const std::vector<std::string>& names_;
  const std::vector<std::string>& fact_names_;
  // A deque: its tables neither move nor copy.
  std::deque<TKernelDimension> dimensions_;
  std::vector<TKernelFact> facts_;
  std::unique_ptr<TRecordReader> reader_;
  // Per group: its dimensions' codes (reserved for a group per record: only
  // the pages the groups reach are taken), then its accumulators (taken
  // once the groups are known). Large blocks: a level built again finds
  // them already mapped.
  TLargeVector<uint32_t> group_codes_;
  TLargeVector<TAccumulator> accumulators_;
  uint32_t groups_ = 0;
  bool in_order_ = false;
  // Per record: its dimensions' codes, then its group.
  TLargeVector<uint32_t> record_codes_;
  TLargeVector<uint32_t> record_groups_;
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
    dimension.Text = kind == TValueKind::Text;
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

uint32_t TLevelKernel::CodeOf(TKernelDimension& dimension, TStoredField value) {
  auto next = static_cast<uint32_t>(dimension.Stored.size());
  uint32_t code = next;
  std::string_view bytes(reinterpret_cast<const char*>(value.Data), static_cast<size_t>(value.Size));
  if (!value.Data) {
    if (dimension.NullCode < 0) dimension.NullCode = next;
    code = static_cast<uint32_t>(dimension.NullCode);
  } else if (dimension.ByBits) {
    uint64_t bits = LowBytes(value.Data, std::min(dimension.Size, bytes.size()));
    if (dimension.ZeroSigned && (bits << 1) == 0) bits = 0;
    code = dimension.BitCodes.Find(bits, next);
  } else if (dimension.Text && bytes.size() < sizeof(uint64_t)) {
    // The bytes and, above them, the length: texts of other lengths differ.
    uint64_t raw = uint64_t{bytes.size() + 1} << 56 | LowBytes(value.Data, bytes.size());
    auto entry = static_cast<uint32_t>(dimension.RawCodes.size());
    uint32_t found = dimension.BitCodes.Find(raw, entry);
    if (found != entry) return dimension.RawCodes[found];
    code = EqualityCode(dimension, bytes);
    dimension.RawCodes.push_back(code);
  } else {
    code = EqualityCode(dimension, bytes);
  }
  if (code != next) return code;
  std::string& stored = dimension.Stored.emplace_back(bytes);
  if (value.Data && dimension.Text) stored.push_back('\0');
  return code;
}

uint32_t TLevelKernel::EqualityCode(TKernelDimension& dimension, std::string_view bytes) {
  equality_.clear();
  AppendEqualityKey(source_.FieldLayout(dimension.Field), bytes, false, equality_);
  return dimension.Codes.try_emplace(equality_, static_cast<uint32_t>(dimension.Stored.size())).first->second;
}

TStoredField TLevelKernel::Buffered(const TKernelDimension& dimension) {
  if (reader_->IsNull(dimension.Field)) return {};
  const std::string& stored = reader_->Stored(dimension.Field);
  auto size = static_cast<int32_t>(stored.size());
  if (dimension.Text && size > 0 && stored.back() == '\0') --size;
  return {reinterpret_cast<const uint8_t*>(stored.data()), size};
}

TValuePlaces TLevelKernel::ValuePlaces(const std::vector<int32_t>& fields) const {
  TValuePlaces places;
  if (!reader_->Scans()) return places;
  for (const TKernelFact& fact : facts_) {
    if (fact.Plan.Rule == TFactRule::ByGroup) continue;
    for (int32_t field : {fact.Value, fact.Sum, fact.Count}) {
      if (field >= 0 && !IsStoredNumber(source_.FieldLayout(field))) return places;
    }
  }
  auto place = [&](int32_t field) {
    if (field < 0) return TFixedPlace();
    const TFieldLayout& layout = source_.FieldLayout(field);
    return TFixedPlace{field, reader_->ValueOffset(field), layout.FixedSize, layout.Kind};
  };
  for (const TKernelDimension& dimension : dimensions_) places.Dimensions.push_back(place(dimension.Field));
  for (const TKernelFact& fact : facts_) {
    places.Values.push_back(place(fact.Sum >= 0 ? fact.Sum : fact.Value));
    places.Counts.push_back(place(fact.Count));
  }
  places.Located = true;
  places.Fixed = std::all_of(fields.begin(), fields.end(),
                             [&](int32_t field) { return field < 0 || reader_->ValueOffset(field) >= 0; }) &&
                 std::all_of(dimensions_.begin(), dimensions_.end(),
                             [](const TKernelDimension& dimension) { return dimension.ByBits; });
  return places;
}

void TLevelKernel::ReadRecord(int32_t r, const TValuePlaces& places, uint32_t* codes, TFactInput* inputs) {
  if (!places.Located) {
    reader_->Read(r);
    for (size_t d = 0; codes && d < dimensions_.size(); ++d) codes[d] = CodeOf(dimensions_[d], Buffered(dimensions_[d]));
    for (size_t f = 0; inputs && f < facts_.size(); ++f) inputs[f] = ReadFact(facts_[f]);
    return;
  }
  // Where the fields lie: at their fixed places when none is null, else as
  // the record's walk finds them.
  const uint8_t* values = places.Fixed ? reader_->Values(r) : nullptr;
  std::span<const TStoredField> located;
  if (!values) located = reader_->Locate(r);
  auto at = [&](const TFixedPlace& place) {
    return values ? TStoredField{values + place.Offset, place.Size} : located[static_cast<size_t>(place.Field)];
  };
  for (size_t d = 0; codes && d < dimensions_.size(); ++d) codes[d] = CodeOf(dimensions_[d], at(places.Dimensions[d]));
  for (size_t f = 0; inputs && f < facts_.size(); ++f) {
    inputs[f] = TFactInput();
    if (facts_[f].Plan.Rule == TFactRule::ByGroup) continue;
    TStoredField value = at(places.Values[f]);
    if (!value.Data) continue;
    inputs[f].Null = false;
    inputs[f].Value = StoredNumber(places.Values[f].Kind, value.Data);
    if (places.Counts[f].Field < 0) continue;
    // A null count reads as 0, as the reader reads it.
    TStoredField count = at(places.Counts[f]);
    inputs[f].Count = count.Data ? StoredNumber(places.Counts[f].Kind, count.Data) : 0;
  }
}

void TLevelKernel::Scan() {
  std::vector<int32_t> fields;
  for (const TKernelDimension& dimension : dimensions_) fields.push_back(dimension.Field);
  for (const TKernelFact& fact : facts_) {
    for (int32_t field : {fact.Value, fact.Sum, fact.Count}) fields.push_back(field);
  }
  // Each pass over the records reads them with a reader of its own: a
  // reader's positions do not go backwards.
  auto newReader = [&] {
    reader_ = std::make_unique<TRecordReader>(source_, fields, true);
    return ValuePlaces(fields);
  };
  CodeRecords(newReader());
  RankCodes();
  if (!GroupByCombination()) GroupByHash();
  // Neither pass needs the codes any more.
  TLargeVector<uint32_t>().swap(record_codes_);
  accumulators_.resize(size_t{groups_} * facts_.size());
  if (std::any_of(facts_.begin(), facts_.end(),
                  [](const TKernelFact& fact) { return fact.Plan.Rule != TFactRule::ByGroup; })) {
    AddFacts(newReader());
  }
}

void TLevelKernel::CodeRecords(const TValuePlaces& places) {
  const size_t width = dimensions_.size();
  const auto count = static_cast<size_t>(source_.RecordCount());
  record_codes_.resize(count * width);
  for (size_t r = 0; r < count; ++r) ReadRecord(static_cast<int32_t>(r), places, record_codes_.data() + r * width, nullptr);
}

void TLevelKernel::RankCodes() {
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
    dimension.ByRank = std::move(byValue);
  }
}

bool TLevelKernel::GroupByCombination() {
  const size_t width = dimensions_.size();
  // A combination's number: its ranks as the digits of a number whose
  // digits count the dimensions' values, so that numbers go in the order
  // of the values.
  std::vector<uint64_t> weights(width);
  uint64_t combinations = 1;
  for (size_t d = width; d-- > 0;) {
    weights[d] = combinations;
    combinations *= std::max<size_t>(1, dimensions_[d].Stored.size());
    if (combinations > kFlatGroups) return false;
  }
  const auto count = static_cast<size_t>(source_.RecordCount());
  record_groups_.resize(count);
  constexpr uint32_t kNone = UINT32_MAX;
  std::vector<uint32_t> groupOf(combinations, kNone);
  for (size_t r = 0; r < count; ++r) {
    const uint32_t* codes = record_codes_.data() + r * width;
    uint64_t number = 0;
    for (size_t d = 0; d < width; ++d) number += dimensions_[d].Ranks[codes[d]] * weights[d];
    record_groups_[r] = static_cast<uint32_t>(number);
    groupOf[number] = 0;
  }
  // The groups in the order of their numbers, each with its codes.
  ReserveAtMost(group_codes_, count * width);
  for (uint64_t number = 0; number < combinations; ++number) {
    if (groupOf[number] == kNone) continue;
    groupOf[number] = groups_++;
    for (size_t d = 0; d < width; ++d) {
      const TKernelDimension& dimension = dimensions_[d];
      group_codes_.push_back(dimension.ByRank[number / weights[d] % dimension.Stored.size()]);
    }
  }
  for (uint32_t& group : record_groups_) group = groupOf[group];
  in_order_ = true;
  return true;
}

void TLevelKernel::GroupByHash() {
  const size_t width = dimensions_.size();
  const auto count = static_cast<size_t>(source_.RecordCount());
  // Combinations of codes by their codes packed in 64 bits when each
  // dimension's codes fit their share, else by their bytes.
  const unsigned share = width == 0 ? 64 : static_cast<unsigned>(64 / width);
  const bool packed = share >= 32 || std::all_of(dimensions_.begin(), dimensions_.end(), [&](const TKernelDimension& d) {
                        return (d.Stored.size() >> share) == 0;
                      });
  TNumberGroupTable byNumber;
  std::unordered_map<std::string_view, uint32_t> byBytes;
  auto number = [&](const uint32_t* codes) {
    uint64_t packedCodes = 0;
    for (size_t d = 0; d < width; ++d) packedCodes = share >= 64 ? codes[d] : (packedCodes << share) | codes[d];
    return packedCodes;
  };
  record_groups_.resize(count);
  ReserveAtMost(group_codes_, count * width);
  // The slots of a few records ahead are asked of the memory before they are used.
  constexpr size_t kAhead = 16;
  for (size_t r = 0; r < count; ++r) {
    const uint32_t* codes = record_codes_.data() + r * width;
    if (packed && r + kAhead < count) byNumber.PrefetchSlot(number(codes + kAhead * width));
    uint32_t group = packed ? byNumber.Find(number(codes), groups_)
                            : byBytes
                                  .try_emplace(std::string_view(reinterpret_cast<const char*>(codes),
                                                                width * sizeof(uint32_t)),
                                               groups_)
                                  .first->second;
    if (group == groups_) {
      ++groups_;
      group_codes_.insert(group_codes_.end(), codes, codes + width);
    }
    record_groups_[r] = group;
  }
}

void TLevelKernel::AddFacts(const TValuePlaces& places) {
  const size_t factCount = facts_.size();
  std::vector<TFactInput> inputs(factCount);
  const auto count = static_cast<int32_t>(record_groups_.size());
  // The accumulators of a group met a few records ahead are asked of the
  // memory before they are used: the groups of the records are known.
  constexpr int32_t kAhead = 16;
  for (int32_t r = 0; r < count; ++r) {
    if (r + kAhead < count) PrefetchAccumulators(record_groups_[static_cast<size_t>(r + kAhead)]);
    ReadRecord(r, places, nullptr, inputs.data());
    TAccumulator* row = accumulators_.data() + size_t{record_groups_[static_cast<size_t>(r)]} * factCount;
    for (size_t f = 0; f < factCount; ++f) Accumulate(facts_[f], inputs[f], row[f]);
  }
}

std::vector<uint32_t> TLevelKernel::GroupOrder() {
  std::vector<uint32_t> order(groups_);
  for (uint32_t g = 0; g < groups_; ++g) order[g] = g;
  if (in_order_) return order;
  const size_t width = dimensions_.size();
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
  const double scale = fact.ScaleFactor;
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
  TLevelRecord record(result);
  const size_t width = dimensions_.size();
  // Each code's value as a record stores it, laid out once.
  std::vector<std::vector<std::string>> encoded(width);
  for (size_t d = 0; d < width; ++d) {
    for (const std::string& stored : dimensions_[d].Stored) {
      std::string& bytes = encoded[d].emplace_back();
      if (!stored.empty()) AppendBufferedValue(result.FieldLayout(static_cast<int32_t>(d)), stored, bytes);
    }
  }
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
    record.Start();
    for (size_t d = 0; d < width; ++d) {
      const uint32_t code = group_codes_[group * width + d];
      if (dimensions_[d].Stored[code].empty()) record.AddNull();
      else record.AddEncoded(encoded[d][code]);
    }
    // The facts, then the hidden sums and counts of the averages, as the schema has them.
    const TAccumulator* row = accumulators_.data() + size_t{group} * facts_.size();
    for (size_t f = 0; f < facts_.size(); ++f) {
      const TKernelFact& fact = facts_[f];
      if (fact.Plan.Rule != TFactRule::ByGroup) {
        record.AddValue(Result(fact, row[f]));
        continue;
      }
      int32_t column = grouped->FieldIndex(fact_names_[f]);
      record.AddBuffered(grouped->IsNull(column) ? std::string_view() : grouped->FieldData(column));
    }
    for (size_t f = 0; f < facts_.size(); ++f) {
      const TKernelFact& fact = facts_[f];
      if (fact.OutputSum < 0) continue;
      bool exact = fact.Plan.Scale >= 0;
      double sum = exact ? static_cast<double>(row[f].Exact()) / fact.ScaleFactor : row[f].FloatingSum();
      record.AddValue(Variant(sum));
      record.AddValue(Variant(static_cast<double>(row[f].Count)));
    }
    writer.PostStored(record.Bytes());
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
