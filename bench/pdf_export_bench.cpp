// Exporting 100 laid-out pages (200 texts and 50 lines each) as PDF: our
// whole export, our content streams alone (text and line operators,
// deflated), and cairo's PDF surface drawing the same texts and lines with
// pango. Not equal work as wholes: cairo embeds font subsets, our export
// refers to the fonts; the content streams are the equal part. Each case
// reports the bytes it made.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "reports/rendering/pages/gm_canvas.h"
#include "reports/rendering/pages/gm_page.h"
#include "reports/rendering/pdf/pdf_export.h"
#include "reports/rendering/pdf/pdf_page_mapper.h"
#include "reports/rendering/pdf/pdf_writer.h"

namespace {

constexpr int kPages = 100, kTexts = 200, kLines = 50;
constexpr int kPoints = 8;

struct TPlacedText {
  double X, Y;  // inches
  std::string Text;
};

// The texts of a page: 40 rows of 5 cells, a row every 0.25 inch.
std::vector<TPlacedText> PageTexts(int page) {
  std::vector<TPlacedText> texts;
  for (int i = 0; i < kTexts; ++i)
    texts.push_back({0.5 + (i % 5) * 1.5, 0.75 + (i / 5) * 0.25,
                     "Cliente " + std::to_string(page * kTexts + i) + " R$ " + std::to_string(i * 37 % 1000) + ",50"});
  return texts;
}

// 50 level lines across the page.
double LineY(int i) { return 0.95 + i * 0.2; }

kuv::TGmPageList& Pages() {
  static kuv::TGmPageList* pages = [] {
    setenv("FONTCONFIG_FILE", KUV_FONTS_CONF, 0);  // the tests' fonts, before fontconfig starts
    auto* list = new kuv::TGmPageList();
    kuv::TGmCanvas& canvas = list->Canvas();
    canvas.Font = kuv::ArialFont(kPoints);
    for (int page = 0; page < kPages; ++page) {
      list->NewPage();
      for (const TPlacedText& t : PageTexts(page)) canvas.TextOut(t.Text, kuv::gmInches, t.X, t.Y);
      for (int i = 0; i < kLines; ++i) canvas.Line(kuv::gmInches, 0.5, LineY(i), 7.75, LineY(i));
    }
    return list;
  }();
  return *pages;
}

void BM_OurPdfExport(benchmark::State& state) {
  kuv::TGmPageList& pages = Pages();
  int64_t bytes = 0;
  for (auto _ : state) {
    kuv::TMemoryStream out;
    kuv::ExportPdf(pages, "Vendas", out, {});
    bytes = out.GetSize();
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_OurPdfExport)->Unit(benchmark::kMillisecond);

void BM_OurContentStreams(benchmark::State& state) {
  kuv::TGmPageList& pages = Pages();
  int64_t bytes = 0;
  for (auto _ : state) {
    kuv::TMemoryStream sink;
    kuv::TPdfWriter writer(sink);
    kuv::TPdfResources resources(writer);
    kuv::TDeflater deflater;
    bytes = 0;
    for (int n = 1; n <= pages.Count(); ++n) {
      kuv::TPdfContentDC dc(resources, kuv::TPdfPageMapper::kPpi);
      kuv::TPdfPageMapper(dc).DrawPage(pages.Page(n));
      bytes += int64_t(deflater.Deflate(dc.PageContent(842)).size());
    }
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_OurContentStreams)->Unit(benchmark::kMillisecond);

cairo_status_t Count(void* closure, const unsigned char*, unsigned int length) {
  *static_cast<int64_t*>(closure) += length;
  return CAIRO_STATUS_SUCCESS;
}

void BM_CairoPdfSurface(benchmark::State& state) {
  Pages();  // the same fonts
  std::vector<std::vector<TPlacedText>> texts;
  for (int page = 0; page < kPages; ++page) texts.push_back(PageTexts(page));
  int64_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(Count, &bytes, 594.72, 841.68);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Arial");
    pango_font_description_set_absolute_size(font, kPoints * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    for (int page = 0; page < kPages; ++page) {
      for (const TPlacedText& t : texts[page]) {
        pango_layout_set_text(layout, t.Text.c_str(), int(t.Text.size()));
        cairo_move_to(cr, t.X * 72, t.Y * 72);
        pango_cairo_show_layout(cr, layout);
      }
      cairo_set_line_width(cr, 0.5);
      for (int i = 0; i < kLines; ++i) {
        cairo_move_to(cr, 0.5 * 72, LineY(i) * 72);
        cairo_line_to(cr, 7.75 * 72, LineY(i) * 72);
      }
      cairo_stroke(cr);
      cairo_show_page(cr);
    }
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_CairoPdfSurface)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
