#pragma once
// The page-frame settings of the document renderer: the header and footer
// lines and the logo, read from the current user's settings registry, key
// "Software\Quillomar\Ferlund", section "Settings". Every value is text; the
// numeric ones are decimal integers, and a value that is not a number
// raises the conversion error. The lines are on only at exactly "1", the
// logo only when "ImprimeLogo" is exactly "SIM".
#include <string>

#include "platform/config/registry.h"
#include "platform/graphics/canvas.h"
#include "reports/model/md_master_page_layout.h"

namespace kuv::Reports {

inline constexpr const char* kFrameSettingsKey = "Software\\Quillomar\\Ferlund\\Settings";

struct TMDFrameSettings {
  TCanvasFont HeaderFont;
  bool HeaderOn = false;
  std::string HeaderText;
  TCanvasFont FooterFont;
  bool FooterOn = false;
  std::string FooterText;
  // The stored "LOGO" value; empty when no logo is printed.
  std::string LogoFile;
};

// The settings as stored; an absent key or value gives its default.
TMDFrameSettings LoadFrameSettings(TRegistry& registry);

// The master page's options override the stored switches unless soDefault.
void ApplyShowOptions(TMDFrameSettings& settings, TShowOption showHeader, TShowOption showFooter);

// Where a stored logo name is read from: its base name only, in "logos"
// beside the program, so that a setting cannot reach another folder.
std::string LogoPath(const std::string& logoFile);

}  // namespace kuv::Reports
