#pragma once
// The sample portal pages: the files "*.xml" of the folder "portal" beside
// the host program, put into the user configuration store (KUVSYS_USERCONF)
// of a data source when its viewlet schedule table (VIEWLETS_AGENDA) is
// made, so that the sample schedules find their pages; a page its owner
// changes or deletes afterwards stays so. A page's register "path" holds
// its key ("REF:" + group + "|" + user + "|" + context): the page goes in
// under that key's preference path, upper-cased (ASCII letters) as the
// settings registry stores names, as the file's bytes.
#include <string>
#include <vector>

#include "host/datasource/firebird_connection.h"

namespace kuv {

struct TSamplePortalPage {
  std::string Name;  // the preference path, as stored
  std::string Definition;
};

// Raises "Sample portal page <file>: no page key in its register path" for
// a page whose register path is no key.
TSamplePortalPage ReadSamplePortalPage(const std::string& fileName, std::string definition);
// The folder of the host's sample portal pages.
std::string SamplePortalFolder();
// Stores the pages of the folder and answers their names. The connection
// must have no transaction running.
std::vector<std::string> InsertSamplePortalPages(TFirebirdConnection& connection, const std::string& folder);

}  // namespace kuv
