#pragma once
// KPI groups, their dimensions and their KPIs, kept per universe in the
// tables kuvmd_kpigroups, kuvmd_kpigroup_dims and kuvmd_kpis of the data
// source UNIVERSENAME. Each group owns a target table (kpi_names.h) with a
// column per dimension and a floating-point column per KPI, regenerated
// ("evolved") through the table definitions whenever the group changes.
//
// Reads are open; the writes (create, update, delete, evolve) are the
// metadata group's, as the universe's files are (caller_rights.h): the
// group's target table goes with them.
//
// A duplicate KPI or a group that is not found ends the call with its
// notice (sent as a message first), so that nothing is stored without a
// group key or under a duplicate name. A group that still has KPIs cannot
// be deleted; deleting a group's last KPI deletes the group and drops its
// target table.
#include "server/common/entry/host_interfaces.h"

namespace kuv {

void KpiGroupCreate(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void KpiGroupUpdate(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void KpiGroupDelete(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void KpiGroupEvolve(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void KpiGroupList(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void KpiCreate(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void KpiUpdate(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void KpiDelete(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void KpiList(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

}  // namespace kuv
