#pragma once
// TSelectionField: the tick column of the parameter dialog's selection, a
// calculated Boolean field that tells BeforeValueChange of every new value
// before it is stored.
#include <functional>
#include <string>

#include "platform/data/field.h"

namespace kuv {

class TSelectionField : public TField {
 public:
  using TBeforeValueChange = std::function<void(TSelectionField& sender, bool value)>;

  TSelectionField(TDataSet& dataSet, std::string fieldName);
  void SetAsBoolean(bool value) override;

  TBeforeValueChange BeforeValueChange;
};

}  // namespace kuv
