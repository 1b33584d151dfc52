/*
 * Checks page objects by the device calls they draw, by the tag-bag records they write and read
 * back, and by the way they share pens, brushes, fonts and pictures through a resource table. The
 * fixture puts one pen, brush and font in a table and builds shapes from them. Drawing mostly goes
 * to a recording device whose calls are compared as text, while the last test draws on a Cairo
 * surface and compares the picture.
 */
#include <gtest/gtest.h>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/recording_dc.h"
#include "platform/text/cp1252.h"
#include "reports/rendering/pages/gm_graphic_object.h"
#include "reports/rendering/pages/gm_object_factory.h"
#include "reports/rendering/pages/gm_path_objects.h"
#include "reports/rendering/pages/gm_poly_objects.h"
#include "reports/rendering/pages/gm_text_objects.h"
#include "reports/rendering/pages/record_bytes_for_tests.h"

namespace kuv {
namespace {

using test::I32;
using test::IntEntry;
using test::kExtOne;
using test::kExtTwo;
using test::TextEntry;

// A namespace-scope initializer, so that the call is made before gtest runs the first test.
const bool kObjectFontsPinned = test::PinTestFonts();

// A page at 96 pixels per inch, so that pixels in give the same pixels out.
const TGmDrawInfo kScreen{1, 96, 96, 3};

// The resource table and the pen, brush and font the tests share. The pointers lead to entries of
// the table, which holds one reference to each from the constructor.
class PageObjects : public ::testing::Test {
 protected:
  PageObjects() {
    TGmPen pen;
    pen.Width = 1;
    pen.Mode = 4;
    pen_ = table_.Pens.AddOrFind(pen);
    TGmBrush brush;
    // Colors keep red in the low byte, so this one shows as brush=255 in the recorded calls.
    brush.Color = clRed;
    brush.Style = TGmBrush::bsSolid;
    brush_ = table_.Brushes.AddOrFind(brush);
    TGmFont font;
    font.Name = "Arial";
    font.Size = 10;
    font_ = table_.Fonts.AddOrFind(font);
  }

  template <class T>
  std::unique_ptr<T> Shape(TGmExtRect pixels) {
    // As the page canvas does, each object holds a reference of its own.
    auto shape = std::make_unique<T>(table_);
    // An equal pen is already in the table, so AddOrFind returns pen_ itself with one more
    // reference. The copy-on-write test builds on this: the pen is shared by the fixture and the
    // shape.
    shape->SetPen(table_.Pens.AddOrFind(*pen_));
    shape->SetBrush(table_.Brushes.AddOrFind(*brush_));
    // Pixels here are 96 to the inch, so a box of 96 by 48 is kept as 1 by 0.5 inch.
    shape->SetBounds(gmPixels, pixels);
    return shape;
  }

  // Each drawing gets a fresh device, so the result holds the calls of this one object and nothing
  // left by an earlier one.
  std::vector<std::string> Calls(TGmBaseObject& object, const TGmDrawInfo& info = kScreen) {
    TRecordingDC dc;
    TCanvas canvas(&dc);
    object.Draw(canvas, info);
    return dc.Calls();
  }

  // The object's record and the object read back from it.
  std::unique_ptr<TGmBaseObject> RoundTrip(TGmBaseObject& object) {
    TMemoryStream stream;
    object.SaveToStream(stream);
    // Saving leaves the stream at its end, and reading starts at the current position.
    stream.SetPosition(0);
    // The record names pens, brushes and fonts by their index, so it must be read against the same
    // table it was written from.
    return ReadGmObject(stream, table_);
  }

