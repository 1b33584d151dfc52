#pragma once
// TMDODashMapView ("dash.googlemaps"): the dashboard item that shows its
// query rows as places on a map page in a browser. Data items whose
// attribute is a geographic level (state, city, neighbourhood, street, told
// by the attribute's field name) make the item add the companion members it
// needs by naming convention: country and state names, latitude, longitude
// and boundary of the state or city, all under the item's object prefix.
// Every other data item is a piece of information shown for each place.
//
// XML after the data view's content:
//   type    map type as an integer (0 markers, 1 heat map, 2 gradient map);
//           missing reads 0, other text raises the conversion error
//   items   the data item list
#include <memory>
#include <string>
#include <vector>

#include "reports/dashboards/items/dash_data_view.h"
#include "reports/dashboards/map/map_browser.h"

namespace kuv::Reports {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class TMDODashMapView : public TMDODashDataView {
 public:
  explicit TMDODashMapView(TComponent* owner);
  ~TMDODashMapView() override;

  std::string GetTypeName() override { return "dash.googlemaps"; }
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;
  // Only the caption, the refresh interval and the label position show.
  void IsSettingVisible(const std::string& name, bool& visible) override;
  void BuildQueryMembers(TMDDataItemList& items) override;
  // The browser is made again for every answer, so the page loads afresh.
  void DataArrived() override;

  // A new browser; when the item is opened it gets the places and loads its page.
  void RebuildBrowser();
  // One place per result row; for a gradient map with one numeric
  // information field, its range.
  void FillPlaces();

  TMapBrowser& Browser() const { return *browser_; }
  uint8_t MapType = mtMarkers;
  // Result fields of the information shown for each place.
  std::vector<std::string> InfoFields;
  // Result fields of the companion members; empty when not used.
  std::string StateField;
  std::string CityField;
  std::string CountryField;
  std::string LatitudeField;
  std::string LongitudeField;
  std::string BoundaryField;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDODashMapView");
    TMDODashDataView::AddClassNames(names);
  }
  // A browser does not survive a change of parent window: one that had
  // loaded its page is made again.
  void ParentChanged() override;
  void WndProc(TMessage& message) override;
  void DestroyWnd() override;
  void BoundsChanged() override;

 private:
  // The companion members of a geographic data item; false when its field
  // name is not a geographic level.
  bool AddGeographicMembers(const std::string& fieldName, const std::string& prefix, const std::string& itemField);
  std::string AddMember(const std::string& expression);
  void NewBrowser();

  TMapBrowser* browser_ = nullptr;
};
#pragma GCC diagnostic pop

// The object prefix of a data item's expression: the text before its
// second-to-last "." (before its only "." when it has one; empty without).
std::string MapMemberPrefix(const std::string& expression);

}  // namespace kuv::Reports
