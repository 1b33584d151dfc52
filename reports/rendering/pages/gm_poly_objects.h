#pragma once
// Polygons, polylines and Bezier figures of points in inches. Record keys
// after the solid shape's:
//   "SZ"               integer  the number of points (read default 0)
//   "XY0", "XY1", ...  point    each point, "XY" and its index (read default 0, 0)
#include "reports/rendering/pages/gm_shape_objects.h"

namespace kuv {

class TGmPolyBaseObject : public TGmSolidShape {
 public:
  using TGmSolidShape::TGmSolidShape;
  TGmPolyPoints GetPoints(int32_t unit) const;
  void SetPoints(int32_t unit, const TGmPolyPoints& points);
  void LoadFromValueList(const TGmValueList& list) override;
  void SaveToValueList(TGmValueList& list) const override;
  void OffsetObject(int32_t unit, Extended dx, Extended dy) override;
  void Draw(TCanvas& canvas, const TGmDrawInfo& info) override;
  // The box of the device points.
  void GetBoundsCorners(const TGmDrawInfo& info, TPoint corners[4]) override;

 protected:
  using TPolyCall = void (TDeviceContext::*)(const std::vector<TPoint>&);
  virtual TPolyCall Call() const = 0;

 private:
  std::vector<TPoint> DevicePoints(const TGmDrawInfo& info) const;
  TGmPolyPoints points_;
};

// One class per poly call of the platform, of the kinds 15 to 19.
template <int32_t Kind, void (TDeviceContext::*PolyCall)(const std::vector<TPoint>&)>
class TGmPolyObject : public TGmPolyBaseObject {
 public:
  using TGmPolyBaseObject::TGmPolyBaseObject;
  int32_t ObjectID() const override { return Kind; }

 protected:
  TPolyCall Call() const override { return PolyCall; }
};

using TGmPolygonObject = TGmPolyObject<gmPolygon, &TDeviceContext::PolygonOrFigure>;
using TGmPolylineObject = TGmPolyObject<gmPolyline, &TDeviceContext::Polyline>;
using TGmPolyBezierObject = TGmPolyObject<gmPolyBezier, &TDeviceContext::PolyBezier>;
using TGmPolylineToObject = TGmPolyObject<gmPolylineTo, &TDeviceContext::PolylineTo>;
using TGmPolyBezierToObject = TGmPolyObject<gmPolyBezierTo, &TDeviceContext::PolyBezierTo>;

}  // namespace kuv
