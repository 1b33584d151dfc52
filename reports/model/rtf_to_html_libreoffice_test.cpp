// Real rich text: documents made by LibreOffice Writer from small HTML
// sources (bold, italic, underline, colours, centred and right paragraphs, a
// list, "<&>", accented Windows-1252 text). Each converts; its visible text
// (tags removed, entities decoded) equals LibreOffice's own text export, with
// line ends and list bullets normalised; and its HTML is drawn to a PNG in
// rtf_libreoffice/ of the test's folder for a person to look at. All
// documents go through one soffice call per conversion, in a private profile;
// the temporary files are removed. Without soffice the tests are skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "client/ui/html/draw_html_text.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/os/scratch_folder_for_tests.h"
#include "platform/os/soffice_for_tests.h"
#include "platform/text/cp1252.h"
#include "reports/model/rtf_to_html.h"

namespace kuv {
namespace {

namespace fs = std::filesystem;

struct TSource {
  const char* name;
  const char* body;
};

const TSource kSources[] = {
    {"formatting",
     "<p>Plain <b>bold</b>, <i>italic</i> and <u>underlined</u> words.</p>"
     "<p><font color=\"#c00000\">Red words</font> and <font color=\"#0000ff\">blue words</font> &lt;&amp;&gt;</p>"},
    {"alignment", "<p align=\"center\">Centred title</p><p align=\"right\">Right-aligned date</p><p>Left again</p>"},
    {"list", "<p>Items:</p><ul><li>First item</li><li>Second <b>bold</b> item</li><li>Third &lt;item&gt;</li></ul>"
             "<p>After the list</p>"},
    {"accents", "<p>Relat&oacute;rio de vendas &ndash; S&atilde;o Paulo: &euro; 10,00 &amp; a&ccedil;&atilde;o</p>"},
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool HaveSoffice() { return !test::SofficePath().empty(); }

// One soffice call over every file, into outdir, with its profile in folder.
void Convert(const fs::path& folder, const std::vector<std::string>& options, const std::string& format,
             const fs::path& outdir, const std::vector<fs::path>& files) {
  std::vector<std::string> names;
  for (const fs::path& file : files) names.push_back(file.string());
  ASSERT_TRUE(test::SofficeConvert(folder.string(), options, format, outdir.string(), names))
      << ReadFile(folder / "soffice.log");
}

// The HTML subset's visible text: line breaks for <br>, tabs for <tab>,
// other tags dropped, the four entities decoded.
std::string VisibleText(const std::string& html) {
  std::string text;
  for (size_t at = 0; at < html.size();) {
    if (html[at] == '<') {
      const size_t end = html.find('>', at);
      const std::string tag = html.substr(at, end - at + 1);
      if (tag == "<br>") text += '\n';
      else if (tag == "<tab>") text += '\t';
      at = end + 1;
    } else if (html[at] == '&') {
      const size_t end = html.find(';', at);
      const std::string entity = html.substr(at, end - at + 1);
      text += entity == "&lt;" ? '<' : entity == "&gt;" ? '>' : entity == "&quot;" ? '"' : '&';
      at = end + 1;
    } else {
      text += html[at++];
    }
  }
  return text;
}

// Lines without their list bullets, outer blanks and empty lines; a byte
// order mark dropped.
std::string Normalised(std::string utf8) {
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.erase(0, 3);
  const std::string bullet = "\xE2\x80\xA2";
  std::istringstream lines(utf8);
  std::string line, out;
  while (std::getline(lines, line)) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    size_t start = 0;
    while (start < line.size() && (blank(line[start]) || line.compare(start, bullet.size(), bullet) == 0))
      start += blank(line[start]) ? 1 : bullet.size();
    size_t end = line.size();
    while (end > start && blank(line[end - 1])) --end;
    if (end > start) out += line.substr(start, end - start) + "\n";
  }
  return out;
}

class RtfFromLibreOffice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!HaveSoffice()) return;
    scratch_ = std::make_unique<ScratchFolder>();
    folder_ = scratch_->Path();
    std::vector<fs::path> sources, documents;
    for (const TSource& source : kSources) {
      sources.push_back(folder_ / (std::string(source.name) + ".html"));
      std::ofstream(sources.back()) << "<html><body>" << source.body << "</body></html>";
      documents.push_back(folder_ / "rtf" / (std::string(source.name) + ".rtf"));
    }
    Convert(folder_, {"--infilter=HTML (StarWriter)"}, "rtf:Rich Text Format", folder_ / "rtf", sources);
    Convert(folder_, {}, "txt:Text (encoded):UTF8,LF,,,", folder_ / "txt", documents);
  }
  static void TearDownTestSuite() {
    scratch_.reset();
    folder_.clear();
  }
  void SetUp() override {
    if (!HaveSoffice()) GTEST_SKIP() << "soffice (libreoffice-writer-nogui) is not installed; real RTF not tested";
  }
  static std::string Rtf(const char* name) { return ReadFile(folder_ / "rtf" / (std::string(name) + ".rtf")); }
  static std::string Txt(const char* name) { return ReadFile(folder_ / "txt" / (std::string(name) + ".txt")); }

  static inline std::unique_ptr<ScratchFolder> scratch_;
  static inline fs::path folder_;
};

