/*
 * Walks the result's field definitions in order and turns them into definitions of the control.
 * Axis fields become dimensions; a numeric field goes to one measure method, which adds the helper
 * fields and facts it needs and returns the fact that carries the measure, and Describe then gives
 * that fact its caption and view. Two things carry over from field to field: the dimensions added
 * so far, which a running sum reads, and the flag that a column or row field was met. Define
 * clears the old definitions first and settles the fallbacks last.
 */
#include "reports/rendering/cube/cube_definitions.h"

#include <algorithm>

#include "platform/text/ansi_case.h"
#include "reports/dashboards/cube/fact_plan.h"
#include "reports/rendering/cube/cube_expression_rewrite.h"
#include "reports/rendering/cube/kuv_cube_control.h"
#include "server/common/defs/debug_output.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/recordops/olap_def.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {
namespace {

constexpr const char* kNonLeafStyle = "non_leaf";
constexpr uint16_t kMappedFlag = 256;

// The axis byte of a dimension field: 1 columns, 2 rows, 4 outside.
int32_t PlacementOf(uint8_t axis) { return axis == 1 ? kPlaceColumns : axis == 2 ? kPlaceRows : kPlaceOutside; }

// The component's data type of a field type number.
int32_t CubeDataType(int32_t fieldType) {
  // The two numberings differ, so each case is spelled out: field type 2 becomes 4, 11 becomes 8,
  // types 1 and 24 share 1, and a type not listed becomes 0.
  switch (fieldType) {
    case 1:
    case 24:
      return 1;
    case 2:
      return 4;
    case 3:
      return 5;
    case 4:
      return 3;
    case 5:
      return 2;
    case 6:
      return 6;
    case 7:
      return 7;
    case 9:
      return 9;
    case 10:
      return 10;
    case 11:
      return 8;
    default:
      return 0;
  }
}

// The component's aggregation of a measure's aggregate byte.
int32_t CubeAggregation(uint8_t code) {
  // A byte outside 2 to 5 ends in the default and is summed.
  switch (code) {
    case 2:
      return kAggregateMax;
    case 3:
      return kAggregateMin;
    case 4:
      return kAggregateFirst;
    case 5:
      return kAggregateLast;
    default:
      return kAggregateSum;
  }
}

// The name of the function an expression calls at its start, upper-cased.
std::string CalledFunction(const std::string& expression) {
  // Takes the text before the first parenthesis, so " rank (x)" gives "RANK", while "A+F(x)" gives
  // "A+F", which matches no function name. Without a parenthesis the answer is empty.
  const size_t open = expression.find('(');
  if (open == std::string::npos) return {};
  std::string name = expression.substr(0, open);
  name.erase(0, name.find_first_not_of(' '));
  name.erase(name.find_last_not_of(' ') + 1);
  return UpperCaseAscii(name);
}

// Holds references only, so it must not outlive the DefineCube call that makes it; the averages
// may be that call's temporary default.
class TCubeDefiner {
 public:
  TCubeDefiner(TkuvCubeControl& control, TkuvRecordset& result, const std::vector<TAveragedFact>& averages)
      : control_(control), result_(result), averages_(averages) {}

  void Define() {
    control_.SetActive(false);
    control_.ClearFields();
    control_.ClearFacts();
    control_.ClearDimensions();
    // The style is added only when the control has none of this name, so a second call adds no
    // duplicate and leaves an existing colour alone.
    if (!control_.FindCellStyle(kNonLeafStyle)) control_.AddCellStyle(kNonLeafStyle).BackgroundColor = kButtonFaceColor;
    for (int32_t i = 0; i < result_.FieldCount(); ++i) DefineField(result_.FieldDef(i));
    if (control_.FactCount() == 0) {
      control_.AddCalculatedFact("_cnt", "1").Caption = "Contar";
      control_.FactView("_cnt").Visible = true;
    }
    // Without a column or row field the first dimension added moves to the columns. A result
    // without dimensions skips this, as there is no index 0 to move.
    if (!onColumnsOrRows_ && control_.DimensionCount() > 0) control_.MoveDimension(0, kPlaceColumns, 0);
    // Drops the first 11 characters: a key of 14 shows its last 3, a key of 11 or fewer shows
    // empty text. The handler captures nothing, so it can outlive the definer.
    control_.OnDimMapping = [](const TCubeDimension&, const std::string& key, std::string& value) {
      value = key.size() > 11 ? key.substr(11) : std::string();
    };
  }

 private:
  void DefineField(const TKUVSymbolDef& def) {
    const char type = def.DataType();
    if (type == 'R' || type == 'I') return;
    const std::string name = UpperCaseAscii(def.Name());
    const bool visible = (def.Flags & kSymbolVisible) != 0;
    if (def.CubeRole == 1 || def.CubeRole == 2 || def.CubeRole == 4) {
      // A hidden axis field still becomes a dimension, but is put on no axis.
      const int32_t placement = visible ? PlacementOf(def.CubeRole) : kNotPlaced;
      TCubeDimension& dimension =
          control_.AddDimension(name, name, CubeDataType(static_cast<int32_t>(def.FieldType())), placement);
      dimension.Caption = def.GetCaption();
      if (def.Flags & kMappedFlag) dimension.Options = kDimOptionMapped;
      // Goes by the role alone, so a hidden column or row field also stops the fallback in Define.
      if (def.CubeRole != 4) onColumnsOrRows_ = true;
      return;
    }
    // The parts of an average get no measure of their own here; AveragedMeasure adds them as
    // hidden facts.
    if (type != 'N' || IsAveragePart(def.Name())) return;
    const TAveragedFact* average = AverageOf(def.Name());
    // The first match wins: an average goes before an expression, an expression before an
    // aggregate byte, and a field with none of these is a plain measure.
    TCubeFact& fact = average                  ? AveragedMeasure(*average, name)
                      : !def.Expression.empty() ? CalculatedMeasure(def, name)
                      : def.MeasureKind != 0   ? AggregatedMeasure(def, name)
                                               : PlainMeasure(name);
    Describe(fact, def, visible);
  }

