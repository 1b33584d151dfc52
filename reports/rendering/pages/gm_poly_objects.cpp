#include "reports/rendering/pages/gm_poly_objects.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>

namespace kuv {

namespace {
// A point's entry name, "XY" and its index: a poly line's record names
// each of its points.
class TPointKey {
 public:
  explicit TPointKey(size_t index) : size_(size_t(std::to_chars(text_ + 2, std::end(text_), index).ptr - text_)) {}
  operator std::string_view() const { return {text_, size_}; }

 private:
  char text_[24] = {'X', 'Y'};
  size_t size_;
};
}  // namespace

TGmPolyPoints TGmPolyBaseObject::GetPoints(int32_t unit) const {
  TGmPolyPoints out;
  out.reserve(points_.size());
  for (const TGmExtPoint& p : points_) out.push_back(ConvertPoint(gmInches, unit, p));
  return out;
}

void TGmPolyBaseObject::SetPoints(int32_t unit, const TGmPolyPoints& points) {
  points_.clear();
  // Room for just these: a table's cell lines are a few points each.
  points_.reserve(points.size());
  for (const TGmExtPoint& p : points) points_.push_back(ConvertPoint(unit, gmInches, p));
  Changed();
}

void TGmPolyBaseObject::LoadFromValueList(const TGmValueList& list) {
  TGmSolidShape::LoadFromValueList(list);
  int32_t count = list.GetInteger("SZ", 0);
  // Every point has its own entry: a count beyond the entries is a fault of the record.
  if (count < 0 || count > list.Count()) throw Exception("Invalid point count: " + std::to_string(count));
  points_.assign(size_t(count), {});
  for (size_t i = 0; i < points_.size(); ++i) points_[i] = list.GetExtPoint(TPointKey(i), {});
}

void TGmPolyBaseObject::SaveToValueList(TGmValueList& list) const {
  TGmSolidShape::SaveToValueList(list);
  list.SetInteger("SZ", int32_t(points_.size()));
  for (size_t i = 0; i < points_.size(); ++i) list.SetExtPoint(TPointKey(i), points_[i]);
}

void TGmPolyBaseObject::OffsetObject(int32_t unit, Extended dx, Extended dy) {
  Extended x = ConvertValue(unit, gmInches, dx), y = ConvertValue(unit, gmInches, dy);
  for (TGmExtPoint& p : points_) p = OffsetExtPoint(p, x, y);
  Changed();
}

std::vector<TPoint> TGmPolyBaseObject::DevicePoints(const TGmDrawInfo& info) const {
  std::vector<TPoint> device;
  device.reserve(points_.size());
  for (const TGmExtPoint& p : points_) device.push_back(ToDevice(p, info.PpiX, info.PpiY));
  return device;
}

void TGmPolyBaseObject::Draw(TCanvas& canvas, const TGmDrawInfo& info) {
  ApplyResources(canvas, info);
  TDeviceContext& dc = canvas.Selected();
  (dc.*Call())(DevicePoints(info));
  canvas.MoveTo(dc.State().PenPos.X, dc.State().PenPos.Y);  // where the "To" calls left the pen
}

void TGmPolyBaseObject::GetBoundsCorners(const TGmDrawInfo& info, TPoint corners[4]) {
  std::vector<TPoint> device = DevicePoints(info);
  if (device.empty()) return RectCorners({}, corners);
  TRect box{device[0].X, device[0].Y, device[0].X, device[0].Y};
  for (const TPoint& p : device) {
    box.Left = std::min(box.Left, p.X);
    box.Top = std::min(box.Top, p.Y);
    box.Right = std::max(box.Right, p.X);
    box.Bottom = std::max(box.Bottom, p.Y);
  }
  RectCorners(box, corners);
}

}  // namespace kuv
