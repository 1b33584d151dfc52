// The export of page lists as PDF: a hand-built page against its fixture,
// then what each kind of drawing becomes (fonts, clips, pens, hatches,
// pictures, forms), the title, empty lists and the per-page callback.
#include "reports/rendering/pdf/pdf_export.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/core/exception.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/graphics/metafile.h"
#include "platform/text/cp1252.h"
#include "reports/rendering/pages/gm_canvas.h"
#include "reports/rendering/pages/gm_path_objects.h"
#include "reports/rendering/pdf/pdf_fonts.h"
#include "reports/rendering/pdf/pdf_page_mapper.h"

namespace kuv {
namespace {

// Initialized before the tests run, so the font mapping is fixed before a test measures a face.
const bool kPdfFontsPinned = test::PinTestFonts();

// The callback is left empty, which ExportPdf accepts by testing it before each call.
std::string Export(TGmPageList& list, const std::string& title = "") {
  TMemoryStream out;
  ExportPdf(list, title, out, {});
  return out.ToString();
}

std::string Inflate(std::string_view bytes) {
  // The bytes are inflated in pieces of up to 16384. The loop goes on while zlib reports Z_OK.
  // Complete data ends it with Z_STREAM_END, while damaged or cut data ends it with an error code
  // that fails the expectation after the loop. The const_cast only satisfies the type of next_in,
  // since inflate reads its input without changing it.
  z_stream z{};
  inflateInit(&z);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = uInt(bytes.size());
  std::string out;
  char buffer[16384];
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  inflateEnd(&z);
  EXPECT_EQ(status, Z_STREAM_END);
  return out;
}

// Every stream's dictionary and its bytes, deflated ones inflated.
std::vector<std::pair<std::string, std::string>> Streams(const std::string& pdf) {
  std::vector<std::pair<std::string, std::string>> streams;
  for (size_t at = pdf.find(">>\nstream\n"); at != std::string::npos; at = pdf.find(">>\nstream\n", at + 1)) {
    // The dictionary begins after the nearest " obj\n" before the stream keyword, and the 5 skips
    // that marker itself.
    const size_t open = pdf.rfind(" obj\n", at) + 5;
    std::string dictionary = pdf.substr(open, at - open);
    // The stream is cut by its /Length and not by a search for its end, because binary data may
    // hold any bytes. stoul stops at the first character that is no digit.
    const size_t length = std::stoul(dictionary.substr(dictionary.find("/Length ") + 8));
    // The 10 skips the closing brackets, the stream keyword and their two line breaks.
    std::string bytes = pdf.substr(at + 10, length);
    if (dictionary.find("/FlateDecode") != std::string::npos) bytes = Inflate(bytes);
    streams.emplace_back(dictionary, bytes);
  }
  return streams;
}

// The inflated content of every stream without a /Type: the pages'.
std::string Contents(const std::string& pdf) {
  std::string all;
  for (const auto& [dictionary, bytes] : Streams(pdf))
    if (dictionary.find("/Type") == std::string::npos) all += bytes;
  return all;
}

// The characters each text shows, a line per TJ array: the strings without
// the numbers that move their glyphs.
std::string ShownTexts(const std::string& content) {
  std::string shown;
  for (size_t at = content.find("Tm ["); at != std::string::npos; at = content.find("Tm [", at)) {
    const size_t end = content.find("] TJ", at);
    bool inside = false;
    for (size_t i = at + 4; i < end; ++i) {
      // An escaped character is taken as text before the parentheses are looked at, so it can't
      // open or close a string: (A\)) 20 (B) shows as A)B.
      if (inside && content[i] == '\\') shown += content[++i];
      else if (content[i] == '(' || content[i] == ')') inside = content[i] == '(';
      else if (inside) shown += content[i];
    }
    shown += '\n';
    // The next search starts at the end of this array, so each array is read once.
    at = end;
  }
  return shown;
}

// Fills the given image with 16 by 8 pixels, red on the left and blue on the right, and returns
// the bytes it saves as. The same image is drawn later, so a test can compare the embedded stream
// with these bytes.
std::string JpegBytes(TJpegImage& jpeg) {
  auto pixels = std::make_unique<TCairoDC>(16, 8);
  pixels->State().Brush = {clRed, false};
  pixels->FillRect({0, 0, 16, 8});
  pixels->State().Brush = {TColor(0xFF0000), false};  // blue
  pixels->FillRect({8, 0, 16, 8});
  jpeg.SetPixels(std::move(pixels));
  TMemoryStream bytes;
  jpeg.SaveToStream(bytes);
  return bytes.ToString();
}

// Text, line, text box and a JPEG picture, on one A4 page.
void BuildPage(TGmPageList& list, TJpegImage& jpeg) {
  // The canvas needs a page to draw on, so callers add one to the list first.
  TGmCanvas& canvas = list.Canvas();
  canvas.Font = ArialFont(12);
  // The accented letter, the dash and the euro sign reach the canvas as the single bytes F3, 96
  // and 80, which the content test looks for.
  canvas.TextOut(std::string("Relatório de vendas – €"_w), gmMillimeters, 20, 20);
  canvas.Pen.Width = 2;
  canvas.Line(gmMillimeters, 20, 30, 190, 30);
  canvas.Font = ArialFont(10);
  // Bold makes this a second font beside the regular one above, so the page refers to both F1 and
  // F2.
  canvas.Font.Bold = true;
  canvas.TextBox(std::string("Uma caixa de texto com bordas e quebra de linha automática"_w), gmMillimeters, 20, 40, 80, 60);
  canvas.Draw(jpeg, gmMillimeters, 120, 40, 160, 60);
}

std::string FixturePath() { return std::string(KUV_PDF_TESTDATA) + "/page_list.pdf"; }

TEST(PdfExport, AHandBuiltPageGivesTheFixtureByteForByte) {
  TGmPageList list;
  list.NewPage();
  TJpegImage jpeg;
  JpegBytes(jpeg);
  BuildPage(list, jpeg);
  const std::string pdf = Export(list, std::string("Relatório"_w));
  // With the variable set, the fixture is written before it is read back, so the comparison below
  // then matches what was just exported. The temporary stream closes at the end of this statement,
  // which puts all bytes in the file before the next line opens it.
  if (std::getenv("KUV_WRITE_REFERENCES")) std::ofstream(FixturePath(), std::ios::binary) << pdf;
  std::ifstream file(FixturePath(), std::ios::binary);
  std::stringstream fixture;
  fixture << file.rdbuf();
  EXPECT_EQ(pdf, fixture.str()) << "checked once with qpdf --check and by eye; KUV_WRITE_REFERENCES=1 rewrites it";
  // The first export unloaded the page, so this also shows that an exported list can be exported
  // again with the same result.
  EXPECT_EQ(Export(list, std::string("Relatório"_w)), pdf) << "equal pages, equal bytes";
}

TEST(PdfExport, PageObjectsBecomeTextLinesBoxesAndPictures) {
  TGmPageList list;
  list.NewPage();
  TJpegImage jpeg;
  const std::string jpegBytes = JpegBytes(jpeg);
  BuildPage(list, jpeg);
  const std::string pdf = Export(list);
  const std::string content = Contents(pdf);
  // The page's drawing units are 720 to the inch, so 12 points come to 120 units.
  EXPECT_NE(content.find("/F1 120 Tf"), std::string::npos) << "12 points in tenths of a point";
  EXPECT_NE(ShownTexts(content).find("Relat\xF3rio de vendas \x96 \x80\n"), std::string::npos)
      << "cp1252 bytes unchanged";
  EXPECT_NE(content.find("/F2 100 Tf"), std::string::npos) << content;
  EXPECT_NE(content.find(" l S\n"), std::string::npos) << "the line";
  EXPECT_NE(ShownTexts(content).find("Uma caixa de texto com bordas e \n"), std::string::npos) << "wrapped lines";
  EXPECT_NE(pdf.find("/BaseFont /Arial,Bold"), std::string::npos);
  EXPECT_EQ(pdf.find("/FontFile"), std::string::npos) << "fonts are referenced, not embedded";
  // One and the same stream has to meet all three conditions: the JPEG filter, the unchanged bytes
  // and the picture's size.
  bool passedThrough = false;
  for (const auto& [dictionary, bytes] : Streams(pdf))
    passedThrough |= dictionary.find("/DCTDecode") != std::string::npos && bytes == jpegBytes &&
                     dictionary.find("/Width 16 /Height 8") != std::string::npos;
  EXPECT_TRUE(passedThrough) << "the JPEG file as it is";
  // A creation date or a file identifier could differ between runs and break the byte-for-byte
  // comparison with the fixture.
  EXPECT_EQ(pdf.find("/CreationDate"), std::string::npos);
  EXPECT_EQ(pdf.find("/ID"), std::string::npos);
}

// Where each character of a text's TJ array starts, in thousandths of the
// font size from the text's origin, from the face's widths and the numbers.
std::vector<double> GlyphStarts(const std::string& content, const TPdfFaceMetrics& face) {
  // The list starts with the origin, and each character appends the start of the one after it. A
  // text of n characters therefore gives n + 1 entries, the last being the end of the text.
  std::vector<double> starts{0};
  // Only the first TJ array of the content is read, so the page should hold a single text.
  const size_t at = content.find("Tm ["), end = content.find("] TJ");
  for (size_t i = at + 4; i < end;) {
    if (content[i] == '(') {
      for (++i; content[i] != ')'; ++i) {
        if (content[i] == '\\') ++i;
        // The width table begins at character 32, hence the offset. The cast keeps bytes above 7F
        // from turning into negative indexes.
        starts.push_back(starts.back() + face.Widths[static_cast<unsigned char>(content[i]) - 32]);
      }
      ++i;
    } else {
      size_t used = 0;
      // A number in a TJ array is subtracted from the position, so it shifts the start of the next
      // character, the latest entry. After an A of width 667, the number 74 puts the next
      // character at 593.
      starts.back() -= std::stod(content.substr(i), &used);
      // stod reports how many characters it consumed, leading blanks included, so the scan
      // continues right behind the number.
      i += used;
    }
  }
  return starts;
}

// The replay draws a text from a whole screen pixel with the face's hinted
// advances, each kerned with the next character; the PDF puts the text and
// every character there, whatever the face's own widths say.
TEST(PdfExport, TextsStartOnTheScreensPixelsWithTheReplaysAdvances) {
  TGmPageList list;
  list.NewPage();
  const std::string text = "AVATAR Tj 1,50";
  list.Canvas().Font = ArialFont(12);
  // At 96 pixels to the inch the text falls on pixel 97 after rounding. A pixel is 7.5 page units,
  // which gives the 727.5 expected below, where the unrounded position would give 727.2.
  list.Canvas().TextOut(text, gmInches, 1.01, 1);  // 96.96 screen pixels from the left
  const std::string content = Contents(Export(list));
  EXPECT_NE(content.find("/F1 120 Tf 1 0 0 -1 727.5 "), std::string::npos) << "at 97 screen pixels\n" << content;
  // One pixel is enough, as this device only measures characters and nothing is drawn on it.
  TCairoDC replay(1, 1);
  replay.State().Font.Name = "Arial";
  replay.State().Font.Points = 12;
  const std::vector<int> widths = replay.CharacterWidths(text);
  ASSERT_EQ(widths.size(), text.size());
  // Measured alone, the A has no following character to be kerned with. Its wider advance shows
  // that the kerning is really part of the widths compared below.
  EXPECT_LT(widths[0], replay.CharacterWidths("A")[0]) << "the A kerned before the V";
  const std::vector<double> starts = GlyphStarts(content, MeasureFace("Arial", false, false));
  ASSERT_EQ(starts.size(), text.size() + 1);
  double screen = 0;
  // The loop compares the starts of the second to the last character. Where the last character
  // ends is left out, since no further glyph depends on it.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    screen += widths[i];
    // 120 page pixels of size; 7.5 page pixels to a screen pixel.
    EXPECT_NEAR(starts[i + 1] * 120 / 1000, screen * 7.5, 0.05) << "after " << text.substr(0, i + 1);
  }
}

TEST(PdfExport, FontsCarryTheMeasuredFacesWidthsAndStyleNames) {
  const struct {
    const char* Name;
    bool Bold, Italic;
    const char* Base;
  } cases[] = {{"Arial", false, false, "Arial"},
               {"Arial", true, false, "Arial,Bold"},
               {"Times New Roman", false, true, "TimesNewRoman,Italic"},
               {"Courier New", true, true, "CourierNew,BoldItalic"}};
  // Blanks are dropped from the name, and bold comes before italic after a single comma.
  for (const auto& c : cases) EXPECT_EQ(PdfBaseFont(c.Name, c.Bold, c.Italic), c.Base);
  // The test fonts map Arial to Liberation Sans: "A" is 1366 of 2048 units.
  const TPdfFaceMetrics arial = MeasureFace("Arial", false, false);
  // 1366 * 1000 / 2048 is 666.99, which rounds to 667.
  EXPECT_EQ(arial.Widths['A' - 32], 667);
  EXPECT_EQ(arial.Widths[' ' - 32], 278);
  EXPECT_EQ(arial.Widths[0x80 - 32], 556) << "the euro sign through Windows-1252";
  EXPECT_GT(arial.Ascent, 800);
  // The descent is measured from the baseline with up as positive, so it is negative for a face
  // that reaches below it.
  EXPECT_LT(arial.Descent, 0);
  const TPdfFaceMetrics courier = MeasureFace("Courier New", false, false);
  // The narrowest and the widest letters share one width only when the pitch is fixed, which the
  // first flag bit must then report as well.
  EXPECT_EQ(courier.Widths['i' - 32], courier.Widths['W' - 32]) << "fixed pitch";
  EXPECT_TRUE(courier.Flags & 1);
  EXPECT_TRUE(MeasureFace("Times New Roman", false, true).Flags & 64) << "italic";
}

TEST(PdfExport, TheTitleIsLiteralAsciiOrUtf16WithAByteOrderMark) {
  EXPECT_EQ(PdfTextString("Clientes por UF"), "(Clientes por UF)");
  EXPECT_EQ(PdfTextString(""), "()");
  // The expected string holds zero bytes, so it is built with an explicit length, less the
  // terminator. Parentheses are escaped byte by byte after the conversion: the opening one is a
  // zero byte, a backslash and the parenthesis.
  static const char kUtf16[] = "(\xFE\xFF\0P\0r\0e\0\xE7\0o\0 \0\\(\x20\xAC\0\\))";
  EXPECT_EQ(PdfTextString("Pre\xE7o (\x80)"), std::string(kUtf16, sizeof kUtf16 - 1));
  TGmPageList list;
  list.NewPage();
  // The info dictionary is the third object ExportPdf reserves, so the title is looked for under
  // number 3.
  EXPECT_NE(Export(list, "Vendas").find("3 0 obj\n<< /Title (Vendas) >>"), std::string::npos);
}

TEST(PdfExport, ClipsOpenAndCloseInsideSaveAndRestore) {
  TGmPageList list;
  list.NewPage();
  TGmPage& page = list.Page(1);
  auto clip = std::make_unique<TGmClipRectObject>(list.Resources);
  // The rectangle is in inches. At 720 units to the inch, 1 and 2 become the 720 and 1440 in the
  // path expected below.
  clip->ClipRect = {1, 1, 2, 2};
  page.AddObject(std::move(clip));
  list.Canvas().TextOut("clipped", gmInches, 1, 1);
  // The removal is itself an object on the page, so its place between the text and the line
  // decides what is clipped.
  page.AddObject(std::make_unique<TGmRemoveClipObject>(list.Resources));
  list.Canvas().Line(gmInches, 0, 3, 4, 3);
  const std::string content = Contents(Export(list));
  const size_t opened = content.find("q 720 720 m 1440 720 l 1440 1440 l 720 1440 l h W* n");
  const size_t text = content.find("] TJ");
  // The search starts at the text, so a restore that comes before it isn't taken for the end of
  // the clip.
  const size_t closed = content.find("Q\n", text);
  const size_t line = content.find(" l S\n");
  ASSERT_NE(opened, std::string::npos) << content;
  EXPECT_LT(opened, text);
  EXPECT_LT(closed, line) << "removing the clip restores before the line";
}

TEST(PdfExport, TextClippedByItsOwnRectangleOnlyWhenItIsNotDegenerate) {
  // The first three rectangles have no width or height and must leave the text unclipped. The last
  // one, 2 inches wide and 1 high, must clip it.
  const struct {
    TGmExtRect Clip;
    bool Clipped;
  } cases[] = {{{-1, -1, -1, -1}, false}, {{0, 0, 0, 0}, false}, {{2, 2, 2, 2}, false}, {{1, 1, 3, 2}, true}};
  for (const auto& c : cases) {
    TGmPageList list;
  list.NewPage();
    list.NewPage();
    list.Canvas().TextOutEx(&c.Clip, "texto", gmInches, 0, 1, 1);
    const std::string content = Contents(Export(list));
    // A text's own clip is looked for as a rectangle operator, unlike the path that a clip object
    // on the page gives.
    EXPECT_EQ(content.find(" re W n") != std::string::npos, c.Clipped) << c.Clip.Left << " " << content;
  }
}

TEST(PdfExport, TurnedTextRunsAlongItsAngleAndUnderlinesFollowIt) {
  TGmPageList list;
  list.NewPage();
  TGmCanvas& canvas = list.Canvas();
  canvas.Font.Underline = true;
  canvas.TextOutEx(nullptr, "subindo", gmInches, 90, 1, 2);
  const std::string content = Contents(Export(list));
  // Page coordinates run downwards, so upright text has the matrix 1 0 0 -1. Turned by 90 degrees,
  // its baseline points up the page and the matrix becomes 0 -1 -1 0.
  EXPECT_NE(content.find(" 0 -1 -1 0 "), std::string::npos) << "turned a quarter to the left\n" << content;
  const size_t text = content.find("] TJ ET\n");
  ASSERT_NE(text, std::string::npos);
  EXPECT_EQ(ShownTexts(content), "subindo\n");
  // The filled shape is searched for after the text, where the underline is expected.
  EXPECT_NE(content.find(" h f\n", text), std::string::npos) << "the underline, a filled band";
}

TEST(PdfExport, PensStrokeInQuarterPointsWithADashPerStyleAndClearOnesDrawNothing) {
  // Widths are in quarter points and a point is 10 page units, so 4 gives 10 and 8 gives 20. Dash
  // lengths follow the pen: with a width of 20, a dash is three widths on and one off, 60 and 20,
  // and a dot is one on and one off.
  const struct {
    TPenStyle Style;
    int Width;
    TColor Color;
    const char* Expected;  // nullptr: no line at all
  } cases[] = {{TPenStyle::psSolid, 4, clBlack, "10 w 2 J 0 j [] 0 d"},
               {TPenStyle::psDash, 8, clBlack, "20 w 2 J 0 j [60 20 ] 0 d"},
               {TPenStyle::psDot, 8, clBlack, "20 w 2 J 0 j [20 20 ] 0 d"},
               {TPenStyle::psClear, 4, clBlack, nullptr},
               {TPenStyle::psSolid, 4, clNone, nullptr}};
  for (const auto& c : cases) {
    TGmPageList list;
  list.NewPage();
    list.NewPage();
    TGmCanvas& canvas = list.Canvas();
    canvas.Pen.Style = c.Style;
    canvas.Pen.Width = c.Width;  // quarter points once in the page's pen
    canvas.Pen.Color = c.Color;
    canvas.Line(gmInches, 1, 1, 2, 1);
    const std::string content = Contents(Export(list));
    // A clear style and a missing color must both suppress the stroke operator itself, not just
    // make the line invisible.
    if (c.Expected) EXPECT_NE(content.find(c.Expected), std::string::npos) << content;
    else EXPECT_EQ(content.find(" S\n"), std::string::npos) << content;
  }
}

TEST(PdfExport, HatchedBrushesFillWithATilingPattern) {
  TGmPageList list;
  list.NewPage();
  TGmCanvas& canvas = list.Canvas();
  canvas.Brush = {clRed, TBrushStyle::bsSolid};
  int32_t lastIndex = 0;
  canvas.TextBoxEx("", 0, lastIndex, gmInches, 0, 0, 0, 1, 1, 2, 2);  // no sides: the box is filled
  // The cast is to a reference, so it throws if the last object is no solid shape, and the test
  // fails here instead of going on with a wrong object.
  TGmBrush& brush = dynamic_cast<TGmSolidShape&>(*canvas.LastObject).EditableBrush();
  brush.Style = 6;  // cross
  // The style was assigned directly to the brush's field, so the change is announced before the
  // export.
  brush.Changed();
  const std::string pdf = Export(list);
  EXPECT_NE(Contents(pdf).find("/Pattern cs /P1 scn"), std::string::npos) << Contents(pdf);
  bool pattern = false;
  // The pattern's own stream has to stroke in red, as the page content merely selects the pattern
  // by name.
  for (const auto& [dictionary, bytes] : Streams(pdf))
    pattern |= dictionary.find("/PatternType 1") != std::string::npos && bytes.find("1 0 0 RG") != std::string::npos;
  EXPECT_TRUE(pattern) << "a red cross hatch";
}

TEST(PdfExport, BitmapsAreDeflatedRgbAndVectorPicturesReplayAsForms) {
  TGmPageList list;
  list.NewPage();
  TBitmap bitmap;
  // Three pixels in two rows make 18 bytes of RGB, with no padding at the end of a row. The
  // expected string needs its explicit length because it starts with a zero byte.
  auto pixels = std::make_unique<TCairoDC>(3, 2);
  pixels->State().Brush = {TColor(0x00FF00), false};  // lime
  pixels->FillRect({0, 0, 3, 2});
  bitmap.SetPixels(std::move(pixels));
  list.Canvas().Draw(bitmap, gmInches, 1, 1, 2, 2);
  TMetafile metafile;
  metafile.SetSize(100, 100);
  {
    // The recorder lives in its own block, so it is gone before the metafile is drawn on the page.
    auto recorder = metafile.NewCanvas();
    recorder->MoveTo(0, 0);
    recorder->LineTo(100, 100);
  }
  list.Canvas().Draw(metafile, gmInches, 3, 3, 4, 4);
  bool rgb = false, form = false;
  for (const auto& [dictionary, bytes] : Streams(Export(list))) {
    rgb |= dictionary.find("/Width 3 /Height 2 /ColorSpace /DeviceRGB") != std::string::npos &&
           bytes == std::string("\0\xFF\0\0\xFF\0\0\xFF\0\0\xFF\0\0\xFF\0\0\xFF\0", 18);
    // Inches 3 and 4 are 2160 and 2880 page units. The diagonal recorded from 0 to 100 fills the
    // picture, so it must run from one corner of that square to the other.
    form |= dictionary.find("/Subtype /Form /BBox [2160 2160 2880 2880]") != std::string::npos &&
            bytes.find("2160 2160 m 2880 2880 l S") != std::string::npos;
  }
  EXPECT_TRUE(rgb);
  EXPECT_TRUE(form) << "the line replayed onto the picture's place";
}

TEST(PdfExport, EachPageKeepsItsSizeAndAnEmptyListGivesOneBlankPage) {
  TGmPageList list;
  list.NewPage();
  list.NewPage().SetOrientation(TGmOrientation::gmLandscape);
  const std::string pdf = Export(list);
  // A4 is 210 by 297 mm, and 210 / 25.4 * 72 is 595.2756. The landscape page has the two numbers
  // exchanged, so each page must carry its own box.
  EXPECT_NE(pdf.find("/MediaBox [0 0 595.2756 841.8898]"), std::string::npos);
  EXPECT_NE(pdf.find("/MediaBox [0 0 841.8898 595.2756]"), std::string::npos) << "the landscape page";
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
  TGmPageList empty;
  // The list is emptied first, so the export has to take its path for a list without pages.
  empty.Clear(true);
  const std::string blank = Export(empty);
  EXPECT_NE(blank.find("/Count 1"), std::string::npos);
  // The blank after Page keeps the page tree, whose type is /Pages, from matching.
  EXPECT_NE(blank.find("/Type /Page "), std::string::npos);
}

TEST(PdfExport, TheCallbackRunsOncePerPageAndItsErrorStopsTheExport) {
  TGmPageList list;
  list.NewPage();
  list.NewPage();
  list.NewPage();
  int32_t calls = 0;
  TMemoryStream out;
  ExportPdf(list, "", out, [&] { ++calls; });
  EXPECT_EQ(calls, 3);
  calls = 0;
  TMemoryStream stopped;
  EXPECT_THROW(ExportPdf(list, "", stopped, [&] {
                 // The first call throws, so a count of 1 shows that the exception left the page
                 // loop and no second page was reported.
                 if (++calls == 1) throw Exception("stop");
               }),
               Exception);
  EXPECT_EQ(calls, 1);
}

TEST(PdfExport, JpegFramesAreReadFromTheirMarkerOrRefused) {
  // A baseline frame header: the marker FF C0, a length of 11, 8 bits per sample, height 0020,
  // width 0040 and 3 components, thus 64 by 32. The length is given explicitly because the bytes
  // include zeros.
  const std::string sof = std::string("\xFF\xC0\x00\x0B\x08\x00\x20\x00\x40\x03", 10) + std::string(7, '\0');
  // C4 lies among the frame marker codes but introduces Huffman tables, so it has to be skipped by
  // its length. The truncated case keeps 8 bytes of the header and ends in the middle of the
  // width. In the last JPEG case the length is 4096, far more than the bytes that follow.
  const struct {
    std::string Bytes;
    int32_t Width;  // 0: refused
  } cases[] = {
      {std::string("\xFF\xD8", 2) + sof, 64},
      {std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00", 8) + sof, 64},  // after an application marker
      {std::string("\xFF\xD8\xFF", 3) + sof, 64},                       // a fill byte
      {std::string("\xFF\xD8\xFF\xC4\x00\x04\x00\x00", 8) + sof, 64},  // tables are no frame
      {std::string("\xFF\xD8", 2) + sof.substr(0, 8), 0},               // truncated
      {std::string("\xFF\xD8\xFF\xE0\x10\x00", 6), 0},                  // a length past the end
      {"\x89PNG", 0},
  };
  for (const auto& c : cases) {
    auto frame = ReadJpegFrame(c.Bytes);
    // No frame counts as width 0, so the refused cases go through the same comparison.
    EXPECT_EQ(frame ? frame->Width : 0, c.Width);
    if (frame) {
      EXPECT_EQ(frame->Height, 32);
      EXPECT_EQ(frame->Components, 3);
    }
  }
}

}  // namespace
}  // namespace kuv
