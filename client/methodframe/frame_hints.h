#pragma once
// The pointer-driven looks of a method frame: the hint window that a hint
// mark opens and the hot-tracking of caption labels that have a link menu.
// Each is undone by a 100 ms timer once the pointer has left its control.
#include <cstdint>
#include <string>

#include "client/framecontrols/html_hint_window.h"
#include "platform/controls/timer.h"
#include "platform/graphics/canvas.h"

namespace kuv {

class TControl;

// Whether the pointer's last position lies inside control's client area.
bool PointerInside(const TControl& control);

class TFrameHints {
 public:
  static constexpr uint32_t kWatchInterval = 100;
  static constexpr TColor kHotTrackColor = 0x0080FF;

  TFrameHints();

  // Hides the previous hint; shows text below control unless it is empty.
  // Nothing changes while control is already the hint's target.
  void ShowHint(TControl& control, const std::string& text);
  void HideHint();
  // The label turns $0080FF, underlined, with the hand cursor, until the
  // pointer leaves it.
  void HotTrack(TControl& label);
  // Hides the hint and lets go of both controls (they are going away).
  void Reset();

  THTMLHintWindow& Window() { return window_; }
  TControl* HintTarget() const { return target_; }
  TControl* HotLabel() const { return hot_; }
  const TTimer& HintTimer() const { return hint_timer_; }
  const TTimer& HotTrackTimer() const { return hot_timer_; }

 private:
  void WatchHint();
  void WatchHotLabel();
  void RestoreHotLabel();

  THTMLHintWindow window_;
  TTimer hint_timer_;
  TTimer hot_timer_;
  TControl* target_ = nullptr;
  TControl* hot_ = nullptr;
  TCanvasFont hot_font_;  // the label's font before it turned hot
  TCursor hot_cursor_ = 0;
};

}  // namespace kuv
