/*
 * Builds the sub-query of a lookup: a processor joined to the outer query's compilation and
 * prompts, with one dimension member and the call's conditions.
 */
#include "dimmod/md_lookup.h"

#include "dimmod/md_processor.h"

namespace kuv::MDModel {

std::unique_ptr<TMDProcessor> CreateLookup(TMDProcessor& query, const std::string& expression, const std::string& text,
                                           const std::string& functionName) {
  auto lookup = std::make_unique<TMDProcessor>();
  lookup->JoinCompilation(query);
  lookup->NoFilter = query.NoFilter;
  lookup->SetName("lkp_" + query.Translate(text));
  lookup->SharedPrompts = &query.EffectivePrompts();
  lookup->AddDimMember().SetExpression(expression);
  // For "f(a=1)" skipped is 2, and the text kept is "a=1", without the closing parenthesis.
  const size_t skipped = functionName.size() + 1;
  if (text.size() > skipped) lookup->SetConditionText(text.substr(skipped, text.size() - skipped - 1));
  return lookup;
}

}  // namespace kuv::MDModel
