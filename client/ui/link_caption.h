#pragma once
// The texts of a link: the caption as shown (caption macros expanded, the
// security context in front when the program runs with "/test", a leading
// "(shortcut)" split off) and its keyboard accelerator ("&" before a
// character; "&&" is a plain "&").
#include <string>
#include <string_view>

#include "platform/controls/action_list.h"

namespace kuv {

struct TLinkCaption {
  std::string Text;          // what the link shows
  std::string ShortCutText;  // the text inside a leading "(...)", else empty
};

// A caption that begins with "(" and has a ")" loses "(...)" and the blanks
// after it; without a ")" it stays whole.
TLinkCaption SplitLinkCaption(std::string_view caption);
// Expands the caption macros, splits the shortcut off and puts
// "[" + sContext + "] " in front when showContext and sContext is not empty.
TLinkCaption LinkDisplayCaption(std::string_view caption, std::string_view sContext, bool showContext);
// The character after the first single "&", 0 when there is none ("&" last, or only "&&").
char AcceleratorChar(std::string_view caption);
// Whether the caption's accelerator is ch, compared case-insensitively.
bool IsAccelerator(char ch, std::string_view caption);
// "Ctrl+Shift+N", "F5", ...: the platform's text of a shortcut; empty for none.
std::string ShortCutToText(TShortCut shortCut);

// Whether the program was started with the switch "/test": read once.
bool ShowSecurityContexts();
// For tests: replaces what ShowSecurityContexts answers.
void SetShowSecurityContexts(bool show);

}  // namespace kuv
