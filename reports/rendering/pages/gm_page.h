#pragma once
// TGmPage: one page of a page list, its objects in drawing order. Its
// record is one tag bag, then "NO" object records (a 32-bit kind and a tag
// bag each):
//   "XY"    point      the rich text's character range (first as X, last as Y)
//   "M"     integer    the rich text's memo index, -1 when none
//   "MV"    rectangle  the rich text's area, inches
//   "C_WRT" boolean    WrapToArea
//   "O"     integer    orientation
//   "PW"    extended   width, inches
//   "PH"    extended   height, inches
//   "NO"    integer    number of objects
//   "AG"    boolean    PageMark
//   "SH"    boolean    only when ShowHeader is false, as false (absent: true)
//   "SF"    boolean    only when ShowFooter is false, as false (absent: true)
// In page-store mode a finished page is written to the store and its
// objects leave memory; it is read back from there to be drawn.
#include <functional>
#include <memory>
#include <vector>

#include "reports/rendering/pages/gm_base_object.h"
#include "reports/rendering/pages/gm_printer.h"
#include "reports/rendering/pages/gm_value.h"

namespace kuv {

class TGmPageList;
struct TGmRichEdit;

// The rich text drawn on a page before its objects.
struct TGmPageRtfInfo {
  int32_t First = 0, Last = 0;  // the character range
  TGmValueRect Area;
  TGmRichEdit* Memo = nullptr;
  // When false the formatting rectangle is widened tenfold.
  bool WrapToArea = false;
};

class TGmPage {
 public:
  explicit TGmPage(TGmPageList& list);
  TGmPage(const TGmPage&) = delete;
  TGmPage& operator=(const TGmPage&) = delete;

  int32_t ObjectCount() const { return int32_t(objects_.size()); }
  // 0-based; raises the list's index error outside.
  TGmBaseObject& Object(int32_t index) const;
  int32_t IndexOf(const TGmBaseObject& object) const;
  TGmExtPoint PageSize(int32_t unit) const { return ConvertPoint(gmInches, unit, {Width, Height}); }
  // Keeps the first n objects (n = 0: none).
  void DeleteObjectsFrom(int32_t n);
  // Landscape makes Width the larger side, portrait Height.
  void SetOrientation(TGmOrientation orientation);
  void SetPageSize(Extended width, Extended height);
  // Raises "Page can not be changed" for a stored page in page-store mode;
  // otherwise fires OnChange.
  void Changed();
  // Appends; the object's changes become the page's.
  TGmBaseObject& AddObject(std::unique_ptr<TGmBaseObject> object);
  // Takes the object out and puts it back at index (clamped to 0 ... count).
  void MoveObject(int32_t from, int32_t to);
  // The last visible, selectable object whose box at 600 pixels per inch
  // holds the point; nullptr when none.
  TGmBaseObject* ObjectAtPoint(int32_t unit, Extended x, Extended y);
  // Draws one object in place of its own DrawObject (an export that maps
  // some kinds itself).
  using TObjectDrawer = std::function<void(TGmBaseObject&, TCanvas&, const TGmDrawInfo&)>;
  // Brings a stored page back, then the objects in order, header and footer.
  void DrawPage(TCanvas& canvas, int32_t ppiX, int32_t ppiY, const TObjectDrawer& drawObject = {});

  // The page record.
  void SaveToStream(TStream& stream) const;
  // Reads a page record, adding its objects as loaded ones.
  void LoadFromStream(TStream& stream);
  // Writes the record at the stream's position and frees the objects.
  void Store(TStream& store);
  // Reads the stored record back (the store's position is left at its end).
  void Reload(TStream& store);
  // Frees the objects of a stored page brought back, which its record
  // keeps: an export going through a long report holds one page at a time.
  // A page never stored keeps its objects.
  void Unload();
  bool Stored() const { return StoredSize != 0; }
  bool Loaded() const { return loaded_; }

  // The rich text, made on first use: most pages have none, and a long
  // report keeps every page.
  TGmPageRtfInfo& RtfInfo();
  const TGmPageRtfInfo* RtfInfoIfAny() const { return rtfInfo_.get(); }

  TGmOrientation Orientation = TGmOrientation::gmPortrait;
  Extended Width = 8.26L, Height = 11.69L;
  bool ShowHeader = true, ShowFooter = true;
  bool PageMark = false;
  int64_t StoredPosition = 0;
  int32_t StoredSize = 0;
  std::function<void()> OnChange;
  std::function<void()> OnOrientationChange;

 private:
  TGmPageList& list_;
  std::vector<std::unique_ptr<TGmBaseObject>> objects_;
  std::unique_ptr<TGmPageRtfInfo> rtfInfo_;
  bool loaded_ = false;
  int loadingCount_ = 0;
};

}  // namespace kuv
