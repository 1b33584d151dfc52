#include "host/datasource/sample_reports.h"

#include "dimmod/kuv_xml_child_attribute.h"
#include "dimmod/kuv_xml_dom.h"
#include "host/datasource/firebird_statement.h"
#include "host/datasource/system_tables.h"
#include "platform/core/exception.h"
#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/os/program_path.h"

namespace kuv {

namespace {

constexpr const char* kSampleCategory = "Amostras";
constexpr const char* kSampleOwner = "ADMIN\\";  // group ADMIN, no user

bool Recorded(TFirebirdConnection& connection, const std::string& guid) {
  bool found = false;
  TFirebirdStatement(connection, "select 1 from CATALOGO_AMOSTRAS where GUID = ?").Run({Variant(guid)}, [&](auto&) {
    found = true;
    return false;
  });
  return found;
}

void Execute(TFirebirdConnection& connection, const std::string& sql, const std::vector<Variant>& values) {
  TFirebirdStatement(connection, sql).Run(values, [](auto&) { return false; });
}

}  // namespace

TSampleReport ReadSampleReport(const std::string& fileName, std::string definition) {
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory(definition);
  const MDModel::TXmlElement root = xml.DocumentElement();
  MDModel::TXmlElement report = xml.FirstElementByTagName(root, "report");
  const char* type = "mda.report";
  if (!report) {
    report = xml.FirstElementByTagName(root, "cube");
    if (report) type = "mda.cube";
  }
  // A template document and a stored viewlet have no "report" element: their root holds the GUID.
  if (!report && xml.FirstElementByTagName(root, "template")) {
    report = root;
    type = "mda.html";
  } else if (!report && xml.FirstElementByTagName(root, "viewlet")) {
    report = root;
    type = "mda.viewlet";
  }
  TSampleReport sample{fileName.substr(0, fileName.rfind('.')), report ? report.Attribute("guid") : std::string(),
                       report ? report.Attribute("description") : std::string(), type, std::move(definition)};
  if (sample.Guid.empty()) throw Exception("Sample report " + fileName + ": no guid");
  return sample;
}

std::string SampleReportsFolder() { return ProgramFolder() + "reports"; }

std::vector<std::string> InsertSampleReports(TFirebirdConnection& connection, const std::string& folder) {
  std::vector<std::string> inserted;
  if (!TableExists(connection, "CATALOGO_RELATORIOS") || !TableExists(connection, "CATALOGO_AMOSTRAS")) return inserted;
  for (const std::string& file : ListFiles(folder, "*.xml")) {
    const std::string path = folder + "/" + file;
    // Read-only until a new sample is inserted: a start on a full disk, whose
    // samples are all recorded, writes nothing.
    TTransactionScope work(connection, TTransactionKind::ReadOnly);
    // Every start walks the samples and most are recorded already: a report's
    // GUID is read from the file's head, and only a new sample is loaded whole.
    const std::optional<std::string> known = MDModel::ReadChildAttribute(path, "report", "guid");
    if (known && !known->empty() && Recorded(connection, *known)) continue;
    const TSampleReport sample = ReadSampleReport(file, ReadFileBytes(path));
    if (Recorded(connection, sample.Guid)) continue;
    // An entry of that GUID stored by someone else is left as it is.
    Execute(connection,
            "insert into CATALOGO_RELATORIOS (GUID, NOME, CATEGORIA, DESCRICAO, NIVEL, TIPO, DADOS, "
            "POSSUI_AGENDAMENTO, GRUPO_USUARIO) select ?, ?, ?, ?, 0, ?, ?, 0, ? from rdb$database "
            "where not exists (select 1 from CATALOGO_RELATORIOS where GUID = ?)",
            {Variant(sample.Guid), Variant(sample.Name), Variant(kSampleCategory), Variant(sample.Description),
             Variant(sample.Type), Variant(sample.Definition), Variant(kSampleOwner), Variant(sample.Guid)});
    Execute(connection, "insert into CATALOGO_AMOSTRAS (GUID) values (?)", {Variant(sample.Guid)});
    work.Commit();
    inserted.push_back(sample.Name);
  }
  return inserted;
}

}  // namespace kuv
