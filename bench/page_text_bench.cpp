// 600 words at 8 points wrapped 6.5 inches wide at 96 pixels per inch by the
// page model's font mapper (measured only, and with each line drawn by
// mapped output), beside pango wrapping and drawing the same text at the
// same width in the same font.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdlib>
#include <string>

#include "platform/graphics/cairo_dc.h"
#include "reports/rendering/pages/gm_font_mapper.h"

namespace {

constexpr int kWords = 600;
constexpr int kPpi = 96;
// The wrap width in pixels: 6.5 inches x 96 pixels per inch = 624. It doesn't follow kPpi, so a
// change of one needs a change of the other.
constexpr int kWidth = 624;  // 6.5 inches
constexpr int kHeight = 700;
constexpr int kPoints = 8;

const char* const kVocabulary[] = {"pedido", "cliente", "entrega", "valor", "produto", "filial", "prazo", "nota",
                                   "fiscal", "estoque", "venda", "compra", "desconto", "frete", "conta", "saldo",
                                   "relatorio", "periodo", "empresa", "cadastro", "consulta", "grupo", "tabela",
                                   "registro", "quantidade", "unidade", "preco", "total", "margem", "meta"};

// Built on the first call and then shared. Both benchmarks call it before they make a canvas or a
// layout, which puts the setenv ahead of their font work. The last argument 0 keeps a
// FONTCONFIG_FILE that is already set.
const std::string& Text() {
  static const std::string text = [] {
    setenv("FONTCONFIG_FILE", KUV_FONTS_CONF, 0);  // the tests' fonts, before fontconfig starts
    std::string words;
    uint32_t seed = 23;
    for (int i = 0; i < kWords; ++i) {
      // A linear congruential step, wrapping at 32 bits, from a fixed seed: each run wraps the
      // same words. The low bits of such a generator repeat quickly, so the index is taken from
      // bit 8 up.
      seed = seed * 1103515245u + 12345u;
      words += (i ? " " : "") + std::string(kVocabulary[(seed >> 8) % std::size(kVocabulary)]);
    }
    return words;
  }();
  return text;
}

kuv::TCanvasFont PageFont() {
  kuv::TCanvasFont font;
  font.Name = "Arial";
  font.Points = kPoints;
  font.PixelsPerInch = kPpi;
  return font;
}

void Mapper(benchmark::State& state, bool draw) {
  const std::string& text = Text();
  int height = 0;
  for (auto _ : state) {
    kuv::TCairoDC dc(kWidth, kHeight);
    kuv::TCanvas canvas(&dc);
    canvas.Font = PageFont();
    canvas.Brush.Style = kuv::TBrushStyle::bsClear;
    kuv::TFontMapperUse mapper;
    std::string wrapped;
    int32_t last = 0;
    height = mapper->WrapText(text, canvas.Font, last, wrapped, true, {0, 0, kWidth, 0}, kPpi, true);
    if (!draw) continue;
    // WrapText returns the height of the whole text, so one line is that height over the line
    // count, which is the breaks plus one: 182 pixels with 12 breaks would give 182 / 13 = 14.
    int y = 0, lineHeight = height / int(1 + std::count(wrapped.begin(), wrapped.end(), '\n'));
    for (size_t start = 0; start < wrapped.size(); y += lineHeight) {
      size_t end = wrapped.find("\r\n", start);
      // The last line has no break after it and runs to the end of the text; start then lands past
      // the size and ends the loop.
      if (end == std::string::npos) end = wrapped.size();
      mapper->TextOutMapped(canvas, 0, wrapped.substr(start, end - start), nullptr, y);
      start = end + 2;
    }
  }
  state.counters["height"] = height;
}

void Pango(benchmark::State& state, bool draw) {
  const std::string& text = Text();
  int height = 0;
  for (auto _ : state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_cairo_context_set_resolution(pango_layout_get_context(layout), kPpi);
    // The size here repeats kPoints and must change with it. At 96 pixels per inch it is 8 x 96 /
    // 72 = 10.67 pixels.
    PangoFontDescription* font = pango_font_description_from_string("Arial 8");
    pango_layout_set_font_description(layout, font);
    // Pango takes widths in its own units, PANGO_SCALE to a pixel.
    pango_layout_set_width(layout, kWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    pango_layout_set_text(layout, text.data(), int(text.size()));
    int width = 0;
    // Pango lays out lazily, so this question is what makes it wrap; without it the case that
    // doesn't draw would time almost nothing.
    pango_layout_get_pixel_size(layout, &width, &height);
    if (draw) pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  state.counters["height"] = height;
}

}  // namespace

BENCHMARK_CAPTURE(Mapper, wrap, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Pango, wrap, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Mapper, wrap_and_draw, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Pango, wrap_and_draw, true)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
