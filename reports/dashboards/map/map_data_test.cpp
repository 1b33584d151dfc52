/*
 * Pins the exact data texts for markers and gradients, and below them the tooltip, title and
 * literal helpers they are built from. Most cases build places with AddPlace and AddInfo and
 * compare the whole output, so a changed comma, blank or escape shows up at once. Hostile and
 * malformed inputs check that rejected numbers and shapes leave an empty slot or null instead of
 * reaching the output. The data tests run on the separators fixture because number texts depend on
 * the decimal separator.
 */
#include "reports/dashboards/map/map_data.h"

#include <gtest/gtest.h>

#include "platform/values/display_locale_scope_for_tests.h"
#include "platform/values/separators_fixture.h"
#include "platform/values/value_errors.h"
#include "platform/text/cp1252.h"
#include "reports/dashboards/map/map_literals.h"

namespace kuv::Reports {
namespace {

// Fills address parts 2 and 3 only; the other parts stay empty and so add no comma to the title.
TMapPlace& AddPlace(TMapData& data, const std::string& lat, const std::string& lng, const std::string& city,
                    const std::string& state = "") {
  TMapPlace& place = data.Places.Add();
  place.SetLatitude(lat);
  place.SetLongitude(lng);
  place.AddressParts[2] = city;
  place.AddressParts[3] = state;
  return place;
}

void AddInfo(TMapPlace& place, const std::string& caption, const std::string& value, const std::string& format = "") {
  TMapPlaceInfo& info = place.Infos.Add();
  info.Caption = caption;
  info.Value = value;
  info.DisplayFormat = format;
}

using MapDataTest = SeparatorsTest;

TEST_F(MapDataTest, NoPlacesGiveEmptyTexts) {
  TMapData data;
  EXPECT_EQ(data.MarkersText(), "[]");
  EXPECT_EQ(data.GradientText(0, 0),
            R"({"minValue": 0, "maxValue": 0, "geoJson": {"type": "FeatureCollection", "features": []}})");
}

TEST_F(MapDataTest, MarkerHoldsPositionTooltipShapeAndSingleValue) {
  TMapData data;
  TMapPlace& place = AddPlace(data, "-23,5", "-46.6", std::string("São Paulo"_w), "SP");
  place.AddressParts[4] = "Brasil";
  place.Shape = "7";
  AddInfo(place, "Vendas", "10,5");
  EXPECT_EQ(data.MarkersText(),
            R"([[-23.5,-46.6,"\u003cb>S\u00e3o Paulo,SP,Brasil\u003c/b>\u003cbr>)"
            R"(\u003cbr>Vendas&nbsp; : &nbsp;10,5",7,10.5],])");
}

// With one info the value slot holds 3; with two there is no single value, so the slot is empty
// although both values are numbers. The missing shape gives the other empty slot.
TEST_F(MapDataTest, EveryMarkerEndsWithCommaAndTwoInfosLeaveTheValueEmpty) {
  TMapData data;
  AddInfo(AddPlace(data, "1", "2", "A"), "Q", "3");
  TMapPlace& two = AddPlace(data, "4", "5", "B");
  AddInfo(two, "Q", "6");
  AddInfo(two, "V", "7");
  EXPECT_EQ(data.MarkersText(),
            R"([[1,2,"\u003cb>A\u003c/b>\u003cbr>\u003cbr>Q&nbsp; : &nbsp;3",,3],)"
            R"([4,5,"\u003cb>B\u003c/b>\u003cbr>\u003cbr>Q&nbsp; : &nbsp;6)"
            R"(\u003cbr>V&nbsp; : &nbsp;7",,],])");
}

// The second place has no latitude and is skipped, yet the third keeps ID 2, its position in the
// list. The apostrophe in the title needs no escape because the literals use double quotes.
TEST_F(MapDataTest, GradientKeepsListPositionsAsIdsAndQuotesTheTitle) {
  TMapData data;
  TMapPlace& first = AddPlace(data, "1", "2", "Pau d'Alho", "PE");
  first.Shape = "[[1,2],[3,4]]";
  AddInfo(first, "Q", "1,5");
  AddPlace(data, "", "2", "Sem latitude");
  AddPlace(data, "3", "4", "Sem valor");
  // With this separator 1.5 is formatted as "1,5", so the expected minValue of 1.5 proves that the
  // range ends are turned back to a point.
  SetDecimalSeparator(',');
  EXPECT_EQ(data.GradientText(1.5, 12),
            R"({"minValue": 1.5, "maxValue": 12, "geoJson": {"type": "FeatureCollection", "features": [)"
            R"({"type": "Feature", "geometry": { "type": "Polygon", "coordinates": [[[1,2],[3,4]]]},)"
            R"("properties": {"ID": 0, "NAME": "Pau d'Alho,PE", "VALUE": 1.5}},)"
            R"({"type": "Feature", "geometry": { "type": "Polygon", "coordinates": []},)"
            R"("properties": {"ID": 2, "NAME": "Sem valor", "VALUE": null}},]}})");
}

