/*
 * Tests the page list from building pages through saving, reading back and drawing. The format
 * tests assemble the expected section by hand from tagged records and compare it byte for byte
 * with what the list writes, while the round-trip tests pass written bytes to the section reader
 * and examine the second list. Drawing is checked through a device that records its calls as text,
 * so their order and wording can be compared. The remaining tests cover page numbering, events,
 * object order, paper sizes, areas, caption macros and margin texts.
 */
#include <gtest/gtest.h>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/graphics/recording_dc.h"
#include "reports/rendering/pages/gm_canvas.h"
#include "reports/rendering/pages/gm_page_raster.h"
#include "reports/rendering/pages/gm_page_section_reader.h"
#include "reports/rendering/pages/gm_paper_sizes.h"
#include "reports/rendering/pages/record_bytes_for_tests.h"

namespace kuv {
namespace {

using test::BoolEntry;
using test::DoubleEntry;
using test::I32;
using test::IntEntry;
using test::kExtOne;
using test::kExtTwo;
using test::kExtZero;
using test::TextEntry;

// The call runs as a side effect of initialising the constant, ahead of the tests.
const bool kPageListFontsPinned = test::PinTestFonts();

// 0.5 as a 10-byte extended value.
const std::string kExtHalf("\0\0\0\0\0\0\0\x80\xFE\x3F", 10);

// The entry is the name, a 16-bit 256, the byte count and the bytes. A point of two extended
// values has a count of 20, a rectangle of four has 40.
std::string RawEntry(const std::string& name, const std::string& bytes) {
  return test::Name(name) + test::U16(256) + I32(int32_t(bytes.size())) + bytes;
}

// The count is not checked against the entries, so whoever adds an entry to a record below must
// raise it by hand.
std::string Bag(int32_t count, const std::string& entries) { return I32(count) + entries; }

std::string FontRecord(TColor color, int32_t size) {
  return Bag(6, IntEntry("CL", int32_t(color)) + TextEntry("ST", "") + DoubleEntry("FA", 0) + IntEntry("SZ", size) +
                    IntEntry("CS", 1) + TextEntry("FN", "Arial"));
}

std::string PenRecord(TColor color, int32_t style) {
  return Bag(4, IntEntry("CL", int32_t(color)) + IntEntry("SZ", 1) + IntEntry("ST", style) + IntEntry("PM", 4));
}

// Divided in long double and rounded once to double, because the bytes are compared exactly and a
// division in double could end in a different last bit.
const double kA4Width = double(210.0L / 25.4L), kA4Height = double(297.0L / 25.4L);

// The section of one A4 page holding a text at (1, 2) inches and a line
// from (1, 1) to (2, 2) inches, as the tables of the format give it.
std::string OnePageSection(bool pageStore) {
  std::string list = Bag(7, DoubleEntry("V", 2.96) + IntEntry("O", 0) + TextEntry("PS", "A4") +
                                DoubleEntry("PW", kA4Width) + DoubleEntry("PH", kA4Height) + IntEntry("NP", 1) +
                                BoolEntry("HM", pageStore));
  std::string resources = I32(1) + Bag(2, IntEntry("CL", int32_t(clWhite)) + IntEntry("ST", 1)) +  // brushes
                          I32(1) + FontRecord(clWindowText, 10) +                                    // fonts
                          I32(1) + PenRecord(clBlack, 0) +                                           // pens
                          I32(0) + I32(0);                                                           // pictures, memos
  std::string frame;
  // Captions carry their fonts in place, at 12 points; the resource table holds just the 10-point
  // font of the canvas.
  for (int i = 0; i < 3; ++i) frame += Bag(1, TextEntry("T", "")) + FontRecord(clWindowText, 12);
  frame += Bag(3, BoolEntry("VS", false) + BoolEntry("SL", true) + DoubleEntry("HT", 0)) + PenRecord(clBlack, 0);
  // Pen style 2 is the dotted line that margins have by default, with half an inch on each side.
  std::string margins = Bag(2, RawEntry("MV", kExtHalf + kExtHalf + kExtHalf + kExtHalf) + BoolEntry("CLM", false)) +
                        PenRecord(clSilver, 2);
  // "SH" and "SF" are missing because both flags are true, which the format expresses by leaving
  // them out. That makes nine entries, with -1 for the absent rich text.
  std::string page = Bag(9, RawEntry("XY", kExtZero + kExtZero) + IntEntry("M", -1) +
                                RawEntry("MV", kExtZero + kExtZero + kExtZero + kExtZero) + BoolEntry("C_WRT", false) +
                                IntEntry("O", 0) + DoubleEntry("PW", kA4Width) + DoubleEntry("PH", kA4Height) +
                                IntEntry("NO", 2) + BoolEntry("AG", false));
  // The 32-bit number ahead of each bag is the object's kind, 0 for the text and 1 for the line.
  std::string text = I32(0) + Bag(9, IntEntry("ID", 0) + IntEntry("UI", -1) + BoolEntry("SC", true) +
                                         IntEntry("P", 0) + IntEntry("B", 0) + TextEntry("T", "Total") +
                                         RawEntry("CR", kExtZero + kExtZero + kExtZero + kExtZero) +
                                         RawEntry("XY", kExtOne + kExtTwo) + IntEntry("F", 0));
  std::string line = I32(1) + Bag(5, IntEntry("ID", 1) + IntEntry("UI", -1) + BoolEntry("SC", true) +
                                         IntEntry("P", 0) + RawEntry("XY", kExtOne + kExtOne + kExtTwo + kExtTwo));
  std::string record = page + text + line;
  // The untouched header and footer have equal records, so one frame serves for both. The modes
  // differ just in the "HM" flag and in the byte count ahead of the page record.
  return list + resources + frame + frame + margins + (pageStore ? I32(int32_t(record.size())) : "") + record;
}

// Must stay in step with OnePageSection, which spells out the bytes of these two objects.
void FillOnePage(TGmPageList& list) {
  list.NewPage();
  list.Canvas().TextOut("Total", gmInches, 1, 2);
  list.Canvas().Line(gmInches, 1, 1, 2, 2);
}

// Not a mere look at the list: in page-store mode saving stores the filled pages, and their
// objects leave memory.
std::string Written(TGmPageList& list) {
  TMemoryStream out;
  list.SaveToStream(out);
  return out.ToString();
}

TEST(GmPageList, OnePageSectionMatchesTheFormatInBothModes) {
  for (bool pageStore : {false, true}) {
    // Each mode gets a new list, as the mode is set before the first page exists.
    TGmPageList list;
    list.SetPageStoreMode(pageStore);
    FillOnePage(list);
    EXPECT_EQ(Written(list), OnePageSection(pageStore)) << "page store " << pageStore;
  }
}

TEST(GmPageList, PageStoreCountsStoredPagesAndGivesAnEmptyPageALoneZero) {
  for (bool pageStore : {true, false}) {
    TGmPageList list;
    list.SetPageStoreMode(pageStore);
    FillOnePage(list);
    list.NewPage();
    list.Canvas().TextOut("Dois", gmInches, 1, 1);
    list.NewPage();
    // Page 1 was stored when page 2 was added, and page 2 when page 3 was. Page 3 has no objects,
    // so saving does not store it.
    std::string bytes = Written(list);
    // The page section ends with the pages; the last page of a store is a lone 0.
    TMemoryStream in(bytes);
    TGmPageList read;
    TGmPageSectionReader::Read(in, read);
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read.Page(1).ObjectCount(), 2);
    EXPECT_EQ(read.Page(2).ObjectCount(), 1);
    EXPECT_EQ(read.Page(3).ObjectCount(), 0);
    if (pageStore) {
      EXPECT_EQ(bytes.substr(bytes.size() - 4), I32(0));
      // The list that was written is meant here, not the one read back.
      EXPECT_EQ(list.Page(1).ObjectCount(), 0) << "stored pages leave memory";
    } else {
      EXPECT_NE(bytes.substr(bytes.size() - 4), I32(0)) << "no counts without a store";
    }
  }
}

TEST(GmPageList, StoredPageRefusesChangesAndDrawsAsBefore) {
  TGmPageList list;
  list.SetPageStoreMode(true);
  FillOnePage(list);
  list.Header.SetVisible(true);
  // Both macros are filled in at drawing time, so the caption reads 1/1 now and 1/2 once a second
  // page exists.
  list.Header.CaptionLeft.SetCaption("{PAGE}/{NUMPAGES}");
  auto draw = [&] {
    TRecordingDC dc;
    TCanvas canvas(&dc);
    list.Page(1).DrawPage(canvas, 96, 96);
    return dc.Calls();
  };
  std::vector<std::string> before = draw();
  // Adding the page is what stores page 1, so the next draw has to bring it back from its record.
  list.NewPage();
  list.Canvas().TextOut("Dois", gmInches, 1, 1);
  EXPECT_TRUE(list.Page(1).Stored());
  std::vector<std::string> after = draw();
  EXPECT_EQ(after.size(), before.size());
  // Only the page count of the caption changed.
  EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 2),
            std::vector<std::string>(before.begin(), before.begin() + 2));
  EXPECT_TRUE(list.Page(1).Loaded());
  EXPECT_EQ(list.PageStore().Position(), list.PageStore().GetSize()) << "later pages append after all records";
  // Unloaded, a stored page lets its objects go and draws the same again;
  // the page being written, never stored, keeps its objects.
  list.Page(1).Unload();
  EXPECT_FALSE(list.Page(1).Loaded());
  EXPECT_EQ(list.Page(1).ObjectCount(), 0);
  EXPECT_EQ(draw(), after);
  list.Page(2).Unload();
  EXPECT_EQ(list.Page(2).ObjectCount(), 1);
  // The canvas writes to the current page, so the stored page must be current for the refusal to
  // show.
  list.SetCurrentPage(1);
  EXPECT_THROW(list.Canvas().TextOut("x", gmInches, 0, 0), Exception);
  EXPECT_THROW(list.Page(1).SetPageSize(1, 1), Exception);
  // The written section still carries the stored records.
  TMemoryStream in(Written(list));
  TGmPageList read;
  TGmPageSectionReader::Read(in, read);
  EXPECT_EQ(read.Page(1).ObjectCount(), 2);
}

