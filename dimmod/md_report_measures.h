#pragma once
// A report's own measures: added to the universe's measures beside the
// metadata's (marked as the report's, so that the next report replaces
// them), and carried as the text of a "measures" element to the server,
// which compiles the report's queries against its own universe:
//   <measures><measure name=".." expression=".." caption=".." displayformat=".."/>...</measures>
#include <string>
#include <string_view>
#include <vector>

#include "dimmod/kuv_xml_dom.h"

namespace kuv::MDModel {

class TMDOMeasureList;

struct TReportMeasure {
  std::string Name;
  std::string Expression;
  std::string Caption;
  std::string DisplayFormat;
};
using TReportMeasures = std::vector<TReportMeasure>;

// The measures of a "measures" element, in document order; none without one.
TReportMeasures ReportMeasuresOf(TXmlElement measures);
// The measures a report added to the list.
TReportMeasures ReportMeasuresOf(const TMDOMeasureList& list);
// The report's earlier measures leave the list; these join it.
void SetReportMeasures(TMDOMeasureList& list, const TReportMeasures& measures);
// The element's text; empty for no measures, and empty text reads as none.
std::string ReportMeasuresText(const TReportMeasures& measures);
TReportMeasures ParseReportMeasures(std::string_view text);

}  // namespace kuv::MDModel
