/*
 * Rebuilds a page list from a stream of tagged value bags, read strictly in the order they were
 * written: paper, resources, header, footer, margins, then pages. Nothing is looked up by
 * position, so one read too many or too few shifts all that follows. The paper must be set before
 * the pages are read, since each page starts from the list's size and orientation. The list is
 * emptied first, so an exception leaves it partly filled rather than as it was.
 */
#include "reports/rendering/pages/gm_page_section_reader.h"

#include "platform/core/exception.h"
#include "reports/rendering/pages/gm_paper_sizes.h"
#include "reports/rendering/pages/gm_pen.h"
#include "server/common/streams/kuv_stream.h"

namespace kuv {

namespace {

// A page entry holds at least its count or its tag bag's count.
constexpr int64_t kMinPageEntry = 4;

void ReadBag(TStream& stream, TGmValueList& bag) {
  if (!bag.LoadFromStream(stream)) throw Exception("Page section is truncated");
}

// The bag's pen is applied to a scratch canvas, which yields the plain pen state that the frames
// and margins take.
TPenState ReadPen(TStream& stream) {
  TGmValueList bag;
  ReadBag(stream, bag);
  TGmPen pen;
  pen.LoadFromValueList(bag);
  TCanvas canvas;
  pen.ApplyTo(canvas, 72 * 4);  // a quarter point as a pixel: the width as written
  return canvas.Pen;
}

TCanvasFont ReadFont(TStream& stream) {
  TGmValueList bag;
  ReadBag(stream, bag);
  TGmFont font;
  font.LoadFromValueList(bag);
  TCanvas canvas;
  font.ApplyTo(canvas);
  return canvas.Font;
}

}  // namespace

// Takes eight bags: a text bag and a font bag for each of three captions, then the frame's own bag
// and its pen.
void TGmPageSectionReader::ReadHeaderFooter(TStream& stream, TGmHeaderFooter& frame) {
  for (TGmHeaderFooterCaption* caption : {&frame.CaptionLeft, &frame.CaptionCenter, &frame.CaptionRight}) {
    TGmValueList bag;
    ReadBag(stream, bag);
    caption->SetCaption(bag.GetString("T", ""));
    caption->SetFont(ReadFont(stream));
  }
  TGmValueList bag;
  ReadBag(stream, bag);
  frame.SetVisible(bag.GetBoolean("VS", false));
  frame.SetShowLine(bag.GetBoolean("SL", true));
  frame.Height.SetAsInches(bag.GetExtended("HT", 0));
  frame.Pen = ReadPen(stream);
}

void TGmPageSectionReader::ReadMargins(TStream& stream, TGmMargins& margins) {
  TGmValueList bag;
  ReadBag(stream, bag);
  // Without "MV" the margins keep their present values, while an absent "CLM" turns clipping off.
  margins.SetFromRect(bag.GetExtRect("MV", margins.AsExtRect()));
  margins.SetClipMargins(bag.GetBoolean("CLM", false));
  margins.SetPen(ReadPen(stream));
}

void TGmPageSectionReader::ReadPages(TStream& stream, TGmPageList& list, int32_t count, bool counted) {
  TkuvStream in(stream);
  for (int32_t i = 0; i < count; ++i) {
    auto page = std::make_unique<TGmPage>(list);
    page->Orientation = list.Orientation();
    page->Width = list.PageWidth();
    page->Height = list.PageHeight();
    // Only counted sections store a size before each page; otherwise -1 marks it as unknown and
    // the end check is skipped.
    int64_t size = counted ? in.ReadInteger() : -1;
    if (size < -1 || size > stream.GetSize() - stream.Position())
      throw Exception("Invalid page size: " + std::to_string(size));
    int64_t end = stream.Position() + size;
    // A size of zero means no record follows, so the page stays blank with the list's paper size.
    if (size != 0) page->LoadFromStream(stream);
    if (counted && stream.Position() != end) throw Exception("Page record does not fill its size");
    list.AppendLoadedPage(std::move(page));
  }
}

void TGmPageSectionReader::Read(TStream& stream, TGmPageList& list) {
  list.Clear(true, true);
  TGmValueList bag;
  ReadBag(stream, bag);
  TGmOrientation orientation = bag.GetInteger("O", 0) == 1 ? TGmOrientation::gmLandscape
                                                            : TGmOrientation::gmPortrait;
  list.SetPaper(PaperSizeOfName(bag.GetString("PS", "A4")), orientation, bag.GetExtended("PW", list.PageWidth()),
                bag.GetExtended("PH", list.PageHeight()));
  int32_t pageCount = bag.GetInteger("NP", 0);
  bool counted = bag.GetBoolean("HM", false);
  list.Resources.LoadFromStream(stream);
  ReadHeaderFooter(stream, list.Header);
  ReadHeaderFooter(stream, list.Footer);
  ReadMargins(stream, list.Margins);
  // Checked before any page is created: with 40 bytes left, at most 10 pages are accepted.
  if (pageCount < 0 || pageCount > (stream.GetSize() - stream.Position()) / kMinPageEntry)
    throw Exception("Invalid page count: " + std::to_string(pageCount));
  ReadPages(stream, list, pageCount, counted);
}

}  // namespace kuv
