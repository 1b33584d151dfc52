#pragma once
// What passes between a report run and whoever drives it: the renderer
// contract every renderer implements, and the optional preview and prompt
// windows with their factories. Streams of parameters hold the prompt
// information (md_prompt_info.h). Operations are declared in their table
// order.
#include <functional>
#include <string>

#include "platform/controls/component.h"
#include "platform/controls/messages.h"
#include "platform/core/interface.h"
#include "platform/core/stream.h"

namespace kuv::Reports {

// What a renderer calls while it works (the report methods check for
// cancellation there); empty for none.
using TMDRenderCallback = std::function<void()>;

struct IMDRenderer : virtual IInterface {
  static constexpr TGUID IID{0x78362457, 0xF054, 0x4D4D, {0xA8, 0xA1, 0x57, 0xF8, 0xA0, 0xD4, 0x32, 0xD5}};
  // Takes the parameter values, filters and data areas for the next Render.
  virtual void SetParameters(TStream& promptInfo) = 0;
  // Writes the renderer's prompt information; with customize the stored
  // column customisations apply to it.
  virtual void GetParameterModel(TStream& promptInfo, bool customize) = 0;
  virtual void Render(TStream& output) = 0;
  // The rendered data as a rowset where the renderer has one, else empty.
  virtual IntfPtr<IInterface> GetRawData() = 0;
  virtual std::string GetFormatName() = 0;
  virtual TMDRenderCallback GetCallback() = 0;
  virtual void SetCallback(TMDRenderCallback callback) = 0;
};

// An interactive preview window fed by a renderer. Slots 9 to 11 and 13
// have no role in this system: they keep the table's order for the
// windows built to it, and are never called.
struct IMDPreviewUI : virtual IInterface {
  static constexpr TGUID IID{0xDC187890, 0x3749, 0x46AA, {0x95, 0x7D, 0x0C, 0xD6, 0x8B, 0x02, 0xD0, 0x03}};
  virtual void AttachRenderer(IMDRenderer* renderer) = 0;
  virtual void SetUIParent(HWND parent) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // After each record the renderer consumes.
  virtual void RecordStep() = 0;
  // When rendering ends, also after a failure.
  virtual void EndRender() = 0;
  virtual void BeginRender() = 0;
  virtual void LoadContent(TStream& content) = 0;
  virtual void Unused9() = 0;
  virtual void Unused10() = 0;
  virtual void Unused11() = 0;
  // Installs the renderer's listener; nullptr removes it.
  virtual void SetListener(IInterface* listener) = 0;
  virtual void Unused13() = 0;
};

// An interactive prompt window for report parameters; the system has none
// of its own.
struct IMDPromptUI : virtual IInterface {
  static constexpr TGUID IID{0x06324B04, 0xC110, 0x4C87, {0x83, 0x48, 0xA0, 0x35, 0x71, 0xCE, 0x81, 0x53}};
  virtual void SetUIParent(HWND parent) = 0;
  // When the preview asks for the prompt.
  virtual void ShowPrompt() = 0;
  virtual void BeginRender() = 0;
  virtual TComponent* GetPromptObject() = 0;
  // The parameter model, a prompt-information stream.
  virtual void LoadModel(TStream& promptInfo) = 0;
  // Writes the chosen parameters as a prompt-information stream.
  virtual void SaveParameters(TStream& promptInfo) = 0;
  virtual void SetListener(IInterface* listener) = 0;
};

// Makers of new windows (the interfaces carry no GUID).
struct IMDPreviewUIFactory : virtual IInterface {
  virtual IntfPtr<IMDPreviewUI> CreatePreviewUI() = 0;
};

struct IMDPromptUIFactory : virtual IInterface {
  virtual IntfPtr<IMDPromptUI> CreatePromptUI() = 0;
};

}  // namespace kuv::Reports
