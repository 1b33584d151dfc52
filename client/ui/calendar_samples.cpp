// The popup calendar's sample: March 2015 (a month that starts on a
// Sunday, today not in it) with its 18th selected, taken while the popup
// runs with the pointer on its next-month button.
#include "client/ui/gallery_samples.h"
#include "client/ui/popup_calendar.h"
#include "platform/controls/message_queue.h"
#include "platform/values/date_time.h"

namespace kuv {

namespace {

void DrawPopupCalendarSample(TDeviceContext& dc) {
  TWinControl form, edit;
  form.SetBounds(0, 0, 400, 300);
  edit.SetParent(&form);
  edit.SetBounds(10, 10, 88, 21);
  form.HandleNeeded();
  TPopupCalendar calendar;
  calendar.SetDate(EncodeDate(2015, 3, 18));
  calendar.HandleNeeded();
  calendar.WindowProc = [&, old = calendar.WindowProc](TMessage& m) {
    if (m.Msg == WM_USER) calendar.PaintTo(dc, 0, 0);
    old(m);
  };
  // Queued before the popup's loop reads them: hover, the picture, then Escape closes it.
  const TRect next = TPopupCalendar::ButtonRect(TPopupCalendar::cbNext);
  PostMessage(calendar.Handle(), WM_MOUSEMOVE, 0, MakeLParam(next.Left + 2, next.Top + 2));
  PostMessage(calendar.Handle(), WM_USER, 0, 0);
  PostMessage(edit.Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  calendar.Popup(form, edit, 0, 0);
}

}  // namespace

std::vector<TGallerySample> CalendarSamples() { return {{"popup-calendar", 157, 120, DrawPopupCalendarSample}}; }

}  // namespace kuv
