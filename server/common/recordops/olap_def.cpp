/*
 * Recognises ranking expressions and supplies the aggregates that compute them.
 * ParseOlapExpression reads the call's arguments into a TOLAPDef whose AggregateClass is a
 * factory, so each computation can make an aggregate with its own state. The aggregates depend on
 * the order of Add calls: GetResult answers for the values added since the last Reset.
 */
#include "server/common/recordops/olap_def.h"

#include "platform/text/ansi_case.h"
#include "server/common/expr/constraint_nodes.h"
#include "server/common/expr/constraint_parser.h"
#include "server/common/expr/constraint_set.h"

namespace kuv {

namespace {
bool NoOlapValue(const Variant& value) { return value.IsEmpty() || value.IsNull(); }

std::string Trimmed(std::string text) {
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The elements of a set constant written as the argument.
std::vector<std::string> SetArgument(TExprFunc& call, int index) {
  // The index counts from 0 but the message from 1: index 2 is reported as argument 3.
  TExprBlock& argument = call.BlockAt(index);
  auto* constant = dynamic_cast<TExprConst*>(argument.Item(0).Operand.get());
  IntfPtr<ISet> set = constant ? AsSet(constant->Evaluate()) : nullptr;
  if (!set) throw Exception("The argument " + std::to_string(index + 1) + " of " + call.Name() + " must be a set");
  std::vector<std::string> names;
  for (int i = 0; i < set->Count(); ++i) {
    Variant item;
    set->Item(i, item);
    names.push_back(item.ToString());
  }
  return names;
}

std::unique_ptr<TCustomAggregateFunction> NewRank() { return std::make_unique<TRankAggregateFunction>(); }
std::unique_ptr<TCustomAggregateFunction> NewRSum() { return std::make_unique<TRSumAggregateFunction>(); }
}  // namespace

void TRankAggregateFunction::Reset() {
  Rank = 0;
  ValueIsNull = false;
  Previous = Variant();
}

void TRankAggregateFunction::Add(const Variant& value) {
  ValueIsNull = NoOlapValue(value);
  auto text = [](const Variant& v) { return NoOlapValue(v) ? std::string() : v.ToString(); };
  // Null and unassigned values compare as empty text, so 5, 5, null, 5 ranks as 1, 1, null, 2: the
  // null resets Previous but not Rank.
  if (!ValueIsNull && text(value) != text(Previous)) ++Rank;
  Previous = value;
}

void TRankAggregateFunction::GetResult(Variant& value) { value = ValueIsNull ? Variant::Null() : Variant(Rank); }

void TRSumAggregateFunction::Add(const Variant& value) {
  if (!NoOlapValue(value)) Sum = (Variant(Sum) + value).ToDouble();
}

std::unique_ptr<TOLAPDef> ParseOlapExpression(std::string_view expression) {
  if (expression.empty()) return nullptr;
  TExprParser parser;
  parser.NullPropagation = true;
  parser.SetExpression(expression);
  TRootBlock* root = parser.Root();
  // The call must be the root's only item, otherwise the expression is left to be no ranking
  // column.
  if (!root || root->Count() != 1) return nullptr;
  auto* call = dynamic_cast<TExprFunc*>(root->Item(0).Operand.get());
  if (!call) return nullptr;
  std::string name = UpperCaseAscii(call->Name());
  if (name != "RANK" && name != "DRANK" && name != "RSUM" && name != "DRSUM") return nullptr;
  auto def = std::make_unique<TOLAPDef>();
  // The first argument is taken as text and not evaluated, because it names the field to read.
  def->SourceField = Trimmed(call->BlockAt(0).Text());
  if (name == "RSUM" || name == "DRSUM") {
    def->AggregateClass = NewRSum;
    def->SharesOrderKeys = name == "DRSUM";
    def->OrderFields = SetArgument(*call, 1);
    def->PartitionFields = SetArgument(*call, 2);
    return def;
  }
  def->AggregateClass = NewRank;
  def->IsDRank = name == "DRANK";
  def->PartitionFields = SetArgument(*call, 1);
  def->OrderFields = def->PartitionFields;
  // Partition fields lead the order so that each partition's records lie together. RANK(Amount,
  // [Dept]) orders by Dept, then "Amount desc"; DRANK orders by Dept, then Amount.
  def->OrderFields.push_back(def->IsDRank ? def->SourceField : def->SourceField + " desc");
  return def;
}

}  // namespace kuv
