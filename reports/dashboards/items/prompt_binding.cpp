/*
 * The order of the steps matters here: the conditions are assigned before the query view is
 * prepared, tag values go into the parameters after that, and the record is posted before the
 * frame is given the view. An empty condition list returns before the processor, the view or the
 * frame is touched.
 */
#include "reports/dashboards/items/prompt_binding.h"

#include "client/methodframe/method_frame.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_prompt.h"
#include "reports/query/md_query_view.h"
#include "server/common/recordset/recordset.h"
#include "server/common/streams/variant_tag_bag.h"

namespace kuv::Reports {

namespace {

// The values written into the parameter record are posted, so the frame
// reads them when it opens the record.
void PostParams(TkuvMDQueryView& query) {
  TkuvRecordset* params = query.GetParamsRecordset();
  if (!params) return;
  // A record still being appended is posted, otherwise an existing current row is updated; without
  // a current row there is nothing to write back.
  if (params->Appending()) params->PostPending();
  else if (params->Current() >= 0) params->Update();
}

}  // namespace

void BindPrompts(const TPromptBinding& binding, const MDModel::TMDConditionList& conditions,
                 MDModel::TMDUniverse* universe, const TkuvVariantTagBag& tags) {
  if (conditions.Count() == 0) return;
  binding.Processor.SetUniverse(universe);
  binding.Processor.Conditions.Assign(&conditions);
  binding.Query.Prepare();
  MDModel::TMDPromptList& prompts = binding.Processor.EffectivePrompts();
  for (int i = 0; i < prompts.Count(); ++i) {
    const Variant tag = tags.GetValue(prompts.Item(i).Name);
    // An empty or null tag is skipped, so it does not overwrite the parameter.
    if (!tag.IsEmpty() && !tag.IsNull()) binding.Query.SetParam(prompts.Item(i).Name, tag);
  }
  PostParams(binding.Query);
  TCustomMethodFrame& frame = binding.Frame;
  // Comes before SetMethodView so that a hidden frame already has its width when it gets the view.
  if (!frame.Visible() && binding.Width > 0) frame.SetBounds(frame.Left(), frame.Top(), binding.Width, frame.Height());
  if (frame.GetMethodView() != &binding.Query) frame.SetMethodView(&binding.Query);
}

}  // namespace kuv::Reports