TEST(GmPageList, ClearEmptiesThePageStore) {
  TGmPageList list;
  list.SetPageStoreMode(true);
  FillOnePage(list);
  list.NewPage();
  EXPECT_GT(list.PageStore().GetSize(), 0);
  list.Clear();
  // Clear adds a first page, but an empty page is never stored, so the fresh store remains at size
  // 0.
  EXPECT_EQ(list.PageStore().GetSize(), 0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.CurrentPage(), 1);
}

TEST(GmPageList, ReaderGivesBackObjectsResourcesAndPages) {
  TGmPageList list;
  list.SetPaperSize(TGmPaperSize::Letter);
  FillOnePage(list);
  // A second font size, so that the table must end up with two fonts while the pen is still a
  // single one.
  list.Canvas().Font.Points = 14;
  list.Canvas().TextBox("Caixa de texto", gmInches, 1, 3, 4, 0);
  // The hex escape ends before the r, which is not a hex digit, so the accented letter is one
  // byte.
  list.Header.CaptionCenter.SetCaption("Relat\xF3rio");
  list.Header.SetVisible(true);
  list.Margins.Left.SetAsMm(15);
  list.Margins.SetClipMargins(true);
  TGmPage& second = list.NewPage();
  // Just this page gets a false flag, so reading covers both the written "SH" entry and its
  // absence on page 1.
  second.ShowHeader = false;
  second.PageMark = true;
  list.SetOrientation(TGmOrientation::gmLandscape);
  TMemoryStream in(Written(list));
  TGmPageList read;
  TGmPageSectionReader::Read(in, read);
  EXPECT_EQ(read.PaperSize(), TGmPaperSize::Letter);
  EXPECT_EQ(read.Orientation(), TGmOrientation::gmLandscape);
  // Letter is 8.5 by 11 inches, and landscape makes the longer side the width.
  EXPECT_DOUBLE_EQ(double(read.PageWidth()), 11);
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(read.Resources.Fonts.Count(), 2);
  EXPECT_EQ(read.Resources.Pens.Count(), 1);
  ASSERT_EQ(read.Page(1).ObjectCount(), 3);
  // A cast to a reference throws on another kind of object, so a wrong kind fails the test here.
  auto& box = dynamic_cast<TGmTextBoxObject&>(read.Page(1).Object(2));
  EXPECT_EQ(box.Text(), "Caixa de texto");
  EXPECT_EQ(box.Font()->Size, 14);
  EXPECT_EQ(dynamic_cast<TGmTextObject&>(read.Page(1).Object(0)).Text(), "Total");
  EXPECT_TRUE(read.Page(1).ShowHeader);
  EXPECT_FALSE(read.Page(2).ShowHeader);
  EXPECT_TRUE(read.Page(2).ShowFooter);
  EXPECT_TRUE(read.Page(2).PageMark);
  EXPECT_EQ(read.Header.CaptionCenter.Caption(), "Relat\xF3rio");
  EXPECT_TRUE(read.Header.Visible);
  // The margin goes from millimetres to inches and back, so an exact match cannot be expected.
  EXPECT_NEAR(double(read.Margins.Left.AsUnit(gmMillimeters)), 15, 1e-9);
  EXPECT_TRUE(read.Margins.ClipMargins());
  EXPECT_EQ(read.Margins.Pen().Style, TPenStyle::psDot);
}

