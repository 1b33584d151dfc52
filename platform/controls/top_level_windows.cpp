/*
 * Keeps each thread's shown top-level windows in one bottom-first list of handles, with ordinary
 * windows below topmost ones, and tracks the active window, owners and layered data beside it.
 * Operations that read or change the order first drop stale handles, then show, hide or activate
 * windows, and PlaceOnTop does the reordering. Showing and hiding pass through SetActiveWindow
 * when activation has to change, so the messages are sent from one place.
 */
#include "platform/controls/top_level_windows.h"

#include <algorithm>
#include <map>

#include "platform/controls/message_queue.h"
#include "platform/core/exception.h"

namespace kuv {

namespace {

// Handles rather than pointers: a window freed without being hidden simply
// drops out once its handle no longer resolves.
thread_local std::vector<HWND> stacking;  // bottom first
thread_local HWND activeWindow = 0;
thread_local std::map<HWND, uint8_t> layeredAlpha;
thread_local std::map<HWND, std::shared_ptr<TDeviceContext>> layeredPictures;
thread_local std::map<HWND, HWND> owners;  // owned window -> its owner

bool IsTopMost(const TWinControl& window) { return window.ExStyle() & WS_EX_TOPMOST; }

bool AcceptsActivation(TWinControl& window) {
  return window.Visible() && !window.Parent() && !(window.ExStyle() & WS_EX_NOACTIVATE);
}

// Afterwards every handle in stacking resolves to a visible window without a parent, which is why
// later code dereferences FindControl unchecked. A hidden window can stay in activeWindow, so it
// can still be told that it lost activation.
void DropStaleWindows() {
  std::erase_if(stacking, [](HWND h) {
    TWinControl* w = FindControl(h);
    return !w || !w->Visible() || w->Parent();
  });
  std::erase_if(layeredAlpha, [](const auto& entry) { return !FindControl(entry.first); });
  std::erase_if(layeredPictures, [](const auto& entry) { return !FindControl(entry.first); });
  std::erase_if(owners, [](const auto& entry) { return !FindControl(entry.first) || !FindControl(entry.second); });
  if (activeWindow && !FindControl(activeWindow)) activeWindow = 0;
}

// Inserts the handle at the top of its band, its shown owned windows above it.
void PlaceOnTop(TWinControl& window) {
  HWND handle = window.Handle();
  std::erase(stacking, handle);
  auto at = stacking.end();
  // An ordinary window goes just below the first topmost one: with T topmost, raising A in [A, B,
  // T] gives [B, A, T].
  if (!IsTopMost(window))
    at = std::find_if(stacking.begin(), stacking.end(), [](HWND h) { return IsTopMost(*FindControl(h)); });
  stacking.insert(at, handle);
  // The recursion reorders stacking, so the loop walks a copy. It ends because SetWindowOwner
  // refuses ownership cycles.
  const std::vector<HWND> shown = stacking;
  for (HWND h : shown)
    if (auto owner = owners.find(h); owner != owners.end() && owner->second == handle) PlaceOnTop(*FindControl(h));
}

}  // namespace

void ShowTopLevelWindow(TWinControl& window, bool activate) {
  DropStaleWindows();
  window.SetVisible(true);
  // Needed even when activating, because SetActiveWindow returns early for a window that is
  // already active.
  PlaceOnTop(window);
  if (activate) SetActiveWindow(&window);
}

void HideTopLevelWindow(TWinControl& window) {
  // Hidden before the cleanup, so the window leaves stacking and the search below cannot pick it
  // again.
  window.SetVisible(false);
  DropStaleWindows();
  if (!window.HandleAllocated() || activeWindow != window.Handle()) return;
  for (auto it = stacking.rbegin(); it != stacking.rend(); ++it)
    if (TWinControl* below = FindControl(*it); AcceptsActivation(*below)) {
      SetActiveWindow(below);
      return;
    }
  SetActiveWindow(nullptr);
}

void BringWindowToTop(TWinControl& window) {
  DropStaleWindows();
  if (window.Visible() && !window.Parent()) PlaceOnTop(window);
}

void SetWindowTopMost(TWinControl& window, bool topMost) {
  // The style comes first because it decides the band. A hidden window only keeps the style until
  // it is shown.
  window.SetExStyle(topMost ? window.ExStyle() | WS_EX_TOPMOST : window.ExStyle() & ~WS_EX_TOPMOST);
  BringWindowToTop(window);
}

std::vector<TWinControl*> TopLevelWindows() {
  DropStaleWindows();
  std::vector<TWinControl*> windows;
  for (HWND h : stacking) windows.push_back(FindControl(h));
  return windows;
}

TWinControl* WindowFromPoint(TPoint p) {
  std::vector<TWinControl*> windows = TopLevelWindows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    const TRect& r = (*it)->BoundsRect();
    // Right and bottom edges are outside: a window from 0 to 100 contains 99 but not 100.
    if (!((*it)->ExStyle() & WS_EX_TRANSPARENT) && p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom)
      return *it;
  }
  return nullptr;
}

