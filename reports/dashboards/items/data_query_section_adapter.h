#pragma once
// TMDDataQuerySectionAdapter: the current row of a data item's query view
// as one section. Each attribute group (object.level) of the query is
// identified by its key members when the query has them, else by all of
// its members; a null number (the compiler's -2000000000) reads as empty.
#include <vector>

#include "reports/dashboards/items/dash_interfaces.h"

namespace kuv {
class TkuvCustomMDQueryView;
}
namespace kuv::MDModel {
class TMDProcessor;
}

namespace kuv::Reports {

class TMDDataQuerySectionAdapter final : public TInterfacedObject, public IMDContextValues {
 public:
  // The view must outlive the adapter.
  explicit TMDDataQuerySectionAdapter(TkuvCustomMDQueryView& view);
  KUV_INTERFACED(TMDDataQuerySectionAdapter, IMDContextValues)

  int32_t Count() override { return static_cast<int32_t>(members_.size()); }
  std::string GetName(int32_t index) override;
  Variant GetValue(int32_t index) override;

 private:
  TkuvCustomMDQueryView& view_;
  std::vector<int> members_;  // indexes of the identifying members
};

// The identifying members of a query, in the order told above.
std::vector<int> IdentifyingMembers(const MDModel::TMDProcessor& query);

}  // namespace kuv::Reports