TEST_F(MapDataTest, PlacesWithoutADecimalPositionAreLeftOut) {
  TMapData data;
  // Each pair spoils one coordinate: empty latitude, empty longitude, script after a number,
  // hexadecimal notation and a word in place of a number.
  for (auto [lat, lng] : {std::pair{"", "1"}, {"1", ""}, {"1;alert(1)", "2"}, {"1", "0x10"}, {"NAN", "1"}})
    AddPlace(data, lat, lng, "X");
  EXPECT_EQ(data.MarkersText(), "[]");
}

TEST_F(MapDataTest, DataTextsCannotLeaveTheirLiteral) {
  TMapData data;
  TMapPlace& place = AddPlace(data, "1", "2", "</script><script>alert(1)</script>", "\"");
  place.Shape = "]);alert(1);([";
  AddInfo(place, "<img src=x onerror=alert(1)>", "9);alert(1");
  std::string markers = data.MarkersText();
  EXPECT_EQ(markers,
            R"([[1,2,"\u003cb>&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;,&quot;\u003c/b>)"
            R"(\u003cbr>\u003cbr>&lt;img src=x onerror=alert(1)&gt;&nbsp; : &nbsp;9);alert(1",,],])");
  EXPECT_EQ(data.GradientText(0, 0).find("</"), std::string::npos);
  EXPECT_NE(data.GradientText(0, 0).find(R"("NAME": "\u003c/script>\u003cscript>alert(1)\u003c/script>,\"")"),
            std::string::npos);
}

// A display format makes the tooltip read the value as a number with a decimal point whatever the
// locale, and only the result follows the locale: 1234.5 shows as 1.234,50 or 1,234.50. A value
// that is no number then raises instead of being shown as text.
TEST_F(MapDataTest, DisplayFormatFormatsTheShownValue) {
  TMapPlace place;
  AddInfo(place, "Total", "1234.5", "#,##0.00");
  {
    TDisplayLocaleScope brazil("pt_BR");
    EXPECT_EQ(place.Tooltip(), "<b></b><br><br>Total&nbsp; : &nbsp;1.234,50") << "the value's text keeps its point";
  }
  // The inner block has ended by now, so the Brazilian scope is gone before this one begins.
  TDisplayLocaleScope c("C");
  EXPECT_EQ(place.Tooltip(), "<b></b><br><br>Total&nbsp; : &nbsp;1,234.50");
  place.Infos.Items(0).Value = "muito";
  try {
    place.Tooltip();
    ADD_FAILURE() << "no conversion error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'muito' is not a valid floating point value");
  }
}

TEST(MapPlace, TitleJoinsTheNonEmptyPartsAndSetterMendsOneComma) {
  TMapPlace place;
  EXPECT_EQ(place.Title(), "");
  place.AddressParts = {"", "Rua A", "", "Recife", "", "Brasil"};
  EXPECT_EQ(place.Title(), "Rua A,Recife,Brasil");
  place.SetLatitude("-8,05");
  EXPECT_EQ(place.Latitude(), "-8.05");
  // Only the first comma is mended, giving "1.234,5"; IsDecimalNumber refuses that text, so a
  // marker would leave its value slot empty.
  AddInfo(place, "Q", "1,234,5");
  EXPECT_EQ(place.SingleValue(), "1.234,5");
}

// The refused forms include some that other number readers accept, such as "+1", ".5" and "1.". A
// leading zero is refused because scripts may read such a number as octal.
TEST(MapLiterals, DecimalNumbers) {
  for (const char* good : {"0", "-23.5", "12", "1E20", "1.5e-7", "-0.001"}) EXPECT_TRUE(IsDecimalNumber(good)) << good;
  for (const char* bad : {"", "-", "1.", ".5", "01", "1.234,5", "1e", "+1", " 1", "INF", "1_000", "0x1"})
    EXPECT_FALSE(IsDecimalNumber(bad)) << bad;
}

// Accepted shapes come back unchanged, blanks and empty elements included. Exponents are refused
// here although IsDecimalNumber takes them, and the last bad case nests deeper than
// kMaxShapeDepth.
TEST(MapLiterals, ShapesMustBeNestedArraysOfNumbers) {
  for (const char* good : {"", "[1,2],[3,4]", " [ [-46.5, -23.5], [1.25,0] ] ", "1,,2", "[[[1]]]", "[],"})
    EXPECT_EQ(CheckedShape(good), good) << good;
  for (const char* bad : {"[1,2", "1]", "[1,-]", "[01]", "[1e5]", "alert(1)", "[1;2]", "[[[[[[[[[1]]]]]]]]]"})
    EXPECT_EQ(CheckedShape(bad), "") << bad;
}

TEST(MapLiterals, StringLiteralsArePureAsciiAndEscapeQuotesBackslashesControlsAndLessThan) {
  EXPECT_EQ(StringLiteral(std::string("a\"b\\c<d\n\x80\x81\xe9'", 12)),
            R"("a\"b\\c\u003cd\u000a\u20ac\u0081\u00e9'")");
}

}  // namespace
}  // namespace kuv::Reports
