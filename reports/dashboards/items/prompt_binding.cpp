#include "reports/dashboards/items/prompt_binding.h"

#include "client/methodframe/method_frame.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_prompt.h"
#include "reports/query/md_query_view.h"
#include "server/common/streams/variant_tag_bag.h"

namespace kuv::Reports {

void BindPrompts(const TPromptBinding& binding, const MDModel::TMDConditionList& conditions,
                 MDModel::TMDUniverse* universe, const TkuvVariantTagBag& tags) {
  if (conditions.Count() == 0) return;
  binding.Processor.SetUniverse(universe);
  binding.Processor.Conditions.Assign(&conditions);
  binding.Query.Prepare();
  MDModel::TMDPromptList& prompts = binding.Processor.EffectivePrompts();
  for (int i = 0; i < prompts.Count(); ++i) {
    const Variant tag = tags.GetValue(prompts.Item(i).Name);
    if (!tag.IsEmpty() && !tag.IsNull()) binding.Query.SetParam(prompts.Item(i).Name, tag);
  }
  if (binding.Frame.GetMethodView() != &binding.Query) binding.Frame.SetMethodView(&binding.Query);
}

}  // namespace kuv::Reports
