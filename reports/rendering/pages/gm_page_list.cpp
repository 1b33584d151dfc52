/*
 * Keeps a report's pages in order, applies paper size and orientation to them, and writes
 * everything as one section. New objects go to the current page, and adding a page makes the last
 * one current. In page-store mode, adding a page or saving first moves the filled pages into a
 * temporary stream, from which their records are later copied into the section. Changes are
 * reported through Fire: while BeginUpdate is open the held events are dropped, and the outermost
 * EndUpdate reports once in their place.
 */
#include "reports/rendering/pages/gm_page_list.h"

#include <algorithm>

#include "platform/core/exception.h"
#include "reports/rendering/pages/gm_canvas.h"
#include "reports/rendering/pages/gm_paper_sizes.h"
#include "reports/rendering/pages/gm_pen.h"
#include "server/common/streams/buffered_temp_stream.h"
#include "server/common/streams/kuv_stream.h"

namespace kuv {

namespace {

constexpr int32_t kCopyChunk = 1 << 16;

// Copies through a buffer of kCopyChunk bytes that the caller keeps for all
// its copies: no page pays for a buffer of its own, nor for zeroing one.
void CopyBytes(TStream& from, TStream& to, int64_t count, char* buffer) {
  // A count of 150000 goes in parts of 65536, 65536 and 18928 bytes; a count of 0 copies nothing.
  while (count > 0) {
    int64_t part = std::min<int64_t>(count, kCopyChunk);
    from.ReadBuffer(buffer, part);
    to.WriteBuffer(buffer, part);
    count -= part;
  }
}

std::unique_ptr<TStream> NewPageStore() {
  return std::make_unique<TkuvBufferedTempStream>(TGmPageList::kPageStoreBuffer);
}

// The value-list record of a canvas pen or font, through the page's own kind (TGmPen, TGmFont).
template <typename TPageKind, typename TState>
void WriteStateRecord(TStream& stream, const TState& state) {
  // Going through the page's kind gives these records the same tags as the pens and fonts of the
  // resource table.
  TPageKind page;
  page.Assign(state);
  TGmValueList bag;
  page.SaveToValueList(bag);
  bag.SaveToStream(stream);
}

}  // namespace

TGmPageList::TGmPageList() : pageStore_(NewPageStore()) {
  canvas_ = std::make_unique<TGmCanvas>(*this);
  Header.OnChange = [this] { Fire(OnHeaderFooterChange); };
  Footer.OnChange = [this] { Fire(OnHeaderFooterChange); };
  Margins.OnChange = [this] { Fire(OnMarginsChange); };
  RefreshPaperSize();
}

// Defined here because the header only declares TGmCanvas, and destroying its unique_ptr needs the
// complete type.
TGmPageList::~TGmPageList() = default;

void TGmPageList::Fire(const std::function<void()>& event, bool heldByUpdate) const {
  // A held event is lost, not queued. Callers pass false for events that must get through an open
  // update, such as OnNewPage and OnClear.
  if (event && !(heldByUpdate && Updating())) event();
}

TGmPage& TGmPageList::Page(int32_t n) const {
  // An empty list has current page 0, so CurrentPageObject raises here too.
  if (n < 1 || n > Count()) throw Exception("List index out of bounds (" + std::to_string(n) + ")");
  return *pages_[size_t(n - 1)];
}

int32_t TGmPageList::PageNumberOf(const TGmPage& page) const {
  // The current page is the one asked for nearly always.
  if (currentPage_ >= 1 && currentPage_ <= Count() && pages_[size_t(currentPage_ - 1)].get() == &page)
    return currentPage_;
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i].get() == &page) return int32_t(i + 1);
  return 0;
}

void TGmPageList::RefreshPaperSize() {
  // A custom size has no entry to look up, so the width and height already set stay as they are.
  if (paperSize_ == TGmPaperSize::Custom) return;
  TGmExtPoint size = PaperSizeInches(paperSize_);
  bool landscape = orientation_ == TGmOrientation::gmLandscape;
  pageWidth_ = landscape ? size.Y : size.X;
  pageHeight_ = landscape ? size.X : size.Y;
}

void TGmPageList::BindPage(TGmPage& page) {
  page.OnChange = [this] { Changed(); };
  page.OnOrientationChange = [this] { Changed(); };
}

void TGmPageList::StoreFinishedPages() {
  if (!pageStoreMode_) return;
  // An empty page gets no record, so it can still take objects later.
  for (const auto& page : pages_)
    if (!page->Stored() && page->ObjectCount() > 0) page->Store(*pageStore_);
  // Store frees the objects, so the canvas must not keep a pointer to one of them.
  canvas_->LastObject = nullptr;
}

