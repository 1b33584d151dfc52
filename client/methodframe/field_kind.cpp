/*
 * Picks a field's control kind by testing type, kind, size and lookup in a fixed order where the
 * first match wins, so narrow cases must stay above general ones.
 */
#include "client/methodframe/field_kind.h"

namespace kuv {

std::string FieldKindName(const TFieldInfo& f, int screenWidth) {
  const char type = f.DataType;
  if (f.HasCustomEditor) return "Custom";
  if (type == 'B') return "CheckBox";
  if (type == 'A' && f.Kind == 9) return "RTFMemo";
  if (type == 'A' && f.Size == 0) return "Memo";
  if ((type == 'A' || type == 'R') && f.Kind == 4) return "CheckList";
  // A record of kind 0 needs a lookup with either a key field or a fixed list to become a popup;
  // otherwise it falls through to the lookup or rowset rules.
  bool recordPopup = f.Kind == 6 || (f.Kind == 0 && f.HasLookup && (!f.LookupKeyField.empty() || f.FixedList));
  if ((type == 'A' && f.Kind == 6) || (type == 'R' && recordPopup)) return "CheckListPopup";
  if (type == 'R' && f.Kind == 3 && screenWidth > 639) return "GridView";
  if (type == 'R' && f.Kind == 2) return "RowsetView";
  if (type == 'R' && f.Kind == 8) return "SingleRowsetView";
  if (f.HasLookup && f.Kind == 7) return "LookupListBox";
  if (f.HasLookup) return "LookupComboBox";
  if (type == 'I') return "Image";
  if (type == 'R') return "Rowset";
  if (type == 'D') return "DateEdit";
  return "Edit";
}

}  // namespace kuv
