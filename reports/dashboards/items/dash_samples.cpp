// The sample dashboards of the gallery, over the sample universe
// (samples/mdmeta, found by sample_files.h). A stand-alone dashboard: its
// header band with the caption, the prompt frame of its state condition
// filled from a tag, and the header item's card flow showing one record of
// customer values between its page buttons. A portal page
// (samples/portal/portal_ana.xml): its items in three columns as cards with
// a caption band, each showing fixed rows in place of the server's answer,
// made 90 seconds before the server's clock; the first card is hovered and
// has a hint. Text is measured
// with the recording context, so the layout is the same on every machine.
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "client/methodframe/frame_control_factory.h"
#include "client/ui/gallery_samples.h"
#include "client/ui/pager.h"
#include "dimmod/kuv_xml_dom.h"
#include "dimmod/md_universe.h"
#include "platform/controls/message_queue.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/recording_dc.h"
#include "platform/text/cp1252.h"
#include "platform/values/date_time.h"
#include "reports/dashboards/items/dash_data_view.h"
#include "reports/dashboards/items/dash_flow.h"
#include "reports/dashboards/items/dash_header.h"
#include "reports/dashboards/items/dash_items_start.h"
#include "reports/dashboards/items/dash_notebook.h"
#include "reports/dashboards/items/dash_page.h"
#include "reports/dashboards/items/dash_prompt.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/dashboards/items/header_panel.h"
#include "reports/dashboards/items/viewlet_glyphs.h"
#include "dimmod/md_query_member.h"
#include "reports/model/md_conditions_xml.h"
#include "reports/model/md_rect.h"
#include "reports/query/md_query_view.h"
#include "reports/dashboards/items/sample_files.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {

// The flow's items over the sample universe, in one group.
const struct {
  const char* Caption;
  const char* Expression;
  int32_t DataType;
  char FieldType;
  uint16_t Size;
  uint8_t Decimals;
  const char* Format;
} kItems[] = {{"Cliente", "carteira.nome", Reports::ftString, 'A', 30, 0, ""},
              {"UF", "carteira.uf", Reports::ftString, 'A', 2, 0, ""},
              {"Valor", "venda.valor", Reports::ftFloat, 'N', 15, 2, "#,##0.00"},
              {"Data", "venda.data", Reports::ftDate, 'D', 0, 0, "dd/mm/yyyy"}};

void FillFlow(Reports::TMDODashFlow& flow) {
  Reports::TMDGroupDataItem* group = flow.Groups().AddNew();
  group->Caption = "Cliente";
  for (const auto& item : kItems) {
    auto& added = static_cast<Reports::TMDColumnFlowLayoutItem&>(*flow.Items().AddNew());
    added.SetExpression(item.Expression);
    MDModel::TExprInfo info;  // as the designer checked it against the universe
    info.DataType = item.DataType;
    info.Size = item.Size;
    added.SetExprInfo(info);
    added.SetCaption(item.Caption);
    added.SetDisplayFormat(item.Format);
    added.SetGroup(group);
  }
}

// Two records of one customer's values, the fields named as the prepared
// query named the flow's columns.
std::unique_ptr<TkuvRecordset> CustomerRecords(Reports::TMDODashFlow& flow) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (int i = 0; i < flow.FlowItems().Count(); ++i) {
    TKUVSymbolDef& def = defs->AddSymbol(flow.FlowItems().FlowItem(i)->GetResultFieldName());
    def.SetDataType(kItems[i].FieldType);
    def.SetSize(kItems[i].Size);
    def.SetDecimals(kItems[i].Decimals);
  }
  auto records = std::make_unique<TkuvRecordset>();
  records->SetFieldDefs(std::move(defs));
  const Variant row[] = {Variant("Mercado Central"), Variant("SP"), Variant(15250.5),
                         Variant::FromDate(EncodeDate(2019, 4, 2))};
  records->AppendValues(row);
  records->AppendValues(row);
  records->First();
  return records;
}

void DrawDashboard(TDeviceContext& dc, int width, int height) {
  TManualClock clock;
  SetWindowClock(&clock);
  RegisterStandardFrameControls();
  {
    MDModel::TMDUniverse universe;
    LoadSampleUniverse(universe);
    TWinControl form;
    form.SetBounds(0, 0, width, height);
    Reports::TMDODashboard dashboard;
    dashboard.SetUniverse(&universe);
    dashboard.SetParent(&form);
    dashboard.SetCaption("Clientes por estado");
    dashboard.HeaderPanel().SetCaption(dashboard.Caption());
    dashboard.Prompt().SetMeasureContext(std::make_unique<TRecordingDC>());
    MDModel::TxpObjModelEx xml;
    xml.LoadMemory(R"x(<conditions><condition leftmember="venda.valor" compop="&gt;=" rightmember="prompt(':minimo')"/></conditions>)x");
    Reports::ReadConditions(*dashboard.GetConditions(), xml.DocumentElement());
    dashboard.SetTag("minimo", Variant(1000));
    dashboard.AddHeader();
    auto& header = dynamic_cast<Reports::TMDODashHeader&>(*dashboard.Header());
    FillFlow(header.Flow());
    form.HandleNeeded();
    dashboard.SetBounds(0, 0, width, height);
    dashboard.SetLiveMode(true);
    ProcessMessages();  // the frame takes its posted parameters and sizes itself
    const std::unique_ptr<TkuvRecordset> records = CustomerRecords(header.Flow());
    header.Flow().SetRecordset(records.get());
    dashboard.PaintTo(dc, 0, 0);
    dashboard.Prompt().SetMethodView(nullptr);
  }
  SetWindowClock(nullptr);
}

