#pragma once
// TMDGraphLayout: the chart item of a report page. A chart control whose
// definition is three lists of data items (series, categories, values),
// five text styles, margins, conditions and a theme. The page dataset
// builds the chart's query from the lists; the renderer fills charts of
// its own through the operations of md_graph_setup.h. In the designer the
// chart shows a preview with random values, rebuilt whenever a list or
// the series kind changes.
//
// With two or more values items the categories hold a "measures" item
// captioned "valores" (one category per values item), unless the series
// hold one; it leaves both lists when fewer than two values remain. It
// joins when the values change only: joining on a change of the list it
// joins would fight a caller emptying that list (Clear never ends).
//
// The chart counts references: whoever creates it takes the first one,
// and releasing the last one frees it.
//
// XML, on the chart's own element, in this order:
//   left, top, right, bottom   the margins; missing or not a number reads 0
//   Effect3D, ShowLegends, ShowGridLines   "1"/"0"; missing or not a number reads 0
//   StyleName, Description      texts; a missing StyleName reads empty (no theme)
//   LegendPos, SeriesType       numbers, kept as read; missing or not a number reads 0
//   DistinctValues              "1"/"0"; missing reads 1; text that is no integer raises
//   Height                      pixels, read within 0..kMaxGraphHeight; missing or
//                               not a number keeps the height
//   styles      children XAxis, YAxis, Title, Legend, Marks (each optional)
//   areas       children series, categories, values: "item" children each
//   conditions  "condition" children
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "dimmod/md_condition.h"
#include "platform/charts/chart.h"
#include "reports/items/graphs/md_graph_kinds.h"
#include "reports/items/graphs/md_graph_values_item_list.h"
#include "reports/model/md_page_layout.h"
#include "reports/model/md_text_style.h"

namespace kuv::MDModel {
class TMDUniverse;
}

