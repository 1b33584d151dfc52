// A page of formatted text (about 600 words with bold, italic and font tags)
// laid out 600 pixels wide on the cairo canvas, measured only and drawn,
// beside pango laying out the same text written as its own markup at the
// same width in the same fonts.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdlib>
#include <string>

#include "client/ui/html/draw_html_text.h"
#include "platform/graphics/cairo_dc.h"

namespace {

constexpr int kWidth = 600;
constexpr int kWords = 600;
constexpr int kHeight = 800;  // the page is 756 pixels high
// Each iteration starts on a new surface, so that nothing laid out in one
// iteration serves the next on either side; within one, the renderer keeps
// its word widths per font.

const char* const kVocabulary[] = {"pedido", "cliente", "entrega", "valor", "produto", "filial", "prazo", "nota",
                                   "fiscal", "estoque", "venda", "compra", "desconto", "frete", "conta", "saldo",
                                   "relatorio", "periodo", "empresa", "cadastro", "consulta", "grupo", "tabela",
                                   "registro", "quantidade", "unidade", "preco", "total", "margem", "meta"};

// Every 7th word bold, every 11th italic, every 13th in a font of its own.
struct TPageText {
  std::string html;
  std::string markup;
};

TPageText MakePage() {
  TPageText page;
  uint32_t seed = 17;
  for (int i = 0; i < kWords; ++i) {
    seed = seed * 1103515245u + 12345u;
    std::string word = kVocabulary[(seed >> 8) % (sizeof kVocabulary / sizeof *kVocabulary)];
    std::string html = word, markup = word;
    if (i % 7 == 3) html = "<b>" + html + "</b>", markup = "<b>" + markup + "</b>";
    if (i % 11 == 5) html = "<i>" + html + "</i>", markup = "<i>" + markup + "</i>";
    if (i % 13 == 9) {
      html = "<font face=\"Liberation Serif\" size=\"11\" color=\"#A03020\">" + html + "</font>";
      markup = "<span font_family=\"Liberation Serif\" size=\"11pt\" foreground=\"#A03020\">" + markup + "</span>";
    }
    page.html += (i ? " " : "") + html;
    page.markup += (i ? " " : "") + markup;
  }
  return page;
}

const TPageText& Page() {
  static const TPageText page = [] {
    setenv("FONTCONFIG_FILE", KUV_FONTS_CONF, 0);  // the gallery's fonts, before fontconfig starts
    return MakePage();
  }();
  return page;
}

const kuv::TCanvasFont kPageFont{{"Liberation Sans", 9}, kuv::clBlack};

void HtmlRenderer(benchmark::State& state, bool measureOnly) {
  const std::string& text = Page().html;
  int height = 0;
  for (auto _ : state) {
    kuv::TCairoDC dc(kWidth, kHeight);
    kuv::TCanvas canvas(&dc);
    canvas.Brush.Style = kuv::TBrushStyle::bsClear;
    kuv::TRect rect{0, 0, kWidth, 100000};
    kuv::DrawHtmlText(canvas, text, kPageFont, measureOnly, rect);
    height = rect.Bottom;
  }
  state.counters["height"] = height;
}

void Pango(benchmark::State& state, bool measureOnly) {
  const std::string& markup = Page().markup;
  int height = 0;
  for (auto _ : state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_cairo_context_set_resolution(pango_layout_get_context(layout), 96);
    pango_layout_context_changed(layout);
    PangoFontDescription* font = pango_font_description_from_string("Liberation Sans 9");
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_width(layout, kWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    pango_layout_set_markup(layout, markup.data(), int(markup.size()));
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    if (!measureOnly) {
      cairo_move_to(cr, 0, 0);
      pango_cairo_show_layout(cr, layout);
    }
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  state.counters["height"] = height;
}

void BM_HtmlMeasure(benchmark::State& state) { HtmlRenderer(state, true); }
void BM_PangoMeasure(benchmark::State& state) { Pango(state, true); }
void BM_HtmlDraw(benchmark::State& state) { HtmlRenderer(state, false); }
void BM_PangoDraw(benchmark::State& state) { Pango(state, false); }

BENCHMARK(BM_HtmlMeasure)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_PangoMeasure)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_HtmlDraw)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_PangoDraw)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
