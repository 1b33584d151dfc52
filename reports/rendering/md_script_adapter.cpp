/*
 * Answers conditional-style questions for the current record, taking the first source that exists:
 * the per-value list while a cross value is drawn, then the query's computed column, then the
 * condition's text run through the parser. The parser is shared and keeps its variables, so both
 * evaluating paths clear them first.
 */
#include "reports/rendering/md_script_adapter.h"

#include "reports/rendering/md_quoted_list.h"

namespace kuv::Reports {

void TScriptAdapter::Evaluate(const std::string& expression, Variant& value) {
  parser_.ClearVariables();
  parser_.SetExpression(expression);
  value = parser_.Evaluate();
}

void TScriptAdapter::EvaluateCondition(const std::string& condition, const std::string& valueField, Variant& result,
                                       const std::string& resultField) {
  if (ArrayIndex >= 0) {
    if (TField* perValue = dataSet_.FindField("array_" + resultField)) {
      // With index 2 and result field COND2, the list "1","0","1" in array_COND2 gives its third
      // item, 1.
      result = QuotedItem(perValue->AsString(), ArrayIndex);
      return;
    }
  }
  if (TField* computed = resultField.empty() ? nullptr : dataSet_.FindField(resultField)) {
    result = computed->AsVariant();
    return;
  }
  parser_.ClearVariables();
  parser_.SetVariable("value", dataSet_.FieldByName(valueField).AsVariant());
  parser_.SetExpression(condition);
  result = parser_.Evaluate();
}

IntfPtr<IScriptAdapter> CreateScriptAdapter(TExprParser& parser, TDataSet& dataSet) {
  return IntfPtr<IScriptAdapter>(new TScriptAdapter(parser, dataSet));
}

TMDConditionEvaluator ConditionEvaluator(IScriptAdapter& adapter) {
  // Holds the adapter by reference, so the adapter must outlive the returned function. The style
  // field moves to last place in the call.
  return [&adapter](const std::string& condition, const std::string& itemField, const std::string& styleField) {
    Variant result;
    adapter.EvaluateCondition(condition, itemField, result, styleField);
    return result;
  };
}

}  // namespace kuv::Reports
