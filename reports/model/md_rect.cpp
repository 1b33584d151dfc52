/*
 * Holds four edges as a document object that reports changes, and converts them to and from XML
 * attributes, plain rectangles and screen coordinates. The setters and the XML reader pass through
 * one store step that notifies the listener; construction and AssignRect write the fields
 * directly. Rectangles made by the free functions are reference counted.
 */
#include "reports/model/md_rect.h"

#include "platform/controls/control.h"

namespace kuv::Reports {

TMDRect::TMDRect(int32_t left, int32_t top, int32_t right, int32_t bottom, bool refCounted)
    : TPersistentInterfacedObject(refCounted), right_(right), left_(left), bottom_(bottom), top_(top) {}

// The field is written before the call, so the listener sees the new value. It fires even when the
// value is unchanged.
void TMDRect::Store(int32_t& field, int32_t value) {
  field = value;
  if (OnChange) OnChange(*this);
}

void TMDRect::AssignRect(const TRect& rect) {
  left_ = rect.Left;
  top_ = rect.Top;
  right_ = rect.Right;
  bottom_ = rect.Bottom;
}

void TMDRect::SaveToXML(TXmlElement element) {
  element.SetAttribute("left", std::to_string(left_));
  element.SetAttribute("top", std::to_string(top_));
  element.SetAttribute("right", std::to_string(right_));
  element.SetAttribute("bottom", std::to_string(bottom_));
}

// A full read fires OnChange four times, and during the first three the listener sees new and old
// edges mixed.
void TMDRect::LoadFromXML(TXmlElement element) {
  if (!element) return;
  SetLeft(element.IntAttribute("left"));
  SetTop(element.IntAttribute("top"));
  SetRight(element.IntAttribute("right"));
  SetBottom(element.IntAttribute("bottom"));
}

IntfPtr<IMDRect> TMDRect::ToScreen(const TControl& control) const {
  const TPoint topLeft = control.ClientToScreen({left_, top_});
  const TPoint bottomRight = control.ClientToScreen({right_, bottom_});
  return RectToMDRect(topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y);
}

TRect MDRectToRect(IMDRect& rect) { return {rect.GetLeft(), rect.GetTop(), rect.GetRight(), rect.GetBottom()}; }

IntfPtr<IMDRect> RectToMDRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return IntfPtr<IMDRect>(new TMDRect(left, top, right, bottom, true));
}

IntfPtr<IMDRect> RectToMDRect(const TRect& rect) { return RectToMDRect(rect.Left, rect.Top, rect.Right, rect.Bottom); }

// With edges 0, 0, 10, 10 the point 9, 9 is inside and 10, 10 is not; a rectangle without width or
// height contains nothing.
bool MDRectContainsPoint(IMDRect& rect, TPoint point) {
  return point.X >= rect.GetLeft() && point.X < rect.GetRight() && point.Y >= rect.GetTop() &&
         point.Y < rect.GetBottom();
}

}  // namespace kuv::Reports
