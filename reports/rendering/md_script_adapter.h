#pragma once
// TScriptAdapter: decides a layout's conditional styles for the current
// record of the data set being drawn: from the column the query computed
// for the condition (per cross value when the cell is one), else by
// evaluating the condition locally with the variable "value".
#include <cstdint>
#include <string>

#include "platform/core/interface.h"
#include "platform/data/data_set.h"
#include "platform/values/variant.h"
#include "reports/model/md_item_conditional_styles.h"
#include "server/common/expr/constraint_parser.h"

namespace kuv::Reports {

struct IScriptAdapter : virtual IInterface {
  static constexpr TGUID IID{0x358164EF, 0x807F, 0x4439, {0xA8, 0x65, 0x96, 0xB9, 0xE1, 0x15, 0x0F, 0xFB}};
  virtual void SetArrayIndex(int32_t index) = 0;
  // Parse and evaluation errors propagate.
  virtual void Evaluate(const std::string& expression, Variant& value) = 0;
  // valueField: the item's result field; resultField: the query column of
  // the condition, empty when none. A missing valueField raises the data
  // set's field-not-found error.
  virtual void EvaluateCondition(const std::string& condition, const std::string& valueField, Variant& result,
                                 const std::string& resultField) = 0;
};

class TScriptAdapter : public TInterfacedObject, public IScriptAdapter {
 public:
  KUV_INTERFACED(TScriptAdapter, IScriptAdapter)
  // Neither is owned.
  TScriptAdapter(TExprParser& parser, TDataSet& dataSet) : parser_(parser), dataSet_(dataSet) {}

  void SetArrayIndex(int32_t index) override { ArrayIndex = index; }
  void Evaluate(const std::string& expression, Variant& value) override;
  void EvaluateCondition(const std::string& condition, const std::string& valueField, Variant& result,
                         const std::string& resultField) override;

  // The position of the cross value being drawn; -1 outside cross values.
  int32_t ArrayIndex = -1;

 private:
  TExprParser& parser_;
  TDataSet& dataSet_;
};

IntfPtr<IScriptAdapter> CreateScriptAdapter(TExprParser& parser, TDataSet& dataSet);

// Conditional styles decided by the adapter.
TMDConditionEvaluator ConditionEvaluator(IScriptAdapter& adapter);

}  // namespace kuv::Reports
