/*
 * Checks the rules file by asking fontconfig which family it gives for each face name, and checks
 * that a missing file is refused. Loading changes the configuration of the whole test process, so
 * it has to come before the look-ups.
 */
#include "reports/rendering/pages/page_fonts.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace kuv {
namespace {

// The family fontconfig gives for a name.
std::string FaceOf(const std::string& name) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
  // Null means the current configuration, the one the load has just set.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string family;
  FcChar8* value = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch)
    family = reinterpret_cast<const char*>(value);
  // The family string belongs to the match, so it is copied before the match is destroyed.
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return family;
}

TEST(PageFonts, TheRulesSendReportFacesToLiberation) {
  ASSERT_TRUE(LoadPageFontRules(KUV_UI_TESTDATA "/fonts.conf"));
  // DejaVu Sans is the control: rules that sent every name to Liberation would fail on it.
  struct Case {
    const char* Name;
    const char* Face;
  } cases[] = {{"Arial", "Liberation Sans"},        {"Times New Roman", "Liberation Serif"},
               {"Courier New", "Liberation Mono"},  {"Tahoma", "Liberation Sans"},
               {"Verdana", "Liberation Sans"},      {"MS Sans Serif", "Liberation Sans"},
               {"Segoe UI", "Liberation Sans"},     {"DejaVu Sans", "DejaVu Sans"}};
  for (const Case& c : cases) EXPECT_EQ(FaceOf(c.Name), c.Face) << c.Name;
  EXPECT_FALSE(LoadPageFontRules("/nonexistent/fonts.conf"));
}

}  // namespace
}  // namespace kuv
