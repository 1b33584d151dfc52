#pragma once
// The query of a cube document, as both cube renderers run it: a dimension
// member for each item of the rows (axis 1), columns (axis 0) and outside
// (axis 2), a fact member for each data item, each item taking back the
// result field name its member derives; the document's conditions; a query
// view prepared over it. The view runs the query through the server's
// query route as the caller, never as a raw script. An average among the
// data items brings the sum and count behind it as hidden members, so
// that the cube totals it exactly.
#include <memory>
#include <vector>

#include "dimmod/md_processor.h"
#include "reports/dashboards/cube/averaged_facts.h"
#include "reports/query/md_query_view.h"

namespace kuv::Reports {

class TMDCubeLayout;

struct TCubeQuery {
  // The view goes first: it refers to the processor.
  ~TCubeQuery();
  MDModel::TMDProcessor Processor;
  TkuvMDQueryView View;
  std::vector<TAveragedFact> Averages;
};

// Built and prepared, not opened.
std::unique_ptr<TCubeQuery> PrepareCubeQuery(TMDCubeLayout& layout);

}  // namespace kuv::Reports
