/*
 * Reads one field of the target into keys, then tells for each candidate value whether an equal
 * key was there. The constructor does all the collecting through Add; Accepts only looks up, so
 * the answers do not depend on the order of the calls. Both sides must turn equal values into
 * equal keys, which is why KeyOf ends in KeyOfText for whatever it cannot settle as an integer
 * itself.
 */
#include "client/methodviews/fill_dup_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

#include "server/common/defs/field_type.h"
#include "server/common/defs/symbol_def.h"

namespace kuv {

namespace {

// A, I and R fields without a size compare by their stored text, others by the stored value as text.
bool ComparesStoredText(const TKUVSymbolDef& def) {
  const char type = def.DataType();
  return (type == kTypeText || type == kTypeBlob || type == kTypeRecord) && def.Size() == 0;
}

// Below this a whole double is written with all its digits and no point.
constexpr double kWholeDigitsLimit = 1e15;

}  // namespace

// The walk moves the target's current record and leaves it past the last one. Nulls become a flag,
// as no key stands for them.
TFillDupCheck::TFillDupCheck(int32_t targetIndex, TkuvRecordset& target)
    : integers_(static_cast<size_t>(std::max(target.RecordCount(), 0))), targetIndex_(targetIndex) {
  const bool storedText = ComparesStoredText(target.FieldDef(targetIndex));
  for (target.First(); !target.Eof(); target.Next()) {
    if (target.IsNull(targetIndex))
      targetHasNull_ = true;
    else
      Add(storedText ? KeyOfText(std::string(target.FieldText(targetIndex))) : KeyOf(target.GetValueByIndex(targetIndex)));
  }
}

TFillDupCheck::TKey TFillDupCheck::KeyOf(const Variant& value) {
  if (value.IsOrdinal()) return {true, value.RawInt(), {}};  // written as its digits
  const TVarType type = value.VarType();
  if (type == varDouble || type == varSingle) {
    const double number = value.RawDouble();
    // The limit also keeps the cast within int64_t and turns infinities away; NaN fails the first
    // comparison. So 3.0 gives integer 3, while 2.5 and 1e15 go on as text.
    if (std::trunc(number) == number && std::fabs(number) < kWholeDigitsLimit)
      return {true, static_cast<int64_t>(number), {}};
  }
  return KeyOfText(value.ToString());
}

TFillDupCheck::TKey TFillDupCheck::KeyOfText(std::string text) {
  int64_t integer = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, integer);
  // "12a" stops early and a number beyond int64_t reports an error, so both stay texts.
  if (error == std::errc() && stop == end && !text.empty()) {
    // Only the way integers are written: "-0", "007" or "+7" stay texts.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, integer);
    if (std::string_view(digits, size_t(written.ptr - digits)) == text) return {true, integer, {}};
  }
  return {false, 0, std::move(text)};
}

void TFillDupCheck::Add(TKey key) {
  if (key.IsInteger) {
    integers_.Insert(key.Integer);
    return;
  }
  textIndex_.MakeRoom(texts_.size(), [this](size_t position) { return hashes_[position]; });
  const size_t hash = std::hash<std::string>{}(key.Text);
  // The slot is a reference into the index: kNone means the text is new, and the position written
  // there must match the entries pushed to texts_ and hashes_ next.
  uint32_t& at = textIndex_.Slot(
      hash, [&](uint32_t position) { return hashes_[position] == hash && texts_[position] == key.Text; });
  if (at != TFlatIndex::kNone) return;
  at = uint32_t(texts_.size());
  texts_.push_back(std::move(key.Text));
  hashes_.push_back(hash);
}

bool TFillDupCheck::Contains(const TKey& key) const {
  if (key.IsInteger) return integers_.Contains(key.Integer);
  const size_t hash = std::hash<std::string>{}(key.Text);
  return textIndex_.Contains(hash,
                             [&](uint32_t position) { return hashes_[position] == hash && texts_[position] == key.Text; });
}

bool TFillDupCheck::Accepts(const Variant& value) const {
  if (value.IsNull()) return !targetHasNull_;
  return !Contains(KeyOf(value));
}

}  // namespace kuv
