#pragma once
// A page and a page item for the model's tests and benchmarks. The page is
// a control that creates items through the factory registry; the "probe"
// item (element "base.probe", written as "probe") is a control holding
// margins, a border style, conditions, groups and layout items, so that a
// body table of probes exercises every reader and writer of the model.
#include <memory>
#include <mutex>
#include <string>

#include "dimmod/kuv_xml_dom.h"
#include "dimmod/kuv_xml_writer.h"
#include "dimmod/md_condition.h"
#include "dimmod/md_operators.h"
#include "platform/controls/win_control.h"
#include "platform/core/exception.h"
#include "platform/text/cp1252.h"
#include "reports/model/md_body_row.h"
#include "reports/model/md_body_table.h"
#include "reports/model/md_border_style.h"
#include "reports/model/md_conditions_xml.h"
#include "reports/model/md_data_item_list.h"
#include "reports/model/md_layout_item.h"
#include "reports/model/md_page_item_factory.h"
#include "reports/model/md_xml_helpers.h"
#include "reports/model/model_start.h"

namespace kuv::Reports::Testing {

// The page item operations that the test controls answer alike; a control
// counts no references.
template <class Self, class Base>
class TTestControl : public Base, public virtual IMDPageItem {
 public:
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  IntfPtr<IMDRect> GetMargins() override { return IntfPtr<IMDRect>(&margins_); }
  IntfPtr<IMDRect> GetBoundsRect() override { return RectToMDRect(this->BoundsRect()); }
  void SetBoundsRect(IMDRect*) override {}
  IntfPtr<IMDRect> GetScreenRect() override { return GetBoundsRect(); }
  IntfPtr<IMDPageItem> GetParentItem() override { return container_; }
  void Invalidate() override { Base::Invalidate(); }
  void Show() override { this->SetVisible(true); }
  void Hide() override { this->SetVisible(false); }
  void Deselect() override {}
  std::string GetName() override { return this->Name(); }
  void SetName(const std::string& name) override { TComponent::SetName(name); }
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override {
    TControl::SetBounds(left, top, width, height);
  }
  TComponent* GetObject() override { return this; }
  void Delete() override {}
  IntfPtr<IMDPageItem> GetContainerItem() override { return container_; }
  void SetContainerItem(IMDPageItem* item) override { container_ = item; }
  bool GetInterface(const TGUID& iid, void** obj) override { return this->QueryInterface(iid, obj) == S_OK; }

 protected:
  TMDRect margins_;
  IntfPtr<IMDPageItem> container_;
};

class TTestPage : public TTestControl<TTestPage, TWinControl>, public IMDPage {
 public:
  TTestPage() : Body(Own(std::make_unique<TMDBodyTable>(this))) {}
  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    return QueryFor<TTestPage, IMDPage, IMDPageItem>(this, iid, obj);
  }
  std::string GetTypeCaption() override { return std::string("página"_w); }
  std::string GetTypeName() override { return "page"; }
  uint8_t GetItemKind() override { return ikPage; }
  IntfPtr<IMDPageItem> AddItemOfType(const std::string& typeName) override { return CreatePageItem(typeName, *this); }

  TMDBodyTable* Body;
};

class TTestProbe : public TTestControl<TTestProbe, TControl>, public IMDSerializable {
 public:
  // The groups exist before the first item is read.
  TTestProbe() { Items.EnsureGroups(); }
  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    return QueryFor<TTestProbe, IMDPageItem, IMDSerializable>(this, iid, obj);
  }
  std::string GetTypeCaption() override { return "sonda"; }
  std::string GetTypeName() override { return "probe"; }
  uint8_t GetItemKind() override { return ikOther; }

  void SaveToXML(TXmlElement element) override {
    margins_.SaveToXML(element.AppendElement("margins"));
    Border.SaveToXML(element.AppendElement("border"));
    WriteConditions(Conditions, element.AppendElement("conditions"));
    Items.GetGroups()->SaveToXML(element.AppendElement("groups"));
    Items.SaveToXML(element.AppendElement("items"));
  }
  void LoadFromXML(TXmlElement element) override {
    margins_.LoadFromXML(FindChildElement(element, "margins"));
    if (const TXmlElement border = FindChildElement(element, "border")) Border.LoadFromXML(border);
    ReadConditions(Conditions, FindChildElement(element, "conditions"));
    Items.GetGroups()->LoadFromXML(FindChildElement(element, "groups"));
    Items.LoadFromXML(FindChildElement(element, "items"));
  }

  TMDBorderStyle Border;
  MDModel::TMDConditionList Conditions;
  TMDLayoutList Items;
};

class TTestProbeFactory : public TMDPageItemFactory {
 public:
  std::string GetGroupName() const override { return "test"; }
  uint8_t GetKind() const override { return ikOther; }
  std::string GetElementName() const override { return "base.probe"; }
  std::string GetCaption() const override { return "Sonda"; }
  IntfPtr<IMDPageItem> CreateItem(TComponent& page) override {
    auto* probe = page.Own(std::make_unique<TTestProbe>());
    return IntfPtr<IMDPageItem>(static_cast<IMDPageItem*>(probe));
  }
};

