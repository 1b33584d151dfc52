/*
 * Turns a link's stored caption into what is shown, and finds its accelerator and shortcut text.
 * LinkDisplayCaption expands macros, splits off a leading shortcut and may add the security
 * context. Whether contexts show comes from the command line unless a test overrides it.
 */
#include "client/ui/link_caption.h"

#include <atomic>

#include "platform/os/program_path.h"
#include "platform/text/ansi_case.h"
#include "server/common/runtime/macro_caption.h"

namespace kuv {

TLinkCaption SplitLinkCaption(std::string_view caption) {
  if (caption.empty() || caption.front() != '(') return {std::string(caption), {}};
  size_t close = caption.find(')');
  if (close == std::string_view::npos) return {std::string(caption), {}};
  // In "(Ctrl+N) Novo" the ")" is at 7 and the text starts at 9, giving "Novo" and "Ctrl+N". With
  // nothing but blanks after the ")" the text is empty.
  size_t text = caption.find_first_not_of(' ', close + 1);
  return {text == std::string_view::npos ? std::string() : std::string(caption.substr(text)),
          std::string(caption.substr(1, close - 1))};
}

TLinkCaption LinkDisplayCaption(std::string_view caption, std::string_view sContext, bool showContext) {
  // The split follows the expansion, so a macro may supply the "(shortcut)". The context goes in
  // last, since a leading "[" would keep the split from seeing the "(".
  TLinkCaption shown = SplitLinkCaption(ExpandMacroCaption(caption));
  if (showContext && !sContext.empty()) shown.Text = "[" + std::string(sContext) + "] " + shown.Text;
  return shown;
}

char AcceleratorChar(std::string_view caption) {
  // Stops one short of the end, so a final "&" has no character after it and counts as none.
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return caption[i + 1];
    ++i;  // "&&" shows one "&"
  }
  return 0;
}

bool IsAccelerator(char ch, std::string_view caption) {
  char accelerator = AcceleratorChar(caption);
  // Without the test for 0, a ch of 0 would match a caption that has no accelerator.
  return accelerator != 0 && AnsiSameText(std::string_view(&accelerator, 1), std::string_view(&ch, 1));
}

namespace {

std::string KeyName(uint16_t key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, char(key));
  // 0x74 - 0x6F = 5 gives "F5"; the range covers F1 to F12.
  if (key >= 0x70 && key <= 0x7B) return "F" + std::to_string(key - 0x6F);
  switch (key) {
    case VK_BACK: return "BkSp";
    case VK_TAB: return "Tab";
    case VK_RETURN: return "Enter";
    case VK_ESCAPE: return "Esc";
    case VK_SPACE: return "Space";
    case VK_LEFT: return "Left";
    case VK_UP: return "Up";
    case VK_RIGHT: return "Right";
    case VK_DOWN: return "Down";
    case VK_DELETE: return "Del";
    default: return {};
  }
}

std::atomic<int>& ShowContextsOverride() {
  static std::atomic<int> value{-1};  // -1: ask the command line
  return value;
}

}  // namespace

std::string ShortCutToText(TShortCut shortCut) {
  // The low byte is the key and the modifiers lie above it. A key without a name gives an empty
  // text even when modifiers are set.
  std::string name = KeyName(uint16_t(shortCut & 0xFF));
  if (name.empty()) return {};
  std::string text;
  if (shortCut & scShift) text += "Shift+";
  if (shortCut & scCtrl) text += "Ctrl+";
  if (shortCut & scAlt) text += "Alt+";
  return text + name;
}

bool ShowSecurityContexts() {
  static const bool fromCommandLine = FindCmdLineSwitch("test");
  // Looked up on each call, so a test's override works even after the switch was read.
  int overridden = ShowContextsOverride().load();
  return overridden < 0 ? fromCommandLine : overridden != 0;
}

void SetShowSecurityContexts(bool show) { ShowContextsOverride() = show ? 1 : 0; }

}  // namespace kuv
