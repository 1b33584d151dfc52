/*
 * Evaluates condition expressions by giving the constraint parser one callback for variables and
 * one for function calls. Value builds a new parser for each evaluation, so none is shared, and
 * Evaluate reads the same result as a Boolean. Variable draws on the frame's data hooks, while
 * Call goes through its hook or a remote call.
 */
#include "client/methodframe/frame_conditions.h"

#include "platform/text/ansi_case.h"
#include "server/common/expr/constraint_nodes.h"
#include "server/common/expr/constraint_parser.h"
#include "server/common/expr/constraint_set.h"
#include "server/common/recordset/recordset.h"
#include "server/common/remote/kuv_call.h"

namespace kuv {

bool TFrameConditions::Evaluate(const std::string& expression) const { return Value(expression).ToBool(); }

Variant TFrameConditions::Value(const std::string& expression) const {
  TConstraintParser parser;
  parser.OnGetVariable = [this](TExprParser&, std::string_view name, Variant& value) {
    value = Variable(std::string(name));
  };
  parser.OnCallFunction = [this](TExprParser&, TExprFunc& node, Variant& value) {
    std::vector<Variant> arguments;
    for (int i = 0; i < node.Count(); ++i) arguments.push_back(node.Item(i).Operand->Evaluate());
    value = Call(node.Name(), arguments);
    return true;
  };
  parser.SetExpression(expression);
  return parser.Evaluate();
}

Variant TFrameConditions::Variable(const std::string& name) const {
  if (!FieldValue) return Variant::Null();
  size_t dot = name.find('.');
  // Tested before the general dotted case, because "parent.UF" would otherwise be read as column
  // UF of a nested record named "parent".
  if (ParentFieldValue && AnsiLowerCase(name).find("parent.") != std::string::npos)
    return ParentFieldValue(name.substr(dot + 1));
  if (dot == std::string::npos) return FieldValue(name);
  const std::string column = name.substr(dot + 1);
  std::vector<Variant> items;
  if (NestedRows) {
    std::unique_ptr<TkuvRecordset> rows = NestedRows(name.substr(0, dot));
    if (rows) {
      for (rows->First(); !rows->Eof(); rows->Next()) items.push_back(rows->GetValue(column));
    }
  }
  // Without a NestedRows hook or rows the result is an empty set, not Null.
  IntfPtr<ISet> set(new TSetImpl(std::move(items)));
  return Variant(set);
}

Variant TFrameConditions::Call(const std::string& method, const std::vector<Variant>& arguments) const {
  std::vector<Variant> row;
  if (CallMethod) {
    row = CallMethod(method, arguments);
  } else {
    KuvCallValues(method, {}, arguments, row);
  }
  // A single value is returned plain so that it can be compared directly, as in "Ativo(UF) = 1";
  // three values become an array with indexes 0 to 2.
  if (row.size() == 1) return row[0];
  Variant result = Variant::CreateArray(0, static_cast<int32_t>(row.size()) - 1);
  for (size_t i = 0; i < row.size(); ++i) result.SetElement(static_cast<int32_t>(i), row[i]);
  return result;
}

}  // namespace kuv
