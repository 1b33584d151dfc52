// Damaged HTML-subset texts: valid texts over every tag, attribute, entity
// and variable, cut, bit-flipped, and spliced with pieces of markup. Each
// lays out or raises kuv::Exception, never crashes, and never takes a large
// block of memory (the program is linked with the allocation ceiling of the
// fuzz loops). Laid out page by page, every page takes something; drawn by
// cairo and pango, any font size or face draws.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <random>

#include "client/ui/html/canvas_adapter.h"
#include "client/ui/html/draw_html_text.h"
#include "client/ui/html/simple_html_renderer.h"
#include "platform/core/byte_mutations_for_tests.h"
#include "platform/core/exception.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/graphics/recording_dc.h"
#include "platform/text/cp1252.h"
#include "platform/values/variant.h"

namespace kuv {
namespace {

const TCanvasFont kFuzzFont{{"Sans", 9}, clBlack};

const char* const kValidTexts[] = {
    "Pedido <b>123</b> de <i>Ana</i> &amp; <u>Bia</u><br>total: ${total}<tab>R$ 10,00",
    "<p align=\"CENTER\"><font face=\"Serif\" color=\"#FF0000\" size=\"14\">Título</font></p>"
    "<p align=\"right\">a&lt;b&gt;c &#65;&#200; &nbsp;fim",
    "<font size=\"40\">grande</font> <font size=\"-3\">neg</font> <font size=\"200000\">enorme</font>",
    "linha\r\numa\r\n<b><i><u>três estilos</u></i></b> <unknown x=\"1\"/> ${nome} ${sem}",
    "<tab><tab>${total}<tab>x<br/><br /><p>parágrafo com palavras bem longas paralelepipedo",
};

// Pieces of markup spliced into a text at any place.
const char* const kPieces[] = {"<", ">", "</", "/>", "=\"", "\"", "&", ";", "&#", "${", "}", "<b>", "</b>",
                               "<font size=\"", "<p align=\"", "<tab>", "<br>", "\r\n", " "};

class TFuzzVariables : public IHTMLVariables {
 public:
  void GetValue(const std::string& name, Variant& value) override {
    static const std::map<std::string, std::string> values = {
        {"total", "<b>1.234</b> ${total}"}, {"nome", "Ana Maria"}, {"", "${}"}};
    auto found = values.find(name);
    if (found == values.end()) throw Exception("Variável " + name);
    value = Variant(found->second);
  }
};

std::string Damaged(const std::string& valid, std::mt19937& random) {
  auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  std::string text = test::MutateBytes(valid, random);
  for (size_t splices = below(4); splices > 0; --splices) {
    const std::string piece = kPieces[below(std::size(kPieces))];
    text.insert(below(text.size() + 1), piece);
  }
  return text;
}

// Page after page of a small rectangle: each must take something, so the
// text ends within a page per byte (variables add a little).
void LayOutInPages(const std::string& text) {
  TRecordingDC dc;
  TCanvas canvas(&dc);
  THTMLRendererVCLCanvasAdapter adapter(canvas);
  TFuzzVariables variables;
  TSimpleHtmlRenderer renderer;
  renderer.SetVariables(&variables);
  renderer.SetText(text, kFuzzFont);
  const size_t pages = 4 * text.size() + 20;
  bool done = false;
  for (size_t page = 0; page < pages && !done; ++page) {
    TRect rect{0, 0, 60, 30};
    done = renderer.RenderTo(adapter, rect, true, page % 2 == 1);
  }
  EXPECT_TRUE(done) << text;
}

void DrawWithCairo(const std::string& text) {
  TCairoDC dc(120, 60, true);
  TCanvas canvas(&dc);
  TRect rect{0, 0, 120, 60};
  TFuzzVariables variables;
  DrawHtmlTextEx(canvas, text, kFuzzFont, false, rect, &variables);
}

TEST(HtmlFuzz, DamagedTextsLayOutOrRaise) {
  std::mt19937 random(20261215);
  for (const char* valid : kValidTexts) {
    const std::string text = Utf8ToCp1252(valid);
    for (int i = 0; i < 600; ++i) {
      const std::string damaged = Damaged(text, random);
      try {
        LayOutInPages(damaged);
      } catch (const Exception&) {
      }
      if (i % 4 != 0) continue;  // pango is slower: a quarter of the texts
      try {
        DrawWithCairo(damaged);
      } catch (const Exception&) {
      }
    }
  }
}

}  // namespace
}  // namespace kuv
