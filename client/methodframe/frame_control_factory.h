#pragma once
// The controls a method frame places, made by kind name from a process-wide
// table. Each library that brings a kind's control registers it; the frame
// names every main control frame + "_ctl_" + field and places it on a page.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "client/methodframe/field_info.h"

namespace kuv {

class TControl;
class TCustomMethodFrame;
class TDataSource;
class TWinControl;

struct TFrameControlContext {
  const TFieldInfo& Field;
  TDataSource* DataSource = nullptr;
  bool FrameReadOnly = false;
  int32_t MaxImageSize = 0;
  std::string ViewLibrary;  // library of the bound view's transaction
  TCustomMethodFrame* Frame = nullptr;  // the frame placing the control, whose events it may hand on

  // Enabled, and neither the frame nor the field read-only.
  bool Editable() const { return Field.Enabled && !FrameReadOnly && !Field.ReadOnly; }
};

using TFrameControlCreator = std::function<std::unique_ptr<TControl>(const TFrameControlContext& context)>;

// Replaces a kind's creator.
void RegisterFrameControl(const std::string& kindName, TFrameControlCreator creator);
bool FrameControlRegistered(const std::string& kindName);
// A new control of that kind, named ControlName(frameName, field) and placed
// on page. Raises "No control is registered for the kind <kind>" for an
// unregistered kind.
std::unique_ptr<TControl> CreateFrameControl(const std::string& kindName, const std::string& frameName,
                                             TWinControl* page, const TFrameControlContext& context);

// The field's lookup transaction: as named when the interface registry
// knows it (or there is no view library), else in the bound view's library.
// A fixed list ("list:", "prnlist:") stays as it is.
std::string QualifiedLookup(const TFrameControlContext& context);
// A lookup transaction as the frame calls it: the name itself when the
// interface registry knows it, else qualified by the view's library.
std::string QualifiedLookupName(const std::string& name, const std::string& viewLibrary);

// frame + "_ctl_" + field, with "." and "/" in the field made "_".
std::string ControlName(const std::string& frameName, const std::string& fieldName);

// The kinds whose controls the toolkit and the grids bring: "DateEdit",
// "Image" and "GridView".
void RegisterStandardFrameControls();

}  // namespace kuv
