#pragma once
// The two KPI documents that metadata reads build on the fly from the KPI
// list methods' rows ("kpigroups" and "kpis"). Values stand between double
// quotes with & < > " escaped; a value without them is written as it is.
//
//   kpigroups: <root><kpigroups>
//              per group: <kpigroup name="N" timedimension="T"><dimensions>
//                         per dimension: <dimension name="D" fieldname="F" />
//                         </dimensions></kpigroup> CR LF
//              </kpigroups></root>                           (no declaration)
//   kpis:      <?xml version="1.0" encoding="ISO-8859-1" ?> <root><kpis>
//              per KPI: <kpi name="N" expression="E" groupname="G"
//                       description="D" perspective="P"/> CR LF  (one line, one blank between attributes)
//              </kpis></root>
#include <string>

#include "server/common/entry/host_interfaces.h"

namespace kuv {

// From the rows of "MDMETA.Universe.KPIGroup.List": name, timedimensionname
// and the nested rowset dimension_names (name, field_name).
std::string KpiGroupsDocument(IkuvData& groups);
// From the rows of "MDMETA.Universe.KPI.List".
std::string KpisDocument(IkuvData& kpis);

}  // namespace kuv
