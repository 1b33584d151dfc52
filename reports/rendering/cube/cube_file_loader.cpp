#include "reports/rendering/cube/cube_file_loader.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "reports/dashboards/cube/averaged_facts.h"
#include "reports/dashboards/cube/cube.h"
#include "reports/dashboards/cube/extended_rows.h"
#include "reports/dashboards/cube/fact_plan.h"
#include "reports/rendering/cube/cube_data_file.h"
#include "server/common/defs/field_type.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {
namespace {

// The engine's aggregate code (the query's) of a fact's aggregation: the
// inverse of what the cube renderer sets.
uint8_t EngineAggregate(int32_t aggregation) {
  switch (aggregation) {
    case kAggregateMax:
      return 2;
    case kAggregateMin:
      return 3;
    case kAggregateFirst:
      return 4;
    case kAggregateLast:
      return 5;
    default:
      return 1;
  }
}

std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first, last - first + 1));
}

// The arguments of "name(a,b,...)" split at its own commas; none when the
// text is no such call.
std::vector<std::string> CallArguments(std::string_view text, std::string_view name) {
  const std::string call = Trimmed(text);
  if (call.size() < name.size() + 2 || !SameTextAscii(call.substr(0, name.size() + 1), std::string(name) + "(") ||
      call.back() != ')')
    return {};
  std::vector<std::string> arguments;
  int depth = 0;
  size_t start = name.size() + 1;
  for (size_t i = start; i + 1 < call.size(); ++i) {
    depth += call[i] == '(' ? 1 : call[i] == ')' ? -1 : 0;
    if (depth == 0 && call[i] == ',') {
      arguments.push_back(Trimmed(call.substr(start, i - start)));
      start = i + 1;
    }
  }
  arguments.push_back(Trimmed(call.substr(start, call.size() - 1 - start)));
  return arguments;
}

bool IsNumber(const std::string& text) {
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size();
}

// The cube file's facts as the engine computes them. The cube component's
// calculated facts are the forms the cube renderer writes: a constant (the
// count of a cube without measures), "RANKDOWN(m)" (a rank among the
// level's cells, the engine's RANK), and "if(c, f, 0)" or
// "if(c, f, abort(1))" where c is "IsLeaf()" or a conjunction of
// "($level>=$level@d)": f's sums shown only in the levels that hold the
// dimensions c asks for (those on columns or rows; "IsLeaf()" every one of
// them), 0 or no value elsewhere; "s/c" over the hidden facts of an average
// (fact_plan.h) is the average its rows hold, totalled from the sums and
// counts behind it. Any other expression refuses the file.
class TEngineFacts {
 public:
  explicit TEngineFacts(TCubeData& data) : data_(data) {
    for (const TCubeFact& fact : data.Definition.Facts) AddPlain(fact);
    for (const TCubeFact& fact : data.Definition.CalculatedFacts) AddCalculated(fact);
  }

  void Load(TkuvCube& cube) {
    std::unique_ptr<TkuvRecordset> rows =
        added_.empty() ? nullptr
                       : ExtendedRows(*data_.Rows, [&](TKUVSymbolDefs& defs) { AddColumns(defs); },
                                      [&](TkuvRecordset&, std::vector<Variant>& values) { FillColumns(values); });
    TkuvRecordset& stored = rows ? *rows : *data_.Rows;
    std::unique_ptr<TkuvRecordset> averaged = averages_.empty() ? nullptr : WithAverageParts(stored, averages_);
    cube.FactNames() = facts_;
    cube.Data().BoundFacts() = bound_;
    cube.Load(averaged ? *averaged : stored);
  }

 private:
  // A column the file does not store: a count's ones or a rank's expression.
  struct TAddedColumn {
    std::string Name;
    std::string Expression;
    double Constant = 0;
  };

  void AddPlain(const TCubeFact& fact) {
    const int32_t field = data_.Rows->FieldIndex(fact.FieldName);
    if (field < 0) return;  // a fact over no stored field has nothing to add up
    data_.Rows->FieldDef(field).MeasureKind = EngineAggregate(fact.Aggregation);
    // An average's parts are read through it, no fact of their own.
    if (IsHiddenColumn(fact.Name)) return void(fields_.emplace_back(fact.Name, data_.Rows->FieldDef(field).Name()));
    AddFact(fact.Name, data_.Rows->FieldDef(field).Name());
  }

  // "s/c" over the average's hidden facts: its own stored column, its value
  // the sum over the count at every level.
  bool AddAverage(const TCubeFact& fact, const std::string& expression) {
    const size_t slash = expression.find('/');
    if (slash == std::string::npos) return false;
    const std::string sum = Trimmed(expression.substr(0, slash)), count = Trimmed(expression.substr(slash + 1));
    if (!SameTextAscii(sum, HiddenSumName(fact.Name)) || !SameTextAscii(count, HiddenCountName(fact.Name))) return false;
    if (data_.Rows->FieldIndex(fact.Name) < 0) Refuse(fact);
    averages_.push_back({fact.Name, FieldOf(fact, sum), FieldOf(fact, count)});
    AddFact(fact.Name, fact.Name);
    return true;
  }

