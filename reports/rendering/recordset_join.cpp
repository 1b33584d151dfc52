#include "reports/rendering/recordset_join.h"

#include <algorithm>

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/entry/host_interfaces.h"
#include "server/common/recordops/recordset_index.h"
#include "server/common/recordops/search_key.h"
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

// Finds the right record of the current left record's keys through a
// temporary hash index of the right side. Keys stored alike on both sides are
// compared as stored bytes; others through their values.
class TRightLookup {
 public:
  TRightLookup(TkuvRecordset& left, const std::vector<std::string>& leftKeys, TkuvRecordset& right,
               const std::vector<std::string>& rightKeys)
      : left_(left), right_(right), index_(AddIndex(right, rightKeys, false, true)) {
    // The index may hold the keys in another order: the left keys follow it.
    std::vector<std::string> ordered;
    for (const TKeyPart& part : index_.Layout().Parts)
      for (size_t k = 0; k < rightKeys.size(); ++k)
        if (right.FieldIndex(rightKeys[k]) == part.Field) {
          ordered.push_back(leftKeys[k]);
          break;
        }
    left_layout_ = SearchKeyLayout(left, ordered);
    same_storage_ = std::equal(left_layout_.Parts.begin(), left_layout_.Parts.end(), index_.Layout().Parts.begin(),
                               [&](const TKeyPart& l, const TKeyPart& r) {
                                 return l.Size == r.Size && l.Text == r.Text &&
                                        StoredLetter(left, l.Field) == StoredLetter(right, r.Field);
                               });
    values_.resize(left_layout_.Parts.size());
  }

  bool Find() {
    if (same_storage_) {
      RecordSearchKey(left_, left_layout_, key_);
    } else {
      for (size_t i = 0; i < values_.size(); ++i) values_[i] = left_.GetValueByIndex(left_layout_.Parts[i].Field);
      ValuesSearchKey(right_, index_.Layout().Parts, values_, key_);
    }
    const int32_t position = index_.Lookup(key_);
    if (position < 0) return false;
    right_.GoTo(position);
    return true;
  }

 private:
  static char StoredLetter(TkuvRecordset& recordset, int32_t field) {
    const char letter = recordset.FieldDef(field).DataType();
    return letter == kTypeAutoInc ? kTypeNumber : letter;
  }

  TkuvRecordset& left_;
  TkuvRecordset& right_;
  TkuvRecordsetIndex& index_;
  TSearchKeyLayout left_layout_;
  bool same_storage_ = false;
  std::vector<Variant> values_;
  std::string key_;
};

}  // namespace

std::unique_ptr<TkuvRecordset> JoinSideBySide(TkuvRecordset& left, TkuvRecordset& right,
                                              const std::vector<std::string>& leftKeys,
                                              const std::vector<std::string>& rightKeys, bool matchedOnly) {
  if (leftKeys.size() != rightKeys.size()) throw Exception(JoinLengthText());
  const std::vector<TJoinColumn> columns = JoinColumns(left, right);
  std::unique_ptr<TkuvRecordset> out = TkuvRecordset::CreateFromStream(std::unique_ptr<TStream>());  // in memory
  out->SetFieldDefs(JoinSchema(columns));
  TRightLookup lookup(left, leftKeys, right, rightKeys);
  for (left.First(); !left.Eof(); left.Next()) {
    const bool found = lookup.Find();
    if (!found && matchedOnly) continue;
    out->Append();
    for (size_t i = 0; i < columns.size(); ++i) {
      const TJoinColumn& c = columns[i];
      if ((c.Side == &right && !found) || c.Side->IsNull(c.Field)) continue;
      out->SetFieldRaw(static_cast<int32_t>(i), c.Side->FieldData(c.Field));
    }
    out->PostNew();
  }
  out->First();
  return out;
}

}  // namespace kuv