TEST(GmPageList, ReaderDropsUnknownObjectsAndRefusesTruncatedSections) {
  std::string section = OnePageSection(false);
  // The text's kind 0 becomes 99: its tag bag is read and dropped.
  std::string unknown = section;
  // The page's own bag also has nine entries but begins with "XY", so adding the name "ID" makes
  // the search find the text object.
  size_t text = unknown.find(I32(0) + I32(9) + test::Name("ID"));
  ASSERT_NE(text, std::string::npos);
  unknown.replace(text, 4, I32(99));
  TMemoryStream in(unknown);
  TGmPageList read;
  TGmPageSectionReader::Read(in, read);
  // The line after the unknown object must still be read, which shows that the reader consumed the
  // dropped bag in full.
  ASSERT_EQ(read.Page(1).ObjectCount(), 1);
  EXPECT_EQ(read.Page(1).Object(0).ObjectID(), gmLine);
  // Cuts at every seventh byte, starting with the empty stream, and each must raise instead of
  // giving a partial list.
  for (size_t cut = 0; cut < section.size(); cut += 7) {
    TMemoryStream truncated(section.substr(0, cut));
    TGmPageList list;
    EXPECT_THROW(TGmPageSectionReader::Read(truncated, list), Exception) << "cut at " << cut;
  }
  std::string counted = OnePageSection(true);
  // The page record and what follows are equally long in both sections. Taking that length from
  // the end of the counted one gives the start of its record, and the byte count sits in the four
  // bytes before it.
  size_t count = counted.size() - (section.size() - section.find(I32(9) + RawEntry("XY", kExtZero + kExtZero))) - 4;
  counted.replace(count, 4, I32(1 << 30));
  TMemoryStream huge(counted);
  TGmPageList list;
  // The count now promises 1073741824 bytes, far more than the stream holds.
  EXPECT_THROW(TGmPageSectionReader::Read(huge, list), Exception);
}

