#pragma once
// Where the desktop's task bar stands, as the shell would tell it. There is
// no shell here: the slot answers nothing until a program (or a test) puts
// a routine into it.
#include <functional>

#include "platform/controls/rect.h"

namespace kuv {

using TTaskBarQuery = std::function<bool(TRect& rect)>;
// Answers the routine it replaces; an empty one stands for no shell.
TTaskBarQuery SetTaskBarQuery(TTaskBarQuery query);
// False when nobody answers.
bool GetTaskBarRect(TRect& rect);

}  // namespace kuv
