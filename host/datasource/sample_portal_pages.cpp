/*
 * Turns the portal page files of a folder into rows of KUVSYS_USERCONF. The key in a page's
 * register element gives the row its name, and each row is committed before the next file is read.
 * A file that raises ends the run, while the pages committed before it stay.
 */
#include "host/datasource/sample_portal_pages.h"

#include "dimmod/kuv_xml_dom.h"
#include "host/datasource/firebird_statement.h"
#include "platform/core/exception.h"
#include "platform/os/file_listing.h"
#include "platform/os/files.h"
#include "platform/os/program_path.h"
#include "platform/text/ansi_case.h"
#include "reports/dashboards/schedule/viewlet_page_key.h"

namespace kuv {

TSamplePortalPage ReadSamplePortalPage(const std::string& fileName, std::string definition) {
  MDModel::TxpObjModelEx xml;
  xml.LoadMemory(definition);
  const MDModel::TXmlElement reg = xml.FirstElementByTagName(xml.DocumentElement(), "register");
  const Reports::TViewletPageKey key = Reports::ReadViewletPageKey(reg ? reg.Attribute("path") : std::string());
  if (key.User.empty()) throw Exception("Sample portal page " + fileName + ": no page key in its register path");
  // The text is moved only after the parser has read it; what is stored is the given text, not
  // parser output.
  return {UpperCaseAscii(Reports::ViewletPreferencePath(key)), std::move(definition)};
}

std::string SamplePortalFolder() { return ProgramFolder() + "portal"; }

std::vector<std::string> InsertSamplePortalPages(TFirebirdConnection& connection, const std::string& folder) {
  std::vector<std::string> inserted;
  for (const std::string& file : ListFiles(folder, "*.xml")) {
    const TSamplePortalPage page = ReadSamplePortalPage(file, ReadFileBytes(folder + "/" + file));
    TTransactionScope work(connection);
    // Matching on NOME overwrites a row of that name, so an owner's change lasts only while this
    // is not run again.
    TFirebirdStatement(connection,
                       "update or insert into KUVSYS_USERCONF (NOME, VALOR_G, TIPO_V) values (?, ?, 1) matching (NOME)")
        .Run({Variant(page.Name), Variant(page.Definition)}, [](auto&) { return false; });
    work.Commit();
    inserted.push_back(page.Name);
  }
  return inserted;
}

}  // namespace kuv