TEST(GmPageList, PagesAreNumberedFromOneAndCurrentPageMovesOnlyInside) {
  TGmPageList list;
  int changing = 0, changed = 0, newPages = 0;
  list.OnPageChanging = [&] { ++changing; };
  list.OnPageChanged = [&] { ++changed; };
  list.OnNewPage = [&] { ++newPages; };
  list.NewPage();
  list.NewPage();
  EXPECT_EQ(list.CurrentPage(), 2);
  EXPECT_EQ(newPages, 2);
  // Adding the two pages has already fired the page events, so counting starts again.
  changing = changed = 0;
  // 0 and 3 lie outside the two pages and 2 is current already, so none of them may fire an event.
  for (int32_t n : {0, 3, 2}) list.SetCurrentPage(n);
  EXPECT_EQ(changing + changed, 0);
  list.SetCurrentPage(1);
  EXPECT_EQ(list.CurrentPage(), 1);
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(changed, 1);
  EXPECT_THROW(list.Page(3), Exception);
  // The index is 0-based while page numbers start at 1, so 0 puts the page at number 1.
  TGmPage& inserted = list.InsertPage(0);
  EXPECT_EQ(&list.Page(1), &inserted);
  // The current page moves to the end of the list, not to the inserted page.
  EXPECT_EQ(list.CurrentPage(), 3);
}

