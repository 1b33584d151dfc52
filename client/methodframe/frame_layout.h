#pragma once
// The layout of a method frame computed from its field list and metrics:
// pages (one per group of style 1 or 2, "Geral" for an empty name), group
// dividers, caption labels, hint marks and one control rectangle per shown
// field. The frame places its controls at these rectangles.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/methodframe/field_info.h"
#include "client/methodframe/frame_metrics.h"
#include "platform/controls/rect.h"

namespace kuv {

struct TPlacedField {
  int Index = 0;  // entry index in the field list
  std::string KindName;
  TRect Control;
  bool ControlVisible = true;  // its group is expanded and ExprVisible
  bool Stretched = false;
  std::optional<TRect> Label;
  std::optional<TRect> HintMark;
  std::optional<TRect> InlineHint;
  std::optional<TRect> LookupButton;
  std::optional<TRect> CloseButton;  // with field buttons
};

struct TPlacedDivider {
  std::string Group;
  std::string Caption;  // " " + the group name
  TRect Bounds;
  bool Visible = true;
  bool Expandable = false;
  bool Expanded = true;
  int ToggleField = -1;  // entry index of the field holding the expanded state
};

struct TLaidOutPage {
  std::string Caption;  // the group name, "Geral" when empty
  uint8_t Style = 0;    // of the group that started it
  std::string Group;
  int VisibleCount = 0;  // fields visible by expression
  std::vector<TPlacedDivider> Dividers;
  std::vector<TPlacedField> Fields;
  TPoint NextField;  // where a further field would go
};

struct TFrameLayoutInput {
  TFrameMetrics Metrics;
  TFrameMargins Margins;
  int ClientWidth = 0;  // AvailableWidth
  int PageHeight = 0;   // the page's height, for stretching
  bool Compact = false;
  int ScreenWidth = 1280;
  bool FieldButtons = false;  // every field gets a close button
  // The expanded state of a toggle group from its toggle field; true when empty.
  std::function<bool(int toggleField)> GroupExpanded;
  // The height a control of its own height has; the factory's default when empty.
  std::function<int(int index, const std::string& kindName)> OwnHeight;
  // Height of text wrapped at width; one line per text height when empty.
  std::function<int(const std::string& text, int width)> WrappedTextHeight;
};

// Visible expressions and enabled expressions of every entry (step before a
// layout); a raising expression hides the field. Answers whether any exists.
bool EvaluateFieldConditions(std::vector<TFieldInfo>& fields,
                             const std::function<bool(const std::string& expression)>& evaluate);

std::vector<TLaidOutPage> ComputeFrameLayout(const std::vector<TFieldInfo>& fields, const TFrameLayoutInput& input);

// Whether a control of that kind keeps its own height (the layout only moves it).
bool KeepsOwnHeight(const std::string& kindName);

// The height of a control that keeps its own height, before it says otherwise.
int DefaultOwnHeight(const std::string& kindName, const TFrameMetrics& metrics);

}  // namespace kuv
