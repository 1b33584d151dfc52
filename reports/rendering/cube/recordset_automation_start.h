#pragma once
// Enters the creatable recordset automation classes (the property
// collection and the field) in the module's class registry, once; the
// recordset and its field collection are made only inside the library.
namespace kuv::Reports {

void RegisterRecordsetAutomation();

}  // namespace kuv::Reports