TEST(GmPageList, UpdatesHoldBackTheirEvents) {
  TGmPageList list;
  int change = 0, pages = 0, frames = 0, margins = 0, pageChanged = 0;
  list.OnChange = [&] { ++change; };
  list.OnPagesChange = [&] { ++pages; };
  list.OnHeaderFooterChange = [&] { ++frames; };
  list.OnMarginsChange = [&] { ++margins; };
  list.OnPageChanged = [&] { ++pageChanged; };
  list.NewPage();
  list.BeginUpdate();
  // Reset inside the update, since the first NewPage ran before it and fired its events at once.
  change = pages = pageChanged = 0;
  list.NewPage();
  list.Header.CaptionLeft.SetCaption("a");
  list.Margins.Top.SetAsMm(3);
  list.EndUpdate();
  // The caption, margin and current page did change, but their events are dropped for good;
  // EndUpdate reports just the list and its pages.
  EXPECT_EQ(frames + margins + pageChanged, 0);
  EXPECT_EQ(change, 1);
  EXPECT_EQ(pages, 1);
  list.EndUpdate();  // never below 0
  EXPECT_EQ(change, 1);
  list.Header.CaptionLeft.SetCaption("b");
  list.Margins.Top.SetAsMm(4);
  // One and not two: the change made during the update is not delivered late.
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(margins, 1);
}

TEST(GmPageList, ReorderMovesWithinTheCurrentPage) {
  struct TCase {
    int32_t how, from;
    std::vector<std::string> order;
  };
  // Forward from the last place and backward from the first leave the order as it is, which covers
  // clamping at both ends.
  const TCase cases[] = {
      {gmToEnd, 0, {"b", "c", "a"}},  {gmForward, 0, {"b", "a", "c"}}, {gmForward, 2, {"a", "b", "c"}},
      {gmBackward, 0, {"a", "b", "c"}}, {gmBackward, 2, {"a", "c", "b"}}, {gmToStart, 2, {"c", "a", "b"}},
  };
  for (const TCase& c : cases) {
    TGmPageList list;
    list.NewPage();
    // The texts share one position, so nothing but their order tells them apart.
    for (const char* name : {"a", "b", "c"}) list.Canvas().TextOut(name, gmInches, 0, 0);
    list.ReorderObject(list.Page(1).Object(c.from), c.how);
    std::vector<std::string> order;
    for (int32_t i = 0; i < 3; ++i) order.push_back(dynamic_cast<TGmTextObject&>(list.Page(1).Object(i)).Text());
    EXPECT_EQ(order, c.order) << "how " << c.how << " from " << c.from;
  }
  TGmPageList list;
  list.NewPage();
  list.Canvas().TextOut("only", gmInches, 0, 0);
  // The page owns the object through a pointer, so the reference stays good after NewPage as long
  // as page-store mode is off.
  TGmBaseObject& first = *list.Canvas().LastObject;
  list.NewPage();
  list.ReorderObject(first, gmToStart);  // not on the current page: nothing
  EXPECT_EQ(list.Page(1).ObjectCount(), 1);
}