TEST_F(RtfFromLibreOffice, VisibleTextEqualsLibreOfficesTextExport) {
  for (const TSource& source : kSources) {
    const std::string rtf = Rtf(source.name);
    ASSERT_TRUE(rtf.starts_with("{\\rtf1")) << source.name;
    const std::string html = RtfToHtml(rtf);
    EXPECT_EQ(Normalised(Cp1252ToUtf8(VisibleText(html))), Normalised(Txt(source.name))) << source.name << "\n" << html;
  }
}

TEST_F(RtfFromLibreOffice, FormatsReachTheHtml) {
  const std::string formatting = RtfToHtml(Rtf("formatting"));
  for (const char* part : {"<B>bold", "<I>italic", "<U>underlined", "COLOR=\"#C00000\"", "&lt;&amp;&gt;"})
    EXPECT_NE(formatting.find(part), std::string::npos) << part << " in " << formatting;
  const std::string alignment = RtfToHtml(Rtf("alignment"));
  EXPECT_NE(alignment.find("<P ALIGN=\"CENTER\">Centred title"), std::string::npos) << alignment;
  EXPECT_NE(alignment.find("<P ALIGN=\"RIGHT\">Right-aligned date"), std::string::npos) << alignment;
  EXPECT_NE(RtfToHtml(Rtf("list")).find("<UL>"), std::string::npos);
  EXPECT_EQ(RtfToHtml(Rtf("formatting")).find("Normal"), std::string::npos) << "style names are no text";
}

TEST_F(RtfFromLibreOffice, DrawsEachDocumentToAPicture) {
  fs::create_directories("rtf_libreoffice");
  for (const TSource& source : kSources) {
    TCairoDC dc(480, 200);
    TCanvas canvas(&dc);
    canvas.Brush.Color = clWhite;
    canvas.FillRect({0, 0, 480, 200});
    TCanvasFont font;
    font.Name = "DejaVu Sans";
    font.Points = 10;
    font.Color = clBlack;
    TRect rect{8, 8, 472, 192};
    const std::string html = RtfToHtml(Rtf(source.name));
    DrawHtmlText(canvas, html, font, false, rect);
    int lines = 0;
    for (size_t at = html.find("<br>"); at != std::string::npos; at = html.find("<br>", at + 1)) ++lines;
    EXPECT_GE(rect.Bottom, 8 + lines * 10) << source.name << ": every line has a height";
    const fs::path picture = fs::absolute("rtf_libreoffice") / (std::string(source.name) + ".png");
    dc.SavePng(picture.string());
    std::cout << picture.string() << "\n";
  }
}

}  // namespace
}  // namespace kuv
