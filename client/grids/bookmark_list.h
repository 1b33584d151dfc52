#pragma once
// TBookmarkList: the rows a data grid has selected, as the dataset's
// bookmarks kept sorted by the dataset's own comparison. The last search is
// cached (bookmark, index, found) until the list changes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/data/data_set.h"

namespace kuv {

class TCustomHLGrid;

class TBookmarkList {
 public:
  explicit TBookmarkList(TCustomHLGrid& grid) : grid_(grid) {}

  void Clear();
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  const TBookmark& Items(int32_t index) const { return items_.at(static_cast<size_t>(index)); }
  // Whether the bookmark is in the list; index: where it is, or where it would go.
  bool Find(const TBookmark& bookmark, int32_t& index);
  // The bookmark of the dataset's current record; raises on an inactive link.
  TBookmark CurrentRow() const;
  bool CurrentRowSelected();
  void SetCurrentRowSelected(bool value);
  // Deletes every selected record, last first, with the dataset's controls off.
  void Delete();
  void LinkActive(bool active);

 private:
  TDataSet& DataSet() const;
  void Changed() { cacheValid_ = false; }

  TCustomHLGrid& grid_;
  std::vector<TBookmark> items_;
  bool linkActive_ = false;
  bool cacheValid_ = false;
  TBookmark cacheBookmark_;
  int32_t cacheIndex_ = 0;
  bool cacheFound_ = false;
};

}  // namespace kuv
