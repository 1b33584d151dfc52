/*
 * Keeps the selected rows as a sorted list of bookmarks, so that one binary search serves both
 * lookup and insertion. Each change of the list must call Changed(), or Find could answer from a
 * stale cache.
 */
#include "client/grids/bookmark_list.h"

#include "client/grids/custom_hl_grid.h"

namespace kuv {

TDataSet& TBookmarkList::DataSet() const { return *grid_.DataLink().DataSet(); }

void TBookmarkList::Clear() {
  if (items_.empty()) return;
  items_.clear();
  Changed();
  grid_.Invalidate();
}

bool TBookmarkList::Find(const TBookmark& bookmark, int32_t& index) {
  // An index equal to Count() is valid: it is where a bookmark past the last one would go.
  if (cacheValid_ && bookmark == cacheBookmark_ && cacheIndex_ <= Count()) {
    index = cacheIndex_;
    return cacheFound_;
  }
  int32_t low = 0, high = Count() - 1;
  bool found = false;
  while (low <= high) {
    int32_t middle = (low + high) / 2;
    int32_t order = DataSet().CompareBookmarks(items_[static_cast<size_t>(middle)], bookmark);
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (order == 0) {
        found = true;
        // With high now below middle the loop ends and low keeps the match. Without one, low is
        // the insertion point: 25 among 10, 20, 30 gives 2.
        low = middle;
      }
    }
  }
  index = low;
  cacheBookmark_ = bookmark;
  cacheIndex_ = index;
  cacheFound_ = found;
  cacheValid_ = true;
  return found;
}

TBookmark TBookmarkList::CurrentRow() const {
  if (!linkActive_) RaiseGridError("Cannot perform this operation on a closed dataset");
  return DataSet().GetBookmark();
}

bool TBookmarkList::CurrentRowSelected() {
  TBookmark current = CurrentRow();
  int32_t index = 0;
  return !current.empty() && Find(current, index);
}

void TBookmarkList::SetCurrentRowSelected(bool value) {
  TBookmark current = CurrentRow();
  int32_t index = 0;
  // Besides skipping a change that is already in place, Find sets the index that the insert or
  // erase below uses.
  if (current.empty() || Find(current, index) == value) return;
  if (value) items_.insert(items_.begin() + index, current);
  else items_.erase(items_.begin() + index);
  Changed();
  grid_.InvalidateRow(grid_.Row());
  grid_.VirtualHook();
}

void TBookmarkList::Delete() {
  TDataSet& dataSet = DataSet();
  dataSet.DisableControls();
  try {
    while (!items_.empty()) {
      dataSet.GotoBookmark(items_.back());
      dataSet.Delete();
      // Dropped only after its record is deleted, so if the deletion throws, the bookmark stays
      // selected.
      items_.pop_back();
      Changed();
    }
  } catch (...) {
    dataSet.EnableControls();
    throw;
  }
  dataSet.EnableControls();
}

void TBookmarkList::LinkActive(bool active) {
  // Runs on opening and closing alike, so no bookmark is carried over from one to the other.
  Clear();
  linkActive_ = active;
}

}  // namespace kuv
