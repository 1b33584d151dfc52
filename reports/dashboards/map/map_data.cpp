/*
 * Writes the places of a map as the JavaScript literal passed to loadData, either as marker arrays
 * or as GeoJSON features with a value range. Both forms walk the list in order and skip places
 * that fail IsShown, which is why coordinates can be written without quotes. Texts pass through
 * AppendStringLiteral, values through IsDecimalNumber and shapes through CheckedShape on their way
 * into the output.
 */
#include "reports/dashboards/map/map_data.h"

#include "platform/values/number_format.h"
#include "reports/dashboards/map/map_literals.h"

namespace kuv::Reports {

namespace {

bool IsShown(const TMapPlace& place) {
  return place.HasPosition() && IsDecimalNumber(place.Latitude()) && IsDecimalNumber(place.Longitude());
}

// A number of the data, or what stands for a missing one.
void AppendNumber(std::string& out, const std::string& number, std::string_view missing) {
  if (IsDecimalNumber(number))
    out += number;
  else
    out += missing;
}

void AppendMarker(std::string& out, const TMapPlace& place) {
  out += '[';
  out += place.Latitude();
  out += ',';
  out += place.Longitude();
  out += ',';
  AppendStringLiteral(out, place.Tooltip());
  out += ',';
  out += CheckedShape(place.Shape);
  out += ',';
  AppendNumber(out, place.SingleValue(), "");
  out += "],";
}

void AppendFeature(std::string& out, const TMapPlace& place, size_t id) {
  out += R"({"type": "Feature", "geometry": { "type": "Polygon", "coordinates": [)";
  out += CheckedShape(place.Shape);
  out += R"(]},"properties": {"ID": )";
  out += std::to_string(id);
  out += R"(, "NAME": )";
  AppendStringLiteral(out, place.Title());
  out += R"(, "VALUE": )";
  // Only the first info counts, with "1,5" made "1.5"; without infos the text stays empty and
  // AppendNumber writes null.
  std::string value = place.Infos.Count() > 0 ? FirstCommaToPoint(place.Infos.Items(0).Value) : std::string();
  AppendNumber(out, value, "null");
  out += "}},";
}

// FloatToStr follows the decimal separator, so 1.5 may arrive as "1,5" and must become "1.5"; text
// that still is no decimal number ends as null.
std::string RangeEnd(double value) {
  std::string text = FirstCommaToPoint(FloatToStr(value));
  return IsDecimalNumber(text) ? text : "null";
}

}  // namespace

std::string TMapData::MarkersText() const {
  std::string out = "[";
  out.reserve(Places.Count() * 96);
  for (size_t i = 0; i < Places.Count(); ++i)
    if (IsShown(Places.Items(i))) AppendMarker(out, Places.Items(i));
  out += ']';
  return out;
}

std::string TMapData::GradientText(double minValue, double maxValue) const {
  std::string out = R"({"minValue": )" + RangeEnd(minValue) + R"(, "maxValue": )" + RangeEnd(maxValue) +
                    R"(, "geoJson": {"type": "FeatureCollection", "features": [)";
  // The list index serves as the ID, so when place 1 is skipped the features carry 0 and 2.
  for (size_t i = 0; i < Places.Count(); ++i)
    if (IsShown(Places.Items(i))) AppendFeature(out, Places.Items(i), i);
  out += "]}}";
  return out;
}

}  // namespace kuv::Reports
