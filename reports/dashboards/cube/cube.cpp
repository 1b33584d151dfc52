/*
 * Holds a cube's data, its levels and its views, and loads new data in one step. Load fills a
 * separate data object in which text dimensions are stored as numeric keys, and SetCubeData swaps
 * it in and starts again from a fresh base level. The display methods turn keys back into text.
 * Data objects are reference counted, while the cube itself deletes its views.
 */
#include "reports/dashboards/cube/cube.h"

#include <algorithm>

#include "platform/text/ansi_case.h"
#include "reports/dashboards/cube/view.h"
#include "server/common/defs/field_type.h"
#include "server/common/recordops/olap_fields.h"
#include "server/common/recordops/record_reader.h"
#include "server/common/recordset/field_codec.h"
#include "server/common/recordset/record_writer.h"

namespace kuv {

namespace {
// The data's own schema: every text dimension becomes a key, "N" of size 8.
// A text fact stays a text: its keys would sum as numbers.
std::unique_ptr<TKUVSymbolDefs> KeyedSchema(const TkuvCube& cube, const TKUVSymbolDefs& schema) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  // Works on a copy, so the schema passed in keeps its text types, by which IsTextDimension later
  // tells a key from a number.
  defs->Assign(schema);
  for (int32_t i = 0; i < defs->Count(); ++i) {
    TKUVSymbolDef& def = defs->GetItem(i);
    if (def.DataType() != kTypeText || cube.IsFact(def.Name())) continue;
    def.SetDataType(kTypeNumber);
    def.SetSize(8);
    def.SetDecimals(0);
  }
  return defs;
}

void CopyRecords(TkuvRecordset& source, TkuvCubeData& data) {
  TkuvRecordset& records = data.Records();
  std::vector<int32_t> fields;
  std::vector<bool> keyed;
  for (int32_t i = 0; i < source.FieldCount(); ++i) {
    fields.push_back(i);
    // The two types differ just where KeyedSchema turned a text into a key; other fields are
    // copied in their stored form.
    keyed.push_back(source.FieldDef(i).DataType() != records.FieldDef(i).DataType());
  }
  TRecordReader reader(source, fields, true);
  TRecordWriter writer(records);
  std::string bytes;
  for (int32_t r = 0; r < source.RecordCount(); ++r) {
    reader.Read(r);
    for (int32_t i = 0; i < source.FieldCount(); ++i) {
      if (!keyed[i]) {
        writer.Set(i, reader.Stored(i));
        continue;
      }
      // Null and the empty text share one key.
      std::string_view text = reader.IsNull(i) ? std::string_view() : StoredText(reader.Stored(i));
      bytes.clear();
      WriteFieldValue(records.FieldDef(i), records.FieldLayout(i), Variant(data.Map().KeyOf(text)), false, bytes);
      writer.Set(i, bytes);
    }
    writer.Post();
  }
  writer.Flush();
}
}  // namespace

// Starts with an empty data object, so data_ is never null once the cube exists.
TkuvCube::TkuvCube() { SetCubeData(nullptr); }

TkuvCube::~TkuvCube() {
  while (!views_.empty()) delete views_.back();
  // Views go first, then the levels, then the data, so none outlives what it reads.
  levels_.clear();
  data_->Release();
}

void TkuvCube::Load(TkuvRecordset& source) {
  TkuvCubeData* next = TkuvCubeData::New();
  // This reference belongs to Load. If a step fails, the release in the handler gives up the new
  // object and the cube keeps its current data.
  next->AddRef();
  try {
    next->FactNames() = data_->FactNames();
    next->BoundFacts() = data_->BoundFacts();
    // The key map has to be in place before CopyRecords, which asks it for the key of each text.
    data_->HandMapTo(*next);
    if (source.Schema()) next->Schema().Assign(*source.Schema());
    next->Records().SetFieldDefs(KeyedSchema(*this, next->Schema()));
    CopyRecords(source, *next);
    // Runs after the copy, when the records it works on are there.
    CalcOlapFields(next->Records());
    SetCubeData(next);
  } catch (...) {
    next->Release();
    throw;
  }
  next->Release();
  loaded_ = 1;
}

void TkuvCube::SetCubeData(TkuvCubeData* data) {
  levels_.clear();
  if (!data) data = TkuvCubeData::New();
  // Taken before the old reference is released, so passing the data already held does not free it.
  data->AddRef();
  if (data_) data_->Release();
  data_ = data;
  auto base = std::make_unique<TkuvLevel>(*this);
  base->CopyFrom(data_->Records(), true, true);
  levels_.push_back(std::move(base));
}

bool TkuvCube::IsFact(const std::string& name) const {
  const std::vector<std::string>& facts = FactNames();
  return std::any_of(facts.begin(), facts.end(), [&](const std::string& fact) { return AnsiSameText(fact, name); });
}

bool TkuvCube::IsTextDimension(const std::string& field) const {
  int32_t i = Schema().IndexOf(field);
  // Asks the schema, where a text dimension is still a text; its records hold numbers.
  return i >= 0 && Schema().GetItem(i).DataType() == kTypeText;
}

bool TkuvCube::HasOrderingPrefix(const std::string& field) const {
  int32_t i = Schema().IndexOf(field);
  return i >= 0 && (Schema().GetItem(i).Flags & kOrderingPrefixFlag) != 0;
}

std::string TkuvCube::DisplayText(const std::string& field, const Variant& value) const {
  std::string text;
  if (value.IsNull() || value.IsEmpty()) text.clear();
  else if (IsTextDimension(field)) text = DimText(static_cast<int64_t>(value.ToDouble()));
  else text = value.ToString();
  if (!HasOrderingPrefix(field)) return text;
  // A text no longer than the prefix has nothing left to show and gives the empty text.
  return text.size() > kOrderingPrefixLength ? text.substr(kOrderingPrefixLength) : std::string();
}

TkuvView& TkuvCube::CreateView(TkuvSlice* slice) {
  auto view = std::make_unique<TkuvView>(*this, slice);
  views_.push_back(view.get());
  // Ownership passes to the list only after the view is in it, so a failed insertion still frees
  // the view.
  return *view.release();
}

// The destructor deletes the last view until the list is empty, so a view being deleted has to be
// taken out here.
void TkuvCube::ForgetView(TkuvView& view) { std::erase(views_, &view); }

}  // namespace kuv