  TCubeFact& CalculatedMeasure(const TKUVSymbolDef& def, const std::string& name) {
    const std::string expression = UpperCaseAscii(def.Expression);
    const std::string function = CalledFunction(expression);
    if (function == "RANK" || function == "DRANK" || function == "RSUM") {
      // When the parser gives no definition, the expression falls through to the general rewrite
      // below.
      if (std::unique_ptr<TOLAPDef> olap = ParseOlapExpression(expression)) {
        // Both rank functions are written alike, over the source field alone; the partition fields
        // matter only to RSUM.
        if (function != "RSUM") return control_.AddCalculatedFact(name, "RANKDOWN(" + olap->SourceField + ")");
        return RunningSum(def, name, olap->PartitionFields);
      }
    }
    return control_.AddCalculatedFact(name, RewriteForCube(expression));
  }

  // The running sum adds up at the levels of the dimensions its break list
  // does not name.
  TCubeFact& RunningSum(const TKUVSymbolDef& def, const std::string& name, const std::vector<std::string>& breaks) {
    control_.AddField(name, name);
    const std::string column = UpperCaseAscii("cube_" + def.Name());
    control_.AddFact(column, name, kAggregateSum);
    std::string condition;
    // Sees only the dimensions defined by earlier fields, so the measure's place among the fields
    // affects the condition.
    for (int32_t i = 0; i < control_.DimensionCount(); ++i) {
      const std::string& dimension = control_.Dimension(i).Name;
      const bool named = std::any_of(breaks.begin(), breaks.end(),
                                     [&](const std::string& b) { return SameTextAscii(b, dimension); });
      // With dimensions A, B and C and a break on A alone, this builds "($level>=$level@B) &&
      // ($level>=$level@C) && ".
      if (!named) condition += "($level>=$level@" + dimension + ") && ";
    }
    // The 4 characters cut off are the last " && ", which would otherwise lack a right side. An
    // empty condition means that no dimension is left unnamed, and then only leaves take the
    // value.
    const std::string expression = condition.empty()
                                       ? "if(IsLeaf()," + column + ",0)"
                                       : "if(" + condition.substr(0, condition.size() - 4) + "," + column + ",0)";
    return control_.AddCalculatedFact(def.Name(), expression);
  }

  const TAveragedFact* AverageOf(const std::string& column) const {
    // The pointer leads into the caller's list; null means the column is not an average.
    for (const TAveragedFact& average : averages_)
      if (SameTextAscii(average.Fact, column)) return &average;
    return nullptr;
  }

  bool IsAveragePart(const std::string& column) const {
    return std::any_of(averages_.begin(), averages_.end(), [&](const TAveragedFact& average) {
      return SameTextAscii(average.Sum, column) || SameTextAscii(average.Count, column);
    });
  }

  // The sum over the count, each a hidden fact added up at every level.
  TCubeFact& AveragedMeasure(const TAveragedFact& average, const std::string& name) {
    // Dividing the totals keeps the weights: sums 10 and 20 with counts 1 and 4 give 30/5 = 6,
    // where averaging the two averages, 10 and 5, would give 7.5.
    const std::string sum = HiddenSumName(name), count = HiddenCountName(name);
    for (const auto& [fact, column] : {std::pair(sum, average.Sum), std::pair(count, average.Count)}) {
      const std::string field = UpperCaseAscii(column);
      control_.AddField(field, field);
      control_.AddFact(fact, field, kAggregateSum);
      control_.FactView(fact).Visible = false;
    }
    // The file keeps the average's own column too: the rows' value.
    control_.AddField(name, name);
    return control_.AddCalculatedFact(name, sum + "/" + count);
  }

  TCubeFact& AggregatedMeasure(const TKUVSymbolDef& def, const std::string& name) {
    control_.AddField(name, name);
    return control_.AddFact(name, name, CubeAggregation(def.MeasureKind));
  }

  TCubeFact& PlainMeasure(const std::string& name) {
    control_.AddField(name, name);
    const std::string column = "_" + name;
    control_.AddFact(column, name, kAggregateSum);
    // For QTY the summed fact is _QTY and the calculated one is "if(IsLeaf(),_QTY,abort(1))", so
    // the sum is used in leaf cells only.
    return control_.AddCalculatedFact(name, "if(IsLeaf()," + column + ",abort(1))");
  }

  void Describe(TCubeFact& fact, const TKUVSymbolDef& def, bool visible) {
    fact.Caption = def.GetCaption();
    OutputDebugString("Defined fact " + fact.Caption + " as " + fact.Name + "=" + fact.Expression);
    TCubeFactView& view = control_.FactView(fact.Name);
    view.Visible = visible;
    view.ShowTotals = true;
    // The rule tests the view's own fact, with the style that Define has made sure exists.
    view.Rule = {kNonLeafStyle, fact.Name, 1, 1, -1};
    view.Placeholder = "--";
    view.Setting = 0;
  }

  TkuvCubeControl& control_;
  TkuvRecordset& result_;
  const std::vector<TAveragedFact>& averages_;
  bool onColumnsOrRows_ = false;
};

}  // namespace

void DefineCube(TkuvCubeControl& control, TkuvRecordset& result, const std::vector<TAveragedFact>& averages) {
  TCubeDefiner(control, result, averages).Define();
}

}  // namespace kuv::Reports
