#include "server/common/remote/kuv_call.h"

#include <algorithm>

#include "platform/core/exception.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/interface_error.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/remote/call_address.h"
#include "server/common/remote/remote_error.h"

namespace kuv {

namespace {

bool Positional(std::span<const std::string> names) {
  return names.empty() || (names.size() == 1 && names[0].empty());
}

// An empty text travels as null; an object gives an empty value; every
// other value travels as it is.
Variant CallValue(const Variant& value) {
  if (value.IsInterface()) return Variant();
  return value.IsText() && value.RawText().empty() ? Variant::Null() : value;
}

// The letter of a field that holds the value: numbers (with decimals when
// not whole), truth values, dates and times, and texts without a size limit.
void DescribeValue(TKUVSymbolDef& def, const Variant& value) {
  if (value.IsOrdinal()) {
    def.SetDataType(kTypeNumber);
    def.SetSize(value.VarType() == varInt64 ? 19 : 10);
    def.SetDecimals(value.VarType() == varInt64 ? 4 : 0);  // 64-bit integers travel as floating numbers
  } else if (value.IsFloat()) {
    def.SetDataType(kTypeNumber);
    def.SetSize(15);
    def.SetDecimals(4);
  } else if (value.VarType() == varBoolean) {
    def.SetDataType(kTypeBoolean);
  } else if (value.VarType() == varDate) {
    def.SetDataType(kTypeDateTime);
  } else {
    def.SetDataType(kTypeText);
    def.SetSize(0);
  }
}

// Parameter definitions made from the named values, for a method that no
// interface library describes (a library method without a descriptor).
std::unique_ptr<TKUVSymbolDefs> DefinitionsOfValues(std::span<const std::string> names,
                                                    std::span<const Variant> values) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (size_t i = 0; i < names.size(); ++i) DescribeValue(defs->AddSymbol(names[i]), values[i]);
  return defs;
}

// Sets the definition name; a method no interface library describes keeps
// an empty schema (its answer brings its own definitions). A name without a
// namespace ("library.method") names no interface library file at all.
bool SetDescribedName(TkuvRecordset& recordset, const std::string& name) {
  try {
    recordset.SetDefinitionName(name);
    return true;
  } catch (const TKUVInterfaceError&) {
    return false;
  } catch (const Exception&) {
    if (std::count(name.begin(), name.end(), '.') >= 2) throw;
    return false;
  }
}

}  // namespace

std::unique_ptr<TkuvRecordset> ValuesRecord(std::span<const std::string> names, std::span<const Variant> values) {
  if (names.size() != values.size()) throw Exception(std::string(kNamesMismatchText));
  std::unique_ptr<TkuvRecordset> record = TkuvRecordset::CreateFromStream(std::unique_ptr<TStream>());
  record->SetFieldDefs(DefinitionsOfValues(names, values));
  record->Append();
  for (size_t i = 0; i < values.size(); ++i) record->SetValueByIndex(static_cast<int32_t>(i), CallValue(values[i]));
  record->PostNew();
  return record;
}

std::unique_ptr<TkuvRecordset> KuvCallParameters(const std::string& method, std::span<const std::string> names,
                                                 std::span<const Variant> values) {
  const bool positional = Positional(names);
  if (!positional && names.size() != values.size()) throw Exception(std::string(kNamesMismatchText));
  std::unique_ptr<TkuvRecordset> params = TkuvRecordset::CreateFromStream(std::unique_ptr<TStream>());
  const std::string name = SplitCallAddress(method).MethodName;
  if (!SetDescribedName(*params, name)) {
    if (positional && !values.empty()) params->SetDefinitionName(name);  // positional values need the description
    params->SetFieldDefs(DefinitionsOfValues(names, values));
  }
  params->Append();
  for (size_t i = 0; i < values.size(); ++i) {
    if (positional)
      params->SetValueByIndex(static_cast<int32_t>(i), CallValue(values[i]));
    else
      params->SetValue(names[i], CallValue(values[i]));
  }
  params->PostNew();
  return params;
}

std::unique_ptr<TkuvClientRecordset> KuvCallWith(const std::string& method, TkuvRecordset& params,
                                              const std::string& server) {
  auto result = std::make_unique<TkuvClientRecordset>();
  result->SetRaiseErrors(true);
  SetDescribedName(*result, method);
  result->SetServerAddress(server);
  result->SetEagerBlobs(true);
  result->Execute(params);
  return result;
}

bool FirstRowValues(TkuvRecordset& result, std::vector<Variant>& values) {
  if (result.RecordCount() == 0) {
    values.assign(static_cast<size_t>(result.FieldCount()), Variant());
    return false;
  }
  result.First();
  values = RowValues(result);
  return true;
}

namespace {
bool IsTextKind(const TKUVSymbolDef& def) {
  char letter = def.DataType();
  return (letter == kTypeText || letter == kTypeBlob || letter == kTypeRecord) && def.Size() == 0;
}

}  // namespace

std::unique_ptr<TkuvClientRecordset> KuvCall(const std::string& method, std::span<const std::string> names,
                                             std::span<const Variant> values, const std::string& server) {
  std::unique_ptr<TkuvRecordset> params = KuvCallParameters(method, names, values);
  return KuvCallWith(method, *params, server);
}

bool KuvCallValues(const std::string& method, std::span<const std::string> names, std::span<const Variant> valuesIn,
                   std::vector<Variant>& values, const std::string& server) {
  std::unique_ptr<TkuvClientRecordset> result = KuvCall(method, names, valuesIn, server);
  return FirstRowValues(*result, values);
}

bool KuvCallRecordset(const std::string& method, TkuvRecordset& params, std::vector<Variant>& values,
                      const std::string& server) {
  std::unique_ptr<TkuvClientRecordset> result = KuvCallWith(method, params, server);
  return FirstRowValues(*result, values);
}

std::vector<Variant> RowValues(TkuvRecordset& recordset) {
  std::vector<Variant> values;
  values.reserve(static_cast<size_t>(recordset.FieldCount()));
  for (int32_t i = 0; i < recordset.FieldCount(); ++i) {
    if (recordset.IsNull(i)) {
      values.push_back(Variant::Null());
    } else if (IsTextKind(recordset.FieldDef(i))) {
      Variant text = recordset.GetValueByIndex(i);
      values.push_back(text.IsText() && !text.RawText().empty() ? std::move(text) : Variant::Null());
    } else {
      values.push_back(recordset.GetValueByIndex(i));
    }
  }
  return values;
}

}  // namespace kuv
