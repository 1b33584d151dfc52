/*
 * Turns the column texts of a grouping into one map per output column, pivot fields after the
 * others, and derives from the maps the names the source is sorted by. AnalyseGroupColumns first
 * separates the lists by name, then hands each text to ColumnMap or PivotMap, which look the field
 * up in the source. A field that is not found only leaves Source negative there; the last pass
 * raises for it when the column is a key. WidenIntegerSum stands apart and changes the definition
 * of a sum's column.
 */
#include "server/common/recordops/group_columns.h"

#include <algorithm>

#include "platform/text/ansi_case.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/recordset/field_kind.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {
std::string Trim(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first, last - first + 1));
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Keeps the order and the duplicates of a. Names must match exactly, case included.
std::vector<std::string> Minus(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::string> rest;
  for (const std::string& name : a) {
    if (!Contains(b, name)) rest.push_back(name);
  }
  return rest;
}

// Splits " as <alias>" off the text.
std::string SplitAlias(std::string& text) {
  // The position found in the lowered copy is used on the original text, so lowering must not
  // change its length.
  size_t at = AnsiLowerCase(text).find(" as ");
  if (at == std::string::npos) return {};
  std::string alias = Trim(text.substr(at + 4));
  text = Trim(text.substr(0, at));
  return alias;
}

// Expects the name in upper case, as ColumnMap passes it. A name that is not in the table gives
// gkKey: the column then groups by the field in its parentheses.
TGroupKind KindOfFunction(const std::string& name) {
  static const std::pair<const char*, TGroupKind> kFunctions[] = {
      {"SUM", gkSum},     {"MIN", gkMin},     {"MAX", gkMax},   {"AVG", gkAvg},     {"COUNT", gkCount},
      {"NULLDUP", gkNullDup}, {"FIRST", gkFirst}, {"LAST", gkLast}, {"RANK", gkFirst}, {"DRANK", gkFirst},
      {"LIST", gkList},
  };
  for (const auto& [function, kind] : kFunctions) {
    if (name == function) return kind;
  }
  return gkKey;
}

bool NumericLetter(char letter) { return std::string_view("NMDHT").find(letter) != std::string_view::npos; }

TGroupFieldMap ColumnMap(TkuvRecordset& source, const std::string& column, TGroupColumns& result) {
  TGroupFieldMap map;
  std::string text = column;
  std::string alias;
  // Only a text with a parenthesis is trimmed and split from its alias; any other is taken as the
  // field name just as it stands.
  if (column.find('(') != std::string::npos) {
    text = Trim(column);
    alias = SplitAlias(text);
    size_t open = text.find('(');
    std::string function = UpperCaseAscii(Trim(text.substr(0, open)));
    // Takes what lies between the parenthesis and the last character: "SUM(A)" has 6 characters
    // and its parenthesis at 3, which leaves 1 character, "A". The size test keeps the count from
    // wrapping below zero for a text that ends at the parenthesis.
    text = text.substr(open + 1, text.size() >= open + 2 ? text.size() - open - 2 : 0);
    map.Kind = KindOfFunction(function);
  }
  map.FieldName = text;
  map.Source = source.FieldIndex(text);
  map.OutputName = alias.empty() ? text : alias;
  // Must come before FieldDef, which needs a real position. An aggregate may go on without a
  // source.
  if (map.Source < 0) return map;
  const TKUVSymbolDef& def = source.FieldDef(map.Source);
  map.IsText = !NumericLetter(def.DataType()) || map.Kind == gkList;
  bool longText = def.DataType() == kTypeText && def.Size() == 0;
  // RANK and DRANK come here too, since their kind is gkFirst.
  if ((map.Kind == gkFirst || map.Kind == gkLast) && (longText || def.DataType() == kTypeBlob)) {
    result.NeedsEagerBlobs = true;
  }
  if ((map.Kind == gkSum || map.Kind == gkAvg) && !NumericLetter(def.DataType())) {
    throw EkuvRecordsetError("Aggregate operations not allowed on non-numeric l_fields: " + text);
  }
  return map;
}

TGroupFieldMap PivotMap(TkuvRecordset& source, const std::string& column, int32_t position) {
  TGroupFieldMap map;
  std::string text = Trim(column);
  std::string alias = SplitAlias(text);
  // Looked for after the alias is split off, so the direction stands before it: "Name desc as N"
  // sorts Name descending and is output as N.
  if (text.size() >= 5 && AnsiSameText(text.substr(text.size() - 5), " desc")) {
    map.Descending = true;
    text = Trim(text.substr(0, text.size() - 5));
  }
  map.Kind = gkPivot;
  map.FieldName = text;
  map.Source = source.FieldIndex(text);
  map.OutputName = alias.empty() ? text : alias;
  map.PivotPosition = position;
  if (map.Source >= 0) map.IsText = !NumericLetter(source.FieldDef(map.Source).DataType());
  return map;
}
}  // namespace

TGroupColumns AnalyseGroupColumns(TkuvRecordset& source, const std::vector<std::string>& columns,
                                  const std::vector<std::string>& rowFields, const std::vector<std::string>& pivotFields) {
  TGroupColumns result;
  std::vector<std::string> groupColumns = Minus(columns, pivotFields);
  result.PivotRowFields = Minus(rowFields, pivotFields);
  std::vector<std::string> pivotColumns = Minus(pivotFields, columns);
  bool rowKeys = !result.PivotRowFields.empty() || pivotColumns.empty();
  for (const std::string& column : groupColumns) {
    TGroupFieldMap map = ColumnMap(source, column, result);
    // A row key still counts as a key in the last pass, so this changes neither the sort order nor
    // the check for a missing field.
    if (map.Kind == gkKey && rowKeys && Contains(result.PivotRowFields, map.OutputName)) map.Kind = gkRowKey;
    result.Maps.push_back(std::move(map));
  }
  for (const std::string& column : pivotColumns) {
    result.Maps.push_back(PivotMap(source, column, result.PivotCount++));
  }
  // Sort names follow the order of the maps, so the group columns' keys come in the order they
  // were given. Pivot fields are not among them.
  for (const TGroupFieldMap& map : result.Maps) {
    if (!map.IsKey()) continue;
    if (map.Source < 0) throw EkuvRecordsetError("Field not found in group()");
    result.SortNames.push_back(map.FieldName);
  }
  return result;
}

void WidenIntegerSum(TKUVSymbolDef& def) {
  // The decimals of a floating field.
  constexpr uint8_t kFloatDecimals = 7;
  // The stored layout decides here rather than the type letter, as a field of letter N with
  // decimals is not stored as an integer.
  if (FieldLayoutOf(def).Kind != TValueKind::Integer) return;
  def.Flags &= static_cast<uint16_t>(~kSymbolAutoIncrement);
  def.SetDataType(kTypeNumber);
  def.SetDecimals(kFloatDecimals);
}

}  // namespace kuv
