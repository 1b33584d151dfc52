#pragma once
// Binding a prompt frame to the prompts of a list of conditions: the
// conditions go through a query processor over the universe, the prompt
// query view is prepared, every prompt whose name is a tag holding a value
// takes that value, and the frame shows the query view's parameters. Used
// by dashboards and by items alike.
#include <cstdint>

namespace kuv {
class TCustomMethodFrame;
class TkuvMDQueryView;
class TkuvVariantTagBag;
}  // namespace kuv

namespace kuv::MDModel {
class TMDConditionList;
class TMDProcessor;
class TMDUniverse;
}  // namespace kuv::MDModel

namespace kuv::Reports {

struct TPromptBinding {
  MDModel::TMDProcessor& Processor;
  TkuvMDQueryView& Query;
  TCustomMethodFrame& Frame;
  // The width the frame will show in. A hidden frame is not aligned, and a
  // frame without width lays no field out: it would never learn that it
  // has fields to show.
  int32_t Width;
};

// Nothing for an empty list: the frame keeps what it is bound to.
void BindPrompts(const TPromptBinding& binding, const MDModel::TMDConditionList& conditions,
                 MDModel::TMDUniverse* universe, const TkuvVariantTagBag& tags);

}  // namespace kuv::Reports
