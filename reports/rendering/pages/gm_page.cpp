/*
 * Holds the objects of one page and moves them between memory and streams. Store writes the page's
 * record, notes where it lies and drops the objects; DrawPage brings them back through Reload, and
 * Unload drops them again. Changes are reported through Changed, which throws for a stored page
 * while the list is in store mode, and a count of running loads lifts that refusal while a page is
 * read back.
 */
#include "reports/rendering/pages/gm_page.h"

#include <algorithm>

#include "platform/core/exception.h"
#include "reports/rendering/pages/gm_canvas.h"
#include "reports/rendering/pages/gm_object_factory.h"
#include "reports/rendering/pages/gm_page_list.h"
#include "reports/rendering/pages/gm_page_rich_text.h"
#include "server/common/streams/kuv_stream.h"

namespace kuv {

namespace {

// Hits are tested in whole units of 1/600 inch, so a point at 1.5 inches is compared as 900.
constexpr int32_t kHitResolution = 600;
// An object record holds at least its kind and its tag bag's count.
constexpr int64_t kMinObjectRecord = 8;

// Corners 0 and 3 are opposite. Taking the smaller and larger of each keeps the test right for a
// line drawn from right to left, and the edges count as inside.
bool Inside(const TPoint corners[4], TPoint p) {
  int left = std::min(corners[0].X, corners[3].X), right = std::max(corners[0].X, corners[3].X);
  int top = std::min(corners[0].Y, corners[3].Y), bottom = std::max(corners[0].Y, corners[3].Y);
  return p.X >= left && p.X <= right && p.Y >= top && p.Y <= bottom;
}

}  // namespace

TGmPage::TGmPage(TGmPageList& list) : list_(list) {}

TGmPageRtfInfo& TGmPage::RtfInfo() {
  if (!rtfInfo_) rtfInfo_ = std::make_unique<TGmPageRtfInfo>();
  return *rtfInfo_;
}

TGmBaseObject& TGmPage::Object(int32_t index) const {
  if (index < 0 || index >= ObjectCount()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return *objects_[size_t(index)];
}

int32_t TGmPage::IndexOf(const TGmBaseObject& object) const {
  for (size_t i = 0; i < objects_.size(); ++i)
    if (objects_[i].get() == &object) return int32_t(i);
  return -1;
}

void TGmPage::DeleteObjectsFrom(int32_t n) {
  // With 5 objects an n of 3 destroys the last two, and a negative n empties the page.
  if (n < ObjectCount()) objects_.resize(size_t(std::max(n, 0)));
  Changed();
}

void TGmPage::SetOrientation(TGmOrientation orientation) {
  // The sides are sorted first, so the same orientation can be set twice: 8.5 by 11 becomes 11 by
  // 8.5 in landscape and stays so.
  Extended larger = std::max(Width, Height), smaller = std::min(Width, Height);
  bool landscape = orientation == TGmOrientation::gmLandscape;
  Width = landscape ? larger : smaller;
  Height = landscape ? smaller : larger;
  Orientation = orientation;
  if (OnOrientationChange) OnOrientationChange();
}

void TGmPage::SetPageSize(Extended width, Extended height) {
  Width = width;
  Height = height;
  Changed();
}

void TGmPage::Changed() {
  if (list_.PageStoreMode() && Stored() && loadingCount_ == 0) throw Exception("Page can not be changed");
  if (OnChange) OnChange();
}

TGmBaseObject& TGmPage::AddObject(std::unique_ptr<TGmBaseObject> object) {
  // Checked before the object is taken in, so a refused page keeps its objects as they were.
  if (loadingCount_ == 0 && list_.PageStoreMode() && Stored()) throw Exception("Page can not be changed");
  TGmBaseObject& added = *object;
  // The callback keeps this page's address, so the page must not move in memory while it owns
  // objects.
  added.OnChange = [this](TGmBaseObject&) { Changed(); };
  objects_.push_back(std::move(object));
  if (loadingCount_ == 0) Changed();
  return added;
}

void TGmPage::MoveObject(int32_t from, int32_t to) {
  std::unique_ptr<TGmBaseObject> object = std::move(objects_[size_t(from)]);
  objects_.erase(objects_.begin() + from);
  // The range is taken after the removal: with 4 objects, a target of 9 becomes 3, the new end.
  to = std::clamp(to, 0, ObjectCount());
  objects_.insert(objects_.begin() + to, std::move(object));
  Changed();
}

TGmBaseObject* TGmPage::ObjectAtPoint(int32_t unit, Extended x, Extended y) {
  TGmExtPoint inches = ConvertPoint(unit, gmInches, {x, y});
  TPoint at = ToDevice(inches, kHitResolution, kHitResolution);
  TGmDrawInfo info{list_.PageNumberOf(*this), kHitResolution, kHitResolution, list_.Count()};
  // Goes backwards because later objects are drawn over earlier ones, so the topmost hit wins.
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
    auto* visible = (*it)->AsVisible();
    if (!visible || !visible->Selectable) continue;
    TPoint corners[4];
    visible->GetBoundsCorners(info, corners);
    if (Inside(corners, at)) return visible;
  }
  return nullptr;
}

void TGmPage::DrawPage(TCanvas& canvas, int32_t ppiX, int32_t ppiY, const TObjectDrawer& drawObject) {
  if (Stored() && !loaded_) Reload(list_.PageStore());
  TGmDrawInfo info{list_.PageNumberOf(*this), ppiX, ppiY, list_.Count()};
  // Rich text is drawn first and lies under the objects; header and footer come last, over them.
  if (rtfInfo_) DrawPageRichText(canvas, *rtfInfo_, ppiX, ppiY);
  for (const auto& object : objects_) {
    if (drawObject) drawObject(*object, canvas, info);
    else object->DrawObject(canvas, info);
  }
  TGmFrameDraw frame{list_.AppliedMargins(*this), {Width, Height}, info};
  if (ShowHeader) list_.Header.Draw(canvas, frame);
  if (ShowFooter) list_.Footer.Draw(canvas, frame);
}

void TGmPage::SaveToStream(TStream& stream) const {
  static const TGmPageRtfInfo kNoRichText;
  const TGmPageRtfInfo& rtf = rtfInfo_ ? *rtfInfo_ : kNoRichText;
  TGmValueList bag;
  bag.SetExtPoint("XY", {Extended(rtf.First), Extended(rtf.Last)});
  bag.SetInteger("M", rtf.Memo ? list_.Resources.Memos.IndexOf(rtf.Memo) : -1);
  bag.SetExtRect("MV", rtf.Area.AsExtRect());
  bag.SetBoolean("C_WRT", rtf.WrapToArea);
  bag.SetInteger("O", int32_t(Orientation));
  bag.SetExtended("PW", Width);
  bag.SetExtended("PH", Height);
  bag.SetInteger("NO", ObjectCount());
  bag.SetBoolean("AG", PageMark);
  // Written only when off, as loading takes a missing key for true.
  if (!ShowHeader) bag.SetBoolean("SH", false);
  if (!ShowFooter) bag.SetBoolean("SF", false);
  // The page's records gathered and written at once: a write through the
  // store's streams cost more than the copy, thousands of times a page.
  // The objects' tag bags take turns in one list, which keeps the room it
  // grew to.
  struct TScratch {
    std::string Record;
    TGmValueList Objects;
  };
  thread_local TScratch scratch;
  scratch.Record.assign(bag.Record());
  for (const auto& object : objects_) object->AppendRecord(scratch.Record, scratch.Objects);
  stream.WriteBuffer(scratch.Record.data(), int64_t(scratch.Record.size()));
}

void TGmPage::LoadFromStream(TStream& stream) {
  TGmValueList bag;
  if (!bag.LoadFromStream(stream)) throw Exception("Page record is truncated");
  TGmExtPoint range = bag.GetExtPoint("XY", {});
  TGmExtRect area = bag.GetExtRect("MV", {});
  TGmRichEdit* memo = list_.Resources.Memos.Get(bag.GetInteger("M", -1));
  bool wrap = bag.GetBoolean("C_WRT", false);
  // Rich-text info is made only when the record has some, but existing info is overwritten even by
  // an empty record, so that no old values remain.
  if (memo || rtfInfo_ || range != TGmExtPoint{} || area != TGmExtRect{} || wrap) {
    TGmPageRtfInfo& rtf = RtfInfo();
    rtf.First = int32_t(range.X);
    rtf.Last = int32_t(range.Y);
    rtf.Memo = memo;
    rtf.Area.SetExtRect(area);
    rtf.WrapToArea = wrap;
  }
  Orientation = bag.GetInteger("O", 0) == 1 ? TGmOrientation::gmLandscape : TGmOrientation::gmPortrait;
  Width = bag.GetExtended("PW", Width);
  Height = bag.GetExtended("PH", Height);
  PageMark = bag.GetBoolean("AG", false);
  ShowHeader = bag.GetBoolean("SH", true);
  ShowFooter = bag.GetBoolean("SF", true);
  int32_t count = bag.GetInteger("NO", 0);
  // The count must fit the bytes left at 8 an object: 100 bytes allow 12 at most.
  if (count < 0 || count > (stream.GetSize() - stream.Position()) / kMinObjectRecord)
    throw Exception("Invalid object count: " + std::to_string(count));
  // Lets AddObject work on a stored page. The count is lowered on a throw too, or the page would
  // stay open to changes.
  ++loadingCount_;
  try {
    for (int32_t i = 0; i < count; ++i)
      if (auto object = ReadGmObject(stream, list_.Resources)) AddObject(std::move(object));
  } catch (...) {
    --loadingCount_;
    throw;
  }
  --loadingCount_;
}

void TGmPage::Store(TStream& store) {
  // Taken before writing, so that the size is the distance covered: from 4096 to 4396 is 300
  // bytes.
  StoredPosition = store.Position();
  SaveToStream(store);
  StoredSize = int32_t(store.Position() - StoredPosition);
  std::vector<std::unique_ptr<TGmBaseObject>>().swap(objects_);  // the capacity goes too
  loaded_ = false;
}

void TGmPage::Unload() {
  // A page that was not stored has no record to come back from, so its objects are kept.
  if (!Stored() || !loaded_) return;
  std::vector<std::unique_ptr<TGmBaseObject>>().swap(objects_);
  loaded_ = false;
}

void TGmPage::Reload(TStream& store) {
  // The page's record is read in one piece: its many small records are
  // then read from memory, not through the store's stream.
  TMemoryStream record;
  record.SetSize(StoredSize);
  store.SetPosition(StoredPosition);
  try {
    store.ReadBuffer(record.Memory(), StoredSize);
  } catch (...) {
    // The store goes back to its end on failure too, since Store writes at the current position
    // and would overwrite earlier records.
    store.Seek(0, SeekOrigin::End);
    throw;
  }
  store.Seek(0, SeekOrigin::End);
  // LoadFromStream appends, so leftovers of a load that failed midway would appear twice.
  objects_.clear();
  LoadFromStream(record);
  // Set last, so that after a failed load the next drawing tries again.
  loaded_ = true;
}

}  // namespace kuv
