// Draws a sample report page (two page headers, a nested body table and a
// sub-page, each with flows of data items) as it looks to a reader and to a
// designer, and a chart of each series kind, one PNG each, into the folder
// given as the only argument.
#include <filesystem>
#include <iostream>
#include <memory>

#include "platform/controls/form.h"
#include "platform/core/exception.h"
#include "platform/graphics/cairo_dc.h"
#include "platform/os/command_help.h"
#include "reports/items/graphs/md_chart_samples.h"
#include "reports/model/md_column_flow_layout.h"
#include "reports/model/md_master_page_layout.h"
#include "reports/model/md_page_header.h"
#include "reports/model/md_sample_flows.h"
#include "reports/model/md_sub_page_layout.h"
#include "reports/model/model_start.h"

using namespace kuv;
using namespace kuv::Reports;

namespace {

// A flow on the page that shows values as their own captions.
class TSampleFlow : public TMDColumnFlowLayout {
 public:
  std::string GetItemText(TMDColumnFlowLayoutItem& item) override { return "<" + item.GetCaption() + ">"; }
};

// The page owns the flow, while the interface reference keeps it counted until the cell has taken
// it. The counter is shared by all pages, so BuildPage names its three flows Ficha1, Ficha2 and,
// inside the sub-page, Ficha3.
TMDColumnFlowLayout& PutFlow(TMDPageLayout& page, IMDBodyCol& cell) {
  auto* flow = page.Own(std::make_unique<TSampleFlow>());
  const IntfPtr<IMDPageItem> item(static_cast<IMDDataArea*>(flow));
  flow->SetParent(&page);
  static int flows = 0;
  flow->SetName("Ficha" + std::to_string(++flows));
  cell.SetItem(item.get());
  return *flow;
}

// Fills the page from the outside in: two headers, then a body row of two columns, with the sales
// flow on the left and a nested table on the right.
void BuildPage(TMDMasterPageLayout& page) {
  AddFlowItem(*dynamic_cast<TMDColumnFlowLayout*>(page.AddHeader()->GetObject()), "Regiao", ftString, 20);
  AddFlowItem(*dynamic_cast<TMDColumnFlowLayout*>(page.AddHeader()->GetObject()), "Cidade", ftString, 20);
  const IntfPtr<IMDBodyTable> body = page.GetBodyTable();
  body->InsertCol(1);
  TMDColumnFlowLayout& sales = PutFlow(page, *body->GetRow(0)->GetCol(0));
  TMDGroupDataItem* group = sales.Groups().AddNew();
  group->Caption = "Vendas";
  AddFlowItem(sales, "Cliente", ftString, 25);
  AddFlowItem(sales, "Valor", ftCurrency);
  AddFlowItem(sales, "Data", ftDate);
  AddFlowItem(sales, "Pago", ftBoolean);
  sales.BorderStyle().SetBorderLeft(vlTrue);
  sales.BorderStyle().SetBorderBottom(vlTrue);
  // One column and two rows: the flow goes into row 0 and the sub-page into row 1.
  const IntfPtr<IMDBodyTable> nested = body->GetRow(0)->GetCol(1)->CreateNestedTable(1, 2);
  AddFlowItem(PutFlow(page, *nested->GetRow(0)->GetCol(0)), "Quantidade", ftInteger);
  const IntfPtr<IMDPageItem> sub = page.AddItemOfType("base.page");
  nested->GetRow(1)->GetCol(0)->SetItem(sub.get());
  auto& subPage = *dynamic_cast<TMDSubPageLayout*>(sub->GetObject());
  AddFlowItem(PutFlow(subPage, *subPage.GetBodyTable()->GetRow(0)->GetCol(0)), "Obs", ftMemo);
  // Runs once everything is in its cell, because Draw takes the picture's size from the page.
  page.RelayoutPageChain(page);
}

// The two tests are separate, not alternatives, so a flow that is itself a window is switched and
// then searched as well.
void SetViewMode(TWinControl& control, bool view) {
  for (int i = 0; i < control.ControlCount(); ++i) {
    TControl* child = control.Controls(i);
    if (auto* flow = dynamic_cast<TMDCustomFlowLayout*>(child)) flow->SetViewMode(view);
    if (auto* window = dynamic_cast<TWinControl*>(child)) SetViewMode(*window, view);
  }
}

void Draw(TMDMasterPageLayout& page, const std::filesystem::path& file) {
  TCairoDC dc(page.Width(), page.Height());
  page.PaintTo(dc, 0, 0);
  dc.SavePng(file.string());
  std::cout << file.string() << "\n";
}

}  // namespace

constexpr const char* kUsage = "usage: report_gallery FOLDER\n";

int main(int argc, char** argv) {
  // Comes before the count check, since a lone request for help would pass that check and be taken
  // for the folder.
  AnswerHelp(argc, argv, kUsage);
  if (argc != 2) {
    std::cerr << kUsage;
    // A wrong call ends with 2, a failure while drawing with 1.
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    // The model is started before the page exists, because BuildPage asks the page for an item by
    // its registered name.
    StartDocumentModel();
    TForm form;
    form.SetBounds(0, 0, 1200, 1000);
    auto* page = form.Own(std::make_unique<TMDMasterPageLayout>());
    page->SetParent(&form);
    form.Show();
    BuildPage(*page);
    SetViewMode(*page, true);
    // Selecting null leaves the page without a selected item, as a reader sees it.
    page->SelectPageItemChain(*page, nullptr, 0);
    Draw(*page, folder / "report_page_view.png");
    SetViewMode(*page, false);
    // The designer's picture has the page's first item selected, so both the mode and the
    // selection differ from the first picture.
    page->SelectPageItemChain(*page, page->GetItem(0).get(), 0);
    Draw(*page, folder / "report_page_design.png");
    StopDocumentModel();
    // The charts bring their own data and size, so they are drawn after the model has stopped.
    for (const TGallerySample& sample : ChartSamples()) {
      TCairoDC dc(sample.Width, sample.Height);
      sample.Draw(dc);
      const std::filesystem::path file = folder / (sample.Name + ".png");
      dc.SavePng(file.string());
      std::cout << file.string() << "\n";
    }
  } catch (const Exception& e) {
    std::cerr << e.Message() << "\n";
    return 1;
  }
  return 0;
}
