/*
 * Presents a recordset through the rowset interfaces: reads, edits, filters, joins and clones.
 * Reads by name go through ValueByIndex, which picks a nested adapter, a stream or a plain value
 * from the field's definition, and FieldText turns the result into text. Nested rowsets, clones
 * and streams hold a reference to the adapter they came from, so they stay usable after the caller
 * lets it go. PostEdit, Delete and Post first drop the temporary indexes that Locate may have
 * left.
 */
#include "reports/rendering/recordset_adapter.h"

#include "platform/values/number_format.h"
#include "reports/rendering/recordset_join.h"
#include "server/common/defs/field_type.h"
#include "server/common/recordops/recordset_filter.h"
#include "server/common/recordops/recordset_index.h"
#include "server/common/recordops/recordset_locate.h"
#include "server/common/recordset/nested_recordset.h"
#include "server/common/recordset/recordset.h"
#include "server/common/streams/blob_stream.h"
#include "server/common/streams/buffered_temp_stream.h"
#include "server/common/streams/ole_stream_reader.h"

namespace kuv {
namespace {

constexpr int32_t kEmptyStreamBuffer = 8192;
constexpr int32_t kJoinKeepUnmatched = 1;

// Size 0 marks the long form: a text field of size 0 is read as a stream, one of size 10 as a
// plain value.
bool IsLongField(const TKUVSymbolDef& def) {
  return def.Size() == 0 && (def.DataType() == kTypeText || def.DataType() == kTypeBlob);
}

// The value's text: a stream interface (a nested rowset answers with its
// saved form) read whole.
std::string InterfaceText(const Variant& value) {
  IntfPtr<ole::IStream> stream = value.Query<ole::IStream>();
  if (!stream) throw Exception("Interface not supported");
  return ReadIStreamAsString(*stream);
}

}  // namespace

TkuvRecordsetAdapter::TkuvRecordsetAdapter(std::unique_ptr<TkuvRecordset> recordset)
    : TkuvRecordsetData(std::move(recordset)) {
  Prepare();
}

TkuvRecordsetAdapter::TkuvRecordsetAdapter(TkuvRecordset& recordset) : TkuvRecordsetData(recordset) { Prepare(); }

void TkuvRecordsetAdapter::Prepare() {
  Recordset().SetAppendOnlyUpdates(true);
  // The recordset may arrive on any record, so it is moved to the first one before the adapter is
  // used.
  Recordset().First();
  Recordset().RecountRecords();
}

IntfPtr<IkuvWriteData> TkuvRecordsetAdapter::Clone() {
  auto copy = std::make_unique<TkuvRecordset>();
  copy->CopyFrom(Recordset(), true, true);
  return IntfPtr<IkuvWriteData>(
      new TkuvRetainedRecordsetAdapter(IntfPtr<IInterface>(static_cast<IkuvWriteData*>(this)), std::move(copy)));
}

int32_t TkuvRecordsetAdapter::FieldType(int32_t index) {
  const TKUVSymbolDef& def = Recordset().FieldDef(index);
  // The type letter alone does not settle the code: a numeric field of size 8 without decimals
  // gives 3, one of size 10 with 2 decimals gives 6.
  return static_cast<int32_t>(FieldTypeOf(def.DataType(), def.Size(), def.Decimals()));
}

IntfPtr<IkuvData> TkuvRecordsetAdapter::NestedRowset(const std::string& field) {
  const int32_t index = Recordset().FieldIndex(field);
  // A negative index means an unknown name and is tested first, so that it never reaches
  // IsNestedRowset. An unknown name and a field of another type raise the same message.
  if (index < 0 || !IsNestedRowset(index)) throw Exception(NotARowsetFieldText(field, Recordset().DefinitionName()));
  return IntfPtr<IkuvData>(new TkuvRetainedRecordsetAdapter(IntfPtr<IInterface>(static_cast<IkuvWriteData*>(this)),
                                                            Recordset().GetNestedRecordset(field)));
}

Variant TkuvRecordsetAdapter::ValueByIndex(int32_t index) {
  TkuvRecordset& rs = Recordset();
  const TKUVSymbolDef& def = rs.FieldDef(index);
  if (def.DataType() == kTypeRecord) return Variant(NestedRowset(def.Name()));
  if (IsLongField(def)) {
    std::unique_ptr<TStream> stream = rs.GetBlobStream(def.Name(), TkuvBlobStream::kModeRead);
    // A field that holds nothing may give no stream; an empty one takes its place, so the value of
    // a long field is an interface in either case.
    if (!stream) stream = std::make_unique<TkuvBufferedTempStream>(kEmptyStreamBuffer);
    return Variant(IntfPtr<ole::IStream>(
        new TkuvRetainedStreamAdapter(IntfPtr<IInterface>(static_cast<IkuvWriteData*>(this)), std::move(stream))));
  }
  return rs.GetValueByIndex(index);  // unassigned for a null field
}

Variant TkuvRecordsetAdapter::Value(const std::string& field) {
  try {
    // An unknown name gives a negative index; what is raised for it is caught below like any other
    // read error.
    return ValueByIndex(Recordset().FieldIndex(field));
  } catch (const std::exception& e) {
    // The first exception's type is not kept: callers get an Exception with the old message
    // between the field and the definition name.
    throw Exception("Error reading field " + field + ":" + e.what() + " of " + Recordset().DefinitionName());
  }
}

std::string TkuvRecordsetAdapter::FieldText(const std::string& field) {
  const Variant value = Value(field);
  if (value.IsEmpty() || value.IsNull()) return {};
  // Must come before the conversions below: a stream or nested rowset becomes text only by being
  // read whole.
  if (value.IsInterface()) return InterfaceText(value);
  if (value.IsFloat()) return FloatToStr(value.ToDouble());
  return value.ToString();
}

void TkuvRecordsetAdapter::PostEdit() {
  // An index describes the records as they were, so it goes before the change, here as in Delete
  // and Post; the next Locate builds a new one.
  DropTemporaryIndexes(Recordset());
  Recordset().Update();
}

void TkuvRecordsetAdapter::Delete() {
  DropTemporaryIndexes(Recordset());
  Recordset().Delete();
}

void TkuvRecordsetAdapter::Post() {
  DropTemporaryIndexes(Recordset());
  Recordset().PostNew();
}

void TkuvRecordsetAdapter::AppendRows(IkuvData* other) {
  TkuvRecordsetData::AppendRows(other);
  Recordset().First();
}

bool TkuvRecordsetAdapter::Locate(const std::vector<std::string>& fields, int32_t option,
                                  const std::vector<Variant>& values) {
  // Zero and negative options both become -1, which compares all the fields.
  return kuv::Locate(Recordset(), fields, values, option > 0 ? option : -1, true);
}

void TkuvRecordsetAdapter::SetFilter(const std::string& filter) {
  // Both texts are set together, so a later narrowing builds on this filter and not on an earlier
  // one. An empty filter clears both and brings every record back.
  filter_text_ = view_filter_ = filter;
  kuv::SetFilter(Recordset(), filter, true);
}

// The view is filtered again from all records by both conditions, so that
// the records before every filter stay what the next SetFilter starts from
// (a stacked filter of the recordset would keep only the view before it).
IntfPtr<IkuvWriteData> TkuvRecordsetAdapter::SetFilterAndReturn(const std::string& filter) {
  if (!filter.empty()) {
    // With "K > 1" in view, narrowing by "K < 4" gives "(K > 1) and (K < 4)". The parentheses keep
    // an "or" inside either condition from mixing with the "and".
    view_filter_ = view_filter_.empty() ? filter : "(" + view_filter_ + ") and (" + filter + ")";
    kuv::SetFilter(Recordset(), view_filter_, true);
  }
  // The caller gets this same adapter and not a copy, so everyone who holds it sees the narrowed
  // view.
  return IntfPtr<IkuvWriteData>(static_cast<IkuvWriteData*>(this));
}

IntfPtr<IkuvWriteData> TkuvRecordsetAdapter::Join(IkuvData* other, const std::vector<std::string>& left,
                                                  const std::vector<std::string>& right, int32_t options) {
  if (left.size() != right.size()) throw Exception(JoinLengthText());
  if (!other) throw Exception("Join needs a right rowset");
  // Any other rowset, or this one (a join with itself needs a second cursor),
  // is read through a recordset of its own.
  std::unique_ptr<TkuvRecordset> copy;
  // A null result means the other rowset is not backed by a recordset that can be read directly.
  auto* own = dynamic_cast<TkuvRecordsetData*>(other);
  if (own == this) {
    copy = std::make_unique<TkuvRecordset>();
    copy->CopyFrom(Recordset(), true, true);
  } else if (!own) {
    copy = RecordsetFromData(*other, "");
  }
  // Without a copy, own is set and is another adapter, so it can be dereferenced here.
  TkuvRecordset& rightSide = copy ? *copy : own->Recordset();
  const bool matchedOnly = (options & kJoinKeepUnmatched) == 0;
  return IntfPtr<IkuvWriteData>(new TkuvRecordsetAdapter(JoinSideBySide(Recordset(), rightSide, left, right, matchedOnly)));
}

void TkuvRecordsetAdapter::AddField(const std::string& name, const std::string& expression, int32_t size,
                                    int32_t type) {
  // Money and time have no code here; a date and time is added as a date.
  if (type == kuvftDateTime) type = kuvftDate;
  TKUVSymbolDef def(nullptr, kFreeKind);
  def.SetName(name);
  SetAddedFieldType(def, size, type);
  // Comes after the type is set, so that a float field ends up with 8 decimals.
  if (type == kuvftFloat) def.SetDecimals(8);
  // With "K * 2", a record whose K is 5 reads 10 in the new field.
  def.Expression = expression;
  Recordset().AddFieldDef(def);
}

int32_t TkuvRetainedRecordsetAdapter::QueryInterface(const TGUID& iid, void** obj) {
  if (iid != IIDOf<ole::IStream>()) return TkuvRecordsetAdapter::QueryInterface(iid, obj);
  // The text is taken at the moment of the request, so later changes to the recordset do not show
  // in this stream.
  auto* stream = new TkuvStreamAdapter(std::make_unique<TMemoryStream>(AsText()));
  // This reference belongs to the caller, who has to release it.
  stream->AddRef();
  *obj = static_cast<ole::IStream*>(stream);
  return S_OK;
}

}  // namespace kuv
