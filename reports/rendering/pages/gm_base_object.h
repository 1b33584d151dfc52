#pragma once
// The page objects' bases. An object keeps its geometry in inches and
// refers to shared resources of its page list's resource table; it draws on
// any canvas at the resolution of the draw info, and its record is a 32-bit
// kind followed by one tag bag (TGmValueList). Record keys of the bases:
//   "ID" integer  the kind, always written, not read
//   "UI" integer  UserData (read default -1)
//   "SC" boolean  Selectable, visible objects (read default true)
#include <cstdint>
#include <functional>
#include <string>

#include "platform/graphics/canvas.h"
#include "reports/rendering/pages/gm_object_pool.h"
#include "reports/rendering/pages/gm_resource_table.h"
#include "reports/rendering/pages/gm_units.h"
#include "reports/rendering/pages/gm_value_list.h"

namespace kuv {

// The kinds of page objects, the ObjectID of each class.
enum TGmObjectKind : int32_t {
  gmText = 0, gmLine, gmRectangle, gmEllipse, gmRoundRect, gmArc, gmChord, gmPie, gmPath, gmRemoveClip,
  gmClipRect, gmClipRoundRect, gmClipEllipse, gmGraphic, gmTextBox, gmPolygon, gmPolyline, gmPolyBezier,
  gmPolylineTo, gmPolyBezierTo
};

struct TGmDrawInfo {
  int32_t Page = 1;  // from 1
  int32_t PpiX = 96, PpiY = 96;
  int32_t NumPages = 1;
};

class TGmVisibleObject;

class TGmBaseObject {
 public:
  explicit TGmBaseObject(TGmResourceTable& resources) : resources_(resources) {}
  virtual ~TGmBaseObject() = default;
  TGmBaseObject(const TGmBaseObject&) = delete;
  // From the thread's pool of page-object blocks (gm_object_pool.h).
  static void* operator new(size_t size) { return AllocatePageObject(size); }
  static void operator delete(void* block, size_t size) { FreePageObject(block, size); }
  TGmBaseObject& operator=(const TGmBaseObject&) = delete;

  virtual int32_t ObjectID() const = 0;
  // The object as a visible one, else nullptr: asked of every object a page
  // takes, where a cast across the object classes cost hundreds of
  // instructions.
  virtual TGmVisibleObject* AsVisible() { return nullptr; }
  // OnChange, unless updates are held.
  void Changed();
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate() { --updateCount_; }
  virtual void Draw(TCanvas& canvas, const TGmDrawInfo& info) = 0;
  // Draws unless the canvas prints and the object is not to be printed.
  void DrawObject(TCanvas& canvas, const TGmDrawInfo& info, bool printerCanvas = false);
  virtual void LoadFromValueList(const TGmValueList& list);
  virtual void SaveToValueList(TGmValueList& list) const;
  // One tag bag, read into a fresh list.
  void LoadFromStream(TStream& stream);
  // The 32-bit kind, then the tag bag.
  void SaveToStream(TStream& stream) const;
  // The same record appended to record, list serving as the tag bag: a
  // page gathers its objects' records and writes them at once.
  void AppendRecord(std::string& record, TGmValueList& list) const;
  virtual void OffsetObject(int32_t unit, Extended dx, Extended dy);
  // Copies PrintObject.
  virtual void Assign(const TGmBaseObject& source) { PrintObject = source.PrintObject; }

  TGmResourceTable& Resources() const { return resources_; }
  bool PrintObject = true;
  int32_t UserData = -1;
  std::function<void(TGmBaseObject&)> OnChange;

 private:
  TGmResourceTable& resources_;
  int updateCount_ = 0;
};

class TGmVisibleObject : public TGmBaseObject {
 public:
  using TGmBaseObject::TGmBaseObject;
  void LoadFromValueList(const TGmValueList& list) override;
  void SaveToValueList(TGmValueList& list) const override;
  void Assign(const TGmBaseObject&) override {}
  TGmVisibleObject* AsVisible() override { return this; }
  // The device corners of the object's extent: top-left, top-right,
  // bottom-left, bottom-right.
  virtual void GetBoundsCorners(const TGmDrawInfo& info, TPoint corners[4]) = 0;

  bool Selectable = true;
};

// The four corners of a device rectangle.
void RectCorners(const TRect& rect, TPoint corners[4]);

}  // namespace kuv
