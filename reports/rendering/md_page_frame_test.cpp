// The page frame on a preview's page list: the settings as the registry
// holds them, the header's and footer's page objects at their positions,
// and the logo's box.
#include "reports/rendering/md_page_frame.h"

#include <gtest/gtest.h>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "reports/rendering/pages/gm_font.h"
#include "reports/rendering/md_preview_ex.h"
#include "reports/rendering/pages/gm_graphic_object.h"
#include "reports/rendering/pages/gm_shape_objects.h"

namespace kuv::Reports {
namespace {

// Called from an initialiser so that it comes ahead of the tests; the expected positions are
// computed from measured text and need the same fonts as the drawing.
const bool kFrameFontsPinned = test::PinTestFonts();

// Room for rounding in the conversions between inches and millimetres.
constexpr double kTolerance = 1e-6;

// A settings registry in a scratch file, with the frame's key.
class TFrameRegistry {
 public:
  TFrameRegistry() : registry(folder / "registry") {}
  // The key is closed after each write, so no open key is left when the settings are loaded from
  // the same registry object.
  void Set(const std::string& name, const std::string& value) {
    registry.OpenKey(kFrameSettingsKey, true);
    registry.WriteString(name, value);
    registry.CloseKey();
  }
  // Declared before the registry, whose path is built from it, and therefore destroyed after it.
  ScratchFolder folder;
  TRegistry registry;
};

// An empty registry leaves both switches off, names no logo and gives 8 point Tahoma in black.
TEST(FrameSettings, DefaultsWithoutAnyValue) {
  TFrameRegistry stored;
  TMDFrameSettings settings = LoadFrameSettings(stored.registry);
  EXPECT_FALSE(settings.HeaderOn);
  EXPECT_FALSE(settings.FooterOn);
  EXPECT_EQ(settings.LogoFile, "");
  EXPECT_EQ(settings.HeaderFont.Name, "Tahoma");
  EXPECT_EQ(settings.HeaderFont.Points, 8);
  EXPECT_EQ(settings.FooterFont.Color, 0);
  EXPECT_FALSE(settings.FooterFont.Bold);
}

// The switches are compared as exact text: "01" and "1 " do not count as "1", nor "sim" as "SIM".
// A logo name is stored in every case, so an empty LogoFile shows that ImprimeLogo alone decides
// whether the name is used.
TEST(FrameSettings, SwitchesHoldOnlyAtTheirExactValues) {
  const struct {
    const char* Name;
    const char* Value;
    bool HeaderOn, FooterOn, Logo;
  } cases[] = {
      {"Cabecalho", "1", true, false, false},  {"Cabecalho", "01", false, false, false},
      {"Cabecalho", "1 ", false, false, false}, {"Rodape", "1", false, true, false},
      {"Rodape", "2", false, false, false},     {"ImprimeLogo", "SIM", false, false, true},
      {"ImprimeLogo", "sim", false, false, false},
  };
  for (const auto& c : cases) {
    // A fresh registry for each case, or a switch set by an earlier one would still be on.
    TFrameRegistry stored;
    stored.Set("LOGO", "logo.png");
    stored.Set(c.Name, c.Value);
    TMDFrameSettings settings = LoadFrameSettings(stored.registry);
    EXPECT_EQ(settings.HeaderOn, c.HeaderOn) << c.Name << "=" << c.Value;
    EXPECT_EQ(settings.FooterOn, c.FooterOn) << c.Name << "=" << c.Value;
    EXPECT_EQ(settings.LogoFile, c.Logo ? "logo.png" : "") << c.Name << "=" << c.Value;
  }
}

// Names ending in C feed the header font and those ending in R the footer font. The values -1 and
// 3 turn a style on just as 1 does, and styles without a value stay off, as the header's underline
// and the footer's bold show.
TEST(FrameSettings, FontsFromTheirKeysAndNumbersAsDecimalText) {
  TFrameRegistry stored;
  stored.Set("FontNameC", "Courier New");
  stored.Set("FonteSizeC", "14");
  stored.Set("FontColorC", "255");
  stored.Set("FontBoldC", "1");
  stored.Set("FontItalicC", "-1");
  stored.Set("FontUnderlineR", "1");
  stored.Set("FontStrikeoutR", "3");
  stored.registry.OpenKey(kFrameSettingsKey, true);
  stored.registry.WriteInteger("FonteSizeR", 11);  // an integer value reads as its text
  stored.registry.CloseKey();
  TMDFrameSettings settings = LoadFrameSettings(stored.registry);
  EXPECT_EQ(settings.HeaderFont.Name, "Courier New");
  EXPECT_EQ(settings.HeaderFont.Points, 14);
  EXPECT_EQ(settings.HeaderFont.Color, 255);
  EXPECT_TRUE(settings.HeaderFont.Bold);
  EXPECT_TRUE(settings.HeaderFont.Italic);
  EXPECT_FALSE(settings.HeaderFont.Underline);
  EXPECT_EQ(settings.FooterFont.Points, 11);
  EXPECT_TRUE(settings.FooterFont.Underline);
  EXPECT_TRUE(settings.FooterFont.StrikeOut);
  EXPECT_FALSE(settings.FooterFont.Bold);
}

// Text that does not convert ends the loading with an exception; the default size does not step
// in.
TEST(FrameSettings, ANumberThatIsNoNumberStopsWithTheConversionError) {
  TFrameRegistry stored;
  stored.Set("FonteSizeR", "grande");
  try {
    LoadFrameSettings(stored.registry);
    // FAIL returns from the test and throws nothing, so the handler below sees only what the
    // loader threw.
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_NE(std::string(error.what()).find("'grande' is not a valid integer value"), std::string::npos)
        << error.what();
  }
}

// soDefault keeps the stored switch, soComplete and soBasic turn the line on although it is stored
// as off, and soHide turns it off although it is stored as on.
TEST(FrameSettings, ThePagesOptionsOverrideTheStoredSwitches) {
  using enum TShowOption;
  const struct {
    TShowOption Header, Footer;
    bool Stored, HeaderOn, FooterOn;
  } cases[] = {
      {soDefault, soDefault, false, false, false}, {soDefault, soDefault, true, true, true},
      {soComplete, soBasic, false, true, true},    {soHide, soHide, true, false, false},
  };
  for (const auto& c : cases) {
    TMDFrameSettings settings;
    settings.HeaderOn = settings.FooterOn = c.Stored;
    ApplyShowOptions(settings, c.Header, c.Footer);
    EXPECT_EQ(settings.HeaderOn, c.HeaderOn);
    EXPECT_EQ(settings.FooterOn, c.FooterOn);
  }
}

// Both slash and backslash count as separators and only the last part of the stored name is kept,
// so "..\\..\\segredos\\chave.png" is looked up as "chave.png" in the logos folder beside the
// program.
TEST(FrameSettings, TheLogoIsReadByItsBaseNameBesideTheProgram) {
  ScratchProgramFolder program("bin/kuvhost");
  const std::string logos = program / "bin/logos/";
  EXPECT_EQ(LogoPath("logo.png"), logos + "logo.png");
  EXPECT_EQ(LogoPath("..\\..\\segredos\\chave.png"), logos + "chave.png");
  EXPECT_EQ(LogoPath("/etc/logo.png"), logos + "logo.png");
}

// ---- header and footer ---------------------------------------------------------------------

class PageFrame : public ::testing::Test {
 protected:
  PageFrame() {
    // A fixed clock makes the date line predictable: 15/12/26 09:05.
    SetNowForTests(EncodeDate(2026, 12, 15) + EncodeTime(9, 5, 0, 0));
    preview.Clear();
    frame.Title = "Clientes por UF";
    frame.QueryTime = 30000;
  }
  // Gives the real clock back, or the fixed time would carry over into later tests.
  ~PageFrame() override { SetNowForTests(std::nullopt); }

