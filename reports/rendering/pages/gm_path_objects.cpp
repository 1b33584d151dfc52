/*
 * Sends path brackets and clip regions to the canvas's device context and moves their settings to
 * and from value lists. A path object issues a single bracket call, so a path comes about only
 * through the order of several objects on the page. A clip object converts its rectangle to device
 * units, has the virtual Figure build the outline and selects that; the selection lives in the
 * device context, so it outlasts the Draw call and affects later objects.
 */
#include "reports/rendering/pages/gm_path_objects.h"

#include "reports/rendering/pages/bezier_figures.h"

namespace kuv {

void TGmPathObject::Draw(TCanvas& canvas, const TGmDrawInfo&) {
  TDeviceContext& dc = canvas.Selected();
  switch (PathOperation) {
    case poBeginPath: dc.BeginPath(); break;
    case poEndPath: dc.EndPath(); break;
    case poFillPath: dc.FillPathBracket(); break;
    case poStrokePath: dc.StrokePathBracket(); break;
    case poStrokeAndFillPath: dc.StrokeAndFillPathBracket(); break;
    case poCloseFigure: dc.CloseFigure(); break;
    // LoadFromValueList takes the number unchecked; one outside the enumeration draws nothing.
    default: break;
  }
}

void TGmPathObject::LoadFromValueList(const TGmValueList& list) {
  TGmBaseObject::LoadFromValueList(list);
  PathOperation = list.GetInteger("PT", poEndPath);
}

void TGmPathObject::SaveToValueList(TGmValueList& list) const {
  TGmBaseObject::SaveToValueList(list);
  list.SetInteger("PT", PathOperation);
}

void TGmRemoveClipObject::Draw(TCanvas& canvas, const TGmDrawInfo&) {
  TDeviceContext& dc = canvas.Selected();
  dc.SelectClipPath(nullptr);
  // The device state carries its own clipped flag, which has to agree with the null path selected
  // above.
  dc.State().Clipped = false;
}

void TGmBaseClipObject::Draw(TCanvas& canvas, const TGmDrawInfo& info) {
  TRect rect = ToDevice(ClipRect, info.PpiX, info.PpiY);
  canvas.Selected().SelectClipPath(std::make_shared<const TPath>(Figure(rect, info)));
}

void TGmBaseClipObject::LoadFromValueList(const TGmValueList& list) {
  TGmBaseObject::LoadFromValueList(list);
  ClipRect = list.GetExtRect("XY", {});
}

void TGmBaseClipObject::SaveToValueList(TGmValueList& list) const {
  TGmBaseObject::SaveToValueList(list);
  list.SetExtRect("XY", ClipRect);
}

void TGmBaseClipObject::OffsetObject(int32_t unit, Extended dx, Extended dy) {
  // ClipRect is kept in inches whatever unit the caller uses: a dx of 25.4 millimetres adds 1 to
  // both the left and right edges.
  ClipRect = OffsetExtRect(ClipRect, ConvertValue(unit, gmInches, dx), ConvertValue(unit, gmInches, dy));
  Changed();
}

TPath TGmClipRectObject::Figure(const TRect& r, const TGmDrawInfo&) const {
  TPath path;
  path.MoveTo(r.Left, r.Top).LineTo(r.Right, r.Top).LineTo(r.Right, r.Bottom).LineTo(r.Left, r.Bottom).Close();
  return path;
}

void TGmClipRoundRectObject::LoadFromValueList(const TGmValueList& list) {
  TGmClipRectObject::LoadFromValueList(list);
  CornerSize = list.GetExtPoint("XY3", {});
}

void TGmClipRoundRectObject::SaveToValueList(TGmValueList& list) const {
  TGmClipRectObject::SaveToValueList(list);
  list.SetExtPoint("XY3", CornerSize);
}

TPath TGmClipRoundRectObject::Figure(const TRect& rect, const TGmDrawInfo& info) const {
  // Each corner extent is scaled by its own axis, so corners keep their shape when PpiX and PpiY
  // differ.
  return BezierRoundRect(rect, ToDevice(CornerSize.X, info.PpiX), ToDevice(CornerSize.Y, info.PpiY));
}

TPath TGmClipEllipseObject::Figure(const TRect& rect, const TGmDrawInfo&) const { return BezierEllipse(rect); }

}  // namespace kuv
