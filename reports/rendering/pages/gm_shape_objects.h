#pragma once
// The outlined and filled page objects: lines, rectangles, ellipses,
// rounded rectangles, arcs, chords and pies. Record keys, base to derived:
//   outline       "P"   integer    pen index, only when a pen is set (read default -1)
//   solid         "B"   integer    brush index, only when a brush is set (read default -1)
//   simple solid  "XY"  rectangle  bounds (read default 0, 0, 0, 0)
//   semi-complex  "XY3" point      third point: a rounded rectangle's corner size,
//                                  an arc's start (read default 0, 0)
//   complex       "XY4" point      fourth point: an arc's end (read default 0, 0)
#include "reports/rendering/pages/gm_base_object.h"
#include "reports/rendering/pages/gm_shared_resource.h"

namespace kuv {

class TGmOutlineShape : public TGmVisibleObject {
 public:
  explicit TGmOutlineShape(TGmResourceTable& resources);
  TGmPen* Pen() const { return pen_.Get(); }
  void SetPen(TGmPen* pen) { pen_.Set(pen); }
  TGmPen& EditablePen() { return pen_.Editable(); }
  void LoadFromValueList(const TGmValueList& list) override;
  void SaveToValueList(TGmValueList& list) const override;

 protected:
  // Applies the object's resources to the canvas, base to derived.
  virtual void ApplyResources(TCanvas& canvas, const TGmDrawInfo& info);

 private:
  TGmSharedResource<TGmPen> pen_;
};

class TGmSolidShape : public TGmOutlineShape {
 public:
  explicit TGmSolidShape(TGmResourceTable& resources);
  TGmBrush* Brush() const { return brush_.Get(); }
  void SetBrush(TGmBrush* brush) { brush_.Set(brush); }
  TGmBrush& EditableBrush() { return brush_.Editable(); }
  void LoadFromValueList(const TGmValueList& list) override;
  void SaveToValueList(TGmValueList& list) const override;

 protected:
  void ApplyResources(TCanvas& canvas, const TGmDrawInfo& info) override;

 private:
  TGmSharedResource<TGmBrush> brush_;
};

// A shape with bounds in inches.
class TGmBaseSolidShape : public TGmSolidShape {
 public:
  using TGmSolidShape::TGmSolidShape;
  Extended Left(int32_t unit) const { return ConvertValue(gmInches, unit, bounds_.Left); }
  Extended Top(int32_t unit) const { return ConvertValue(gmInches, unit, bounds_.Top); }
  Extended Right(int32_t unit) const { return ConvertValue(gmInches, unit, bounds_.Right); }
  Extended Bottom(int32_t unit) const { return ConvertValue(gmInches, unit, bounds_.Bottom); }
  // Setting a side does not report a change.
  void SetLeft(int32_t unit, Extended x) { bounds_.Left = ConvertValue(unit, gmInches, x); }
  void SetTop(int32_t unit, Extended y) { bounds_.Top = ConvertValue(unit, gmInches, y); }
  void SetRight(int32_t unit, Extended x) { bounds_.Right = ConvertValue(unit, gmInches, x); }
  void SetBottom(int32_t unit, Extended y) { bounds_.Bottom = ConvertValue(unit, gmInches, y); }
  void SetBounds(int32_t unit, const TGmExtRect& r) { bounds_ = ConvertRect(unit, gmInches, r); }
  const TGmExtRect& Bounds() const { return bounds_; }
  TRect DeviceRect(int32_t ppiX, int32_t ppiY) const { return ToDevice(bounds_, ppiX, ppiY); }
  void OffsetObject(int32_t unit, Extended dx, Extended dy) override;
  void GetBoundsCorners(const TGmDrawInfo& info, TPoint corners[4]) override;

 protected:
  TGmExtRect bounds_;
};

class TGmSimpleSolidShape : public TGmBaseSolidShape {
 public:
  using TGmBaseSolidShape::TGmBaseSolidShape;
  void LoadFromValueList(const TGmValueList& list) override;
  void SaveToValueList(TGmValueList& list) const override;
};

class TGmLineObject : public TGmSimpleSolidShape {
 public:
  using TGmSimpleSolidShape::TGmSimpleSolidShape;
  int32_t ObjectID() const override { return gmLine; }
  void Draw(TCanvas& canvas, const TGmDrawInfo& info) override;
  // The device rectangle inflated by 3 pixels on each side.
  void GetBoundsCorners(const TGmDrawInfo& info, TPoint corners[4]) override;
};

class TGmRectangleShape : public TGmSimpleSolidShape {
 public:
  using TGmSimpleSolidShape::TGmSimpleSolidShape;
  int32_t ObjectID() const override { return gmRectangle; }
  void Draw(TCanvas& canvas, const TGmDrawInfo& info) override;
};

class TGmEllipseShape : public TGmSimpleSolidShape {
 public:
  using TGmSimpleSolidShape::TGmSimpleSolidShape;
  int32_t ObjectID() const override { return gmEllipse; }
  void Draw(TCanvas& canvas, const TGmDrawInfo& info) override;
};

class TGmSemiComplexShape : public TGmSimpleSolidShape {
 public:
  using TGmSimpleSolidShape::TGmSimpleSolidShape;
  TGmExtPoint Point3(int32_t unit) const { return ConvertPoint(gmInches, unit, point3_); }
  void SetPoint3(int32_t unit, TGmExtPoint p) { point3_ = ConvertPoint(unit, gmInches, p); }
  void LoadFromValueList(const TGmValueList& list) override;
  void SaveToValueList(TGmValueList& list) const override;

 protected:
  TGmExtPoint point3_;
};

// The third point is the corner size, which moving the shape keeps.
class TGmRoundRectShape : public TGmSemiComplexShape {
 public:
  using TGmSemiComplexShape::TGmSemiComplexShape;
  int32_t ObjectID() const override { return gmRoundRect; }
  void Draw(TCanvas& canvas, const TGmDrawInfo& info) override;
};

// The third and fourth points are positions: they move with the shape.
class TGmComplexShape : public TGmSemiComplexShape {
 public:
  using TGmSemiComplexShape::TGmSemiComplexShape;
  TGmExtPoint Point4(int32_t unit) const { return ConvertPoint(gmInches, unit, point4_); }
  void SetPoint4(int32_t unit, TGmExtPoint p) { point4_ = ConvertPoint(unit, gmInches, p); }
  void LoadFromValueList(const TGmValueList& list) override;
  void SaveToValueList(TGmValueList& list) const override;
  void OffsetObject(int32_t unit, Extended dx, Extended dy) override;
  void Draw(TCanvas& canvas, const TGmDrawInfo& info) override;

 protected:
  using TArcCall = void (TDeviceContext::*)(const TRect&, TPoint, TPoint);
  virtual TArcCall Call() const = 0;

 private:
  TGmExtPoint point4_;
};

class TGmArcShape : public TGmComplexShape {
 public:
  using TGmComplexShape::TGmComplexShape;
  int32_t ObjectID() const override { return gmArc; }

 protected:
  TArcCall Call() const override { return &TDeviceContext::Arc; }
};

class TGmChordShape : public TGmComplexShape {
 public:
  using TGmComplexShape::TGmComplexShape;
  int32_t ObjectID() const override { return gmChord; }

 protected:
  TArcCall Call() const override { return &TDeviceContext::Chord; }
};

class TGmPieShape : public TGmComplexShape {
 public:
  using TGmComplexShape::TGmComplexShape;
  int32_t ObjectID() const override { return gmPie; }

 protected:
  TArcCall Call() const override { return &TDeviceContext::Pie; }
};

}  // namespace kuv
