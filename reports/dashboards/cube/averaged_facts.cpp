/*
 * Builds the copy of a recordset in which listed facts become averages backed by a hidden sum and
 * count. The schema step looks up the source columns, marks the fact, adds the hidden columns and
 * records their indexes. The row step then fills each record through those indexes, so it needs
 * the schema step to have run first.
 */
#include "reports/dashboards/cube/averaged_facts.h"

#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"
#include "reports/dashboards/cube/extended_rows.h"
#include "reports/dashboards/cube/fact_plan.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {

// Where one averaged fact's parts are read in the source and written in the copy.
struct TAverageColumns {
  int32_t Fact, Sum, Count, HiddenSum, HiddenCount;
};

int32_t SourceField(TkuvRecordset& source, const std::string& name) {
  const int32_t field = source.FieldIndex(name);
  if (field < 0) throw Exception("Field " + name + " is not avaliable as a measure");
  return field;
}

// As the level builder writes a hidden column: a double, wide enough for a
// sum or count of integers.
int32_t AddHidden(TKUVSymbolDefs& defs, const std::string& name) {
  // The returned index is that of the last column, so the new symbol has to stand at the end of
  // the list.
  TKUVSymbolDef& def = defs.AddSymbol(name);
  def.SetDataType(kTypeNumber);
  def.SetSize(8);
  def.SetDecimals(7);
  return defs.Count() - 1;
}

}  // namespace

std::string AverageArgument(std::string_view expression) {
  const size_t first = expression.find_first_not_of(' '), last = expression.find_last_not_of(' ');
  if (first == std::string_view::npos) return {};
  expression = expression.substr(first, last - first + 1);
  // Six characters is the shortest match, "avg(" with one character and ")"; "avg()" has five and
  // gives the empty text.
  if (expression.size() < 6 || !SameTextAscii(expression.substr(0, 4), "avg(") || expression.back() != ')') return {};
  int depth = 0;
  // Starts on the opening parenthesis, so the depth is 1 after the first step and a return to 0
  // marks its partner.
  for (size_t i = 3; i < expression.size(); ++i) {
    depth += expression[i] == '(' ? 1 : expression[i] == ')' ? -1 : 0;
    if (depth == 0 && i + 1 < expression.size()) return {};  // "avg(a) / avg(b)"
  }
  // Drops the four leading characters and the last one: "avg(x+1)" has 8, so 3 are kept from index
  // 4, "x+1".
  return std::string(expression.substr(4, expression.size() - 5));
}

Variant AverageOf(const Variant& sum, const Variant& count) {
  if (sum.IsNull() || sum.IsEmpty() || count.IsNull() || count.IsEmpty() || count.ToDouble() == 0) return Variant::Null();
  return Variant(sum.ToDouble() / count.ToDouble());
}

std::unique_ptr<TkuvRecordset> WithAverageParts(TkuvRecordset& source, const std::vector<TAveragedFact>& facts) {
  std::vector<TAverageColumns> columns;
  const auto schema = [&](TKUVSymbolDefs& defs) {
    for (const TAveragedFact& fact : facts) {
      TAverageColumns& c = columns.emplace_back();
      c.Fact = SourceField(source, fact.Fact);
      c.Sum = SourceField(source, fact.Sum);
      c.Count = SourceField(source, fact.Count);
      defs.GetItem(c.Fact).MeasureKind = kAvgMeasureKind;
      c.HiddenSum = AddHidden(defs, HiddenSumName(fact.Fact));
      c.HiddenCount = AddHidden(defs, HiddenCountName(fact.Fact));
    }
  };
  const auto row = [&](TkuvRecordset& rows, std::vector<Variant>& values) {
    for (const TAverageColumns& c : columns) {
      // Both parts are read before the fact is replaced, because the sum may be the fact's own
      // column: 300 over 2 becomes 150 while the hidden sum stays 300.
      const Variant sum = rows.GetValueByIndex(c.Sum), count = rows.GetValueByIndex(c.Count);
      values[size_t(c.Fact)] = AverageOf(sum, count);
      values[size_t(c.HiddenSum)] = sum;
      values[size_t(c.HiddenCount)] = count;
    }
  };
  return ExtendedRows(source, schema, row);
}

}  // namespace kuv
