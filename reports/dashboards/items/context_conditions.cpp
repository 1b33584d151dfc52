// The conditions an item's context imposes on its query: the rows of the
// items it links to, the selections and conditions of the items and
// dashboards around it, and the drill-down that opened it.
#include "dimmod/md_attribute.h"
#include "dimmod/md_universe.h"
#include "platform/data/field_type.h"
#include "reports/dashboards/items/context_filter_list.h"
#include "reports/dashboards/items/context_literal.h"
#include "reports/dashboards/items/custom_dash_panel.h"
#include "reports/dashboards/items/dash_walks.h"
#include "reports/dashboards/items/header_panel.h"
#include "reports/dashboards/items/popup_context_filter.h"

namespace kuv::Reports {

namespace {

using MDModel::TMDCondition;
using MDModel::TMDConditionList;

constexpr uint8_t kEquals = 0;
constexpr uint8_t kIs = 9;
constexpr uint8_t kAnd = 1;

bool IsDateAttribute(MDModel::TMDUniverse* universe, const std::string& name) {
  // Without a universe or a matching attribute the answer is no, and a text value is then quoted
  // as plain text.
  MDModel::TMDOAttribute* attribute = universe ? universe->FindAttribute(name, false) : nullptr;
  if (!attribute) return false;
  const uint8_t type = attribute->GetDataType();
  return type == static_cast<uint8_t>(TFieldType::ftDate) || type == static_cast<uint8_t>(TFieldType::ftDateTime);
}

// Adds the pairs of every section of filter that the pair rule takes.
class TPairAdder {
 public:
  TPairAdder(TMDConditionList& list, const TMDContextFilterList& linked, TMDOCustomDashPanel& item)
      : list_(list), linked_(linked), item_(item) {}

  void AddFilter(IMDContextFilter& filter) {
    for (int32_t s = 0; s < filter.Count(); ++s)
      if (const IntfPtr<IMDContextValues> section = filter.Get(s)) AddSection(*section);
  }

 private:
  void AddSection(IMDContextValues& section) {
    for (int32_t p = 0; p < section.Count(); ++p) AddPair(section.GetName(p), section.GetValue(p));
  }
  // A value is taken when no link names expressions, or when one names it;
  // an absent value only when named, and then as "is null".
  void AddPair(const std::string& name, const Variant& value) {
    const bool absent = value.IsNull() || value.IsEmpty();
    // With no expressions, any present value is taken and absent ones are dropped; with the single
    // expression "Region", a pair of that name is taken even when null, and other names are not.
    const bool taken = (!absent && linked_.Expressions().empty()) || linked_.ContainsExpression(name);
    if (!taken) return;
    const std::string literal = absent ? std::string() : ContextLiteral(value, IsDateAttribute(Universe(), name));
    if (!absent && literal.empty()) return;  // a kind without a literal
    TMDCondition& condition = list_.AddCondition();
    condition.SetAttribute(name);
    // An empty literal can only mean an absent value here, because present values without a
    // literal have returned above.
    condition.SetComparison(literal.empty() ? kIs : kEquals);
    condition.SetValue(literal.empty() ? "null" : literal);
    condition.SetLogical(kAnd);
  }

  TMDConditionList& list_;
  const TMDContextFilterList& linked_;
  // Looked up on the first pair: most builds take none.
  MDModel::TMDUniverse* Universe() {
    // The separate flag remembers a null answer too, so an item without a universe is asked just
    // once.
    if (!universeKnown_) universe_ = item_.GetUniverse();
    universeKnown_ = true;
    return universe_;
  }

