#pragma once
// Condition sides as SQL: names become their members' SQL, prompt values
// typed parameters (or, in the post-filter text, literal values), text
// constants SQL literals.
#include <cstdint>
#include <string>

#include "platform/values/variant.h"

namespace kuv::MDModel {

class TMDCondition;
class TMDProcessor;
class TMDQueryObj;

// 1 the level's select, 2 an outer select over the level's view, 3 the
// post-filter text.
struct TConditionContext {
  uint8_t Mode = 1;
  TMDQueryObj* QueryObject = nullptr;
  bool Aggregated = false;  // set when a written member aggregates
  bool Force = false;
};

// Mode 3: the value itself ("'" text "'", numbers with ".", dates
// 'mm/dd/yyyy'); modes 1 and 2: the typed parameter ":" + name. Raises
// "Erro ao atribuir valor dos filtros: <reason>".
std::string ValueLiteral(const std::string& name, uint8_t dataType, int32_t size, const Variant& value, uint8_t mode);
std::string FilterValue(TMDProcessor& level, TMDCondition& condition, const std::string& expression,
                        TConditionContext& context);

}  // namespace kuv::MDModel