// Fills a probe with items of every kind of content: styles, conditional
// styles, groups, conditions, margins and a border. Items outside the named
// group are in the unnamed one, as a read document has them. Captions,
// notes and condition values end in the text given.
inline void FillProbe(TTestProbe& probe, int items, std::string_view textEnd = {}) {
  const std::string end(textEnd);
  TMDGroupDataItem* group = probe.Items.GetGroups()->AddNew();
  group->Name = "Totais";
  group->Caption = std::string("Totais & médias"_w) + end;
  TMDGroupDataItem* unnamed = probe.Items.GetGroups()->AddNew();
  for (int i = 0; i < items; ++i) {
    TMDLayoutItem& item = *probe.Items.AddNewLayoutItem();
    item.SetExpression("vendas.valor_" + std::to_string(i));
    item.SetCaption(i % 2 ? "Valor <" + std::to_string(i) + ">" + end : std::string());
    item.SetNotes(end);
    item.SetDisplayFormat(i % 3 ? "#,##0.00" : "");
    item.SetTotalType(static_cast<TMDTotalType>(i % 4));
    item.SetOrder(static_cast<TMDOrderType>(i % 3));
    item.SetExprType(static_cast<TMDOType>(i % 2));
    item.Visible = i % 5 != 0;
    item.SetAlignment(static_cast<TTextAlignment>(i % 4));
    item.SetWordWrap(i % 2 == 0);
    item.Position[0] = i;
    item.Position[3] = 20;
    item.LabelSize[0] = 80;
    item.Style().SetFontName("Tahoma");
    item.Style().SetFontSize(9);
    item.Style().SetFontBold(vlTrue);
    item.CaptionStyle().SetFontColor(RGB(0, 0, 128));
    auto* conditional = new TMDConditionalStyleAdapter(new TMDTextStyle(), true);
    conditional->SetName("Negativo");
    conditional->SetCondition("vendas.valor_" + std::to_string(i) + " < 0");
    conditional->Style().SetFontColor(clRed);
    item.ConditionalStyles().Add(conditional);
    item.SetGroup(i % 4 == 0 ? group : unnamed);
  }
  probe.Border.SetBorderLeft(vlTrue);
  probe.Border.SetBorderBottom(vlNone);
  probe.GetMargins()->SetLeft(5);
  MDModel::TMDCondition& condition = probe.Conditions.AddCondition();
  condition.SetAttribute("clientes.uf");
  condition.SetComparison(MDModel::coIn);
  condition.SetValue("('SP','RJ')" + end);
  MDModel::TMDCondition& compound = probe.Conditions.AddCondition();
  compound.SetLogical(MDModel::loOr);
  compound.Conditions().AddCondition().SetAttribute("vendas.data");
}

// A page body of rows of cells, each cell holding a probe of that many
// items; the last cell of the first row holds a nested table of two rows.
inline void FillBody(TTestPage& page, int rows, int cellsPerRow, int itemsPerProbe, std::string_view textEnd = {}) {
  page.Body->SetRowCount(rows);
  for (int r = 0; r < rows; ++r) {
    TMDBodyRow& row = page.Body->Row(r);
    row.SetHeight(r * 10);
    row.SetColCount(cellsPerRow);
    for (int c = 0; c < cellsPerRow; ++c) {
      const IntfPtr<IMDPageItem> item = page.AddItemOfType("base.probe");
      FillProbe(*dynamic_cast<TTestProbe*>(item->GetObject()), itemsPerProbe, textEnd);
      row.GetCol(c)->SetItem(item.get());
    }
  }
  const IntfPtr<IMDBodyTable> nested = page.Body->Row(0).GetCol(cellsPerRow - 1)->CreateNestedTable(2, 2);
  nested->GetRow(1)->GetCol(0)->SetItem(page.AddItemOfType("base.probe").get());
}

// The document model's factories and the probe's, registered once per process.
inline void RegisterTestFactories() {
  static std::once_flag once;
  std::call_once(once, [] {
    StartDocumentModel();
    RegisterPageItemFactory(std::make_unique<TTestProbeFactory>());
  });
}

// The element that write fills, streamed, as text without the XML declaration.
template <class F>
std::string ElementText(const char* name, F&& write) {
  MDModel::TXmlTextWriter xml(name);
  write(xml.Root());
  const std::string text = xml.Finish();
  return text.substr(text.find('\n') + 1);
}

// A page body as text, and text read into a page body: the message of a
// failure, or "".
inline std::string WriteBody(TTestPage& page) { return SaveToXMLText(*page.Body, "bodytable"); }
inline std::string ReadBody(TTestPage& page, const std::string& bytes) {
  try {
    MDModel::TxpObjModelEx xml;
    xml.LoadMemory(bytes);
    page.Body->LoadFromXML(xml.DocumentElement());
  } catch (const Exception& e) {
    return e.Message().empty() ? "(empty message)" : e.Message();
  }
  return {};
}

// The message of the exception an action raises, or "(no error)".
template <class F>
std::string ErrorOf(F&& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no error)";
}

}  // namespace kuv::Reports::Testing