  TGmResourceTable table_;
  TGmPen* pen_;
  TGmBrush* brush_;
  TGmFont* font_;
};

// The end of a shape's recorded call when it is drawn with brush_ and pen_: brush color 255, then
// pen color 0, width 1 and solid style.
constexpr const char* kShapeState = " brush=255 pen=0,1,solid";

TEST_F(PageObjects, ShapesDrawTheirExactCalls) {
  const TGmExtRect box{0, 0, 100, 50};
  // The ellipse is drawn as four Bezier curves around the center 50,25 with radii 50 and 25.
  // Control points lie about 0.5523 of a radius from the axis: 50 - 27.6 gives 22 and 25 - 13.8
  // gives 11 after rounding.
  auto ellipse = Shape<TGmEllipseShape>(box);
  EXPECT_EQ(Calls(*ellipse), std::vector<std::string>{"DrawPath M 50,0 C 22,0 0,11 0,25 C 0,39 22,50 50,50 "
                                                      "C 78,50 100,39 100,25 C 100,11 78,0 50,0 fill stroke" +
                                                      std::string(kShapeState)});
  auto round = Shape<TGmRoundRectShape>(box);
  // The third point is the full size of the corner ellipse, so 20 by 20 gives radii of 10: the top
  // edge runs from 10 to 90, and the control point at 10 - 5.5 rounds to 4.
  round->SetPoint3(gmPixels, {20, 20});
  EXPECT_EQ(Calls(*round), std::vector<std::string>{"DrawPath M 10,0 C 4,0 0,4 0,10 L 0,40 C 0,46 4,50 10,50 "
                                                    "L 90,50 C 96,50 100,46 100,40 L 100,10 C 100,4 96,0 90,0 "
                                                    "L 10,0 fill stroke" + std::string(kShapeState)});
  // Shape gives the line a brush too, but a line's call shows its pen alone.
  auto line = Shape<TGmLineObject>({10, 20, 30, 40});
  EXPECT_EQ(Calls(*line), std::vector<std::string>{"Line 10,20 30,40 pen=0,1,solid"});
  auto rectangle = Shape<TGmRectangleShape>(box);
  EXPECT_EQ(Calls(*rectangle), std::vector<std::string>{"Rectangle 0,0,100,50" + std::string(kShapeState)});

  // The three shapes take the same box and points and differ in the name of the call, so one loop
  // covers them. Points 3 and 4 follow the box in that order.
  struct ArcCase {
    std::unique_ptr<TGmComplexShape> Shape;
    const char* Call;
  } arcs[] = {{Shape<TGmArcShape>(box), "Arc"}, {Shape<TGmChordShape>(box), "Chord"}, {Shape<TGmPieShape>(box), "Pie"}};
  for (ArcCase& c : arcs) {
    c.Shape->SetPoint3(gmPixels, {100, 25});
    c.Shape->SetPoint4(gmPixels, {0, 25});
    EXPECT_EQ(Calls(*c.Shape), std::vector<std::string>{std::string(c.Call) + " 0,0,100,50 100,25 0,25" + kShapeState});
  }
}

TEST_F(PageObjects, ShapesScaleInchesToTheDeviceResolution) {
  auto rectangle = Shape<TGmRectangleShape>({0, 0, 96, 48});
  TGmPen wide;
  wide.Width = 4;
  wide.Color = clBlack;
  rectangle->SetPen(table_.Pens.AddOrFind(wide));
  // The box is 1 by 0.5 inch, so 288 dots per inch across and 144 down make it 288 by 72. The two
  // resolutions differ so that mixing up the axes would show. The pen's width of 4 stays 4 in the
  // call.
  EXPECT_EQ(Calls(*rectangle, {1, 288, 144, 1}),
            std::vector<std::string>{"Rectangle 0,0,288,72 brush=255 pen=0,4,solid,geometric,square,miter"});
  // The same box on a square grid of 300 dots per inch is 300 by 150.
  EXPECT_EQ(rectangle->DeviceRect(300, 300), (TRect{0, 0, 300, 150}));
}

TEST_F(PageObjects, PolyObjectsUseTheirPlatformCalls) {
  // The same four points go to each kind to show how it reads them. The polyline-to puts the
  // current position 0,0 before them. The Bezier-to also starts there and takes points in threes,
  // so the fourth, 0,10, is left out, while the plain Bezier uses the first point as its start and
  // the other three as one curve.
  const TGmPolyPoints points{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct Case {
    int32_t Kind;
    std::string Call;
  } cases[] = {
      {gmPolygon, "Polygon 0,0 10,0 10,10 0,10 brush=255 pen=0,1,solid"},
      {gmPolyline, "DrawPath M 0,0 L 10,0 L 10,10 L 0,10 stroke" + std::string(kShapeState)},
      {gmPolyBezier, "DrawPath M 0,0 C 10,0 10,10 0,10 stroke" + std::string(kShapeState)},
      {gmPolylineTo, "DrawPath M 0,0 L 0,0 L 10,0 L 10,10 L 0,10 stroke" + std::string(kShapeState)},
      {gmPolyBezierTo, "DrawPath M 0,0 C 0,0 10,0 10,10 stroke" + std::string(kShapeState)},
  };
  for (const Case& c : cases) {
    auto object = CreateGmObject(c.Kind, table_);
    // The cast is not checked at run time, so the cases must list poly kinds alone.
    auto* poly = static_cast<TGmPolyBaseObject*>(object.get());
    poly->SetPen(pen_);
    poly->SetBrush(brush_);
    poly->SetPoints(gmPixels, points);
    EXPECT_EQ(Calls(*poly), std::vector<std::string>{c.Call}) << c.Kind;
  }
}

TEST_F(PageObjects, PathAndClipObjectsDriveThePathBracketAndTheClip) {
  TRecordingDC dc;
  TCanvas canvas(&dc);
  // Each operation is a page object of its own, so what links them is the state of the canvas they
  // share.
  auto operation = [&](int32_t op) {
    TGmPathObject path(table_);
    path.PathOperation = op;
    path.Draw(canvas, kScreen);
  };
  // From here to the end of the path, drawing adds figures to the path instead of making calls.
  // The line gives M 0,0 L 10,10, the polyline goes on from there to 20,10, and closing adds the
  // Z, so one DrawPath stands for all of it.
  operation(TGmPathObject::poBeginPath);
  auto line = Shape<TGmLineObject>({0, 0, 10, 10});
  line->Draw(canvas, kScreen);
  auto poly = std::make_unique<TGmPolylineToObject>(table_);
  poly->SetPoints(gmPixels, {{20, 10}});
  poly->Draw(canvas, kScreen);
  operation(TGmPathObject::poCloseFigure);
  operation(TGmPathObject::poEndPath);
  operation(TGmPathObject::poStrokeAndFillPath);
  TGmClipRectObject clip(table_);
  // ClipRect is a plain field in inches, so the pixels are converted by hand here.
  clip.ClipRect = ConvertRect(gmPixels, gmInches, {1, 2, 3, 4});
  clip.Draw(canvas, kScreen);
  TGmClipEllipseObject ellipse(table_);
  ellipse.ClipRect = ConvertRect(gmPixels, gmInches, {0, 0, 100, 50});
  ellipse.Draw(canvas, kScreen);
  TGmRemoveClipObject remove(table_);
  remove.Draw(canvas, kScreen);
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{
                            "DrawPath M 0,0 L 10,10 L 20,10 Z fill stroke" + std::string(kShapeState),
                            "SelectClipPath M 1,2 L 3,2 L 3,4 L 1,4 Z",
                            "SelectClipPath M 50,0 C 22,0 0,11 0,25 C 0,39 22,50 50,50 C 78,50 100,39 100,25 "
                            "C 100,11 78,0 50,0",
                            "SelectClipPath none"}));
  // The calls show that the removal was sent; this shows that the device ends with no clip path in
  // force.
  EXPECT_EQ(dc.State().ClipPath, nullptr);
}

TEST_F(PageObjects, TextDrawsOnceClippedUnlessItsClipRectangleIsDegenerate) {
  TGmTextObject text(table_);
  text.SetFont(font_);
  // The two fields are filled in when the text is drawn: kScreen says page 1 of 3, which gives "1
  // de 3".
  text.SetText(std::string("Página {PAGE} de {NUMPAGES}"_w));
  text.SetLeft(gmPixels, 10);
  text.SetTop(gmPixels, 20);
  const std::string drawn = std::string("ExtTextOut 10,20%s \"Página 1 de 3\" color=0 font=Arial,10"_w);
  struct Case {
    TGmExtRect Clip;
    std::string Shown;
  } cases[] = {
      {{-1, -1, -1, -1}, ""}, {{0, 0, 0, 0}, ""}, {{5, 7, 5, 7}, ""}, {{0, 0, 50, 30}, " clip=0,0,50,30"}};
  for (const Case& c : cases) {
    text.SetClipRect(gmPixels, c.Clip);
    std::string expected = drawn;
    // The %s is a marker replaced by hand: an empty string when no clip is expected, so the same
    // text serves each case.
    expected.replace(expected.find("%s"), 2, c.Shown);
    EXPECT_EQ(Calls(text), std::vector<std::string>{expected});
  }
}

TEST_F(PageObjects, DegenerateClipNeverReplacesADegenerateOne) {
  TGmTextObject text(table_);
  int changes = 0;
  text.OnChange = [&](TGmBaseObject&) { ++changes; };
  // The clip of a new text is all zeros. A rectangle of -1 on each side has no area either, so the
  // old value stays and OnChange is not called.
  text.SetClipRect(gmInches, {-1, -1, -1, -1});
  EXPECT_EQ(text.ClipRect(), (TGmExtRect{0, 0, 0, 0}));
  EXPECT_EQ(changes, 0);
  TGmValueList list;
  text.SaveToValueList(list);
  // The fallback of nines differs from the expected zeros, so a missing key could not pass for a
  // stored empty clip.
  EXPECT_EQ(list.GetExtRect("CR", {9, 9, 9, 9}), (TGmExtRect{0, 0, 0, 0}));
  text.SetClipRect(gmInches, {1, 1, 2, 2});
  // Against a clip that has an area the degenerate rectangle does count: it is stored as given and
  // reported as the second change.
  text.SetClipRect(gmInches, {3, 3, 3, 3});
  EXPECT_EQ(text.ClipRect(), (TGmExtRect{3, 3, 3, 3}));
  EXPECT_EQ(changes, 2);
}

TEST_F(PageObjects, TextBoxFillsAndBordersBySides) {
  // With all four sides one path goes round the box and no FillRect is recorded. Otherwise the
  // fill comes first. Sides are walked left, top, right, bottom, so a missing top splits the
  // border into two paths: left alone, then right and bottom together. Bottom and left are not
  // joined although they meet at 0,50.
  struct Case {
    uint8_t Sides;
    std::vector<std::string> Figures;
  } cases[] = {
      {TGmTextBoxObject::bsAll, {"DrawPath M 0,50 L 0,0 L 100,0 L 100,50 L 0,50 stroke"}},
      {0, {"FillRect 0,0,100,50 brush=255"}},
      {TGmTextBoxObject::bsLeft | TGmTextBoxObject::bsRight | TGmTextBoxObject::bsBottom,
       {"FillRect 0,0,100,50 brush=255", "DrawPath M 0,50 L 0,0 stroke", "DrawPath M 100,0 L 100,50 L 0,50 stroke"}},
  };
  for (const Case& c : cases) {
    auto box = Shape<TGmTextBoxObject>({0, 0, 100, 50});
    box->SetBorderSides(c.Sides);
    std::vector<std::string> calls = Calls(*box);
    // Drops the pen and brush state that follows the figure. The 7 is the length of " stroke", so
    // that word itself stays.
    for (std::string& call : calls)
      if (call.find(" stroke") != std::string::npos) call = call.substr(0, call.find(" stroke") + 7);
    EXPECT_EQ(calls, c.Figures) << int(c.Sides);
  }
}

TEST_F(PageObjects, TextBoxWrapsInsideItsPaddingAndAligns) {
  auto box = Shape<TGmTextBoxObject>({0, 0, 200, 100});
  box->SetFont(font_);
  box->SetBorderSides(TGmTextBoxObject::bsAll);
  // The padding is set in inches. Ten pixels on either side leave 180 of the 200 for text, or 30
  // characters of 6 pixels, so the 59 characters below cannot fit on one line.
  box->SetTextPadding(ConvertValue(gmPixels, gmInches, 10));
  box->SetAlignment(TGmTextBoxObject::taRight);
  box->SetText("um dois tres quatro cinco seis sete oito nove dez onze doze");
  std::vector<std::string> calls = Calls(*box);
  EXPECT_NE(box->WrappedText().find("\r\n"), std::string::npos);
  // The recording canvas measures 6 pixels a character: right-aligned lines end at 190.
  size_t lines = 0;
  for (const std::string& call : calls) {
    // The border and fill calls are passed over; the line's x starts after the 8 characters of
    // "TextOut ".
    if (call.rfind("TextOut ", 0) != 0) continue;
    ++lines;
    int x = std::stoi(call.substr(8));
    size_t open = call.find('"'), close = call.find('"', open + 1);
    // The count between the quotes times the character width is the width of the line. A line of
    // 20 characters is 120 wide and so has to start at 70.
    EXPECT_EQ(x + int(close - open - 1) * TRecordingDC::kCharWidth, 190) << call;
  }
  // Without this the loop above would also pass for a box that drew no text.
  EXPECT_GE(lines, 2u);
}

TEST_F(PageObjects, TextBoxRecordIsWrittenByTheKeyTable) {
  auto box = std::make_unique<TGmTextBoxObject>(table_);
  box->SetFont(font_);
  box->SetBounds(gmInches, {1, 1, 2, 2});
  box->SetText("Oi");
  box->SetAlignment(TGmTextBoxObject::taCenter);
  box->SetBorderSides(TGmTextBoxObject::bsAll);
  // An extended value takes 10 bytes in a record, so a rectangle of four takes 40 and a point of
  // two takes 20.
  const std::string zeroRect(40, '\0');
  // The 12 after the kind is the number of entries from ID to BO, so a key added to the record
  // must raise it. The comparison is byte by byte, which fixes the order of the keys as well as
  // their values.
  const std::string record =
      I32(gmTextBox) + I32(12) + IntEntry("ID", gmTextBox) + IntEntry("UI", -1) + test::BoolEntry("SC", true) +
      TextEntry("T", "Oi") + test::Name("CR") + test::U16(256) + I32(40) + zeroRect + test::Name("XY") +
      test::U16(256) + I32(20) + kExtOne + kExtOne + IntEntry("F", 0) + test::Name("XY2") + test::U16(256) + I32(20) +
      kExtTwo + kExtTwo + test::DoubleEntry("TP", 0) + test::DoubleEntry("TH", 0) + IntEntry("TA", 2) +
      IntEntry("BO", 15);
  TMemoryStream out;
  box->SaveToStream(out);
  EXPECT_EQ(out.ToString(), record);

  TMemoryStream in(record);
  auto read = ReadGmObject(in, table_);
  auto* readBox = dynamic_cast<TGmTextBoxObject*>(read.get());
  ASSERT_NE(readBox, nullptr);
  EXPECT_EQ(readBox->Bounds(), (TGmExtRect{1, 1, 2, 2}));
  // The record holds the font's index 0, which leads back to the same entry and not to an equal
  // copy.
  EXPECT_EQ(readBox->Font(), font_);
  EXPECT_EQ(readBox->Alignment, TGmTextBoxObject::taCenter);
  // Neither WB nor CT is in the record, so these two come from the defaults.
  EXPECT_TRUE(readBox->WordBreak);
  EXPECT_TRUE(readBox->ClipText);
}

// A box without a font writes its "F" (-1) after its optional keys and
// before its sides, where a box with one writes it beside its text.
TEST_F(PageObjects, ATextBoxWithoutAFontWritesItsFontBeforeItsSides) {
  TGmTextBoxObject box(table_);
  box.SetBounds(gmInches, {1, 1, 2, 2});
  box.SetText("Oi");
  // Off its default, so that the record has an optional key and the place of "F" after it can be
  // seen.
  box.WordBreak = false;
  const std::string record =
      I32(gmTextBox) + I32(12) + IntEntry("ID", gmTextBox) + IntEntry("UI", -1) + test::BoolEntry("SC", true) +
      TextEntry("T", "Oi") + test::Name("CR") + test::U16(256) + I32(40) + std::string(40, '\0') + test::Name("XY") +
      test::U16(256) + I32(20) + kExtOne + kExtOne + test::Name("XY2") + test::U16(256) + I32(20) + kExtTwo + kExtTwo +
      test::DoubleEntry("TP", 0) + test::DoubleEntry("TH", 0) + test::BoolEntry("WB", false) + IntEntry("F", -1) +
      IntEntry("BO", 0);
  TMemoryStream out;
  box.SaveToStream(out);
  EXPECT_EQ(out.ToString(), record);
}

TEST_F(PageObjects, TextBoxWritesOptionalKeysOnlyOffTheirDefaults) {
  // Each case moves one property at most off its default and names the key that must then appear;
  // the first moves none.
  struct Case {
    std::function<void(TGmTextBoxObject&)> Set;
    std::vector<std::string> Present;
  } cases[] = {
      {[](TGmTextBoxObject&) {}, {}},
      {[](TGmTextBoxObject& b) { b.Alignment = 1; }, {"TA"}},
      {[](TGmTextBoxObject& b) { b.VertAlignment = 2; }, {"VA"}},
      {[](TGmTextBoxObject& b) { b.ClipText = false; }, {"CT"}},
      {[](TGmTextBoxObject& b) { b.WordBreak = false; }, {"WB"}},
  };
  for (const Case& c : cases) {
    TGmTextBoxObject box(table_);
    c.Set(box);
    TGmValueList list;
    box.SaveToValueList(list);
    // The fallback 7 tells a missing key from a stored one: the font and the sides are written
    // even when there is no font and no side.
    EXPECT_EQ(list.GetInteger("F", 7), -1);
    EXPECT_EQ(list.GetInteger("BO", 7), 0);
    for (const char* key : {"TA", "VA", "CT", "WB"}) {
      bool expected = std::find(c.Present.begin(), c.Present.end(), key) != c.Present.end();
      EXPECT_EQ(!list.GetValue(key).IsEmpty(), expected) << key;
    }
    // A key that was left out must come back as the default, so the box read has to equal the one
    // written in each case.
    auto read = RoundTrip(box);
    auto& readBox = static_cast<TGmTextBoxObject&>(*read);
    EXPECT_EQ(readBox.Alignment, box.Alignment);
    EXPECT_EQ(readBox.VertAlignment, box.VertAlignment);
    EXPECT_EQ(readBox.ClipText, box.ClipText);
    EXPECT_EQ(readBox.WordBreak, box.WordBreak);
  }
}

TEST_F(PageObjects, RecordsRoundTripEveryKind) {
  auto arc = Shape<TGmArcShape>({0, 0, 96, 96});
  // The two points differ, so that reading one into the other's place would fail.
  arc->SetPoint3(gmInches, {1, 1});
  arc->SetPoint4(gmInches, {2, 2});
  arc->UserData = 42;
  arc->Selectable = false;
  auto read = RoundTrip(*arc);
  auto& readArc = static_cast<TGmArcShape&>(*read);
  EXPECT_EQ(readArc.Point4(gmInches), (TGmExtPoint{2, 2}));
  EXPECT_EQ(readArc.Point3(gmInches), (TGmExtPoint{1, 1}));
  EXPECT_EQ(readArc.Pen(), pen_);
  EXPECT_EQ(readArc.Brush(), brush_);
  EXPECT_EQ(readArc.UserData, 42);
  EXPECT_FALSE(readArc.Selectable);

  TGmClipRoundRectObject clip(table_);
  // Halves and quarters are exact in binary, so the values read back can be compared for equality.
  clip.ClipRect = {0.5L, 1, 2, 3};
  clip.CornerSize = {0.25L, 0.25L};
  auto readClip = RoundTrip(clip);
  EXPECT_EQ(static_cast<TGmClipRoundRectObject&>(*readClip).ClipRect, clip.ClipRect);
  EXPECT_EQ(static_cast<TGmClipRoundRectObject&>(*readClip).CornerSize, clip.CornerSize);

  TGmPolygonObject empty(table_);
  TGmValueList list;
  empty.SaveToValueList(list);
  // A polygon without points still writes its count, and with -1 as the fallback a missing count
  // would fail. No point entry and no pen index go with it.
  EXPECT_EQ(list.GetInteger("SZ", -1), 0);
  EXPECT_TRUE(list.GetValue("XY0").IsEmpty());
  EXPECT_TRUE(list.GetValue("P").IsEmpty());

  for (int32_t kind = 0; kind < 20; ++kind) {
    auto object = CreateGmObject(kind, table_);
    ASSERT_NE(object, nullptr);
    // The maker table is indexed by kind, so this catches a maker standing in the wrong place.
    EXPECT_EQ(object->ObjectID(), kind);
    EXPECT_EQ(RoundTrip(*object)->ObjectID(), kind);
  }
  EXPECT_EQ(CreateGmObject(20, table_), nullptr);
  EXPECT_EQ(CreateGmObject(-1, table_), nullptr);
}

TEST_F(PageObjects, RecordsWithBadReferencesOrCountsAreRefused) {
  // The table has one pen and one brush, so index 0 is the valid one and P 5 and B 1 point past
  // the end. SZ 1000 promises points that the bag does not hold, and the last bag has a 5-byte
  // text where a point belongs.
  struct Case {
    std::string Bag;
  } cases[] = {
      {I32(1) + IntEntry("P", 5)},
      {I32(1) + IntEntry("B", 1)},
      {I32(1) + IntEntry("SZ", 1000)},
      {I32(2) + IntEntry("SZ", 1) + TextEntry("XY0", "short")},
  };
  for (const Case& c : cases) {
    TMemoryStream in(I32(gmPolygon) + c.Bag);
    EXPECT_THROW(ReadGmObject(in, table_), Exception);
  }
  // Kind 77 does not exist and is followed by a line with an empty bag. The second read finds that
  // line only if the first consumed the unknown record to its last byte.
  TMemoryStream unknown(I32(77) + I32(1) + IntEntry("UI", 1) + I32(gmLine) + I32(0));
  EXPECT_EQ(ReadGmObject(unknown, table_), nullptr);
  EXPECT_EQ(ReadGmObject(unknown, table_)->ObjectID(), gmLine);
}

TEST_F(PageObjects, EditableResourcesAreCopiedOnWrite) {
  auto rectangle = Shape<TGmRectangleShape>({0, 0, 10, 10});
  int changes = 0;
  rectangle->OnChange = [&](TGmBaseObject&) { ++changes; };
  // Asking for the editable pen changes nothing yet: the object keeps the shared pen until Changed
  // is called on the copy.
  rectangle->EditablePen();
  EXPECT_EQ(rectangle->Pen(), pen_);
  EXPECT_EQ(changes, 0);

  TGmPen& copy = rectangle->EditablePen();
  copy.Width = 8;
  // Puts the altered copy into the table and gives it to the rectangle, with one report to
  // OnChange.
  copy.Changed();
  EXPECT_NE(rectangle->Pen(), pen_);
  EXPECT_EQ(rectangle->Pen()->Width, 8);
  EXPECT_EQ(pen_->Width, 1);  // the shared pen is never changed in place
  EXPECT_EQ(changes, 1);
  // The shared pen had two references, the fixture's and the rectangle's. The rectangle gave its
  // own up for the new pen, so each pen is left with one.
  EXPECT_EQ(table_.Pens.ReferenceCounts(), (std::vector<int32_t>{1, 1}));

  TGmBrush blue;
  blue.Color = 0xFF0000;
  // The brush is a local variable that is not in the table, so the table makes an entry of its own
  // and the rectangle points to that.
  rectangle->SetBrush(&blue);
  EXPECT_EQ(rectangle->Brush()->Color, 0xFF0000);
  EXPECT_NE(rectangle->Brush(), &blue);
  EXPECT_EQ(table_.Brushes.ReferenceCounts(), (std::vector<int32_t>{1, 1}));

  TGmTextObject text(table_);
  text.SetFont(table_.Fonts.AddOrFind(*font_));
  TGmFont bold = *font_;
  bold.Style = TGmFont::fsBold;
  text.SetFont(&bold);
  EXPECT_EQ(text.Font()->Style, TGmFont::fsBold);
  // SetAngle takes effect without a call to Changed, unlike the pen's width set as a field above.
  text.EditableFont().SetAngle(30);
  EXPECT_EQ(text.Font()->Angle, 30);
}

TEST_F(PageObjects, OffsetMovesPositionsButNotCornerSizes) {
  auto round = Shape<TGmRoundRectShape>({0, 0, 96, 96});
  // For a rounded rectangle the third point is a size and not a position, so the offset must leave
  // it alone.
  round->SetPoint3(gmInches, {0.25L, 0.25L});
  round->OffsetObject(gmPixels, 96, 48);
  EXPECT_EQ(round->Bounds(), (TGmExtRect{1, 0.5L, 2, 1.5L}));
  EXPECT_EQ(round->Point3(gmInches), (TGmExtPoint{0.25L, 0.25L}));

  auto pie = Shape<TGmPieShape>({0, 0, 96, 96});
  // For a pie points 3 and 4 are positions and move with the bounds: 1,0 becomes 2,1.
  pie->SetPoint3(gmInches, {1, 0});
  pie->SetPoint4(gmInches, {0, 1});
  pie->OffsetObject(gmInches, 1, 1);
  EXPECT_EQ(pie->Point3(gmInches), (TGmExtPoint{2, 1}));
  EXPECT_EQ(pie->Point4(gmInches), (TGmExtPoint{1, 2}));

  TGmTextObject text(table_);
  text.SetBounds(gmInches, {1, 1, 5, 5});
  text.OffsetObject(gmInches, 1, 2);
  // A text moves by its left and top; the right and bottom of 5 stay where they were.
  EXPECT_EQ(text.Bounds(), (TGmExtRect{2, 3, 5, 5}));

  TGmPolylineObject poly(table_);
  poly.SetPoints(gmInches, {{0, 0}, {1, 1}});
  // 25.4 millimeters are one inch, so each x grows by 1.
  poly.OffsetObject(gmMillimeters, 25.4L, 0);
  EXPECT_EQ(poly.GetPoints(gmInches), (TGmPolyPoints{{1, 0}, {2, 1}}));
}

TEST_F(PageObjects, BoundsCornersOfShapesAndLines) {
  TPoint corners[4];
  auto line = Shape<TGmLineObject>({10, 10, 20, 30});
  line->GetBoundsCorners(kScreen, corners);
  // A line's corners lie 3 pixels outside its ends, 10 - 3 = 7 and 20 + 3 = 23, which gives even a
  // level line some area to be hit.
  EXPECT_EQ(corners[0], (TPoint{7, 7}));
  EXPECT_EQ(corners[3], (TPoint{23, 33}));
  auto rectangle = Shape<TGmRectangleShape>({10, 10, 20, 30});
  rectangle->GetBoundsCorners(kScreen, corners);
  // The order of corners is top left, top right, bottom left, bottom right, so 0 and 3 are
  // opposite each other.
  EXPECT_EQ(corners[1], (TPoint{20, 10}));
  EXPECT_EQ(corners[2], (TPoint{10, 30}));
}

TEST_F(PageObjects, GraphicObjectsShareTheirPictureAndDrawNothingWithout) {
  TGmGraphicObject graphic(table_);
  graphic.SetBounds(gmPixels, {0, 0, 20, 10});
  EXPECT_TRUE(Calls(graphic).empty());
  TBitmap bitmap;
  auto pixels = std::make_unique<TCairoDC>(2, 1);
  bitmap.SetPixels(std::move(pixels));
  graphic.SetGraphic(bitmap);
  ASSERT_NE(graphic.Graphic(), nullptr);
  EXPECT_EQ(table_.Graphics.Count(), 1);
  EXPECT_FALSE(Calls(graphic).empty());
  auto read = RoundTrip(graphic);
  // The record refers to the picture's entry in the table, so the object read back has the very
  // same picture.
  EXPECT_EQ(static_cast<TGmGraphicObject&>(*read).Graphic(), graphic.Graphic());
  EXPECT_EQ(static_cast<TGmGraphicObject&>(*read).CopyMode, 0xCC0020);
}

TEST_F(PageObjects, DrawOnCairoAsTheReference) {
  TCairoDC dc(220, 140);
  TCanvas canvas(&dc);
  TGmPen thick;
  thick.Width = 12;
  thick.Color = 0x800000;
  thick.Style = TGmPen::psDash;
  auto ellipse = Shape<TGmEllipseShape>({10, 10, 110, 60});
  auto round = Shape<TGmRoundRectShape>({120, 10, 210, 60});
  round->SetPoint3(gmPixels, {20, 20});
  // Replaces the thin pen that Shape set, so that a thick dashed outline is in the picture too.
  round->SetPen(table_.Pens.AddOrFind(thick));
  auto pie = Shape<TGmPieShape>({10, 70, 70, 130});
  pie->SetPoint3(gmPixels, {70, 100});
  pie->SetPoint4(gmPixels, {40, 70});
  auto box = Shape<TGmTextBoxObject>({80, 70, 210, 130});
  box->SetFont(font_);
  box->SetBorderSides(TGmTextBoxObject::bsLeft | TGmTextBoxObject::bsTop | TGmTextBoxObject::bsBottom);
  box->SetText(std::string("Relatório de vendas por região"_w));
  // The element type is written out because the four pointers have different types, from which a
  // braced list could not deduce one.
  for (TGmBaseObject* object : std::initializer_list<TGmBaseObject*>{ellipse.get(), round.get(), pie.get(), box.get()})
    object->Draw(canvas, kScreen);
  test::ExpectReferencePicture(dc, "page-objects");
}

}  // namespace
}  // namespace kuv