  // Sets the frame up, then draws a new page's frame, whose objects are
  // listed as "kind text @x,y" in inches relative to the user margins.
  std::vector<std::string> DrawnPage(const TMDFrameSettings& settings, TShowOption showHeader = TShowOption::soDefault) {
    frame.Settings = settings;
    frame.ShowHeader = showHeader;
    // Needs the settings in place, since it loads the logo and measures the custom line, and must
    // come before NewPage, whose header and footer are drawn at the heights set here.
    frame.Setup();
    preview.OnDrawHeader = [this](TGmPreview&, TGmValueRect& area, TGmCanvas& canvas) { frame.DrawHeader(area, canvas); };
    preview.OnDrawFooter = [this](TGmPreview&, TGmValueRect& area, TGmCanvas& canvas) { frame.DrawFooter(area, canvas); };
    // The handlers fire for this page. The page that was there before had none and keeps no frame,
    // so the list holds one page's objects only.
    preview.NewPage();
    return Objects();
  }
  std::vector<std::string> Objects() {
    std::vector<std::string> shown;
    TGmPage& page = preview.CurrentPageObject();
    // Object bounds are in page coordinates; taking the margins off gives the coordinates the
    // frame draws in.
    const Extended left = preview.Margins().Left.AsInches(), top = preview.Margins().Top.AsInches();
    for (int32_t i = 0; i < page.ObjectCount(); ++i) {
      TGmBaseObject& object = page.Object(i);
      auto* shape = dynamic_cast<TGmBaseSolidShape*>(&object);
      std::string text;
      // An object of another kind keeps an empty text, so it still shows up in the list and breaks
      // the comparison.
      if (dynamic_cast<TGmLineObject*>(&object)) {
        text = "line";
      } else if (auto* words = dynamic_cast<TGmBaseTextObject*>(&object)) {
        text = ((words->Font()->Style & TGmFont::fsBold) ? "bold " : "text ") + words->Text();
      } else if (dynamic_cast<TGmGraphicObject*>(&object)) {
        text = "picture";
      }
      char at[64];
      const TGmExtRect& r = shape->Bounds();
      snprintf(at, sizeof at, " @%.3f,%.3f", double(r.Left - left), double(r.Top - top));
      shown.push_back(text + at);
      // Every listed object is checked here, so each test that goes through Objects also covers
      // the frame being unselectable.
      EXPECT_FALSE(dynamic_cast<TGmVisibleObject&>(object).Selectable) << text;
    }
    return shown;
  }
  // Leaves the font selected on the canvas, so a test that measures widths afterwards has to set
  // its own font again.
  Extended TextHeight(const TCanvasFont& font, const std::string& text) {
    preview.Canvas().SetFont(font);
    return preview.Canvas().TextHeight(text);
  }
  Extended HeaderHeight() { return preview.Header().GetHeight(gmInches); }
  // A logo of that many pixels in the program's "logos", set up as the
  // stored name names it.
  void SetUpLogo(const ScratchProgramFolder& program, int width, int height, const std::string& storedName) {
    // The file is always logo.png; storedName may carry a folder, which the lookup drops. The
    // picture must be saved before Setup, which throws when it cannot load it.
    TCairoDC pixels(width, height);
    std::filesystem::create_directories(program / "logos");
    pixels.SavePng(program / "logos/logo.png");
    frame.Settings.LogoFile = storedName;
    frame.Setup();
  }
  Extended HeaderWidth() {
    TGmExtRect r = preview.HeaderArea().AsExtRect();
    return r.Right - r.Left;
  }

