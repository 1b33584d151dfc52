// The sample dashboard of the gallery: a stand-alone dashboard over the
// sample universe (samples/mdmeta under the working folder), its header
// band with the caption, the prompt frame of its state condition filled
// from a tag, and the header item's card flow showing one record of
// customer values between its page buttons. Text is measured with the
// recording context, so the layout is the same on every machine.
#include <memory>

#include "client/methodframe/frame_control_factory.h"
#include "client/ui/gallery_samples.h"
#include "dimmod/kuv_xml_dom.h"
#include "dimmod/md_meta_storage.h"
#include "platform/controls/window_clock.h"
#include "platform/graphics/recording_dc.h"
#include "platform/values/date_time.h"
#include "reports/dashboards/items/dash_flow.h"
#include "reports/dashboards/items/dash_header.h"
#include "reports/dashboards/items/dash_prompt.h"
#include "reports/dashboards/items/dashboard.h"
#include "reports/model/md_conditions_xml.h"
#include "reports/model/md_sample_flows.h"
#include "server/common/recordset/recordset.h"

namespace kuv {

namespace {

// The sample universe read from the folder; no database is asked.
class TSampleFolderUniverse : public MDModel::TMDUniverse {
 public:
  TSampleFolderUniverse() {
    MetaStorage = std::make_shared<MDModel::TMDOFolderStorage>("samples/mdmeta");
    DataSource = "quillomar";
    LoadFromFile("quillomar.mdu");
  }
  void DescribeTable(const std::string&, MDModel::TFieldsList&) override {}
};

// One customer's record, the fields named as the flow's items read them.
std::unique_ptr<TkuvRecordset> CustomerRecord() {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  const auto field = [&defs](const char* name, char type, uint16_t size, uint8_t decimals) {
    TKUVSymbolDef& def = defs->AddSymbol(name);
    def.SetDataType(type);
    def.SetSize(size);
    def.SetDecimals(decimals);
  };
  field("CLIENTE", 'A', 30, 0);
  field("UF", 'A', 2, 0);
  field("LIMITE", 'N', 15, 2);
  field("DESDE", 'D', 0, 0);
  auto record = std::make_unique<TkuvRecordset>();
  record->SetFieldDefs(std::move(defs));
  const Variant row[] = {Variant("Mercado Central"), Variant("SP"), Variant(15250.5),
                         Variant::FromDate(EncodeDate(2019, 4, 2))};
  record->AppendValues(row);
  record->AppendValues(row);
  record->First();
  return record;
}

void FillFlow(Reports::TMDODashFlow& flow) {
  using Reports::AddFlowItem;
  flow.Groups().AddNew()->Caption = "Cliente";
  const struct {
    const char* Caption;
    const char* Field;
    int32_t Type;
    const char* Format;
  } items[] = {{"Cliente", "CLIENTE", Reports::ftString, ""},
               {"UF", "UF", Reports::ftString, ""},
               {"Limite", "LIMITE", Reports::ftFloat, "#,##0.00"},
               {"Desde", "DESDE", Reports::ftDate, "dd/mm/yyyy"}};
  for (const auto& item : items) {
    Reports::TMDColumnFlowLayoutItem& added = AddFlowItem(flow, item.Caption, item.Type, 20);
    added.SetResultFieldName(item.Field);
    added.SetDisplayFormat(item.Format);
  }
}

void DrawDashboard(TDeviceContext& dc, int width, int height) {
  TManualClock clock;
  SetWindowClock(&clock);
  RegisterStandardFrameControls();
  {
    TSampleFolderUniverse universe;
    std::unique_ptr<TkuvRecordset> record = CustomerRecord();
    TWinControl form;
    form.SetBounds(0, 0, width, height);
    Reports::TMDODashboard dashboard;
    dashboard.SetUniverse(&universe);
    dashboard.SetParent(&form);
    dashboard.SetCaption("Clientes por estado");
    dashboard.HeaderPanel().SetCaption(dashboard.Caption());
    dashboard.Prompt().SetMeasureContext(std::make_unique<TRecordingDC>());
    MDModel::TxpObjModelEx xml;
    xml.LoadMemory(R"x(<conditions><condition leftmember="carteira.uf" compop="=" rightmember="prompt(':uf')"/></conditions>)x");
    Reports::ReadConditions(*dashboard.GetConditions(), xml.DocumentElement());
    dashboard.SetTag("uf", Variant("SP"));
    dashboard.AddHeader();
    auto& header = dynamic_cast<Reports::TMDODashHeader&>(*dashboard.Header());
    FillFlow(header.Flow());
    form.HandleNeeded();
    dashboard.SetBounds(0, 0, width, height);
    dashboard.BuildPrompts();
    header.Flow().SetRecordset(record.get());
    dashboard.PaintTo(dc, 0, 0);
    dashboard.Prompt().SetMethodView(nullptr);
  }
  SetWindowClock(nullptr);
}

}  // namespace

std::vector<TGallerySample> DashboardSamples() {
  return {{"dashboard-header", 640, 240, [](TDeviceContext& dc) { DrawDashboard(dc, 640, 240); }}};
}

}  // namespace kuv
