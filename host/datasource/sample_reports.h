#pragma once
// The sample report definitions: the files "*.xml" of the folder "reports"
// beside the host program, put into the report catalogue of each data source
// at its first attachment in a process, after the system tables. A sample
// goes in once: its GUID (the "guid" of the definition's "report" element,
// or of its "cube" element for a cube document, or of the root of an HTML
// template document or of a stored viewlet (a dashboard item in a "viewlet"
// element, which portal pages reference), which have neither) is recorded
// in CATALOGO_AMOSTRAS, so a sample an administrator deleted
// stays deleted. The entry is named after its file (without ".xml"), holds
// the file's bytes, and is stamped "ADMIN\" (group ADMIN, no user).
#include <string>
#include <vector>

#include "host/datasource/firebird_connection.h"

namespace kuv {

struct TSampleReport {
  std::string Name, Guid, Description;
  std::string Type;        // "mda.report", "mda.cube", "mda.html" for a template document, "mda.viewlet"
  std::string Definition;  // the file's bytes
};

// The sample of a file. A definition whose "report" (or "cube") element lacks a GUID
// raises "Sample report <file>: no guid".
TSampleReport ReadSampleReport(const std::string& fileName, std::string definition);
// The folder of the host's sample reports.
std::string SampleReportsFolder();
// Inserts the samples of the folder not inserted before and answers their
// names; nothing when the database has no catalogue. The connection must
// have no transaction running.
std::vector<std::string> InsertSampleReports(TFirebirdConnection& connection, const std::string& folder);

}  // namespace kuv
