/*
 * Builds the preview's labels by going through the items from left to right: each item's own
 * labels are paired with all labels made so far, and the result is sorted at the end. The limit
 * holds at every step, so the work stays bounded as well as the result.
 */
#include "reports/items/graphs/md_graph_preview.h"

#include <algorithm>

#include "platform/text/ansi_case.h"
#include "reports/items/graphs/md_graph_values_item_list.h"

namespace kuv::Reports {

namespace {

std::vector<std::string> ItemLabels(TMDCustomDataItem& item, const TMDDataItemList& values) {
  std::vector<std::string> labels;
  if (IsMeasuresItem(item)) {
    for (int i = 0; i < values.Count() && labels.size() < kMaxPreviewLabels; ++i)
      labels.push_back(values.Item(i)->GetCaption());
  } else {
    const std::string caption = item.GetCaption();
    labels = {caption + " 1", caption + " 2"};
  }
  return labels;
}

// The left labels vary slowest: "S 1", "S 2" with "T 1", "T 2" give S 1 - T 1, S 1 - T 2, S 2 - T
// 1, S 2 - T 2. An empty side gives an empty result.
std::vector<std::string> Pairings(const std::vector<std::string>& left, const std::vector<std::string>& right,
                                  const std::string& separator) {
  std::vector<std::string> result;
  for (const std::string& a : left)
    for (const std::string& b : right) {
      if (result.size() == kMaxPreviewLabels) return result;
      result.push_back(a + separator + b);
    }
  return result;
}

}  // namespace

std::vector<std::string> PreviewLabels(const TMDDataItemList& items, const TMDDataItemList& values,
                                       const std::string& separator) {
  std::vector<std::string> labels;
  for (int i = 0; i < items.Count(); ++i) {
    std::vector<std::string> own = ItemLabels(*items.Item(i), values);
    // The first item's labels are taken as they are, since pairing them with the empty start would
    // leave nothing.
    labels = i == 0 ? std::move(own) : Pairings(labels, own, separator);
  }
  // Sorting comes after the cut, so a list at the limit holds the first combinations made, not the
  // first in the alphabet.
  std::stable_sort(labels.begin(), labels.end(),
                   [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
  return labels;
}

}  // namespace kuv::Reports
