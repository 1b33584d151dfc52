// The data grid's multi-column sort: entries are field names, followed by
// " desc" for a descending key; group fields and "_level" lead the keys in
// the grouping's own order, so that each group row stays above its details.
#include <algorithm>

#include "client/grids/db_grid_ex.h"
#include "client/methodviews/custom_method_view.h"
#include "platform/text/ansi_case.h"
#include "server/common/recordops/recordset_group.h"

namespace kuv {

namespace {

const std::string kDescending = " desc";

// Compares whole entries without regard to case, so "VENDA" does not find "VENDA desc" and callers
// look up both forms; yields end() when there is no match.
std::vector<std::string>::iterator FindEntry(std::vector<std::string>& entries, const std::string& entry) {
  return std::find_if(entries.begin(), entries.end(),
                      [&](const std::string& e) { return AnsiSameText(e, entry); });
}

}  // namespace

void TDBGridEx::SortBy(const std::vector<std::string>& entries) {
  // The other methods here edit SortFields and pass it back, so only a foreign list is copied. The
  // list is kept even while there is no view to sort.
  if (&entries != &SortFields) SortFields = entries;
  TkuvCustomMethodView* view = View();
  if (!view) return;
  std::vector<std::string> keys;
  if (!GroupFields.empty()) keys = GroupTreeSortKeys(GroupFields);
  keys.insert(keys.end(), SortFields.begin(), SortFields.end());
  WithLayoutLock([&] { view->SortBy(keys, false); });
}

// Keeps a field's rank when its direction changes: {"VENDA desc", "PRODUTO"} asked for VENDA
// ascending becomes {"VENDA", "PRODUTO"}. A field without an entry goes last.
void TDBGridEx::SetColumnSort(const std::string& name, bool descending) {
  const std::string asked = descending ? name + kDescending : name;
  const std::string other = descending ? name : name + kDescending;
  auto found = FindEntry(SortFields, other);
  if (found != SortFields.end()) *found = asked;
  else if (FindEntry(SortFields, asked) == SortFields.end()) SortFields.push_back(asked);
  SortBy(SortFields);
}

// Each call moves the field one step: absent, ascending, descending, absent again. The descending
// entry is tested first, as it is the one to remove.
void TDBGridEx::CycleColumnSort(const std::string& name) {
  RememberColumns();
  auto descending = FindEntry(SortFields, name + kDescending);
  if (descending != SortFields.end()) {
    SortFields.erase(descending);
    SortBy(SortFields);
  } else {
    SetColumnSort(name, FindEntry(SortFields, name) != SortFields.end());
  }
  if (TCustomHLGrid::Options() & dgTitles) RepaintTitles(name);
}

// Rebuilds the list by walking the visible columns, so entries of fields without a visible column
// drop out.
void TDBGridEx::SortByVisibleOrder() {
  std::vector<std::string> entries;
  for (TColumn* column : VisibleColumns()) {
    for (const std::string& entry : {column->FieldName(), column->FieldName() + kDescending}) {
      auto found = FindEntry(SortFields, entry);
      if (found != SortFields.end()) entries.push_back(*found);
    }
  }
  if (entries != SortFields) SortBy(entries);
}

void TDBGridEx::RepaintTitles(const std::string& fieldName) {
  if (!HandleAllocated() || TitleOffset() == 0) return;
  const auto& columns = VisibleColumns();
  for (size_t i = 0; i < columns.size(); ++i)
    if (AnsiSameText(columns[i]->FieldName(), fieldName)) InvalidateCell(DataToRawColumn(static_cast<int32_t>(i)), 0);
}

}  // namespace kuv
