#pragma once
// TMapData: the places of a dashboard map and the two data texts a map
// page's loadData(data) takes, written as JavaScript literals:
//
//   markers (marker and heat maps), one element per place with a position:
//     [ [lat,lng,"tooltip",shape,value], ... ]      every element ends ","
//   gradient (regions shaded by value):
//     {"minValue": min, "maxValue": max, "geoJson": {"type": "FeatureCollection",
//      "features": [ {"type": "Feature", "geometry": { "type": "Polygon",
//      "coordinates": [shape]},"properties": {"ID": n, "NAME": "title",
//      "VALUE": value}}, ... ]}}                     every feature ends ","
//
// A place whose latitude or longitude is not a decimal number is left out;
// IDs keep the places' list positions. Texts are string literals; a value
// that is not a decimal number is empty in a marker and null in a feature;
// a shape that is not array content of numbers is empty.
#include <string>

#include "reports/dashboards/map/map_place.h"

namespace kuv::Reports {

class TMapData {
 public:
  TMapPlaces Places;

  std::string MarkersText() const;
  std::string GradientText(double minValue, double maxValue) const;
};

}  // namespace kuv::Reports