TGmPage& TGmPageList::InsertPage(int32_t index) {
  StoreFinishedPages();
  auto page = std::make_unique<TGmPage>(*this);
  page->Orientation = orientation_;
  RefreshPaperSize();
  // The size is set before BindPage, so preparing the new page does not reach OnChange.
  page->SetPageSize(pageWidth_, pageHeight_);
  BindPage(*page);
  TGmPage& added = *page;
  if (index < 0 || index >= Count()) pages_.push_back(std::move(page));
  else pages_.insert(pages_.begin() + index, std::move(page));
  Fire(OnPagesChange);
  Changed();
  // The last page becomes current wherever the new one went: inserting at 0 into two pages gives a
  // new page 1 and current page 3.
  SetCurrentPage(Count());
  Fire(OnNewPage, false);
  return added;
}

TGmPage& TGmPageList::AppendLoadedPage(std::unique_ptr<TGmPage> page) {
  BindPage(*page);
  pages_.push_back(std::move(page));
  // Loading fires no page events, and the current page stays at the first one loaded.
  if (currentPage_ == 0) currentPage_ = 1;
  return *pages_.back();
}

void TGmPageList::SetPaper(TGmPaperSize size, TGmOrientation orientation, Extended width, Extended height) {
  paperSize_ = size;
  orientation_ = orientation;
  pageWidth_ = width;
  pageHeight_ = height;
}

TGmBaseObject& TGmPageList::AddObject(std::unique_ptr<TGmBaseObject> object, TGmCoordsRelative coordsRelativeTo) {
  TGmPage& page = CurrentPageObject();
  Extended dx = 0, dy = 0;
  if (coordsRelativeTo == gmFromPrinterMargins) {
    TGmPrinterMargins m = GmPrinter.Info().MarginsInches(orientation_);
    dx = m.Left, dy = m.Top;
  } else if (coordsRelativeTo == gmFromUserMargins || coordsRelativeTo == gmFromHeaderLine) {
    dx = Margins.Left.AsInches();
    dy = Margins.Top.AsInches() + (coordsRelativeTo == gmFromHeaderLine ? Header.GetHeight(gmInches) : 0);
  }
  if (dx != 0 || dy != 0) object->OffsetObject(gmInches, dx, dy);
  if (auto* visible = object->AsVisible())
    visible->OnOrderChange = [this](TGmVisibleObject& o, int how) { ReorderObject(o, how); };
  return page.AddObject(std::move(object));
}

void TGmPageList::ReorderObject(TGmBaseObject& object, int32_t how) {
  TGmPage& page = CurrentPageObject();
  int32_t index = page.IndexOf(object);
  if (index < 0) return;
  // With three objects, gmBackward from 0 gives -1 and gmForward from 2 gives 3. MoveObject clamps
  // both, so the object stays where it was. A value other than the three named here moves it to
  // the start.
  int32_t to = how == gmToEnd ? page.ObjectCount() - 1 : how == gmForward ? index + 1 : how == gmBackward ? index - 1 : 0;
  page.MoveObject(index, to);
}

TGmExtPoint TGmPageList::CurrentSize() const {
  const TGmPage& page = CurrentPageObject();
  return {page.Width, page.Height};
}

void TGmPageList::SetArea(Extended left, Extended top, Extended right, Extended bottom) {
  UsableArea.SetExtRect({left, top, right, bottom});
}

TGmValueRect& TGmPageList::BodyArea() {
  TGmExtRect m = AppliedMargins(CurrentPageObject());
  TGmExtPoint size = CurrentSize();
  SetArea(m.Left, m.Top + Header.GetHeight(gmInches), size.X - m.Right,
          size.Y - (m.Bottom + Footer.GetHeight(gmInches)));
  return UsableArea;
}

TGmValueRect& TGmPageList::HeaderArea() {
  TGmExtRect m = AppliedMargins(CurrentPageObject());
  TGmExtPoint size = CurrentSize();
  SetArea(m.Left, m.Top, size.X - m.Right, m.Top + Header.GetHeight(gmInches));
  return UsableArea;
}

TGmValueRect& TGmPageList::FooterArea() {
  TGmExtRect m = AppliedMargins(CurrentPageObject());
  TGmExtPoint size = CurrentSize();
  SetArea(m.Left, size.Y - m.Bottom - Footer.GetHeight(gmInches), size.X - m.Right, size.Y - m.Bottom);
  return UsableArea;
}

void TGmPageList::EndUpdate() {
  // A call without a matching BeginUpdate is ignored, which keeps the count from going negative.
  if (updateCount_ == 0) return;
  if (--updateCount_ > 0) return;
  Fire(OnPagesChange);
  Changed();
}

void TGmPageList::Clear(bool keepEmpty, bool clearResources) {
  // The pages go before the resources, since their objects and rich text point into them.
  pages_.clear();
  canvas_->LastObject = nullptr;
  // No page refers to the store any more: a list drawn again starts it afresh.
  pageStore_ = NewPageStore();
  if (clearResources) Resources.Clear();
  // Reset before NewPage, so that going to page 1 counts as a change and fires the page events.
  currentPage_ = 0;
  if (!keepEmpty) NewPage();
  Fire(OnClear, false);
}

void TGmPageList::SetCurrentPage(int32_t n) {
  if (n == currentPage_ || n < 1 || n > Count()) return;
  Fire(OnPageChanging);
  currentPage_ = n;
  Fire(OnPageChanged);
}