namespace kuv::Reports {

// Indexes of the chart's text styles.
enum TMDGraphStyleIndex { gsXAxis, gsYAxis, gsTitle, gsLegend, gsMarks };
inline constexpr int kGraphStyleCount = 5;
// The tallest chart a document may ask for: far beyond any page, and far
// from overflowing the chart's bounds.
inline constexpr int32_t kMaxGraphHeight = 1 << 20;

class TMDGraphLayout : public Charts::TChart,
                       public IMDDragable,
                       public IMDSerializable,
                       public IMDSelectionStyles,
                       public IMDDataArea,
                       public IMDDataItemDragSource {
 public:
  TMDGraphLayout();
  ~TMDGraphLayout() override;

  int32_t QueryInterface(const TGUID& iid, void** obj) override;
  int32_t AddRef() override { return ++refCount_; }
  int32_t Release() override;
  bool GetInterface(const TGUID& iid, void** obj) override { return QueryInterface(iid, obj) == S_OK; }
  int32_t RefCount() const { return refCount_; }

  TMDGraphValuesItemList& GetSeries() const { return *series_; }
  TMDGraphValuesItemList& GetCategories() const { return *categories_; }
  TMDGraphValuesItemList& GetValues() const { return *values_; }
  TMDTextStyle& Style(TMDGraphStyleIndex index) const { return *styles_[index]; }
  TMDRect& Margins() const { return *margins_; }

  bool Effect3D() const { return effect3D_; }
  void SetEffect3D(bool value);
  const std::string& StyleName() const { return styleName_; }
  // Applies the theme and the styles over it.
  void SetStyleName(const std::string& value);
  const std::string& Description() const { return description_; }
  void SetDescription(const std::string& value) { description_ = value; }
  bool ShowLegends() const { return showLegends_; }
  void SetShowLegends(bool value);
  // Stored and written only.
  bool ShowGridLines() const { return showGridLines_; }
  void SetShowGridLines(bool value) { showGridLines_ = value; }
  TMDGraphLegendPos LegendPos() const { return legendPos_; }
  // Aligns the legend (a number that names no position leaves it).
  void SetLegendPos(TMDGraphLegendPos value);
  TMDGraphLayoutSerieType SeriesType() const { return seriesType_; }
  // Rebuilds the preview.
  void SetSeriesType(TMDGraphLayoutSerieType value);
  // Kept, never written.
  std::string BaseData;

  // The item of one of the lists that the designer selected (none: nullptr).
  void SelectDataItem(IMDDataItem* item) { selected_ = item; }
  bool Loading() const { return loading_; }
  // The universe of the chart's page, when there is one.
  MDModel::TMDUniverse* Universe();
  // The page the chart lies on: its parent, when that is a page.
  TMDPageLayout* GetPage() const { return dynamic_cast<TMDPageLayout*>(Parent()); }

  // IMDPageItem
  IntfPtr<IMDRect> GetMargins() override { return IntfPtr<IMDRect>(margins_.get()); }
  IntfPtr<IMDRect> GetBoundsRect() override;
  void SetBoundsRect(IMDRect*) override {}
  IntfPtr<IMDRect> GetScreenRect() override { return ControlScreenRect(*this); }
  IntfPtr<IMDPageItem> GetParentItem() override { return ControlParentItem(*this, containerItem_); }
  std::string GetTypeCaption() override;
  std::string GetTypeName() override { return "graph"; }
  uint8_t GetItemKind() override { return ikChart; }
  void Invalidate() override { TChart::Invalidate(); }
  void Show() override { SetVisible(true); }
  void Hide() override { SetVisible(false); }
  void Deselect() override { Invalidate(); }
  std::string GetName() override { return Name(); }
  // Checked by the page chain first.
  void SetName(const std::string& name) override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override {
    TControl::SetBounds(left, top, width, height);
  }
  TComponent* GetObject() override { return this; }
  // Clears the body-table cell that holds the chart.
  void Delete() override;
  IntfPtr<IMDPageItem> GetContainerItem() override { return containerItem_; }
  // Clearing it takes the chart out of its page's items.
  void SetContainerItem(IMDPageItem* item) override;

  // IMDDataArea
  bool IsDataArea() override { return true; }
  IntfPtr<IMDDataArea> GetParentDataArea() override { return NearestDataArea(*this); }
  TPersistent* GetRenderContext() override { return renderContext_.get(); }
  void SetRenderContext(std::unique_ptr<TPersistent> context) override { renderContext_ = std::move(context); }
  bool IsEmpty() override { return values_->Count() == 0; }
  bool HasOwnQuery() override { return false; }
  std::string GetDescription() override { return description_; }
  MDModel::TMDConditionList* GetConditions() override { return &conditions_; }
  // Copies of the items of the page's headers, then of the categories,
  // values and series.
  IntfPtr<IMDDataItemList> GetDataContext() override;
  std::string GetDataSetPath() override { return dataSetPath_; }
  void SetDataSetPath(const std::string& path) override { dataSetPath_ = path; }
  bool GetDistinctValues() override { return distinctValues_; }
  void SetDistinctValues(bool value) override { distinctValues_ = value; }
  int32_t GetDataItemListCount() override { return 3; }
  // 0 the categories, 1 the values, 2 the series; none for another index.
  IntfPtr<IMDDataItemList> GetDataItemList(int32_t index) override;
  IntfPtr<IMDDataItem> GetSelectedDataItem() override { return selected_; }
  void DeleteSelected() override;

  // IMDSelectionStyles: the five styles in index order.
  IntfPtr<IMDStyleList> GetSelectionStyles() override;

  // IMDDataItemDragSource: the selected item.
  IntfPtr<IMDOInfo> GetDragInfo(int32_t index) override;
  void EndDrag(const std::string&, bool) override {}

  // IMDDragable (screen coordinates): a measure joins the values; a
  // dimension attribute the categories while these are empty or series
  // exist, else the series.
  void DragOver(IInterface* source, int32_t x, int32_t y, TDragState state, bool& accept) override;
  void DragDrop(IInterface* source, int32_t x, int32_t y) override;

  // IMDSerializable
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;

  // Removes the chart's series and makes the designer's preview (nothing
  // while loading).
  void RebuildPreview();
  // The theme, then each style on its fonts and colours.
  void ApplyStyles();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDGraphLayout");
    TChart::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void ParentChanged() override;
  void Notification(TComponent* component, TOperation operation) override;
  void DoEnter() override { SelectInPage(); }
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;

 private:
  void SelectInPage();
  void ListChanged(TMDDataItemList& list);
  void KeepMeasuresItem(bool valuesChanged);
  void ReadContent(TXmlElement element);
  // Runs read with the list handling and the preview held back, then
  // rebuilds the preview (also when read fails).
  void WhileLoading(const std::function<void()>& read);
  void CheckExpressions();
  bool IsDestroying() const { return (ComponentState() & csDestroying) != 0; }

  std::unique_ptr<TMDGraphValuesItemList> series_;
  std::unique_ptr<TMDGraphValuesItemList> categories_;
  std::unique_ptr<TMDGraphValuesItemList> values_;
  std::unique_ptr<TMDTextStyle> styles_[kGraphStyleCount];
  std::unique_ptr<TMDRect> margins_;
  std::unique_ptr<TMDRect> boundsRect_;
  MDModel::TMDConditionList conditions_;
  bool effect3D_ = false;
  std::string styleName_ = "Metro";
  std::string description_;
  bool showLegends_ = false;
  bool showGridLines_ = false;
  TMDGraphLegendPos legendPos_ = glpLeft;
  TMDGraphLayoutSerieType seriesType_ = stBar;
  bool distinctValues_ = true;
  std::string dataSetPath_;
  std::unique_ptr<TPersistent> renderContext_;
  IntfPtr<IMDPageItem> containerItem_;
  IntfPtr<IMDDataItem> selected_;
  TMDPageTracker page_;
  bool loading_ = false;
  bool handlingLists_ = false;
  int32_t refCount_ = 0;
  std::mt19937 random_{std::random_device{}()};
};

}  // namespace kuv::Reports