  void AddCalculated(const TCubeFact& fact) {
    const std::string expression = Trimmed(fact.Expression);
    if (IsNumber(expression)) {
      added_.push_back({fact.Name, "", std::strtod(expression.c_str(), nullptr)});
      return AddFact(fact.Name, fact.Name);
    }
    if (const std::vector<std::string> rank = CallArguments(expression, "RANKDOWN"); rank.size() == 1) {
      added_.push_back({fact.Name, "RANK(" + FieldOf(fact, rank[0]) + ", [])", 0});
      return AddFact(fact.Name, fact.Name);
    }
    if (AddAverage(fact, expression)) return;
    const std::vector<std::string> choice = CallArguments(expression, "if");
    if (choice.size() != 3 || (choice[2] != "0" && !SameTextAscii(choice[2], "abort(1)"))) Refuse(fact);
    const std::string field = FieldOf(fact, choice[1]);
    bound_[field] = {Dimensions(fact, choice[0]), choice[2] != "0"};
    AddFact(fact.Name, field);
  }

  // The fields of the dimensions a condition asks for.
  std::vector<std::string> Dimensions(const TCubeFact& fact, const std::string& condition) {
    std::vector<std::string> fields;
    const bool leaf = SameTextAscii(condition, "IsLeaf()");
    std::vector<std::string> named;
    if (!leaf) {
      std::string rest = condition;
      for (size_t at = 0; at != std::string::npos;) {
        const size_t next = rest.find("&&", at);
        named.push_back(Trimmed(rest.substr(at, next == std::string::npos ? std::string::npos : next - at)));
        at = next == std::string::npos ? next : next + 2;
      }
      for (std::string& part : named) {
        const std::string prefix = "($level>=$level@";
        if (part.rfind(prefix, 0) != 0 || part.back() != ')') Refuse(fact);
        part = part.substr(prefix.size(), part.size() - prefix.size() - 1);
      }
    }
    for (const TCubeDimension& dimension : data_.Definition.Dimensions) {
      if (dimension.Placement != kPlaceColumns && dimension.Placement != kPlaceRows) continue;
      const bool asked = leaf || std::any_of(named.begin(), named.end(), [&](const std::string& name) {
                           return SameTextAscii(name, dimension.Name);
                         });
      if (asked) fields.push_back(dimension.FieldName);
    }
    return fields;
  }

  // The stored field behind a fact the expression names.
  const std::string& FieldOf(const TCubeFact& fact, const std::string& name) {
    for (const auto& [factName, field] : fields_)
      if (SameTextAscii(factName, name)) return field;
    Refuse(fact);
  }

  void AddFact(const std::string& name, const std::string& field) {
    fields_.emplace_back(name, field);
    if (std::find(facts_.begin(), facts_.end(), field) == facts_.end()) facts_.push_back(field);
  }

  [[noreturn]] static void Refuse(const TCubeFact& fact) {
    throw Exception(std::string("Arquivo de cubo inválido: o fato calculado "_w) + fact.Name + std::string(" não é calculável: "_w) +
                    fact.Expression);
  }

  void AddColumns(TKUVSymbolDefs& defs) {
    for (TAddedColumn& column : added_) {
      TKUVSymbolDef& def = defs.AddSymbol(column.Name);
      def.SetDataType(kTypeNumber);
      def.SetSize(8);
      def.MeasureKind = 1;
      def.Expression = column.Expression;
      positions_.push_back(defs.Count() - 1);
    }
  }

  void FillColumns(std::vector<Variant>& values) {
    for (size_t c = 0; c < added_.size(); ++c)
      if (added_[c].Expression.empty()) values[size_t(positions_[c])] = Variant(added_[c].Constant);
  }

  TCubeData& data_;
  std::vector<std::string> facts_;
  // Each fact's name with its stored field.
  std::vector<std::pair<std::string, std::string>> fields_;
  std::map<std::string, TLevelBoundFact> bound_;
  std::vector<TAddedColumn> added_;
  std::vector<int32_t> positions_;
  std::vector<TAveragedFact> averages_;
};

}  // namespace

void LoadCubeData(std::string_view bytes, TkuvCube& cube) {
  TCubeData data = ReadCubeData(bytes);
  TEngineFacts(data).Load(cube);
}

void LoadCubeFile(const std::string& path, TkuvCube& cube) { LoadCubeData(ReadFileBytes(path), cube); }

}  // namespace kuv::Reports
