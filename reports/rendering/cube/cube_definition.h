#pragma once
// What the cube component holds besides its rows: dimensions, fields, facts
// (plain over a field with an aggregation, or calculated from an
// expression), the grid's fact views and cell styles, and the display texts
// of the members of mapped dimensions. The cube data file stores exactly
// this (cube_data_file.h).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kuv::Reports {

// Placements of a dimension: the three axes, or not placed.
inline constexpr int32_t kPlaceColumns = 0;
inline constexpr int32_t kPlaceRows = 1;
inline constexpr int32_t kPlaceOutside = 2;
inline constexpr int32_t kNotPlaced = 3;
// The option of a dimension whose members are shown through OnDimMapping.
inline constexpr int32_t kDimOptionMapped = 2;

// Aggregations of a plain fact (the cube engine's rules of the query's
// aggregate codes 1, 2, 3, 4 and 5).
inline constexpr int32_t kAggregateSum = 1;
inline constexpr int32_t kAggregateMin = 2;
inline constexpr int32_t kAggregateMax = 3;
inline constexpr int32_t kAggregateLast = 4;
inline constexpr int32_t kAggregateFirst = 4108;

struct TCubeDimension {
  std::string Name;
  std::string FieldName;
  int32_t DataType = 0;
  int32_t Placement = kNotPlaced;
  int32_t Position = 0;  // order within its placement
  std::string Caption;
  int32_t Options = 0;

  bool operator==(const TCubeDimension&) const = default;
};

struct TCubeField {
  std::string Name;
  std::string FieldName;

  bool operator==(const TCubeField&) const = default;
};

// A plain fact (over a field, with an aggregation) or a calculated one
// (from an expression over other facts).
struct TCubeFact {
  std::string Name;
  std::string FieldName;   // plain facts
  int32_t Aggregation = kAggregateSum;
  std::string Expression;  // calculated facts
  std::string Caption;

  bool operator==(const TCubeFact&) const = default;
};

// The style rule a fact view applies: the style where the fact's cell
// satisfies the rule's numbers (the renderer gives 1, 1, -1).
struct TCubeStyleRule {
  std::string Style;
  std::string Fact;
  int32_t Kind = 0;
  int32_t Scope = 0;
  int32_t Level = 0;

  bool operator==(const TCubeStyleRule&) const = default;
};

struct TCubeFactView {
  std::string Name;
  bool Visible = true;
  bool ShowTotals = false;  // the grid's second display switch
  TCubeStyleRule Rule;
  std::string Placeholder;  // shown where the fact gives no value
  int32_t Setting = 0;

  bool operator==(const TCubeFactView&) const = default;
};

struct TCubeCellStyle {
  std::string Name;
  uint32_t BackgroundColor = 0;  // 0x00BBGGRR

  bool operator==(const TCubeCellStyle&) const = default;
};

struct TCubeDefinition {
  std::vector<TCubeDimension> Dimensions;
  std::vector<TCubeField> Fields;
  std::vector<TCubeFact> Facts;
  std::vector<TCubeFact> CalculatedFacts;
  std::vector<TCubeFactView> FactViews;
  std::vector<TCubeCellStyle> CellStyles;
  // Per mapped dimension name: each member's key text and its display text.
  std::map<std::string, std::map<std::string, std::string>> DisplayTexts;

  bool operator==(const TCubeDefinition&) const = default;
};

}  // namespace kuv::Reports
