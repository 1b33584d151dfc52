/*
 * Finds what surrounds a dashboard item: the dashboards above it, a component below a root, or the
 * notebook tab of its page. The upward walks all step through GetLogicalParent, so they agree on
 * what a parent is, while NotebookTabOf goes by the placed Parent. A search that finds nothing
 * gives nullptr.
 */
#include "reports/dashboards/items/dash_walks.h"

#include "client/ui/pager.h"
#include "platform/text/ansi_case.h"
#include "reports/dashboards/items/dashboard.h"
#include "server/common/streams/variant_tag_bag.h"

namespace kuv::Reports {

TWinControl* GetLogicalParent(TControl* control) {
  if (!control) return nullptr;
  // Asked of the control itself, never through a counted reference: a drill
  // no list holds yet would free itself when the reference went, and a
  // panel answering for its children would give a child's parent.
  if (auto* logical = dynamic_cast<IMDLogicalParent*>(control)) return logical->GetLogicalParent();
  return control->Parent();
}

TMDODashboard* FindDashboard(TControl* control) {
  // The control itself is tested before its ancestors, so a dashboard passed in is its own answer.
  for (; control; control = GetLogicalParent(control))
    if (auto* dashboard = dynamic_cast<TMDODashboard*>(control)) return dashboard;
  return nullptr;
}

TMDODashboard* FindOutermostDashboard(TControl* control) {
  TMDODashboard* outermost = nullptr;
  // The walk does not stop at a match: each dashboard met replaces the one before, leaving the
  // topmost.
  for (; control; control = GetLogicalParent(control))
    if (auto* dashboard = dynamic_cast<TMDODashboard*>(control)) outermost = dashboard;
  return outermost;
}

bool IsInDetachedDashboard(TControl* control) {
  const TMDODashboard* dashboard = FindDashboard(control);
  return dashboard && !dashboard->Parent();
}

TComponent* FindComponentByName(TComponent* root, const std::string& name) {
  if (!root) return nullptr;
  for (int i = 0; i < root->ComponentCount(); ++i) {
    TComponent* component = root->Components(i);
    if (SameTextAscii(component->Name(), name)) return component;
    // Depth first: a match inside this component wins over a later sibling of it. Components that
    // are not windowed are compared by name but not entered.
    if (const auto* control = dynamic_cast<TControl*>(component); control && control->IsWindowed())
      if (TComponent* found = FindComponentByName(component, name)) return found;
  }
  return nullptr;
}

TSelector* NotebookTabOf(TControl* item) {
  TWinControl* page = item ? item->Parent() : nullptr;
  auto* pager = dynamic_cast<TPager*>(page ? page->Parent() : nullptr);
  if (!pager) return nullptr;
  // The tab is recognised by the page it shows, not by its position.
  for (int i = 0; i < pager->Selectors().Count(); ++i)
    if (pager->Selectors().Items(i)->Page() == page) return pager->Selectors().Items(i);
  return nullptr;
}

void CopyTags(IMDDashViewlet& viewlet, const TkuvVariantTagBag& tags) {
  viewlet.ClearTags();
  for (int32_t i = 0; i < tags.Count(); ++i) viewlet.SetTag(tags.NameAt(i), tags.ValueAt(i));
}

}  // namespace kuv::Reports