TWinControl* GetActiveWindow() {
  DropStaleWindows();
  return activeWindow ? FindControl(activeWindow) : nullptr;
}

bool SetActiveWindow(TWinControl* window) {
  TWinControl* previous = GetActiveWindow();
  if (window == previous) return true;
  if (window && !AcceptsActivation(*window)) return false;
  // Runs after the refusals, so a failed call disturbs no capture, and before activeWindow
  // changes.
  CancelMode();
  HWND handle = window ? window->Handle() : 0;
  // Set before the messages go out, so their handlers already see the new active window. The old
  // window is told first, and each message carries the other window's handle, or 0.
  activeWindow = handle;
  if (window) PlaceOnTop(*window);
  if (previous) {
    previous->Perform(WM_NCACTIVATE, 0, intptr_t(handle));
    previous->Perform(WM_ACTIVATE, WA_INACTIVE, intptr_t(handle));
  }
  if (window) {
    HWND from = previous ? previous->Handle() : 0;
    window->Perform(WM_NCACTIVATE, 1, intptr_t(from));
    window->Perform(WM_ACTIVATE, WA_ACTIVE, intptr_t(from));
  }
  return true;
}

void SetWindowOwner(TWinControl& window, TWinControl* owner) {
  DropStaleWindows();
  const HWND handle = window.Handle();
  if (!owner) {
    owners.erase(handle);
    return;
  }
  // Climbs the chain of owners before anything is stored. If A owns B, giving A the owner B visits
  // B, then A, and throws with the old ownership intact.
  for (HWND h = owner->Handle(); h;) {
    if (h == handle) throw Exception("A window cannot be owned by itself or by a window it owns");
    auto it = owners.find(h);
    h = it == owners.end() ? 0 : it->second;
  }
  owners[handle] = owner->Handle();
  if (window.Visible() && !window.Parent()) PlaceOnTop(window);
}

TWinControl* WindowOwner(TWinControl& window) {
  DropStaleWindows();
  if (!window.HandleAllocated()) return nullptr;
  auto it = owners.find(window.Handle());
  return it == owners.end() ? nullptr : FindControl(it->second);
}

void DestroyOwnedWindows(HWND owner) {
  if (owners.empty()) return;  // every window's destruction asks
  // Collected first, because hiding and destroying windows can erase entries of owners during the
  // loop.
  std::vector<HWND> owned;
  for (const auto& [window, itsOwner] : owners)
    if (itsOwner == owner) owned.push_back(window);
  for (HWND h : owned) {
    owners.erase(h);
    // Looked up again, as destroying an earlier window may have taken this one along.
    if (TWinControl* window = FindControl(h)) {
      HideTopLevelWindow(*window);
      window->DestroyHandle();
    }
  }
}

void CancelMode() {
  if (TControl* capture = GetCaptureControl()) capture->Perform(WM_CANCELMODE);
}

void SetLayeredWindowAlpha(TWinControl& window, uint8_t alpha) {
  DropStaleWindows();
  layeredAlpha[window.Handle()] = alpha;
}

uint8_t LayeredWindowAlpha(TWinControl& window) {
  // Without the style a stored alpha is ignored but not erased, so it counts again if the style
  // returns.
  if (!window.HandleAllocated() || !(window.ExStyle() & WS_EX_LAYERED)) return 255;
  auto it = layeredAlpha.find(window.Handle());
  return it == layeredAlpha.end() ? 255 : it->second;
}

void UpdateLayeredWindow(TWinControl& window, std::shared_ptr<TDeviceContext> picture, uint8_t alpha) {
  DropStaleWindows();
  layeredAlpha[window.Handle()] = alpha;
  layeredPictures[window.Handle()] = std::move(picture);
}

std::shared_ptr<TDeviceContext> LayeredWindowPicture(TWinControl& window) {
  if (!window.HandleAllocated() || !(window.ExStyle() & WS_EX_LAYERED)) return nullptr;
  auto it = layeredPictures.find(window.Handle());
  // The caller shares ownership, so its picture survives a later replacement.
  return it == layeredPictures.end() ? nullptr : it->second;
}

}  // namespace kuv
