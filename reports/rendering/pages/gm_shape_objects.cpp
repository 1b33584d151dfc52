#include "reports/rendering/pages/gm_shape_objects.h"

#include "reports/rendering/pages/bezier_figures.h"

namespace kuv {

TGmOutlineShape::TGmOutlineShape(TGmResourceTable& resources)
    : TGmVisibleObject(resources), pen_(resources.Pens, [this] { Changed(); }) {}

void TGmOutlineShape::LoadFromValueList(const TGmValueList& list) {
  TGmVisibleObject::LoadFromValueList(list);
  pen_.Set(Resources().Pens.Get(list.GetInteger("P", -1)));
}

void TGmOutlineShape::SaveToValueList(TGmValueList& list) const {
  TGmVisibleObject::SaveToValueList(list);
  if (Pen()) list.SetInteger("P", pen_.Index());
}

void TGmOutlineShape::ApplyResources(TCanvas& canvas, const TGmDrawInfo& info) {
  if (Pen()) Pen()->ApplyTo(canvas, info.PpiX);
}

TGmSolidShape::TGmSolidShape(TGmResourceTable& resources)
    : TGmOutlineShape(resources), brush_(resources.Brushes, [this] { Changed(); }) {}

void TGmSolidShape::LoadFromValueList(const TGmValueList& list) {
  TGmOutlineShape::LoadFromValueList(list);
  brush_.Set(Resources().Brushes.Get(list.GetInteger("B", -1)));
}

void TGmSolidShape::SaveToValueList(TGmValueList& list) const {
  TGmOutlineShape::SaveToValueList(list);
  if (Brush()) list.SetInteger("B", brush_.Index());
}

void TGmSolidShape::ApplyResources(TCanvas& canvas, const TGmDrawInfo& info) {
  TGmOutlineShape::ApplyResources(canvas, info);
  if (Brush()) Brush()->ApplyTo(canvas);
}

void TGmBaseSolidShape::OffsetObject(int32_t unit, Extended dx, Extended dy) {
  bounds_ = OffsetExtRect(bounds_, ConvertValue(unit, gmInches, dx), ConvertValue(unit, gmInches, dy));
  Changed();
}

void TGmBaseSolidShape::GetBoundsCorners(const TGmDrawInfo& info, TPoint corners[4]) {
  RectCorners(DeviceRect(info.PpiX, info.PpiY), corners);
}

void TGmSimpleSolidShape::LoadFromValueList(const TGmValueList& list) {
  TGmBaseSolidShape::LoadFromValueList(list);
  bounds_ = list.GetExtRect("XY", {});
}

void TGmSimpleSolidShape::SaveToValueList(TGmValueList& list) const {
  TGmBaseSolidShape::SaveToValueList(list);
  list.SetExtRect("XY", bounds_);
}

void TGmLineObject::Draw(TCanvas& canvas, const TGmDrawInfo& info) {
  ApplyResources(canvas, info);
  TRect r = DeviceRect(info.PpiX, info.PpiY);
  TDeviceContext& dc = canvas.Selected();
  dc.MoveTo(r.Left, r.Top);
  dc.LineTo(r.Right, r.Bottom);
  canvas.MoveTo(r.Right, r.Bottom);  // the canvas keeps the pen where the context left it
}

void TGmLineObject::GetBoundsCorners(const TGmDrawInfo& info, TPoint corners[4]) {
  constexpr int kGrip = 3;
  TRect r = DeviceRect(info.PpiX, info.PpiY);
  RectCorners({r.Left - kGrip, r.Top - kGrip, r.Right + kGrip, r.Bottom + kGrip}, corners);
}

void TGmRectangleShape::Draw(TCanvas& canvas, const TGmDrawInfo& info) {
  ApplyResources(canvas, info);
  canvas.Rectangle(DeviceRect(info.PpiX, info.PpiY));
}

void TGmEllipseShape::Draw(TCanvas& canvas, const TGmDrawInfo& info) {
  ApplyResources(canvas, info);
  canvas.Selected().DrawPath(BezierEllipse(DeviceRect(info.PpiX, info.PpiY)), true, true);
}

void TGmSemiComplexShape::LoadFromValueList(const TGmValueList& list) {
  TGmSimpleSolidShape::LoadFromValueList(list);
  point3_ = list.GetExtPoint("XY3", {});
}

void TGmSemiComplexShape::SaveToValueList(TGmValueList& list) const {
  TGmSimpleSolidShape::SaveToValueList(list);
  list.SetExtPoint("XY3", point3_);
}

void TGmRoundRectShape::Draw(TCanvas& canvas, const TGmDrawInfo& info) {
  ApplyResources(canvas, info);
  TPath path = BezierRoundRect(DeviceRect(info.PpiX, info.PpiY), ToDevice(point3_.X, info.PpiX),
                               ToDevice(point3_.Y, info.PpiY));
  canvas.Selected().DrawPath(path, true, true);
}

void TGmComplexShape::LoadFromValueList(const TGmValueList& list) {
  TGmSemiComplexShape::LoadFromValueList(list);
  point4_ = list.GetExtPoint("XY4", {});
}

void TGmComplexShape::SaveToValueList(TGmValueList& list) const {
  TGmSemiComplexShape::SaveToValueList(list);
  list.SetExtPoint("XY4", point4_);
}

void TGmComplexShape::OffsetObject(int32_t unit, Extended dx, Extended dy) {
  Extended x = ConvertValue(unit, gmInches, dx), y = ConvertValue(unit, gmInches, dy);
  point3_ = OffsetExtPoint(point3_, x, y);
  point4_ = OffsetExtPoint(point4_, x, y);
  TGmSemiComplexShape::OffsetObject(unit, dx, dy);
}

void TGmComplexShape::Draw(TCanvas& canvas, const TGmDrawInfo& info) {
  ApplyResources(canvas, info);
  (canvas.Selected().*Call())(DeviceRect(info.PpiX, info.PpiY), ToDevice(point3_, info.PpiX, info.PpiY),
                              ToDevice(point4_, info.PpiX, info.PpiY));
}

}  // namespace kuv
