/*
 * Carries caller-supplied values into prompts and copies prompt and filter lists. TakeValues
 * fetches values by parameter name and passes them through the setters, which share
 * UpdateHasValue. That flag depends on the value stored last, so the order of setter calls
 * matters.
 */
#include "dimmod/md_prompt.h"

#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

void TMDPromptList::Assign(const TMDPromptList& source) {
  if (&source == this) return;
  Clear();
  for (int i = 0; i < source.Count(); ++i) {
    const TMDPrompt& from = source.Item(i);
    TMDPrompt& to = AddPrompt();
    to.AutoAdded = from.AutoAdded;
    // Copied directly because SetValue would recompute it against the new prompt's blank EndValue
    // and lose a true earned by a range's end.
    to.HasValue = from.HasValue;
    to.Value = from.Value;
    to.PromptText = from.PromptText;
    to.AttributeName = from.AttributeName;
    to.Caption = from.Caption;
    to.ExtraText1 = from.ExtraText1;
    to.ExtraText2 = from.ExtraText2;
    to.Kind = from.Kind;
    to.Name = from.Name;
  }
}

namespace {
// A list prompt's value is an array: without elements it gives nothing.
bool NullOrEmpty(const Variant& value) {
  if (value.IsArray()) return value.ArrayHighBound() < value.ArrayLowBound();
  return value.IsNull() || value.IsEmpty() || value.ToString().empty();
}
}  // namespace

void TMDPrompt::UpdateHasValue(const Variant& stored) {
  // With start 5 and a null end, SetValue gives true, then SetEndValue(null) turns it false. A
  // stored value that is blank but not null still lets a filled Interval count.
  HasValue = !(NullOrEmpty(EndValue) && NullOrEmpty(stored) && (stored.IsNull() || NullOrEmpty(Interval)));
}

void TMDPrompt::SetValue(const Variant& value) {
  Value = value;
  UpdateHasValue(value);
}

void TMDPrompt::SetEndValue(const Variant& value) {
  EndValue = value;
  UpdateHasValue(value);
}

void TMDPrompt::SetInterval(const Variant& value) {
  Interval = value;
  UpdateHasValue(value);
}

void TMDPrompt::TakeValues(const TPromptValueOf& valueOf) {
  // Leftovers from an earlier call would otherwise keep HasValue true, since UpdateHasValue reads
  // both fields.
  EndValue = Interval = Variant();
  if (Kind < 2) {
    SetValue(valueOf(Name));
    return;
  }
  SetValue(valueOf(Name + "_start"));
  SetEndValue(valueOf(Name + "_end"));
  if (Kind == 3) SetInterval(valueOf(Name + "_interval"));
}

void TMDPromptList::RemoveAutoAdded() {
  RemoveIf([](const TMDPrompt& prompt) { return prompt.AutoAdded; });
}

void TMDSimpleFilter::Assign(const TMDSimpleFilter& source) {
  Variable = source.Variable;
  Operator = source.Operator;
  Values = source.Values;
}

void TMDSimpleFilterList::Assign(const TMDSimpleFilterList& source) {
  // Clearing first would empty the source when a list is assigned to itself.
  if (&source == this) return;
  Clear();
  for (int i = 0; i < source.Count(); ++i) AddFilter().Assign(source.Item(i));
}

int TMDSimpleFilterList::IndexOfVariable(std::string_view name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameTextAscii(Item(i).Variable, name)) return i;
  return -1;
}

}  // namespace kuv::MDModel
