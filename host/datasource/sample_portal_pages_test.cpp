/*
 * Checks how ReadSamplePortalPage names a page and which register paths it refuses, using small
 * portal texts built by Page.
 */
#include "host/datasource/sample_portal_pages.h"

#include <gtest/gtest.h>

#include "platform/core/exception.h"

namespace kuv {
namespace {

std::string Page(const std::string& path) {
  return "<portal><register guid=\"{P}\" description=\"\" path=\"" + path + "\"/><bodytable/></portal>";
}

TEST(SamplePortalPages, APageGoesUnderItsKeysPreferencePathAsTheRegistryStoresNames) {
  const TSamplePortalPage page = ReadSamplePortalPage("p.xml", Page("REF:USUARIOS|ana|PORTAL"));
  EXPECT_EQ(page.Name, "QUILLOMAR\\WINREG\\2\\USUARIOS\\ANA\\PORTAL\\");
  EXPECT_EQ(page.Definition, Page("REF:USUARIOS|ana|PORTAL"));
  // Refused in turn: an empty path, a path without the "REF:" prefix, and a page with no register
  // element.
  for (const std::string& text : {Page(""), Page("USUARIOS|ana|PORTAL"), std::string("<portal/>")})
    EXPECT_THROW(ReadSamplePortalPage("p.xml", text), Exception) << text;
}

}  // namespace
}  // namespace kuv
