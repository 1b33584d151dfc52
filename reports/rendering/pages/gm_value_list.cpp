/*
 * Keeps named, typed values in one byte buffer that has the same layout as the stored record: a
 * 32-bit count, then for each item a name length, the name, a type word and the value. The entries
 * hold offsets into that buffer, so saving is a single write, while replacing a value must shift
 * the offsets behind it. Lookups scan the entries while there are few and use a hash index of
 * folded names beyond that. Loading first tries to take over a memory stream's bytes as they are
 * and otherwise reads and converts item by item.
 */
#include "reports/rendering/pages/gm_value_list.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/core/exception.h"
#include "reports/rendering/pages/extended_codec.h"
#include "server/common/streams/kuv_stream.h"

namespace kuv {

namespace {

using gm_value_names::TTyped;

constexpr uint16_t kBoolean = varBoolean, kInteger = varInteger, kDouble = varDouble, kString = varString;
// A typical object record's bytes, so that most lists never grow.
constexpr size_t kTypicalRecord = 320;

// A stored value read in the variant form of a tag bag, as the list keeps
// it: the type with a fixed-size value (a text's length), then a text's
// bytes. An unknown type reads as empty.
struct TReadValue {
  TTyped Head;
  std::string Text;
};
// Reduces the stored types to the few the list keeps: small integers and bytes become integers,
// while singles, currencies and dates become doubles. GetValueDef and OwnFormValueSize therefore
// handle just the reduced set.
TReadValue ReadTypedValue(TkuvStream& in) {
  const TVarType type = in.ReadWord();
  switch (type) {
    case varNull: return {TTyped(varNull), {}};
    case varSmallint: case varInteger: case varByte: return {TTyped(kInteger).Add(in.ReadInteger()), {}};
    case varSingle: case varDouble: case varCurrency: case varDate: return {TTyped(kDouble).Add(in.ReadDouble()), {}};
    case varOleStr: case varString: {
      std::string text = in.ReadExact(in.ReadInteger());
      TTyped head(kString);
      head.Add(int32_t(text.size()));
      return {head, std::move(text)};
    }
    case varBoolean: {
      int16_t flag;
      in.ReadBuffer(&flag, sizeof flag);
      // Any non-zero flag becomes -1, the one true value that OwnFormValueSize accepts when the
      // record is loaded again.
      return {TTyped(kBoolean).Add(int16_t(flag != 0 ? -1 : 0)), {}};
    }
    default: return {TTyped(varEmpty), {}};
  }
}

// Values follow names of any length and so lie at unaligned offsets; copying the bytes avoids
// reading through a misaligned pointer.
template <class T>
T Load(const char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// The raw bytes of a point or rectangle value: empty when absent or empty.
std::string Raw(const Variant& value, std::string_view name, size_t size) {
  if (value.IsEmpty()) return {};
  std::string bytes = value.ToString();
  if (!bytes.empty() && bytes.size() < size) throw Exception("Invalid point value: " + std::string(name));
  return bytes;
}
using gm_value_names::Fold;
using gm_value_names::NameKey;

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// The size of a value after its type when it lies in the list's own form:
// a boolean 0 or -1, a text of a length that fits; npos otherwise.
size_t OwnFormValueSize(uint16_t type, std::string_view rest) {
  auto fixed = [&](size_t size) { return rest.size() >= size ? size : std::string_view::npos; };
  switch (type) {
    case varNull: return 0;
    case kInteger: return fixed(sizeof(int32_t));
    case kDouble: return fixed(sizeof(double));
    case kBoolean: {
      if (rest.size() < sizeof(int16_t)) return std::string_view::npos;
      const int16_t flag = Load<int16_t>(rest.data());
      // A flag of 1 is refused, which sends the whole record to the converting reader, where it
      // becomes -1.
      return flag == 0 || flag == -1 ? sizeof flag : std::string_view::npos;
    }
    case kString: {
      if (rest.size() < sizeof(int32_t)) return std::string_view::npos;
      const int32_t length = Load<int32_t>(rest.data());
      // The size check above keeps the subtraction from wrapping, and the sign check comes before
      // the cast. A length of 5 needs 9 bytes in rest and returns 9.
      return length >= 0 && rest.size() - sizeof length >= size_t(length) ? sizeof length + size_t(length)
                                                                          : std::string_view::npos;
    }
    default: return std::string_view::npos;
  }
}

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = Fold(c);
  return folded;
}

}  // namespace

TGmValueList::TGmValueList()
    : bytes_(kTypicalRecord, '\0'), entries_(kUnindexedEntries), entriesRoom_(entries_.size()) {}

TGmValueList::~TGmValueList() = default;

void TGmValueList::Clear() {
  // The first four bytes stay reserved for the count, which Record fills in. The buffer and the
  // entries keep their size, so a list can be reused without allocating.
  used_ = sizeof(int32_t);
  count_ = 0;
  index_.reset();
  std::fill(std::begin(names_), std::end(names_), 0);
}

void TGmValueList::GrowEntries() {
  // Resizing may move the entries, so a pointer obtained from a lookup does not survive it.
  entries_.resize(std::max(2 * count_, kUnindexedEntries));
  entriesRoom_ = entries_.size();
}

void TGmValueList::TextTooLong() { throw Exception("Text too long for TkuvVariantTagBag.SaveToStream"); }

// Doubling keeps repeated appends cheap, and the second term covers one large value: with 320
// bytes, 300 of them used, adding 500 gives 800 rather than 640.
void TGmValueList::Grow(size_t size) { bytes_.resize(std::max(2 * bytes_.size(), used_ + size)); }

const TGmValueList::TEntry* TGmValueList::FindKnown(std::string_view name, uint64_t key) const {
  if (index_) {
    auto found = index_->find(Folded(name));
    return found == index_->end() ? nullptr : &entries_[found->second];
  }
  // For names of up to eight bytes, equal size and key settle the match; a longer name is also
  // compared character by character.
  for (const TEntry& entry : std::span(entries_.data(), count_))
    if (entry.NameSize == name.size() && entry.Key == key &&
        (name.size() <= sizeof key || SameName(NameOf(entry), name)))
      return &entry;
  return nullptr;
}

void TGmValueList::Index(size_t entry) {
  if (!index_) {
    // The index is first built when the count passes kUnindexedEntries; until then the scan in
    // FindKnown serves.
    if (count_ <= kUnindexedEntries) return;
    index_ = std::make_unique<std::unordered_map<std::string, size_t>>();
    // Takes in all entries but the last, which the line below adds. The new entry must therefore
    // be counted before this is called.
    for (size_t i = 0; i + 1 < count_; ++i) index_->emplace(Folded(NameOf(entries_[i])), i);
  }
  index_->emplace(Folded(NameOf(entries_[entry])), entry);
}

// A value of another size moves the entries after it.
void TGmValueList::Replace(size_t entry, std::string_view head, std::string_view tail) {
  TEntry& replaced = entries_[entry];
  // The new value is assembled before the buffer changes, so head and tail may even point into it.
  std::string typedValue(head);
  typedValue.append(tail);
  // Cuts off the spare room, so that the buffer's size after the replacement is the new used_.
  bytes_.resize(used_);
  bytes_.replace(replaced.Value, replaced.ValueSize, typedValue);
  used_ = bytes_.size();
  // A text's size is 2 bytes of type, 4 of length and its characters: replacing "ab" (8) by
  // "abcde" (11) moves every later entry by 3.
  const ptrdiff_t moved = ptrdiff_t(typedValue.size()) - ptrdiff_t(replaced.ValueSize);
  replaced.ValueSize = typedValue.size();
  if (moved == 0) return;
  for (size_t i = entry + 1; i < count_; ++i) {
    entries_[i].Name = size_t(ptrdiff_t(entries_[i].Name) + moved);
    entries_[i].Value = size_t(ptrdiff_t(entries_[i].Value) + moved);
  }
}

Variant TGmValueList::GetValue(std::string_view name) const { return GetValueDef(name, Variant()); }

Variant TGmValueList::GetValueDef(std::string_view name, const Variant& def) const {
  const TEntry* entry = Find(name);
  // The default stands in for a missing name only. A stored null comes back as null, and a stored
  // empty value as an empty variant.
  if (!entry) return def;
  const char* value = bytes_.data() + entry->Value + sizeof(uint16_t);
  switch (Load<uint16_t>(bytes_.data() + entry->Value)) {
    case varNull: return Variant::Null();
    case kInteger: return Variant(Load<int32_t>(value));
    case kDouble: return Variant(Load<double>(value));
    case kBoolean: return Variant(Load<int16_t>(value) != 0);
    // ValueSize counts the type word and the length as well, so both are taken off to leave the
    // characters.
    case kString: return Variant(std::string(value + sizeof(int32_t), entry->ValueSize - 2 - sizeof(int32_t)));
    default: return Variant();
  }
}

bool TGmValueList::GetBoolean(std::string_view name, bool def) const { return GetValueDef(name, def).ToBool(); }

int32_t TGmValueList::GetInteger(std::string_view name, int32_t def) const { return GetValueDef(name, def).ToInt(); }

Extended TGmValueList::GetExtended(std::string_view name, Extended def) const {
  // Unlike GetInteger, this gives def for a stored empty value too. The default bypasses the
  // variant and keeps its extended precision, while a stored number has that of a double.
  Variant value = GetValue(name);
  return value.IsEmpty() ? def : Extended(value.ToDouble());
}

// The view points into the list's buffer and is valid until the list changes. A missing entry and
// one that is not a text both give an empty view.
std::string_view TGmValueList::TextOf(const TEntry* entry) const {
  if (!entry || Load<uint16_t>(bytes_.data() + entry->Value) != kString) return {};
  const size_t head = sizeof(uint16_t) + sizeof(int32_t);
  return {bytes_.data() + entry->Value + head, entry->ValueSize - head};
}

std::string TGmValueList::GetString(std::string_view name, std::string_view def) const {
  const TEntry* entry = Find(name);
  // A stored text is returned even when it is empty; def applies to a missing name or an empty
  // value.
  if (entry && Load<uint16_t>(bytes_.data() + entry->Value) == kString) return std::string(TextOf(entry));
  Variant value = GetValue(name);
  return value.IsEmpty() ? std::string(def) : value.ToString();
}

// The result points either into the list or into held, so the caller must keep held alive while
// decoding.
std::string_view TGmValueList::RawBytes(std::string_view name, size_t size, std::string& held) const {
  const TEntry* entry = Find(name);
  std::string_view bytes = TextOf(entry);
  // Points and rectangles are texts: other forms read through their variant.
  if (entry && Load<uint16_t>(bytes_.data() + entry->Value) != kString) bytes = held = Raw(GetValue(name), name, size);
  // Too short a text throws, an empty one lets the caller use its default, and bytes beyond size
  // are ignored.
  if (!bytes.empty() && bytes.size() < size) throw Exception("Invalid point value: " + std::string(name));
  return bytes;
}

TGmExtPoint TGmValueList::GetExtPoint(std::string_view name, TGmExtPoint def) const {
  std::string held;
  const std::string_view bytes = RawBytes(name, 2 * kExtendedBytes, held);
  if (bytes.empty()) return def;
  return {DecodeExtended(&bytes[0]), DecodeExtended(&bytes[kExtendedBytes])};
}

TGmExtRect TGmValueList::GetExtRect(std::string_view name, const TGmExtRect& def) const {
  std::string held;
  const std::string_view bytes = RawBytes(name, 4 * kExtendedBytes, held);
  if (bytes.empty()) return def;
  return {DecodeExtended(&bytes[0]), DecodeExtended(&bytes[kExtendedBytes]), DecodeExtended(&bytes[2 * kExtendedBytes]),
          DecodeExtended(&bytes[3 * kExtendedBytes])};
}

// The count is brought up to date here and not on each change, so the buffer must be read as a
// record through this method. The view is valid until the next change.
std::string_view TGmValueList::Record() const {
  const int32_t count = Count();
  std::memcpy(bytes_.data(), &count, sizeof count);
  return {bytes_.data(), used_};
}

void TGmValueList::SaveToStream(TStream& stream) const {
  const std::string_view record = Record();
  stream.WriteBuffer(record.data(), int64_t(record.size()));
}

// Until the whole record has been checked, neither the list nor the stream position is touched. A
// false result therefore lets LoadFromStream read the same record again from its start.
bool TGmValueList::LoadInPlace(TMemoryStream& stream) {
  const int64_t position = stream.Position();
  if (position < 0 || position > stream.Size()) return false;
  const std::string_view record(reinterpret_cast<const char*>(stream.Memory()) + position,
                                size_t(stream.Size() - position));
  if (record.size() < sizeof(int32_t)) return false;
  const int32_t count = Load<int32_t>(record.data());
  // Grows with the items actually found, so a wrong count in the record does not decide how much
  // is allocated.
  std::vector<TEntry> found;
  size_t at = sizeof count;
  for (int32_t i = 0; i < count; ++i) {
    if (record.size() - at < sizeof(int32_t)) return false;
    const int32_t nameSize = Load<int32_t>(record.data() + at);
    const size_t name = at + sizeof nameSize;
    // Asks for the type word as well as the name, so that the word can be read below without
    // another check.
    if (nameSize < 0 || record.size() - name < size_t(nameSize) + sizeof(uint16_t)) return false;
    const size_t value = name + size_t(nameSize);
    const size_t valueSize = OwnFormValueSize(Load<uint16_t>(record.data() + value),
                                              record.substr(value + sizeof(uint16_t)));
    if (valueSize == std::string_view::npos) return false;
    found.push_back({name, uint32_t(nameSize), value, sizeof(uint16_t) + valueSize,
                     NameKey(record.substr(name, size_t(nameSize)))});
    // For a first item "F" holding an integer, at is 4, the name lies at 8, the value at 9, and
    // the next item starts at 4 + 4 + 1 + 2 + 4 = 15.
    at = value + sizeof(uint16_t) + valueSize;
  }
  // The copy starts at the count, just as record does, so the offsets collected in found hold for
  // bytes_ unchanged.
  bytes_.assign(record.data(), at);
  used_ = at;
  stream.SetPosition(position + int64_t(at));
  for (const TEntry& entry : found) {
    // Entries go in one at a time so that each is checked against those before it; names that
    // differ only in what Fold evens out count as duplicates.
    if (Find(NameOf(entry))) throw Exception("Duplicated item: " + std::string(NameOf(entry)));
    AddEntry(entry);
  }
  return true;
}

bool TGmValueList::LoadFromStream(TStream& stream) {
  Clear();
  // The page store hands each page's record over in memory.
  if (auto* memory = dynamic_cast<TMemoryStream*>(&stream); memory && LoadInPlace(*memory)) return true;
  // Reached for other kinds of stream and for records with a value outside the list's own form,
  // such as a smallint.
  TkuvStream in(stream);
  int32_t count;
  // A stream that ends before a full count is reported as false and leaves the list empty.
  if (in.Read(&count, sizeof count) != sizeof count) return false;
  for (int32_t i = 0; i < count; ++i) {
    std::string name = in.ReadExact(in.ReadInteger());
    const TReadValue value = ReadTypedValue(in);
    const uint64_t key = NameKey(name);
    if (Find(name, key)) throw Exception("Duplicated item: " + name);
    Append(name, key, value.Head, value.Text);
  }
  return true;
}

}  // namespace kuv
