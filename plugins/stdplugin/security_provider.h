#pragma once
// What the plug-in and the program that loads it exchange: the provider
// factory, the providers, and the program's provider context. The order of
// the operations is fixed: they cross the module boundary.
#include <cstdint>

#include "platform/core/interface.h"
#include "server/common/objects/com_string.h"
#include "server/common/security/access_list.h"

namespace kuv {

// The loading program's view of the form being secured. Every text comes
// back through an out IString the caller then owns. The plug-in calls only
// MenuPath, KeyPrefix, Parameters and the three context texts; the others
// hold their places in the program's table.
struct ISPContext : IInterface {
  // Ours: the plug-in never asks an object for it.
  static constexpr TGUID IID{0x7C0F3E52, 0x4B1D, 0x4A8E, {0x9F, 0x2A, 0x6D, 0x3B, 0x51, 0xC2, 0xE8, 0xA4}};
  virtual void MenuPath(IString** out) = 0;    // caption prefix
  virtual void KeyPrefix(IString** out) = 0;   // item keys are KeyPrefix + "." + id
  virtual void Parameters(IString** out) = 0;  // the parameter text of the form's launch
  virtual void Reserved6(IString** out) = 0;
  virtual void Reserved7(IString** out) = 0;
  virtual void Reserved8(IString** out) = 0;
  virtual void Reserved9(IString** out) = 0;
  virtual void Reserved10(IString** out) = 0;
  virtual void Reserved11(IString** out) = 0;
  virtual void Reserved12(IString** out) = 0;
  virtual void Reserved13(IString** out) = 0;
  virtual void Reserved14(IString** out) = 0;
  virtual void Reserved15(IString** out) = 0;
  virtual void ContextText1(IString** out) = 0;
  virtual void ContextText2(IString** out) = 0;
  virtual void ContextText3(IString** out) = 0;
};

struct ISecurityProvider : IInterface {
  static constexpr TGUID IID{0xD6B1BBFA, 0x2ACF, 0x4983, {0x84, 0x4E, 0x06, 0xA8, 0xA6, 0x94, 0x9D, 0xAD}};
  // command: the form key, "&", the command list. counter: the running item
  // number, left advanced by the items made. caption: receives the data
  // object's caption (data-edit forms only). list: a new access list.
  virtual void FillAccessList(ISPContext* context, const char* command, int32_t& counter, IString* caption,
                              const char* parentKey, IAccessList** list) = 0;
};

struct ISecurityProviderFactory : IInterface {
  static constexpr TGUID IID{0xB057B656, 0xC400, 0x46B7, {0x95, 0x6B, 0x24, 0x0F, 0x0F, 0xAA, 0xDC, 0x66}};
  // nil when no registered pattern matches formKey.
  virtual void GetProvider(const char* formKey, ISecurityProvider** provider) = 0;
};

inline constexpr TGUID CLASS_SPFactory = ISecurityProviderFactory::IID;

// The program's message handler, with the arguments of the system message
// box: (window, text, caption or nil, style flags) -> the button pressed.
extern "C" {
using TMessageHandler = int32_t (*)(uintptr_t window, const char* text, const char* caption, uint32_t type);
using TDLLInstallMessageHandlerProc = TMessageHandler (*)(TMessageHandler handler);
using TDLLCanUnloadNowProc = bool (*)();
}

}  // namespace kuv
