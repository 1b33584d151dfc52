/*
 * Loads the header, footer and logo settings from the registry in one pass, lets the page's
 * options override the two line switches, and builds the path of the logo file. Values go through
 * one reader that holds the key open for the length of the load. ApplyShowOptions works on
 * settings already loaded, since soDefault keeps the switch it finds there.
 */
#include "reports/rendering/md_frame_settings.h"

#include "platform/os/file_names.h"
#include "platform/os/program_path.h"
#include "platform/values/number_format.h"

namespace kuv::Reports {

namespace {

// The registry-backed ini file's reading: an integer value reads as its
// decimal text, an absent one as the default.
class TSettingsReader {
 public:
  explicit TSettingsReader(TRegistry& registry) : registry_(registry), open_(registry.OpenKeyReadOnly(kFrameSettingsKey)) {}
  // Runs also when a conversion error leaves the load halfway, so the key does not stay open.
  ~TSettingsReader() { registry_.CloseKey(); }
  // A copy would close the shared registry's key while the other reader still needs it.
  TSettingsReader(const TSettingsReader&) = delete;
  TSettingsReader& operator=(const TSettingsReader&) = delete;

  std::string Text(const std::string& name, const std::string& fallback) {
    if (!open_ || !registry_.ValueExists(name)) return fallback;
    // A switch stored as the integer 1 thus becomes "1" and passes the same text comparison as a
    // stored string.
    if (registry_.GetDataType(name) == TRegDataType::Integer) return std::to_string(registry_.ReadInteger(name));
    return registry_.ReadString(name);
  }
  // The fallback replaces only an absent value; a stored text that is no number still reaches
  // StrToInt.
  int32_t Number(const std::string& name, const std::string& fallback) { return StrToInt(Text(name, fallback)); }

  // The font of a line: name, size, colour and style flags, each key
  // followed by the line's letter ("C" header, "R" footer).
  TCanvasFont Font(const std::string& letter) {
    TCanvasFont font;
    font.Name = Text("FontName" + letter, "Tahoma");
    font.Points = Number("FonteSize" + letter, "8");
    font.Color = TColor(Number("FontColor" + letter, "0"));
    font.Bold = Number("FontBold" + letter, "0") != 0;
    font.Underline = Number("FontUnderline" + letter, "0") != 0;
    font.StrikeOut = Number("FontStrikeout" + letter, "0") != 0;
    font.Italic = Number("FontItalic" + letter, "0") != 0;
    return font;
  }

 private:
  TRegistry& registry_;
  bool open_;
};

// With false stored, soDefault gives false, soHide false and any other option true.
bool ShownBy(TShowOption option, bool stored) { return option == TShowOption::soDefault ? stored : option != TShowOption::soHide; }

}  // namespace

TMDFrameSettings LoadFrameSettings(TRegistry& registry) {
  TSettingsReader reader(registry);
  TMDFrameSettings settings;
  settings.FooterFont = reader.Font("R");
  settings.FooterOn = reader.Text("Rodape", "0") == "1";
  settings.FooterText = reader.Text("txtRodape", "");
  settings.HeaderFont = reader.Font("C");
  settings.HeaderOn = reader.Text("Cabecalho", "0") == "1";
  settings.HeaderText = reader.Text("txtCabecalho", "");
  if (reader.Text("ImprimeLogo", "") == "SIM") settings.LogoFile = reader.Text("LOGO", "");
  return settings;
}

void ApplyShowOptions(TMDFrameSettings& settings, TShowOption showHeader, TShowOption showFooter) {
  settings.HeaderOn = ShownBy(showHeader, settings.HeaderOn);
  settings.FooterOn = ShownBy(showFooter, settings.FooterOn);
}

std::string LogoPath(const std::string& logoFile) {
  // No separator is added before "logos/", so ProgramFolder must end with one.
  return ProgramFolder() + "logos/" + ExtractFileName(LocalPath(logoFile));
}

}  // namespace kuv::Reports
