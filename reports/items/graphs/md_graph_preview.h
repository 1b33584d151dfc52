#pragma once
// The labels the designer's preview of a chart item shows for one of its
// lists (series names, category labels): each item stands for two labels,
// its caption followed by " 1" and by " 2", and the "measures" item for
// the captions of the values items; the labels of all items are paired in
// every combination, joined by the separator, and sorted. The pairings
// double with every item, so a list stops at the first kMaxPreviewLabels
// combinations: a preview of a few labels shows the chart as well.
#include <cstddef>
#include <string>
#include <vector>

#include "reports/model/md_data_item_list.h"

namespace kuv::Reports {

inline constexpr size_t kMaxPreviewLabels = 256;

std::vector<std::string> PreviewLabels(const TMDDataItemList& items, const TMDDataItemList& values,
                                       const std::string& separator);

}  // namespace kuv::Reports