// Three answers' rows by member expression; a view takes the values of
// the members it has.
const std::map<std::string, Variant> kPortalRows[] = {
    {{"carteira.uf", Variant("SP")}, {"carteira.nome", Variant("Mercado Central")}, {"faturamento", Variant(15250.5)},
     {"produto.nome", Variant(std::string("Café 500 g"_w))}},
    {{"carteira.uf", Variant("RJ")}, {"carteira.nome", Variant("Padaria Aurora")}, {"faturamento", Variant(9870.0)},
     {"produto.nome", Variant(std::string("Pão de forma"_w))}},
    {{"carteira.uf", Variant("MG")}, {"carteira.nome", Variant(std::string("Empório Minas"_w))}, {"faturamento", Variant(4120.75)},
     {"produto.nome", Variant("Queijo")}}};

// When the server made the answers, and its clock at painting.
constexpr const char* kPortalRefreshDate = "2026-12-16-10-58-30";
const double kPortalServerNow = EncodeDate(2026, 12, 16) + EncodeTime(11, 0, 0, 0);

// The item's prepared query answered with the rows, as the server would.
void AnswerWithRows(Reports::TMDODashDataView& view) {
  TkuvRecordset* result = view.QueryView().GetResultRecordset();
  if (!result || !result->Schema()) return;
  for (const auto& row : kPortalRows) {
    result->Append();
    for (int m = 0; m < view.Query().GetMemberCount(); ++m) {
      const MDModel::TMDQueryMember& member = view.Query().GetMember(m);
      if (const auto it = row.find(member.RawExpression); it != row.end()) result->SetValue(member.ColumnName, it->second);
    }
    result->PostNew();
  }
  result->Tags().SetTag(Reports::kRefreshDateTag, kPortalRefreshDate);
  view.QueryView().Reopen();
  view.RefreshDone();
}

void AnswerEveryItem(TWinControl& parent) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* control = parent.Controls(i);
    if (auto* notebook = dynamic_cast<Reports::TMDODashNotebook*>(control); notebook && notebook->Pager().Selectors().Count() > 0)
      notebook->SelectPage(*notebook->Pager().Selectors().Items(0));
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) AnswerEveryItem(*windowed);
    if (auto* view = dynamic_cast<Reports::TMDODashDataView*>(control)) AnswerWithRows(*view);
  }
}

std::string ReadSample(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void DrawPortalPage(TDeviceContext& dc, int width, int height) {
  TManualClock clock;
  SetWindowClock(&clock);
  RegisterStandardFrameControls();
  Reports::StartDashboardItems();
  {
    MDModel::TMDUniverse universe;
    LoadSampleUniverse(universe);
    TWinControl form;
    form.SetBounds(0, 0, width, height);
    Reports::TMDODashPage page;
    page.SetUniverse(&universe);
    page.AutoRefresh = false;
    page.SetParent(&form);
    // Each reference finds a stored table of sales by customer.
    page.OnLoadReference = [](const std::string& key, MDModel::TxpObjModelEx& model) {
      const std::string name = key.front() == '{' ? "Catalogo" : "MinhasVendas";
      model.LoadMemory(R"(<viewlets><viewlet><dash.table caption="Vendas por cliente" name=")" + name + R"("><items>)"
                       R"(<item expression="carteira.nome" caption="Cliente" exprtype="0"/><item expression="faturamento" )"
                       R"(caption="Faturamento" exprtype="1" displayformat="#,##0.00"/></items></dash.table></viewlet></viewlets>)");
    };
    MDModel::TxpObjModelEx xml;
    xml.LoadMemory(ReadSample(SamplePath("portal/portal_ana.xml")));
    page.LoadFromXML(xml.DocumentElement());
    page.ServerClock = [] { return kPortalServerNow; };
    form.HandleNeeded();
    page.SetBounds(0, 0, width, height);
    page.SetLiveMode(true);
    AnswerEveryItem(page);
    ProcessMessages();
    const IntfPtr<Reports::IMDPageItem> hovered = page.Items().Get(0);
    dynamic_cast<TControl*>(hovered->GetObject())->SetHint("Faturamento por estado no mês");
    page.SetHoverItem(hovered.get());
    page.PaintTo(dc, 0, 0);
  }
  Reports::StopDashboardItems();
  SetWindowClock(nullptr);
}

// The portal page's card pictures on white, each at its size and four times
// as large.
void DrawViewletGlyphs(TDeviceContext& dc) {
  dc.State().Brush.Color = clWhite;
  dc.FillRect({0, 0, 264, 80});
  int left = 8;
  for (const char* name : {"IMG_VIEWLET_CLOSE", "IMG_VIEWLET_CUSTOM", "IMG_VIEWLET_HELP"}) {
    const std::unique_ptr<TPngImage> glyph = Reports::ViewletGlyph(name);
    glyph->Draw(dc, {left, 8, left + 16, 24});
    glyph->Draw(dc, {left + 20, 8, left + 84, 72});
    left += 88;
  }
}

}  // namespace

std::vector<TGallerySample> DashboardSamples() {
  return {{"dashboard-header", 640, 240, [](TDeviceContext& dc) { DrawDashboard(dc, 640, 240); }},
          {"portal-page", 900, 560, [](TDeviceContext& dc) { DrawPortalPage(dc, 900, 560); }},
          {"viewlet-glyphs", 264, 80, DrawViewletGlyphs}};
}

}  // namespace kuv