TEST(GmPageList, PaperTableOrientationAndCustomSizes) {
  struct TCase {
    TGmPaperSize size;
    double widthMm, heightMm;
  };
  for (const TCase& c : {TCase{TGmPaperSize::A4, 210, 297}, TCase{TGmPaperSize::A5, 148.5, 210},
                         TCase{TGmPaperSize::A6, 105, 148}, TCase{TGmPaperSize::Letter, 215.9, 279.4}}) {
    // A new list starts with A4, so the A4 case checks the initial size: SetPaperSize returns
    // early for an unchanged size.
    TGmPageList list;
    list.NewPage();
    list.SetPaperSize(c.size);
    EXPECT_NEAR(double(list.Page(1).PageSize(gmMillimeters).X), c.widthMm, 1e-9) << PaperSizeName(c.size);
    EXPECT_NEAR(double(list.Page(1).PageSize(gmMillimeters).Y), c.heightMm, 1e-9) << PaperSizeName(c.size);
  }
  TGmPageList list;
  list.NewPage();
  int orientationEvents = 0;
  list.OnOrientationChanged = [&] { ++orientationEvents; };
  list.SetOrientation(TGmOrientation::gmLandscape);
  EXPECT_NEAR(double(list.PageWidth() * 25.4L), 297, 1e-9);
  EXPECT_NEAR(double(list.PageHeight() * 25.4L), 210, 1e-9);
  EXPECT_NEAR(double(list.NewPage().Width * 25.4L), 297, 1e-9) << "new pages take the list's orientation";
  // The event belongs to the list as a whole, so turning the pages and adding one more gives a
  // single event.
  EXPECT_EQ(orientationEvents, 1);
  // The sides are taken as given, without swapping them for landscape: 100 mm wide and 50 mm high.
  list.SetCustomPageSize(gmMillimeters, 100, 50);
  EXPECT_EQ(list.PaperSize(), TGmPaperSize::Custom);
  EXPECT_NEAR(double(list.Page(1).Height * 25.4L), 50, 1e-9);
  TGmPageList empty;
  // There is no first page to take the new size from, so the call raises.
  EXPECT_THROW(empty.SetOrientation(TGmOrientation::gmLandscape), Exception);
  list.ApplyPrinterSettings();
  // 2481 dots at 300 per inch are 8.27 inches. The paper table's 210 mm would give about 2480.3,
  // so the tolerance tells the device's size from the table's.
  EXPECT_NEAR(double(list.PageWidth() * 300), 2481, 1e-6) << "the fixed device's paper";
}

TEST(GmPageList, AreasAndRelativeCoordinates) {
  TGmPageList list;
  list.NewPage();
  // Left, top, right and bottom are 10, 10, 20 and 30 mm, all different where they could be mixed
  // up on one axis.
  list.Margins.SetFromRect({10 / 25.4L, 10 / 25.4L, 20 / 25.4L, 30 / 25.4L});
  list.Header.Height.SetAsInches(1);
  list.Footer.Height.SetAsInches(0.5L);
  // The rectangle is copied out because the next area call overwrites the shared one.
  TGmExtRect body = list.BodyArea().AsExtRect();
  EXPECT_NEAR(double(body.Left * 25.4L), 10, 1e-9);
  EXPECT_NEAR(double(body.Top), 10 / 25.4 + 1, 1e-9);
  // A4 is 210 mm wide, less the right margin of 20.
  EXPECT_NEAR(double(body.Right * 25.4L), 190, 1e-9);
  EXPECT_NEAR(double(body.Bottom * 25.4L), 297 - 30 - 12.7, 1e-9);
  TGmExtRect footer = list.FooterArea().AsExtRect();
  // The footer begins where the body ends: 297 less the margin of 30 and the footer height of 12.7
  // gives 254.3 mm.
  EXPECT_NEAR(double(footer.Top * 25.4L), 297 - 30 - 12.7, 1e-9);
  EXPECT_NEAR(double(footer.Bottom * 25.4L), 267, 1e-9);
  TGmExtRect header = list.HeaderArea().AsExtRect();
  EXPECT_NEAR(double(header.Bottom), 10 / 25.4 + 1, 1e-9);
  list.Margins.UsePrinterMargins = true;
  EXPECT_NEAR(double(list.BodyArea().AsExtRect().Left), 65 / 300.0, 1e-9) << "the printer's margins";
  // Switched off again, so that the cases below measure from the user's margins of 10 mm.
  list.Margins.UsePrinterMargins = false;
  struct TCase {
    TGmCoordsRelative from;
    double xMm, yMm;
  };
  for (TCase c : {TCase{gmFromPage, 0, 0}, TCase{gmFromUserMargins, 10, 10}, TCase{gmFromHeaderLine, 10, 35.4},
                  TCase{gmFromPrinterMargins, 65 / 300.0 * 25.4, 50 / 300.0 * 25.4}}) {
    list.Canvas().CoordsRelativeTo = c.from;
    // Drawn at 0, 0, so the position of the object is the offset itself. From the header line that
    // is 10 mm down plus the 25.4 mm header, or 35.4.
    list.Canvas().TextOut("x", gmMillimeters, 0, 0);
    auto& text = dynamic_cast<TGmTextObject&>(*list.Canvas().LastObject);
    EXPECT_NEAR(double(text.Left(gmMillimeters)), c.xMm, 1e-9) << c.from;
    EXPECT_NEAR(double(text.Top(gmMillimeters)), c.yMm, 1e-9) << c.from;
  }
}

