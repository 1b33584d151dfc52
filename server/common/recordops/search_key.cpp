#include "server/common/recordops/search_key.h"

#include <algorithm>
#include <cstring>

#include "server/common/defs/field_type.h"
#include "server/common/recordops/record_reader.h"
#include "server/common/recordset/field_codec.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {
// A text keeps at most Size characters: its storage's last byte stays NUL.
void PutValue(const TKeyPart& part, std::string_view bytes, std::string& key) {
  size_t room = static_cast<size_t>(part.Text ? part.Size - 1 : part.Size);
  std::memcpy(key.data() + part.Offset, bytes.data(), std::min(bytes.size(), room));
}

void PutNull(const TKeyPart& part, std::string& key) { key[static_cast<size_t>(part.Offset + part.Size + 1)] = 1; }

bool NoValue(const Variant& value) { return value.IsEmpty() || value.IsNull() || (value.IsText() && value.RawText().empty()); }
}  // namespace

TSearchKeyLayout SearchKeyLayout(TkuvRecordset& recordset, const std::vector<std::string>& names) {
  TSearchKeyLayout layout;
  for (const std::string& name : names) {
    int32_t field = recordset.FieldIndex(name);
    if (field < 0) throw EkuvRecordsetError("Field " + name + " not found");
    const TFieldLayout& f = recordset.FieldLayout(field);
    if (f.StorageSize == 0) throw EkuvRecordsetError("Can not index a blob field.");
    TKeyPart part{field, layout.Length, f.StorageSize, f.Letter == kTypeText};
    layout.Parts.push_back(part);
    layout.Length += part.Size + 2;
    layout.LargestPart = std::max(layout.LargestPart, part.Size + 2);
    layout.AnyText = layout.AnyText || part.Text;
  }
  return layout;
}

namespace {
// The key of a record whose fields' nulls and bytes the source gives.
template <class TSource>
void StoredSearchKey(TSource& source, const TSearchKeyLayout& layout, std::string& key) {
  key.assign(static_cast<size_t>(layout.Length), '\0');
  for (const TKeyPart& part : layout.Parts) {
    if (source.IsNull(part.Field)) PutNull(part, key);
    else PutValue(part, source.Stored(part.Field), key);
  }
}

// The current record as such a source.
struct TCurrentRecord {
  TkuvRecordset& Recordset;
  bool IsNull(int32_t field) { return Recordset.IsNull(field); }
  const std::string& Stored(int32_t field) { return Recordset.FieldData(field); }
};
}  // namespace

void RecordSearchKey(TkuvRecordset& recordset, const TSearchKeyLayout& layout, std::string& key) {
  TCurrentRecord current{recordset};
  StoredSearchKey(current, layout, key);
}

void ReaderSearchKey(TRecordReader& reader, const TSearchKeyLayout& layout, std::string& key) {
  StoredSearchKey(reader, layout, key);
}

void ValuesSearchKey(TkuvRecordset& recordset, const std::vector<TKeyPart>& parts, const std::vector<Variant>& values,
                     std::string& key) {
  size_t count = std::min(parts.size(), values.size());
  key.assign(count == 0 ? 0 : static_cast<size_t>(parts[count - 1].Offset + parts[count - 1].Size + 2), '\0');
  std::string bytes;
  for (size_t i = 0; i < count; ++i) {
    const TKeyPart& part = parts[i];
    const Variant& value = values[i];
    if (NoValue(value)) {
      PutNull(part, key);
      continue;
    }
    const TKUVSymbolDef& def = recordset.FieldDef(part.Field);
    bytes.clear();
    try {
      WriteFieldValue(def, recordset.FieldLayout(part.Field), value, false, bytes);
    } catch (const std::exception&) {
      throw EkuvRecordsetError("Error trying to write field " + def.Name() + " at " + recordset.DefinitionName() +
                               " to " + std::string(1, def.DataType()));
    }
    PutValue(part, bytes, key);
  }
}

}  // namespace kuv
