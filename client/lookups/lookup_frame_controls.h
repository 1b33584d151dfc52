#pragma once
// The kinds of the method frame's control factory that the lookups bring:
// "LookupComboBox", "LookupListBox" (the compound lookup in list mode) and
// "ComboBox", each a compound lookup bound to the field and its lookup.
namespace kuv {

void RegisterLookupFrameControls();

}  // namespace kuv
