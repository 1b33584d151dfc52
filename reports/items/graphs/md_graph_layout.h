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
#include "reports/model/md_page_item_control.h"
#include "reports/model/md_page_layout.h"
#include "reports/model/md_text_style.h"

namespace kuv::MDModel {
class TMDUniverse;
}

namespace kuv::Reports {

class TMDGraphDropArea;

// Indexes of the chart's text styles.
enum TMDGraphStyleIndex { gsXAxis, gsYAxis, gsTitle, gsLegend, gsMarks };
inline constexpr int kGraphStyleCount = 5;
// The tallest chart a document may ask for: far beyond any page, and far
// from overflowing the chart's bounds.
inline constexpr int32_t kMaxGraphHeight = 1 << 20;

class TMDGraphLayout : public TMDPageItemControl<TMDGraphLayout, Charts::TChart>,
                       public IMDDragable,
                       public IMDSerializable,
                       public IMDSelectionStyles,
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

  // IMDPageItem (the rest is TMDPageItemControl's)
  std::string GetTypeCaption() override;
  std::string GetTypeName() override { return "graph"; }
  uint8_t GetItemKind() override { return ikChart; }

  // IMDDataArea (the rest is TMDPageItemControl's)
  bool IsEmpty() override { return values_->Count() == 0; }
  // Copies of the items of the page's headers, then of the categories,
  // values and series.
  IntfPtr<IMDDataItemList> GetDataContext() override;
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

  // The designer's drop areas over the chart (md_graph_editing.cpp), by
  // list as GetDataItemList: 0 "Categorias" along the bottom of the plot
  // and 1 "Valores" along its top, 22 high and as wide as the plot - 1;
  // 2 "Séries" under the legend and as wide, or without a legend at the
  // plot's top left 10 pixels below "Valores", 70 wide. They lie in the
  // chart's parent, shown while the chart has the focus or a drag enters it.
  TMDGraphDropArea& DropArea(int32_t index) const;
  void PlaceDropAreas();
  void ShowDropAreas();
  void HideDropAreas();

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
  void DoEnter() override;
  void DoExit() override { HideDropAreas(); }
  void BoundsChanged() override;
  void Moved() override { PlaceDropAreas(); }
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;

 private:
  void SelectInPage();
  void CreateDropAreas();
  void DropAreaSelected(TMDGraphDropArea& area);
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
  bool effect3D_ = false;
  std::string styleName_ = "Metro";
  bool showLegends_ = false;
  bool showGridLines_ = false;
  TMDGraphLegendPos legendPos_ = glpLeft;
  TMDGraphLayoutSerieType seriesType_ = stBar;
  IntfPtr<IMDDataItem> selected_;
  TMDGraphDropArea* dropAreas_[3] = {};  // owned as components, in the chart's parent
  TMDPageTracker page_;
  bool loading_ = false;
  bool handlingLists_ = false;
  int32_t refCount_ = 0;
  std::mt19937 random_{std::random_device{}()};
};

}  // namespace kuv::Reports
