/*
 * Tests values against a set of texts whose meaning the mode flag turns round.
 */
#include "reports/dashboards/cube/discrete_selection.h"

#include "platform/values/variant.h"

namespace kuv {

bool TkuvDiscreteSelection::Contains(const std::string& text) const {
  // An empty set hides nothing, in either mode.
  if (set_.empty()) return true;
  // With "a" in the set, include mode gives true != false and lets it through; exclude mode gives
  // true != true and hides it.
  return InSet(text) != exclude_;
}

bool TkuvDiscreteSelection::ContainsFloat(double value) const { return Contains(Variant(value).ToString()); }

bool TkuvDiscreteSelection::SameAs(const TkuvSelection* other) const {
  if (!other) return true;
  auto discrete = dynamic_cast<const TkuvDiscreteSelection*>(other);
  if (!discrete) return false;
  if (exclude_ != discrete->exclude_ || set_.size() != discrete->set_.size()) return false;
  // The sizes are equal and a set has no duplicates, so checking one direction is enough.
  for (const std::string& text : set_) {
    if (!discrete->InSet(text)) return false;
  }
  return true;
}

void TkuvDiscreteSelection::Assign(const TkuvSelection& other) {
  SetFieldName(other.FieldName());
  // A selection of another kind passes on just its field name.
  if (auto discrete = dynamic_cast<const TkuvDiscreteSelection*>(&other)) {
    set_ = discrete->set_;
    exclude_ = discrete->exclude_;
  }
}

}  // namespace kuv
