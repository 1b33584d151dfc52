// Painting a portal page of twelve cards (four rows of three columns, one
// card hovered with its button and help icon, every card with the age of
// its data): the whole page with its items into a 1200 x 1100 picture, and
// the cards alone (the page's background) into the same picture.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/sample_program_folder.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/text/cp1252.h"
#include "reports/dashboards/items/dash_document_view.h"
#include "reports/dashboards/items/dash_items_start.h"
#include "reports/dashboards/items/dash_page.h"
#include "reports/dashboards/items/dash_walks.h"
#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/query/md_sample_universe_for_tests.h"

namespace {

using kuv::operator""_w;
using kuv::Reports::IMDPageItem;
using kuv::Reports::TMDODashPage;

constexpr int kWidth = 1200;
constexpr int kHeight = 1100;
// The page's ServerClock and the items' refresh dates both derive from this one constant, so the
// ages on the cards do not depend on the day of the run.
constexpr double kNow = 46000.5;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TDatedItem : public kuv::Reports::TMDODashDocumentView {
 public:
  using TMDODashDocumentView::TMDODashDocumentView;
  // A constant 0.01 below what ServerClock returns, so all twelve cards have the same age at every
  // paint.
  double GetRefreshDate() override { return kNow - 0.01; }
};
#pragma GCC diagnostic pop

// Members are destroyed in reverse order: the page goes before the form it is parented to and the
// universe it was given, and the clock goes last.
struct TPortal {
  kuv::TManualClock clock;
  kuv::MDModel::TSampleUniverse universe{kuv::bench::SampleUniverseFolder()};
  kuv::TWinControl form;
  TMDODashPage page;
  kuv::TCairoDC picture{kWidth, kHeight};

  TPortal() {
    kuv::SetWindowClock(&clock);
    page.SetUniverse(&universe);
    page.AutoRefresh = false;
    page.ServerClock = [] { return kNow; };
    form.SetBounds(0, 0, kWidth, kHeight);
    page.SetParent(&form);
    // The page owns each item through Own; the raw pointer is used for setup and to add the item
    // to the page's list.
    for (int i = 0; i < 12; ++i) {
      auto* item = page.Own(std::make_unique<TDatedItem>(&page));
      item->SetName("Item" + std::to_string(i));
      item->SetCaption(std::string("Vendas da região "_w) + std::to_string(i + 1));
      item->SetHint("Faturamento do mês");
      item->SetParent(&page);
      item->Margins().SetLeft(6);
      item->Margins().SetTop(26);
      item->Margins().SetRight(6);
      item->Margins().SetBottom(8);
      IMDPageItem* pageItem = kuv::Reports::ComponentAs<IMDPageItem>(item).get();
      page.Items().Add(pageItem);
    }
    // The layout is rebuilt once, after all twelve items are in the list and have their margins.
    page.RebuildLayout();
    page.SetBounds(0, 0, kWidth, kHeight);
    form.HandleNeeded();
    // Messages queued during setup are handled here, before the timed loop starts.
    kuv::ProcessMessages();
    // Index 4 is the fifth item added, Item4, so the list must hold at least five.
    page.SetHoverItem(page.Items().Get(4).get());
  }
  // Runs before any member is destroyed, so the window clock no longer points at clock when clock
  // goes.
  ~TPortal() { kuv::SetWindowClock(nullptr); }
};

void Setup() {
  kuv::bench::SampleProgramFolder();
  kuv::Reports::Testing::StartReportUnits();
  kuv::Reports::StartDashboardItems();
}

void BM_PortalPagePaint(benchmark::State& state) {
  Setup();
  // Built outside the loop, so creating the items and laying them out is not timed.
  TPortal portal;
  for (auto _ : state) {
    portal.page.PaintTo(portal.picture, 0, 0);
    // Reads back one pixel inside the 1200 x 1100 picture, so each pass has a used result.
    benchmark::DoNotOptimize(portal.picture.GetPixel(600, 300));
  }
}
BENCHMARK(BM_PortalPagePaint)->Unit(benchmark::kMillisecond);

void BM_PortalPageCards(benchmark::State& state) {
  Setup();
  TPortal portal;
  for (auto _ : state) {
    // Takes the page's size rather than an origin, and paints over the previous pass's picture,
    // which is not cleared between passes.
    portal.page.RenderBackground(portal.picture, kWidth, kHeight);
    benchmark::DoNotOptimize(portal.picture.GetPixel(600, 300));
  }
}
BENCHMARK(BM_PortalPageCards)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