void TGmPageList::SetOrientation(TGmOrientation orientation) {
  // Asked for before BeginUpdate, so an empty list raises without leaving an update open.
  TGmPage& first = Page(1);
  BeginUpdate();
  for (const auto& page : pages_) page->SetOrientation(orientation);
  orientation_ = orientation;
  // The list takes its size from the first page after the turn, which also works for custom sizes.
  pageWidth_ = first.Width;
  pageHeight_ = first.Height;
  EndUpdate();
  Fire(OnOrientationChanged, false);
}

void TGmPageList::SetPaperSize(TGmPaperSize size) {
  if (size == paperSize_) return;
  BeginUpdate();
  paperSize_ = size;
  RefreshPaperSize();
  for (const auto& page : pages_) page->SetPageSize(pageWidth_, pageHeight_);
  EndUpdate();
  Fire(OnPaperSizeChanged, false);
}

void TGmPageList::SetCustomPageSize(int32_t unit, Extended width, Extended height) {
  pageWidth_ = ConvertValue(unit, gmInches, width);
  pageHeight_ = ConvertValue(unit, gmInches, height);
  // Marked custom so that the next InsertPage does not replace the size with one from the paper
  // table.
  paperSize_ = TGmPaperSize::Custom;
  for (const auto& page : pages_) page->SetPageSize(pageWidth_, pageHeight_);
  Fire(OnPaperSizeChanged, false);
}

void TGmPageList::ApplyPrinterSettings() {
  BeginUpdate();
  TGmPaperSize size = GmPrinter.PrinterPaperSize();
  if (size == TGmPaperSize::Custom) {
    TGmExtPoint inches = GmPrinter.PaperSizeInches(gmInches);
    SetCustomPageSize(gmInches, inches.X, inches.Y);
  } else {
    SetPaperSize(size);
  }
  TGmOrientation orientation = GmPrinter.Info().PrinterOrientation() == 1 ? TGmOrientation::gmLandscape
                                                                           : TGmOrientation::gmPortrait;
  // SetOrientation raises on a list without pages.
  if (Count() > 0) SetOrientation(orientation);
  EndUpdate();
}

void TGmPageList::WriteHeaderFooter(TStream& stream, const TGmHeaderFooter& frame) const {
  for (const TGmHeaderFooterCaption* caption : {&frame.CaptionLeft, &frame.CaptionCenter, &frame.CaptionRight}) {
    TGmValueList bag;
    bag.SetString("T", caption->Caption());
    bag.SaveToStream(stream);
    WriteStateRecord<TGmFont>(stream, caption->Font());
  }
  TGmValueList bag;
  bag.SetBoolean("VS", frame.Visible);
  bag.SetBoolean("SL", frame.ShowLine);
  // This is the height as set, which may be 0; GetHeight can then still give a height taken from
  // the caption fonts.
  bag.SetExtended("HT", frame.Height.AsInches());
  bag.SaveToStream(stream);
  WriteStateRecord<TGmPen>(stream, frame.Pen);
}

void TGmPageList::WritePages(TStream& stream) {
  TkuvStream out(stream);
  std::unique_ptr<char[]> buffer;
  for (const auto& page : pages_) {
    if (!pageStoreMode_) {
      page->SaveToStream(stream);
    } else {
      // StoreFinishedPages has run by now, so a page without a record has no objects and its 0
      // says all there is.
      out.WriteInteger(page->StoredSize);
      if (!page->Stored()) continue;
      pageStore_->SetPosition(page->StoredPosition);
      if (!buffer) buffer.reset(new char[kCopyChunk]);
      CopyBytes(*pageStore_, stream, page->StoredSize, buffer.get());
      // Store writes at the stream's position, so leaving it inside a record would let the next
      // page overwrite older ones.
      pageStore_->Seek(0, SeekOrigin::End);
    }
  }
}

void TGmPageList::SaveToStream(TStream& stream) {
  // In page-store mode this also stores the current page if it has objects, and that page refuses
  // changes from then on.
  StoreFinishedPages();
  TGmValueList bag;
  bag.SetExtended("V", kFormatVersion);
  bag.SetInteger("O", int32_t(orientation_));
  bag.SetString("PS", PaperSizeName(paperSize_));
  bag.SetExtended("PW", pageWidth_);
  bag.SetExtended("PH", pageHeight_);
  bag.SetInteger("NP", Count());
  bag.SetBoolean("HM", pageStoreMode_);
  bag.SaveToStream(stream);
  Resources.SaveToStream(stream);
  WriteHeaderFooter(stream, Header);
  WriteHeaderFooter(stream, Footer);
  TGmValueList margins;
  margins.SetExtRect("MV", Margins.AsExtRect());
  margins.SetBoolean("CLM", Margins.ClipMargins());
  margins.SaveToStream(stream);
  WriteStateRecord<TGmPen>(stream, Margins.Pen());
  WritePages(stream);
}

}  // namespace kuv