  TMDOCustomDashPanel& item_;
  MDModel::TMDUniverse* universe_ = nullptr;
  bool universeKnown_ = false;
};

void CopyCondition(TMDConditionList& list, const TMDCondition& source) {
  TMDCondition& copy = list.AddCondition();
  copy.Assign(source);
  // Set after Assign, so the copy is joined with "and" whatever the source condition held.
  copy.SetLogical(kAnd);
}

void CopyAreaConditions(TMDConditionList& list, IMDDataArea& area, const TMDContextFilterList& linked) {
  const TMDConditionList* conditions = area.GetConditions();
  if (!conditions) return;
  for (int i = 0; i < conditions->Count(); ++i) {
    const TMDCondition& condition = conditions->Item(i);
    // The same name rule as for pairs: an empty expression list lets every condition through.
    if (linked.Expressions().empty() || linked.ContainsExpression(condition.Attribute())) CopyCondition(list, condition);
  }
}

// The top-level control of the item's tree, where linked items are searched.
TComponent* TopLevel(TControl* control) {
  TControl* top = control;
  while (top->Parent()) top = top->Parent();
  // A control without a parent is its own top, and it yields null instead of itself.
  return top == control ? nullptr : top;
}

}  // namespace

// Gathers the sources and field names of the item's links. One missing or inactive source ends the
// build with false, and filters may then be partly filled.
bool TMDOCustomDashPanel::BuildLinkedFilters(TMDContextFilterList& filters) {
  TComponent* root = TopLevel(this);
  for (const TMDOContextLink& link : contextLinks_) {
    const IntfPtr<IMDContextFilter> source = ComponentAs<IMDContextFilter>(FindComponentByName(root, link.Source));
    if (!source) return false;
    for (const std::string& field : link.Fields) filters.AddExpression(field);
    if (!source->IsActive()) return false;
    filters.Add(source.get());
  }
  return true;
}

// Adds conditions in a fixed order: linked sources, then the controls around the item from the
// inside out, then the item's own. On false the list may already hold some of them, so a caller
// must not treat it as complete.
bool TMDOCustomDashPanel::BuildContextConditions(MDModel::TMDConditionList& list) {
  TMDContextFilterList linked;
  if (!BuildLinkedFilters(linked)) return false;
  TPairAdder adder(list, linked, *this);
  // Linked sources were checked for being active while they were gathered, so they are added here
  // without a second check.
  for (int32_t i = 0; i < linked.Count(); ++i) adder.AddFilter(*linked.Get(i));
  TControl* start = GetLogicalParent(this);
  // An item placed in a header panel starts its walk at that panel's logical parent, so the header
  // itself adds nothing.
  if (dynamic_cast<TMDODashHeaderPanel*>(start)) start = GetLogicalParent(start);
  for (TControl* control = start; control; control = GetLogicalParent(control)) {
    // This test guards just the control's own filter; area conditions and the drill filter below
    // are read even from a control it refuses.
    if (AcceptsContextFrom(control))
      if (const IntfPtr<IMDContextFilter> filter = ComponentAs<IMDContextFilter>(control)) {
        if (!filter->IsActive()) return false;
        adder.AddFilter(*filter);
      }
    if (const IntfPtr<IMDDataArea> area = ComponentAs<IMDDataArea>(control)) CopyAreaConditions(list, *area, linked);
    if (const IntfPtr<IMDDrillContext> drill = ComponentAs<IMDDrillContext>(control))
      if (const IntfPtr<IMDContextFilter> filter = drill->GetContextFilter()) adder.AddFilter(*filter);
  }
  if (conditions_.Count() == 0) return true;
  if (list.Count() == 0) {
    list.Assign(&conditions_);
    return true;
  }
  // The item's own conditions go in as one nested group. With A already in the list and "B or C"
  // as own conditions, the result is A and (B or C); added flat, the "or" could reach A.
  TMDCondition& group = list.AddCondition();
  group.Conditions().Assign(&conditions_);
  group.SetLogical(kAnd);
  return true;
}

// Collects sections from the control itself outwards, nearest first. A null control gives an empty
// filter, not a null one.
IntfPtr<IMDContextFilter> TMDOCustomDashPanel::CollectContextFilters(TControl* control) {
  const IntfPtr<TMDODashPopupContextFilter> result(new TMDODashPopupContextFilter);
  const auto addSections = [&](IMDContextFilter& filter) {
    for (int32_t s = 0; s < filter.Count(); ++s) result->Add(filter.Get(s).get());
  };
  for (; control; control = GetLogicalParent(control)) {
    if (AcceptsContextFrom(control))
      if (const IntfPtr<IMDContextFilter> filter = ComponentAs<IMDContextFilter>(control)) {
        // An inactive filter ends the climb but keeps what was gathered, unlike
        // BuildContextConditions, which gives up with false.
        if (!filter->IsActive()) break;
        addSections(*filter);
      }
    if (const IntfPtr<IMDDrillContext> drill = ComponentAs<IMDDrillContext>(control))
      if (const IntfPtr<IMDContextFilter> filter = drill->GetContextFilter()) addSections(*filter);
  }
  // The returned pointer takes its own reference before result lets go, so the object survives the
  // return.
  return IntfPtr<IMDContextFilter>(result.get());
}

}  // namespace kuv::Reports
