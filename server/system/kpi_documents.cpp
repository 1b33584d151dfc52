/*
 * Builds XML text from KPI rows by appending to a string in a single pass. Each builder rewinds
 * the rowset it is given and leaves it at its end, so the caller's position in it is lost. Field
 * text enters the document through Attribute, which does the escaping; an empty rowset still gives
 * the complete outer elements.
 */
#include "server/system/kpi_documents.h"

#include "platform/text/xml_escape.h"

namespace kuv {
namespace {

// attribute="value" with the field's value escaped.
std::string Attribute(IkuvData& rows, const char* attribute, const char* field) {
  return std::string(attribute) + "=\"" + XmlEscaped(rows.FieldText(field)) + "\"";
}

}  // namespace

std::string KpiGroupsDocument(IkuvData& groups) {
  std::string doc = "<root><kpigroups>";
  for (groups.First(); !groups.Eof(); groups.Next()) {
    doc += "<kpigroup " + Attribute(groups, "name", "name") + " " +
           Attribute(groups, "timedimension", "timedimensionname") + "><dimensions>";
    // The nested rowset is that of the group the loop stands on, so it is fetched anew for each
    // row.
    IntfPtr<IkuvData> dims = groups.NestedRowset("dimension_names");
    for (dims->First(); !dims->Eof(); dims->Next())
      doc += "<dimension " + Attribute(*dims, "name", "name") + " " + Attribute(*dims, "fieldname", "field_name") + " />";
    doc += "</dimensions></kpigroup>\r\n";
  }
  return doc + "</kpigroups></root>";
}

std::string KpisDocument(IkuvData& kpis) {
  std::string doc = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?> <root><kpis>";
  for (kpis.First(); !kpis.Eof(); kpis.Next()) {
    doc += "<kpi " + Attribute(kpis, "name", "name") + " " + Attribute(kpis, "expression", "expression") + " " +
           Attribute(kpis, "groupname", "groupname") + " " + Attribute(kpis, "description", "description") + " " +
           Attribute(kpis, "perspective", "perspective") + "/>\r\n";
  }
  return doc + "</kpis></root>";
}

}  // namespace kuv