  // Must stand before the frame, which keeps a reference to it and so has to be destroyed first.
  TMDPreviewEx preview;
  TMDPageFrame frame{preview};
};

TCanvasFont Font(const char* name, int points) {
  TCanvasFont font;
  font.Name = name;
  font.Points = points;
  return font;
}

TEST_F(PageFrame, WithoutSettingsTheHeaderShowsTitlePageDateAndOneRule) {
  // Objects come in drawing order: bottom rule, title, page number, date. Without parameters there
  // is no block and no upper rule.
  std::vector<std::string> objects = DrawnPage({});
  const Extended title = TextHeight(Font("Tahoma", 12), "Ag");
  EXPECT_NEAR(double(HeaderHeight()), double(std::max<Extended>(title + 0.04, 0.4)), kTolerance)
      << "the text part alone, at least 0.4";
  const Extended h = HeaderHeight(), w = HeaderWidth();
  char rule[32], page[64], date[64];
  snprintf(rule, sizeof rule, "line @0.000,%.3f", double(h - 0.02));
  snprintf(page, sizeof page, " @%.3f,0.000", double(w - 1.5));
  snprintf(date, sizeof date, " @%.3f,0.200", double(w - 1.5));
  // This is page 2 because Clear leaves a first page in the list. The query time of 30000 ms reads
  // as 0.50 min.
  EXPECT_EQ(objects, (std::vector<std::string>{rule, "text Clientes por UF @0.000,0.000",
                                               "text " + std::string("pág. "_w) + "2/{NUMPAGES}" + page,
                                               std::string("text 15/12/26 09:05 - 0.50 min") + date}));
}

// With both lines on, the seven objects are the bottom rule, the custom line, the title, the page
// number, the date, the footer rule and the footer text, which explains the indices used below.
TEST_F(PageFrame, CustomLinesInTheirFontsAndTheFooterRule) {
  TMDFrameSettings settings;
  settings.HeaderOn = settings.FooterOn = true;
  settings.HeaderText = "Quillomar Ltda";
  settings.HeaderFont = Font("Courier New", 14);
  settings.FooterText = "Confidencial";
  std::vector<std::string> objects = DrawnPage(settings);
  const Extended custom = TextHeight(settings.HeaderFont, "Quillomar Ltda");
  const Extended title = TextHeight(Font("Tahoma", 12), "Ag");
  EXPECT_NEAR(double(HeaderHeight()), double(std::max<Extended>(custom + 0.03 + title + 0.04, 0.4)), kTolerance);
  ASSERT_EQ(objects.size(), 7u);
  EXPECT_EQ(objects[1], "text Quillomar Ltda @0.000,0.000");
  char title_at[64];
  // The title moves down by the custom line's height plus 0.03; without that line it sits at 0.
  snprintf(title_at, sizeof title_at, "text Clientes por UF @0.000,%.3f", double(custom + 0.03));
  EXPECT_EQ(objects[2], title_at);
  TGmExtRect footer = preview.FooterArea().AsExtRect();
  // The footer's top is a page coordinate, so the top margin comes off here as it does in
  // DrawFooter.
  const double t = double(footer.Top - preview.Margins().Top.AsInches());
  char line[32], text[64];
  snprintf(line, sizeof line, "line @0.000,%.3f", t);
  snprintf(text, sizeof text, "text Confidencial @0.000,%.3f", t + 0.01);
  EXPECT_EQ(objects[5], line);
  EXPECT_EQ(objects[6], text);
}

// The block's four texts are drawn first, then the upper and lower rules, then title, page number
// and date: nine objects in all.
TEST_F(PageFrame, TheParameterBlockSitsAboveTheBottomRuleWithARuleOfItsOwn) {
  frame.Parameters = "UF=SP\r\nANO=2026";
  std::vector<std::string> objects = DrawnPage({});
  TGmCanvas& canvas = preview.Canvas();
  TCanvasFont bold = Font("Tahoma", 8), regular = Font("Tahoma", 8);
  bold.Bold = true;
  const Extended line = TextHeight(regular, "Ag");
  // Both pairs fit on one line, so the block is a single line plus its closing gap of 0.05.
  const Extended block = line + 0.05;
  const Extended title = TextHeight(Font("Tahoma", 12), "Ag");
  EXPECT_NEAR(double(HeaderHeight()), double(block + std::max<Extended>(title + 0.04, 0.4)), kTolerance);
  canvas.SetFont(bold);
  // Names are measured in bold and values in regular, as they are drawn. The gap is 0.05 after a
  // name and 0.06 after a value, and the comma belongs to the measured "SP,". The last value has
  // none.
  const Extended uf = canvas.TextWidth("UF:") + 0.05;
  canvas.SetFont(regular);
  const Extended sp = canvas.TextWidth("SP,") + 0.06;
  canvas.SetFont(bold);
  const Extended ano = canvas.TextWidth("ANO:") + 0.05;
  // The block ends at the header's bottom edge, so its texts start one block height above it.
  const double top = double(HeaderHeight() - block);
  char expected[4][64];
  snprintf(expected[0], 64, "bold UF: @0.000,%.3f", top);
  snprintf(expected[1], 64, "text SP, @%.3f,%.3f", double(uf), top);
  snprintf(expected[2], 64, "bold ANO: @%.3f,%.3f", double(uf + sp), top);
  snprintf(expected[3], 64, "text 2026 @%.3f,%.3f", double(uf + sp + ano), top);
  ASSERT_EQ(objects.size(), 9u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(objects[size_t(i)], expected[i]);
  char upper[32], lower[32];
  snprintf(upper, sizeof upper, "line @0.000,%.3f", double(HeaderHeight() - 0.02 - block));
  snprintf(lower, sizeof lower, "line @0.000,%.3f", double(HeaderHeight() - 0.02));
  EXPECT_EQ(objects[4], upper);
  EXPECT_EQ(objects[5], lower);
}

// The same three pairs are measured at three widths. At 8 inches they share one line; at 3 the
// long values push each following pair down. At 0.1 no pair fits, yet the first stays on the first
// line because nothing precedes it, giving three lines and not four. The lines end in a bare LF
// here, while the previous test uses CR LF.
TEST_F(PageFrame, ParametersWrapWhenTheLineIsFull) {
  frame.Parameters = "PRIMEIRO=" + std::string(40, 'x') + "\nSEGUNDO=" + std::string(40, 'y') + "\nTERCEIRO=z";
  TGmCanvas& canvas = preview.Canvas();
  canvas.SetFont(Font("Tahoma", 8));
  const Extended line = canvas.TextHeight("Ag");
  EXPECT_NEAR(double(frame.DrawParameterBlock(canvas, 0, 8, true)), double(line + 0.05), kTolerance) << "one line";
  EXPECT_NEAR(double(frame.DrawParameterBlock(canvas, 0, 3, true)), double(3 * line + 0.05), kTolerance)
      << "a line each";
  EXPECT_NEAR(double(frame.DrawParameterBlock(canvas, 0, 0.1, true)), double(3 * line + 0.05), kTolerance)
      << "a pair wider than the line opens no empty line";
  frame.Parameters.clear();
  // Without parameters not even the closing gap is counted, so the result is exactly 0.
  EXPECT_EQ(frame.DrawParameterBlock(canvas, 0, 8, true), 0);
}

// In a header 6 wide and 1.2 high the logo has 1.2 - 0.05 = 1.15 of height and at most 6 / 3 = 2
// of width. The square logo takes 1.15 by 1.15. The 10:1 logo would be 11.5 wide, so the width
// limit gives 2 by 0.2.
TEST_F(PageFrame, TheLogoIsHeightBoundUntilAThirdOfTheWidth) {
  ScratchProgramFolder program("kuvhost");
  const struct {
    int Width, Height;
    double BoxWidth, BoxHeight;
  } cases[] = {{100, 100, 1.15, 1.15}, {1000, 100, 2, 0.2}};
  for (const auto& c : cases) {
    SetUpLogo(program, c.Width, c.Height, "C:\\imagens\\logo.png");
    // Replaces the height Setup measured, so that the expected sizes are round numbers.
    preview.Header().SetHeight(gmInches, 1.2);
    // Equal side margins that leave 6 inches between them, whatever the page's width.
    const Extended side = (preview.Pages().PageWidth() - 6) / 2;
    preview.Margins().Left.SetAsInches(side);
    preview.Margins().Right.SetAsInches(side);
    ASSERT_NEAR(double(HeaderWidth()), 6, kTolerance);
    preview.Clear();
    preview.OnDrawHeader = [this](TGmPreview&, TGmValueRect& area, TGmCanvas& canvas) { frame.DrawHeader(area, canvas); };
    preview.NewPage();
    // Without parameters the picture is drawn first, then the bottom rule and the title, hence the
    // indices 0 and 2.
    auto& picture = dynamic_cast<TGmGraphicObject&>(preview.CurrentPageObject().Object(0));
    const TGmExtRect& box = picture.Bounds();
    EXPECT_NEAR(double(box.Right - box.Left), c.BoxWidth, kTolerance) << c.Width;
    EXPECT_NEAR(double(box.Bottom - box.Top), c.BoxHeight, kTolerance) << c.Width;
    auto& title = dynamic_cast<TGmBaseTextObject&>(preview.CurrentPageObject().Object(2));
    EXPECT_NEAR(double(title.Bounds().Left - box.Right), 0.05, kTolerance) << "the text column after the logo";
  }
}

TEST_F(PageFrame, TheHeaderIsMeasuredWithTheLogo) {
  ScratchProgramFolder program("kuvhost");
  SetUpLogo(program, 100, 100, "logo.png");
  // The 30 mm rectangle leaves the square logo its height less 0.05.
  EXPECT_NEAR(double(HeaderHeight()), 30 / 25.4, kTolerance);
  EXPECT_NEAR(double(preview.Header().SavedHeight), 30 / 25.4, kTolerance);
  // The footer's saved height is 10 because it is kept in millimetres; the header's above is in
  // inches.
  EXPECT_NEAR(double(preview.Footer().SavedHeight), 10, kTolerance);
}

// The error leaves Setup while the logo is loading, before any height has been set.
TEST_F(PageFrame, AMissingLogoStopsTheSetUp) {
  ScratchProgramFolder program("kuvhost");
  TMDFrameSettings settings;
  settings.LogoFile = "nenhum.png";
  frame.Settings = settings;
  EXPECT_THROW(frame.Setup(), Exception);
}

// The stored height 0 leaves the page list its automatic height.
TEST_F(PageFrame, AHiddenHeaderHasNoHeightOfItsOwnAndDrawsNothing) {
  TMDFrameSettings settings;
  settings.HeaderOn = true;
  settings.HeaderText = "escondido";
  // soHide wins over HeaderOn. The footer is off as well, so the page stays without any object.
  EXPECT_EQ(DrawnPage(settings, TShowOption::soHide), std::vector<std::string>{});
  EXPECT_EQ(preview.Header().Height.AsInches(), 0);
  EXPECT_EQ(preview.Header().SavedHeight, 0);
}

TEST_F(PageFrame, APageAfterAnOrdinaryBreakGetsNoFrame) {
  TMDFrameSettings settings;
  // Switched on so that the empty page shows the flag holding back the footer as well as the
  // header.
  settings.FooterOn = true;
  frame.Settings = settings;
  frame.Setup();
  // Set before DrawnPage, because the drawing handlers read it while the new page is being made.
  preview.SuppressFrameOnCurrentPage = true;
  EXPECT_EQ(DrawnPage(settings), std::vector<std::string>{});
}

}  // namespace
}  // namespace kuv::Reports
