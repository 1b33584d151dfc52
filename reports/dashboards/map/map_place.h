#pragma once
// The places a dashboard map shows (TMapPlace, TMapPlaceInfo and their
// lists): one place per query row, named by up to six address parts from
// the most to the least specific, with its position, an optional region
// outline and labelled values.
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kuv::Reports {

// One labelled value shown for a place.
struct TMapPlaceInfo {
  std::string Caption;
  std::string Value;
  // A number format; empty shows Value as it is.
  std::string DisplayFormat;

  // Value, or Value read as a number (decimal separator of the process)
  // and formatted; raises the conversion error when it is not a number.
  std::string ShownValue() const;
};

// A list that owns its entries; Add appends a new one and answers it.
template <class T>
class TOwnedList {
 public:
  T& Add() { return *entries_.emplace_back(std::make_unique<T>()); }
  T& Items(size_t index) const { return *entries_.at(index); }
  size_t Count() const { return entries_.size(); }
  void Clear() { entries_.clear(); }

 private:
  std::vector<std::unique_ptr<T>> entries_;
};

using TMapPlaceInfos = TOwnedList<TMapPlaceInfo>;

class TMapPlace {
 public:
  static constexpr size_t kAddressParts = 6;

  // For a gradient map the region's coordinates as array content; for a
  // marker map a value passed through.
  std::string Shape;
  // AddressParts[0] is AddressPart1.
  std::array<std::string, kAddressParts> AddressParts;
  TMapPlaceInfos Infos;

  const std::string& Latitude() const { return latitude_; }
  const std::string& Longitude() const { return longitude_; }
  // Decimal texts: the first "," becomes ".".
  void SetLatitude(std::string text);
  void SetLongitude(std::string text);
  bool HasPosition() const { return !latitude_.empty() && !longitude_.empty(); }

  // The non-empty address parts joined by ",".
  std::string Title() const;
  // HTML: the title in bold, then a line per info "caption&nbsp; : &nbsp;value";
  // title, captions and values escaped.
  std::string Tooltip() const;
  // With exactly one info its value (first "," made "."), else empty.
  std::string SingleValue() const;

 private:
  std::string latitude_;
  std::string longitude_;
};

using TMapPlaces = TOwnedList<TMapPlace>;

}  // namespace kuv::Reports
