#pragma once
// What the tests of pages and flows share: a column-flow factory, flows
// filled with typed items, drag sources, and a master page on a shown form
// measured with the recording canvas's fixed metrics (6 pixels a
// character, 13 a line).
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>

#include "dimmod/kuv_xml_dom.h"
#include "platform/controls/form.h"
#include "platform/graphics/recording_dc.h"
#include "reports/model/md_column_flow_layout.h"
#include "reports/model/md_master_page_layout.h"
#include "reports/model/md_measure_dc.h"
#include "reports/model/md_sample_flows.h"
#include "reports/model/md_test_items.h"

namespace kuv::Reports::Testing {

// "base.flow": a column flow owned by and parented to the page (the report
// flow's own factory, registered by the model's start, is found first).
class TTestColumnFlowFactory : public TMDPageItemFactory {
 public:
  std::string GetGroupName() const override { return "test"; }
  uint8_t GetKind() const override { return ikFlow; }
  std::string GetElementName() const override { return "base.flow"; }
  std::string GetCaption() const override { return "Ficha de teste"; }
  IntfPtr<IMDPageItem> CreateItem(TComponent& page) override {
    auto* flow = page.Own(std::make_unique<TMDColumnFlowLayout>());
    const IntfPtr<IMDPageItem> item(static_cast<IMDDataArea*>(flow));
    flow->SetParent(dynamic_cast<TWinControl*>(&page));
    return item;
  }
};

inline void RegisterPageTestFactories() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterTestFactories();
    RegisterPageItemFactory(std::make_unique<TTestColumnFlowFactory>());
  });
}

using Reports::AddFlowItem;

// A designer's palette entry: a new item of a type.
class TNewItemSource : public TInterfacedObject, public IMDNewItemDragSource {
 public:
  explicit TNewItemSource(std::string typeName) : typeName_(std::move(typeName)) {}
  KUV_INTERFACED(TNewItemSource, IMDNewItemDragSource)
  std::string GetItemTypeName() override { return typeName_; }
  bool CanCreate() override { return true; }

 private:
  std::string typeName_;
};

// A master page on a shown form, measured with fixed metrics.
class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPageTestFactories();
    form.SetBounds(0, 0, 1200, 900);
    page = form.Own(std::make_unique<TMDMasterPageLayout>());
    page->SetParent(&form);
    form.Show();
  }
  // A screen point of the page's client point.
  TPoint Screen(int32_t x, int32_t y) const { return page->ClientToScreen({x, y}); }
  void Press(TControl& control, int32_t x, int32_t y) {
    control.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
  }
  void Move(TControl& control, int32_t x, int32_t y) {
    control.Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(x, y));
  }
  void Release(TControl& control, int32_t x, int32_t y) { control.Perform(WM_LBUTTONUP, 0, MakeLParam(x, y)); }
  // The page's cell rectangle, row and column.
  TRect CellRect(IMDBodyTable& table, int32_t row, int32_t col) {
    return MDRectToRect(*table.GetRow(row)->GetCol(col)->GetBounds());
  }
  TMDColumnFlowLayout& NewFlow(IMDBodyCol& cell) {
    const IntfPtr<IMDPageItem> item = page->AddItemOfType("base.flow");
    cell.SetItem(item.get());
    return *dynamic_cast<TMDColumnFlowLayout*>(item->GetObject());
  }

  TRecordingDC measure;
  TMeasureDCOverride measuring{measure};
  TForm form;
  TMDMasterPageLayout* page = nullptr;
};

// The text of an element that write fills, and a reader of such text.
inline MDModel::TXmlElement ParseElement(MDModel::TxpObjModelEx& xml, const std::string& text) {
  xml.LoadMemory(text);
  return xml.DocumentElement();
}

}  // namespace kuv::Reports::Testing

namespace kuv::Reports::Testing {

// What a drag from the control hands its targets.
inline IntfPtr<IInterface> DragSourceOf(TControl& control) { return DragSourceInterface(&control); }

}  // namespace kuv::Reports::Testing