TEST(GmPageList, HeaderHeightAndCaptionMacros) {
  TGmPageList list;
  TCanvasFont font = list.Header.CaptionLeft.Font();
  font.Points = 10;
  list.Header.CaptionLeft.SetFont(font);
  font.Points = 14;
  font.Name = "Courier New";
  list.Header.CaptionCenter.SetFont(font);
  // The reference header has the 14-point Courier New font alone above its default size, so its
  // height is that font's.
  TGmHeader centreOnly;
  centreOnly.CaptionLeft.SetFont(font);
  font.Name = "Times New Roman";
  list.Header.CaptionRight.SetFont(font);
  // Centre and right are both 14 points. An equal size does not replace the earlier font, so the
  // height must match Courier New and not Times New Roman.
  EXPECT_EQ(list.Header.GetHeight(gmInches), centreOnly.GetHeight(gmInches)) << "a later caption wins only when larger";
  EXPECT_GT(list.Header.GetHeight(gmInches), 0);
  list.Header.SetHeight(gmMillimeters, 25.4L);
  // A height set explicitly takes the place of the one worked out from the fonts.
  EXPECT_EQ(list.Header.GetHeight(gmInches), 1);

  struct TCase {
    const char* caption;
    int32_t page;
    const char* drawn;
  };
  // A macro is replaced each time it occurs, and its name must be in capitals.
  for (TCase c : {TCase{"{PAGE} de {NUMPAGES}", 2, "2 de 5"}, TCase{"{PAGE}{PAGE}", 3, "33"},
                  TCase{"{page}", 1, "{page}"}}) {
    TGmPageList pages;
    for (int i = 0; i < 5; ++i) pages.NewPage();
    pages.Footer.SetVisible(true);
    pages.Footer.CaptionRight.SetCaption(c.caption);
    TRecordingDC dc;
    TCanvas canvas(&dc);
    pages.Page(c.page).DrawPage(canvas, 96, 96);
    // The two empty captions draw nothing, so there are just two calls.
    ASSERT_EQ(dc.Calls().size(), 2u) << c.caption;  // the caption, then the line
    EXPECT_NE(dc.Calls()[0].find(std::string("\"") + c.drawn + "\""), std::string::npos) << dc.Calls()[0];
    EXPECT_EQ(dc.Calls()[1].rfind("Line ", 0), 0u);
  }
}

TEST(GmPageList, RichTextIsDrawnInItsAreaBeforeTheObjects) {
  TGmPageList list;
  TGmPage& page = list.NewPage();
  list.Canvas().TextOut("depois", gmInches, 1, 3);
  TGmRichEdit memo;
  memo.Content = "{\\rtf1{\\fonttbl{\\f0\\fnil Arial;}}\\deflang1046\\pard\\f0\\fs24 Texto \\b rico\\plain\\par}";
  // The page points to the memo in the list's resource table, not to the local one, so it stays
  // valid for saving and drawing.
  page.RtfInfo().Memo = list.Resources.Memos.AddOrFind(memo);
  page.RtfInfo().Area.SetExtRect({1, 1, 4, 2});
  page.RtfInfo().WrapToArea = true;
  TMemoryStream in(Written(list));
  TGmPageList read;
  TGmPageSectionReader::Read(in, read);
  // The list read back must draw the same way, which shows that the memo index, area and text
  // survived saving.
  for (TGmPageList* pages : {&list, &read}) {
    TRecordingDC dc;
    TCanvas canvas(&dc);
    pages->Page(1).DrawPage(canvas, 96, 96);
    std::string calls;
    for (const std::string& call : dc.Calls()) calls += call + "\n";
    // The text is drawn in two runs, split where bold begins. The first is sought without its
    // closing quote because a blank follows the word.
    size_t plain = calls.find("\"Texto"), bold = calls.find("\"rico\""), after = calls.find("\"depois\"");
    ASSERT_NE(plain, std::string::npos) << calls;
    ASSERT_NE(bold, std::string::npos) << calls;
    EXPECT_LT(bold, after) << "the rich text comes before the objects";
    EXPECT_NE(calls.find(",bold", plain), std::string::npos) << calls;
  }
  auto picture = RasterizePage(list.Page(1), 96);
  int inked = 0;
  // The area from (1, 1) to (4, 2) inches covers pixels 96 to 384 across and 96 to 192 down at 96
  // per inch. The other text starts at 3 inches, row 288, so its ink is not counted.
  for (int y = 96; y < 192; ++y)
    for (int x = 96; x < 384; ++x) inked += picture->GetPixel(x, y) != clWhite;
  EXPECT_GT(inked, 100) << "ink inside the area";
}

