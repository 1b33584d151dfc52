#pragma once
// The KPI-planning methods ("PLANNING.KPI."): the perspectives and measures
// of the universe file (universe_kpi_reader.h, read once when the library
// loads), the planned values written into a KPI group's target table, and
// KPIs and KPI groups made through the system library's metadata methods.
//
// UPDATEDATA empties TABLENAME and fills it with DATA's rows, one column per
// FIELDS row (FIELDTABLE the table's column, FIELDDATASET DATA's field).
// Names must be identifiers (a letter, then letters, digits, "_" or "$"; at
// most 31 bytes), and the table the target table of a KPI group in
// KUVMD_KPIGROUPS unless the caller is in ADMIN.
namespace kuv {

// Loads the perspectives of "mdmeta/quillomar.mdu" beside the host, then
// registers the methods.
void StartKpiPlanning();
void StopKpiPlanning();

}  // namespace kuv
