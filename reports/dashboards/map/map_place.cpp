/*
 * Turns the raw texts of a query row into what the map shows. Coordinates are normalised as they
 * are set, while title and tooltip are put together anew on each call. Title and ShownValue return
 * plain text, so Tooltip escapes their results as it builds the markup.
 */
#include "reports/dashboards/map/map_place.h"

#include "platform/text/xml_escape.h"
#include "platform/values/display_locale.h"
#include "platform/values/number_format.h"
#include "reports/dashboards/map/map_literals.h"

namespace kuv::Reports {

std::string TMapPlaceInfo::ShownValue() const {
  if (DisplayFormat.empty()) return Value;
  return FormatFloat(DisplayFormat, StrToFloat(Value), DisplaySeparators());
}

void TMapPlace::SetLatitude(std::string text) { latitude_ = FirstCommaToPoint(std::move(text)); }

void TMapPlace::SetLongitude(std::string text) { longitude_ = FirstCommaToPoint(std::move(text)); }

std::string TMapPlace::Title() const {
  std::string title;
  for (const std::string& part : AddressParts) {
    if (part.empty()) continue;
    if (!title.empty()) title += ',';
    title += part;
  }
  return title;
}

std::string TMapPlace::Tooltip() const {
  std::string tooltip = "<b>" + XmlEscaped(Title()) + "</b><br>";
  for (size_t i = 0; i < Infos.Count(); ++i) {
    const TMapPlaceInfo& info = Infos.Items(i);
    tooltip += "<br>" + XmlEscaped(info.Caption) + "&nbsp; : &nbsp;" + XmlEscaped(info.ShownValue());
  }
  return tooltip;
}

std::string TMapPlace::SingleValue() const {
  // Uses the raw Value, not the display format: a lone info "12,5" gives "12.5", while none or two
  // give an empty text.
  return Infos.Count() == 1 ? FirstCommaToPoint(Infos.Items(0).Value) : std::string();
}

}  // namespace kuv::Reports
