#include "server/common/recordset/field_codec.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/values/number_format.h"
#include "server/common/entry/host_interfaces.h"
#include "server/common/recordset/interface_stream.h"
#include "server/common/recordset/nested_recordset.h"
#include "server/common/recordset/record_format.h"
#include "server/common/recordset/recordset_data.h"
#include "server/common/recordset/recordset_error.h"
#include "server/common/streams/time_stamp.h"

namespace kuv {

namespace {
constexpr const char* kUnsupportedInterface = "Unsuported interface at kuvStream.VarToData.";
constexpr const char* kNotStringOrInterface =
    "Error writing stream at kuvStream.VarToData. Could not convert Variant to String or Interface";
// 2^63: money beyond it has no fixed-point form.
constexpr double kMoneyLimit = 9223372036854775808.0;

template <class T>
void AppendValue(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class T>
T ValueAt(std::string_view bytes, size_t at = 0) {
  T value;
  if (bytes.size() >= at + sizeof(T)) {
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
  }
  char raw[sizeof(T)] = {};
  if (at < bytes.size()) std::memcpy(raw, bytes.data() + at, bytes.size() - at);
  std::memcpy(&value, raw, sizeof value);
  return value;
}

void AppendBytes(std::string_view bytes, bool prefix, std::string& out) {
  if (prefix) AppendLengthPrefixed(bytes, out);
  else out.append(bytes);
}

int32_t IntegerOf(const Variant& value) { return value.IsText() ? StrToInt(value.RawText()) : value.ToInt(); }

double FloatOf(const Variant& value) { return value.IsText() ? StrToFloat(value.RawText()) : value.ToDouble(); }

TTimeStamp TimeStampOf(const Variant& value) { return DateTimeToTimeStamp(value.ToDate()); }

bool BooleanOf(const Variant& value) {
  if (value.IsInterface()) {
    std::string bytes;
    if (!ReadStreamInterface(value.ToInterface().get(), bytes)) throw EkuvRecordsetError(kUnsupportedInterface);
    return !bytes.empty() && bytes[0] == 'T';
  }
  if (value.IsOrdinal()) return value.RawInt() != 0;
  if (value.IsText()) return value.RawText() == "T";
  return value.ToBool();
}

// An interface value of a sized text or long field: a rowset becomes a nested
// recordset (long fields only), a stream is copied whole.
void WriteInterface(const TKUVSymbolDef& def, const IntfPtr<IInterface>& intf, bool rowsets, bool prefix,
                    std::string& out) {
  if (rowsets) {
    if (IntfPtr<IkuvData> data = Supports<IkuvData>(intf.get())) {
      if (auto* own = dynamic_cast<TkuvRecordsetData*>(data.get())) WriteNestedRecordset(def, own->Recordset(), prefix, out);
      else WriteNestedData(def, *data, prefix, out);
      return;
    }
  }
  std::string bytes;
  if (!ReadStreamInterface(intf.get(), bytes)) throw EkuvRecordsetError(kUnsupportedInterface);
  AppendBytes(bytes, prefix, out);
}

void WriteText(const TKUVSymbolDef& def, const Variant& value, bool prefix, std::string& out) {
  if (value.IsInterface()) WriteInterface(def, value.ToInterface(), false, prefix, out);
  else if (value.IsText()) AppendBytes(value.RawText(), prefix, out);
  else AppendBytes(value.ToString(), prefix, out);
}

void WriteLong(const TKUVSymbolDef& def, const Variant& value, bool prefix, std::string& out) {
  if (value.IsText()) AppendBytes(value.RawText(), prefix, out);
  else if (value.IsInterface()) WriteInterface(def, value.ToInterface(), true, prefix, out);
  else throw EkuvRecordsetError(kNotStringOrInterface);
}

// Letters the system gives no conversion: the value's text, cut or padded to the field's size.
void WriteRaw(const TFieldLayout& field, const Variant& value, std::string& out) {
  std::string text = value.ToString();
  text.resize(static_cast<size_t>(field.FixedSize), '\0');
  out.append(text);
}

Variant MoneyOf(double amount) {
  double scaled = std::nearbyint(amount * 10000.0);
  if (!(std::fabs(scaled) < kMoneyLimit)) throw EkuvRecordsetError("Invalid money value");
  return Variant::FromCurrency(static_cast<int64_t>(scaled));
}
}  // namespace

void WriteFieldValue(const TKUVSymbolDef& def, const TFieldLayout& field, const Variant& value, bool prefix,
                     std::string& out) {
  switch (field.Kind) {
    case TValueKind::Integer: AppendValue(out, IntegerOf(value)); break;
    case TValueKind::Float:
    case TValueKind::Money: AppendValue(out, FloatOf(value)); break;
    case TValueKind::Date:
      AppendValue(out, TimeStampOf(value).Date);
      AppendValue(out, int32_t{0});
      break;
    case TValueKind::Time:
      AppendValue(out, int32_t{0});
      AppendValue(out, TimeStampOf(value).Time);
      break;
    case TValueKind::DateTime: AppendValue(out, TimeStampToMSecs(TimeStampOf(value))); break;
    case TValueKind::Boolean: AppendValue(out, static_cast<int16_t>(BooleanOf(value) ? -1 : 0)); break;
    case TValueKind::Text: WriteText(def, value, prefix, out); break;
    case TValueKind::Long: WriteLong(def, value, prefix, out); break;
    case TValueKind::Raw: WriteRaw(field, value, out); break;
  }
}

Variant AnyStoredBytesToVariant(const TFieldLayout& field, std::string_view bytes) {
  switch (field.Kind) {
    case TValueKind::Integer: return Variant(ValueAt<int32_t>(bytes));
    case TValueKind::Float: return Variant(ValueAt<double>(bytes));
    case TValueKind::Money: return MoneyOf(ValueAt<double>(bytes));
    case TValueKind::Date: return Variant::FromDate(TimeStampToDateTime({0, ValueAt<int32_t>(bytes)}));
    case TValueKind::Time: return Variant::FromDate(TimeStampToDateTime({ValueAt<int32_t>(bytes, 4), DateDelta}));
    case TValueKind::DateTime: return Variant::FromDate(TimeStampToDateTime(MSecsToTimeStamp(ValueAt<double>(bytes))));
    case TValueKind::Boolean: return Variant(ValueAt<int16_t>(bytes) != 0);
    case TValueKind::Text: return Variant(StoredText(bytes));
    case TValueKind::Long: return Variant(bytes);
    case TValueKind::Raw: return Variant();
  }
  return Variant();
}

}  // namespace kuv
