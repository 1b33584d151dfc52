/*
 * Turns data items into query members, and the query's rows into places for a map page in a
 * browser control. Building the members also records which result columns hold the state, city,
 * country, coordinates and information. Filling the places reads the rows through those recorded
 * names, so the members have to be built before the data arrives. The browser is replaced, not
 * refreshed, for each answer and when the parent changes after its page had loaded.
 */
#include "reports/dashboards/items/dash_map_view.h"

#include <algorithm>
#include <array>

#include "dimmod/md_attribute.h"
#include "dimmod/md_query_member.h"
#include "dimmod/md_universe.h"
#include "platform/controls/messages.h"
#include "platform/text/ansi_case.h"
#include "reports/model/md_xml_helpers.h"
#include "reports/query/md_query_view.h"

namespace kuv::Reports {

namespace {

constexpr std::array<const char*, 3> kMapSettings = {"CAPTION", "INTERVAL_UPDATE", "LABEL_POSITION"};

// Apostrophes in names become blanks.
std::string WithoutApostrophes(std::string text) {
  for (char& c : text)
    if (c == '\'') c = ' ';
  return text;
}

}  // namespace

std::string MapMemberPrefix(const std::string& expression) {
  const size_t last = expression.rfind('.');
  // A point at position 0 has no prefix before it, and turning it away here keeps last - 1 from
  // wrapping around. With a.b.c.d the last point is at 5 and the one before it at 3, so the first
  // three characters, a.b, are returned.
  if (last == std::string::npos || last == 0) return {};
  const size_t secondToLast = expression.rfind('.', last - 1);
  return expression.substr(0, secondToLast == std::string::npos ? last : secondToLast);
}

TMDODashMapView::TMDODashMapView(TComponent* owner) : TMDODashDataView(owner) { NewBrowser(); }

TMDODashMapView::~TMDODashMapView() {
  Destroying();
  delete browser_;
}

void TMDODashMapView::NewBrowser() {
  browser_ = new TMapBrowser();
  browser_->SetParent(this);
  browser_->SetAlign(TAlign::alClient);
}

void TMDODashMapView::RebuildBrowser() {
  delete browser_;
  // Null until the new browser exists, so a failure in making it cannot lead the destructor to
  // delete the old one twice.
  browser_ = nullptr;
  NewBrowser();
  if (!IsOpened()) return;
  // The places go in before the page is loaded, so the page starts with the current rows.
  FillPlaces();
  browser_->LoadPage();
}

void TMDODashMapView::DataArrived() {
  RebuildBrowser();
  TMDODashDataView::DataArrived();
}

void TMDODashMapView::ParentChanged() {
  TMDODashDataView::ParentChanged();
  // Nothing is rebuilt while the item is merely taken off its parent, or when the browser is not
  // ready and so has no loaded page to replace.
  if (Parent() && browser_->Ready()) RebuildBrowser();
}

void TMDODashMapView::WndProc(TMessage& message) {
  TMDODashDataView::WndProc(message);
  if (message.Msg == WM_CREATE) browser_->SetVisible(true);
}

void TMDODashMapView::DestroyWnd() {
  // The browser is hidden and detached before the base class destroys the window it sits in, so it
  // does not go down with that window.
  browser_->SetVisible(false);
  browser_->SetParent(nullptr);
  TMDODashDataView::DestroyWnd();
}

void TMDODashMapView::BoundsChanged() {
  TMDODashDataView::BoundsChanged();
  if (HandleAllocated()) browser_->SetBounds(0, 0, Width(), Height());
}

void TMDODashMapView::IsSettingVisible(const std::string& name, bool& visible) {
  TMDODashDataView::IsSettingVisible(name, visible);
  bool kept = false;
  for (const char* setting : kMapSettings) kept = kept || SameTextAscii(name, setting);
  // This can hide but not show: a setting the base class has hidden stays hidden even when it is
  // in the list.
  if (!kept) visible = false;
}

// Query members

std::string TMDODashMapView::AddMember(const std::string& expression) {
  MDModel::TMDDimQueryMember& member = Query().AddDimMember();
  member.SetExpression(expression);
  return member.ColumnName;
}

bool TMDODashMapView::AddGeographicMembers(const std::string& fieldName, const std::string& prefix,
                                           const std::string& itemField) {
  const bool state = fieldName == "ESTADO";
  const bool city = fieldName == "CIDADE";
  const bool district = fieldName == "BAIRRO";
  const bool street = fieldName == "LOGRADOURO";
  if (!state && !city && !district && !street) return false;
  // A state or a city is placed by its own level's position and outline.
  const auto addPosition = [&](const std::string& level) {
    LatitudeField = AddMember(prefix + "." + level + ".LATITUDE");
    LongitudeField = AddMember(prefix + "." + level + ".LONGITUDE");
    BoundaryField = AddMember(prefix + "." + level + ".COORD_FRONTEIRAS");
  };
  // For cliente.cidade the prefix is cliente, which gives cliente.PAIS.PAIS_NOME here, then
  // cliente.ESTADO.ESTADO and three members under cliente.CIDADE. A state item needs no member for
  // the state's name, because it is that name itself.
  CountryField = AddMember(prefix + ".PAIS.PAIS_NOME");
  if (state) {
    addPosition("ESTADO");
    StateField = itemField;
    return true;
  }
  StateField = AddMember(prefix + ".ESTADO.ESTADO");
  if (city) {
    addPosition("CIDADE");
    CityField = itemField;
    return true;
  }
  CityField = AddMember(prefix + ".CIDADE");
  if (street) AddMember(prefix + ".BAIRRO");
  return true;
}

void TMDODashMapView::BuildQueryMembers(TMDDataItemList& items) {
  // The base class goes first, so the items' own members stand before the companions in the query.
  TMDODashDataView::BuildQueryMembers(items);
  if (HasNoQuery()) return;
  InfoFields.clear();
  MDModel::TMDUniverse* universe = GetUniverse();
  for (int i = 0; i < items.Count(); ++i) {
    TMDCustomDataItem& item = *items.Item(i);
    const std::string expression = item.GetExpression();
    MDModel::TMDOAttribute* attribute = universe ? universe->FindAttribute(expression, false) : nullptr;
    // The field name is put in capitals because the levels are compared in capitals. An item
    // without an attribute, such as a measure, becomes information.
    const bool geographic =
        attribute && AddGeographicMembers(AnsiUpperCase(attribute->GetFieldName()), MapMemberPrefix(expression),
                                          item.GetResultFieldName());
    if (!geographic) InfoFields.push_back(item.GetResultFieldName());
  }
}

// Places

void TMDODashMapView::FillPlaces() {
  TMapBrowser& browser = *browser_;
  browser.MapType = MapType;
  // The range stays 0 to 0 until a value widens it.
  bool ranged = false;
  double low = 0;
  double high = 0;
  TkuvMDQueryView& view = QueryView();
  const auto text = [&view](const std::string& field) { return view.FieldByName(field).AsString(); };
  for (view.First(); !view.Eof(); view.Next()) {
    TMapPlace& place = browser.Data().Places.Add();
    if (!StateField.empty()) place.AddressParts[3] = WithoutApostrophes(text(StateField));
    if (!CityField.empty()) place.AddressParts[2] = WithoutApostrophes(text(CityField));
    if (!CountryField.empty()) place.AddressParts[4] = WithoutApostrophes(text(CountryField));
    if (!LatitudeField.empty()) place.SetLatitude(text(LatitudeField));
    if (!LongitudeField.empty()) place.SetLongitude(text(LongitudeField));
    // The outline is passed on as it stands, since blanking its apostrophes would alter the shape
    // text.
    if (!BoundaryField.empty()) place.Shape = text(BoundaryField);
    for (const std::string& name : InfoFields) {
      TField& field = view.FieldByName(name);
      TMapPlaceInfo& info = place.Infos.Add();
      info.Caption = field.DisplayLabel();
      info.Value = field.AsString();
      for (int i = 0; i < Items().Count(); ++i)
        if (Items().Item(i)->GetResultFieldName() == name) info.DisplayFormat = Items().Item(i)->GetDisplayFormat();
    }
    // The place has already been added, so moving on here skips the range and not the row.
    if (MapType != mtGradient || InfoFields.size() != 1) continue;
    TField& field = view.FieldByName(InfoFields[0]);
    if (field.DataType() != TFieldType::ftInteger && field.DataType() != TFieldType::ftFloat) continue;
    const double value = field.AsFloat();
    // The first value sets both ends, otherwise the starting 0 would remain as the low end: 5, 12
    // and 7 give 5 to 12.
    low = ranged ? std::min(low, value) : value;
    high = ranged ? std::max(high, value) : value;
    ranged = true;
  }
  browser.MinValue = low;
  browser.MaxValue = high;
}

// XML

void TMDODashMapView::SaveToXML(TXmlElement element) {
  TMDODashDataView::SaveToXML(element);
  element.SetAttribute("type", std::to_string(MapType));
  Items().SaveToXML(element.AppendElement("items"));
}

void TMDODashMapView::LoadFromXML(TXmlElement element) {
  // The cast keeps the low eight bits, so 258 is read as 2.
  MapType = static_cast<uint8_t>(element.StrictIntAttribute("type"));
  if (const TXmlElement items = FindChildElement(element, "items")) Items().LoadFromXML(items);
  TMDODashDataView::LoadFromXML(element);
}

}  // namespace kuv::Reports
