/*
 * Turns each collapsed group's values into one byte string and keeps the strings in hash sets, one
 * set per list of key names. Test resolves those names to field positions once; the filter it
 * returns builds the same kind of string from the current record and looks it up in each bound
 * set. Both sides go through AppendKeyValue, so a value must keep one encoding there or groups
 * stop matching.
 */
#include "client/grids/collapsed_groups.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "client/methodviews/custom_method_view.h"
#include "platform/text/ansi_case.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {

enum TKeyKind : char { kNullKey, kBooleanKey, kIntegerKey, kFloatKey, kTextKey };

template <class T>
void AppendBytes(std::string& key, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  key.append(bytes, sizeof(T));
}

void AppendText(std::string& key, std::string_view text) {
  key += kTextKey;
  // Without the length, a text that holds a kind byte could run into the next value and make two
  // different tuples equal.
  AppendBytes(key, static_cast<uint32_t>(text.size()));
  key += text;
}

// An integral float within the 64-bit range is keyed as that integer.
void AppendNumber(std::string& key, double number) {
  constexpr double kInt64Bound = 9223372036854775808.0;  // 2^63
  // 2^63 itself does not fit an int64, hence the strict upper bound, while -2^63 does. So 3.0 gets
  // the key of the integer 3 and 3.5 keeps its float bytes; NaN fails the first comparison and
  // infinity the range, so both stay floats.
  if (number == std::trunc(number) && number >= -kInt64Bound && number < kInt64Bound) {
    key += kIntegerKey;
    AppendBytes(key, static_cast<int64_t>(number));
  } else {
    key += kFloatKey;
    AppendBytes(key, number);
  }
}

// The key sets bound to a recordset's field positions.
struct TBoundSet {
  // Points into the TCollapsedGroups that made the test, which must therefore outlive it too.
  const std::unordered_set<std::string>* Keys;
  std::vector<int32_t> Fields;
};

}  // namespace

void AppendKeyValue(std::string& key, const Variant& value) {
  if (value.IsNull() || value.IsEmpty()) {
    key += kNullKey;
  } else if (value.VarType() == varBoolean) {
    key += kBooleanKey;
    key += value.ToBool() ? '1' : '0';
  } else if (value.IsOrdinal()) {
    key += kIntegerKey;
    AppendBytes(key, value.RawInt());
  } else if (value.IsFloat() || value.VarType() == varDate) {
    AppendNumber(key, value.ToDouble());
  } else if (value.IsText()) {
    AppendText(key, value.RawText());
  } else {
    AppendText(key, value.ToString());
  }
}

TCollapsedGroups::TCollapsedGroups(const std::vector<const TGroupItem*>& items) {
  for (const TGroupItem* item : items) {
    if (item->Collapsed.empty()) continue;
    // Items keep their key names from their last toggle: equal lists share one set.
    TKeySet* set = nullptr;
    for (TKeySet& s : sets_)
      if (std::equal(s.KeyNames.begin(), s.KeyNames.end(), item->KeyNames.begin(), item->KeyNames.end(),
                     [](const std::string& a, const std::string& b) { return AnsiSameText(a, b); }))
        set = &s;
    if (!set) set = &sets_.emplace_back(TKeySet{item->KeyNames, {}});
    for (const auto& [text, info] : item->Collapsed) {
      if (info.Values.size() != item->KeyNames.size()) continue;
      std::string key;
      for (const Variant& value : info.Values) AppendKeyValue(key, value);
      set->Keys.insert(std::move(key));
    }
  }
}

TFilterTest TCollapsedGroups::Test(TkuvRecordset& recordset) const {
  const int32_t level = recordset.FieldIndex(kTreeLevelField);
  std::vector<TBoundSet> bound;
  for (const TKeySet& set : sets_) {
    TBoundSet b{&set.Keys, {}};
    for (const std::string& name : set.KeyNames) b.Fields.push_back(recordset.FieldIndex(name));
    if (std::find(b.Fields.begin(), b.Fields.end(), -1) == b.Fields.end()) bound.push_back(std::move(b));
  }
  return [&recordset, level, bound = std::move(bound), key = std::string()](Variant& result) mutable {
    result = Variant(true);
    if (level < 0 || !recordset.IsNull(level)) return;
    for (const TBoundSet& set : bound) {
      key.clear();
      for (int32_t field : set.Fields) AppendKeyValue(key, recordset.GetValueByIndex(field));
      if (set.Keys->contains(key)) {
        result = Variant(false);
        return;
      }
    }
  };
}

}  // namespace kuv