TEST(GmPageList, DateAndTimeMacrosShowTheClockInTheirFormats) {
  SetNowForTests(ComposeDateTime(EncodeDate(2026, 3, 7), EncodeTime(9, 5, 30, 0)));
  TGmPageList list;
  list.NewPage();
  list.Header.SetVisible(true);
  // Without the line, the caption is the only call.
  list.Header.SetShowLine(false);
  list.Header.CaptionLeft.SetCaption("{TIME} {DATE}|{DATE}");
  TRecordingDC dc;
  TCanvas canvas(&dc);
  list.Page(1).DrawPage(canvas, 96, 96);
  // The clock is released before the checks, because a failing ASSERT leaves the test at once and
  // would keep the time fixed for later ones.
  SetNowForTests(std::nullopt);
  ASSERT_EQ(dc.Calls().size(), 1u);
  EXPECT_NE(dc.Calls()[0].find("\"09/05 07/03/2026|07/03/2026\""), std::string::npos) << dc.Calls()[0];
}

TEST(GmPageList, MarginValuesTextCarriesTwipsAndPens) {
  TGmPageList list;
  std::string text = list.Margins.MarginValuesText();
  EXPECT_EQ(text.rfind("720,720,720,720,", 0), 0u) << text;
  // The default half inch is 720 twips at 1440 per inch. Two pens follow, each as colour, width,
  // style and mode; 12632256 is silver.
  EXPECT_EQ(text, "720,720,720,720,12632256,1,2,4,12632256,1,2,4");
  list.Margins.Values.ValueMeasurement = gmMillimeters;
  EXPECT_FLOAT_EQ(list.Margins.Values.Left(), 12.7f);
  list.Margins.Values.SetTop(25.4f);
  // The value passes through a float, so the tolerance is wider than elsewhere.
  EXPECT_NEAR(double(list.Margins.Top.AsInches()), 1, 1e-6);
  TGmPageList other;
  // 1440 twips are 1 inch and 360 are 0.25. One pen is given in full, and the missing second one
  // keeps its former style.
  other.Margins.SetMarginValuesText("1440,720,0,360,255,3,0,4");
  EXPECT_EQ(other.Margins.Left.AsInches(), 1);
  EXPECT_EQ(other.Margins.Bottom.AsInches(), 0.25L);
  EXPECT_EQ(other.Margins.Pen().Color, TColor(255));
  EXPECT_EQ(other.Margins.Pen().Style, TPenStyle::psSolid);
  EXPECT_EQ(other.Margins.PrinterMarginPen().Style, TPenStyle::psDot) << "a pen only when it is there in full";
  // The first 16 characters are the four margins with their commas, followed here by two complete
  // pens.
  other.Margins.SetMarginValuesText(text.substr(0, 16) + "255,3,0,4,0,1,1,4");
  EXPECT_EQ(other.Margins.PrinterMarginPen().Style, TPenStyle::psDash);
  // These have too few values, a value that is no number, or an empty one between commas.
  for (const char* bad : {"", "1,2,3", "1,x,3,4", "1,,3,4"})
    EXPECT_THROW(other.Margins.SetMarginValuesText(bad), Exception) << bad;
}

}  // namespace
}  // namespace kuv
