#pragma once
// The cube engine's cells as text for a reader: the dimensions and facts a
// cube holds, and the cells of one level (rows, optional columns) with the
// subtotals and grand totals the engine's view computes.
#include <string>
#include <vector>

#include "platform/values/display_locale.h"

namespace kuv {

class TkuvCube;

struct TCubeTableRequest {
  std::string Rows;
  std::string Columns;  // empty: no column dimension
  std::vector<std::string> Facts;  // empty: every fact
  TNumberSeparators Separators;
};

// "dimensions: A, B" and "facts: F, G", one line each.
std::string DescribeCube(TkuvCube& cube);
// One line per row member (the grand total last, as "Total"), one column per
// column member and fact, aligned. Raises "unknown dimension: X" or
// "unknown fact: X" for a name the cube does not hold. Names come in and go
// out in UTF-8; the error names the single-byte text.
std::string CubeTable(TkuvCube& cube, const TCubeTableRequest& request);

}  // namespace kuv
