/*
 * Keeps a tree of conditions: a condition owns its nested list and points back to the list that
 * holds it. Setters store the new value and then call Changed, which climbs through these back
 * pointers to the top list. Copying and comparing go down the tree instead, with the list and
 * condition versions of Assign and of the equality test calling each other.
 */
#include "dimmod/md_condition.h"

#include "dimmod/md_component_notifier.h"
#include "dimmod/md_item_list.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

TMDCondition::TMDCondition(TMDConditionList* owner)
    : conditions_(std::make_unique<TMDConditionList>()), owner_(owner) {
  // The handler holds this condition's address, so a condition must not move; lists therefore
  // store conditions by pointer.
  conditions_->OnChange = [this](TMDConditionList&) { Changed(); };
}

TMDCondition::~TMDCondition() {
  // A component is only ever set after the notifier was created, so the notifier exists here.
  if (component_) notifier_->RemoveFreeNotification(component_);
}

void TMDCondition::SetComponent(TComponent* component) {
  if (!notifier_) {
    notifier_ = std::make_unique<TComponentDestroyNotifier>();
    notifier_->OnDestroy = [this](TComponent* destroyed) {
      if (destroyed == component_) component_ = nullptr;
    };
  }
  // The old registration goes first; otherwise the notifier would stay registered with a component
  // no longer held.
  if (component_) notifier_->RemoveFreeNotification(component_);
  component_ = component;
  if (component_) notifier_->FreeNotification(component_);
}

void TMDCondition::Changed() {
  if (owner_ && owner_->OnChange) owner_->OnChange(*owner_);
}

void TMDCondition::SetAttribute(const std::string& text) {
  if (text == attribute_) return;
  attribute_ = text;
  // The resolved text and computed info belong to the old text and are dropped before the event,
  // so a listener finds no stale result.
  ResolvedAttribute.clear();
  AttributeInfo.Computed = false;
  Changed();
}

void TMDCondition::SetValue(const std::string& text) {
  if (text == value_) return;
  value_ = text;
  ResolvedValue.clear();
  ValueInfo.Computed = false;
  Changed();
}

void TMDCondition::SetComparison(uint8_t index) {
  // No comparison with the old value here: setting the same index fires again.
  comparison_ = index;
  Changed();
}

void TMDCondition::SetLogical(uint8_t index) {
  logical_ = index;
  Changed();
}

void TMDCondition::SetMode(uint8_t mode) {
  mode_ = mode;
  Changed();
}

void TMDCondition::Assign(const TMDCondition& source) {
  if (&source == this) return;
  // Fields are written directly, so copying fires no change event.
  mode_ = source.mode_;
  value_ = source.value_;
  attribute_ = source.attribute_;
  comparison_ = source.comparison_;
  logical_ = source.logical_;
  Active = source.Active;
  // Goes through the setter because the copy needs its own registration with the component.
  SetComponent(source.component_);
  LevelClass = source.LevelClass;
  ResolvedValue = source.ResolvedValue;
  ResolvedAttribute = source.ResolvedAttribute;
  AttributeInfo = source.AttributeInfo;
  ValueInfo = source.ValueInfo;
  for (int i = 0; i < 4; ++i) AnalysisTexts[i] = source.AnalysisTexts[i];
  Members = source.Members;
  conditions_->Assign(source.conditions_.get());
}

bool TMDCondition::Equals(const TMDCondition& other) const {
  // The logical operator is left out, as it matters only by position in a list; ListEquals
  // compares it.
  return SameTextAscii(attribute_, other.attribute_) && SameTextAscii(value_, other.value_) &&
         comparison_ == other.comparison_ && mode_ == other.mode_ && ListEquals(*conditions_, *other.conditions_);
}

TMDCondition& TMDConditionList::AddCondition() { return *items_.emplace_back(std::make_unique<TMDCondition>(this)); }

TMDCondition& TMDConditionList::Item(int index) const { return *items_[CheckedIndex(index, Count())]; }

void TMDConditionList::Delete(int index) { items_.erase(items_.begin() + CheckedIndex(index, Count())); }

void TMDConditionList::Assign(const TMDConditionList* source) {
  // Clearing first would destroy the source when a list is assigned to itself.
  if (source == this) return;
  Clear();
  if (!source) return;
  AnalysisBytes[0] = source->AnalysisBytes[0];
  AnalysisBytes[1] = source->AnalysisBytes[1];
  for (const auto& condition : source->items_) AddCondition().Assign(*condition);
}

int TMDConditionList::IndexOf(const TMDCondition& condition) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[i]->Equals(condition)) return i;
  return -1;
}

bool ListEquals(const TMDConditionList& a, const TMDConditionList& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i) {
    if (!a.Item(i).Equals(b.Item(i))) return false;
    // "a = 1 and b = 2" differs from "a = 1 or b = 2" at index 1; the operator at index 0 joins
    // nothing and is skipped.
    if (i > 0 && a.Item(i).Logical() != b.Item(i).Logical()) return false;
  }
  return true;
}

}  // namespace kuv::MDModel
