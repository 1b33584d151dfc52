#pragma once
// Path and clip commands of a page. They carry only "ID" and "UI" besides
// their own keys:
//   path                    "PT"  integer    PathOperation (read default 1)
//   clip rectangle, ellipse "XY"  rectangle  the clip rectangle (read default 0, 0, 0, 0)
//   clip rounded rectangle  "XY3" point      the corner size (read default 0, 0)
#include "reports/rendering/pages/gm_base_object.h"

namespace kuv {

class TGmPathObject : public TGmBaseObject {
 public:
  enum : int32_t { poBeginPath = 0, poEndPath, poFillPath, poStrokePath, poStrokeAndFillPath, poCloseFigure };
  using TGmBaseObject::TGmBaseObject;
  int32_t ObjectID() const override { return gmPath; }
  void Draw(TCanvas& canvas, const TGmDrawInfo& info) override;
  void LoadFromValueList(const TGmValueList& list) override;
  void SaveToValueList(TGmValueList& list) const override;

  int32_t PathOperation = poEndPath;
};

// Selects no clip region.
class TGmRemoveClipObject : public TGmBaseObject {
 public:
  using TGmBaseObject::TGmBaseObject;
  int32_t ObjectID() const override { return gmRemoveClip; }
  void Draw(TCanvas& canvas, const TGmDrawInfo& info) override;
};

// Clips to a figure: the rectangle itself here.
class TGmBaseClipObject : public TGmBaseObject {
 public:
  using TGmBaseObject::TGmBaseObject;
  void Draw(TCanvas& canvas, const TGmDrawInfo& info) override;
  void LoadFromValueList(const TGmValueList& list) override;
  void SaveToValueList(TGmValueList& list) const override;
  void OffsetObject(int32_t unit, Extended dx, Extended dy) override;

  TGmExtRect ClipRect;

 protected:
  virtual TPath Figure(const TRect& rect, const TGmDrawInfo& info) const = 0;
};

class TGmClipRectObject : public TGmBaseClipObject {
 public:
  using TGmBaseClipObject::TGmBaseClipObject;
  int32_t ObjectID() const override { return gmClipRect; }

 protected:
  TPath Figure(const TRect& rect, const TGmDrawInfo& info) const override;
};

class TGmClipRoundRectObject : public TGmClipRectObject {
 public:
  using TGmClipRectObject::TGmClipRectObject;
  int32_t ObjectID() const override { return gmClipRoundRect; }
  void LoadFromValueList(const TGmValueList& list) override;
  void SaveToValueList(TGmValueList& list) const override;

  TGmExtPoint CornerSize;

 protected:
  TPath Figure(const TRect& rect, const TGmDrawInfo& info) const override;
};

class TGmClipEllipseObject : public TGmBaseClipObject {
 public:
  using TGmBaseClipObject::TGmBaseClipObject;
  int32_t ObjectID() const override { return gmClipEllipse; }

 protected:
  TPath Figure(const TRect& rect, const TGmDrawInfo& info) const override;
};

}  // namespace kuv
