#pragma once
// TNonActivateFormHook: the one object of the process that subclasses the
// top-level windows from which drop-downs are open, so that their caption
// keeps its active look while a drop-down is open: a window told to look
// inactive (WM_NCACTIVATE 0) answers 1 without passing the message on, and
// the drop-down dropped from a form embedded in it hears of it.
#include <map>

#include "platform/controls/win_control.h"

namespace kuv {

class TNonActivateFormHook {
 public:
  // Counts one use of window, subclassing it at the first.
  void Hook(TWinControl& window);
  // Counts one use down; at the last the window gets its procedure back.
  void Unhook(HWND window);
  int UseCount(HWND window) const;

 private:
  struct TItem {
    int Uses = 0;
    TWndMethod Previous;
  };
  void WindowProc(HWND window, TMessage& message);

  std::map<HWND, TItem> items_;
};

// The process's instance.
TNonActivateFormHook& NonActivateFormHook();

}  // namespace kuv
