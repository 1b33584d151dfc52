/*
 * Builds a fontconfig configuration from a rules file and puts it in force for the whole process,
 * both for direct fontconfig calls and for pango's default cairo font map. At start the rules are
 * sought beside the executable; without them nothing is changed.
 */
#include "reports/rendering/pages/page_fonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <filesystem>
#include <system_error>

#include "platform/graphics/font_libraries.h"

namespace kuv {

bool LoadPageFontRules(const std::string& path) {
  FcConfig* config = FcConfigCreate();
  // The chain stops at the first failure, so the current configuration is replaced only after the
  // new one has been parsed and its fonts built.
  if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue) ||
      !FcConfigBuildFonts(config) || !FcConfigSetCurrent(config)) {
    FcConfigDestroy(config);
    return false;
  }
  // The current configuration holds its own reference now.
  KeepFontLibrariesLoaded();
  PangoFontMap* fonts = pango_cairo_font_map_get_default();
  if (PANGO_IS_FC_FONT_MAP(fonts)) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fonts), config);
  FcConfigDestroy(config);
  return true;
}

std::string PageFontRulesBesideProgram() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : (program.parent_path() / "fonts.conf").string();
}

void StartPageUnits() {
  std::string rules = PageFontRulesBesideProgram();
  std::error_code error;
  // The error_code overload makes a failing check count as "not there" instead of throwing during
  // start.
  if (!rules.empty() && std::filesystem::exists(rules, error)) LoadPageFontRules(rules);
}

}  // namespace kuv
