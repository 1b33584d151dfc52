#pragma once
// TGroupInfo: what a method frame's layout keeps of one group of fields:
// the page it stands on, its caption and its divider control.
#include <string>

namespace kuv {

class TControl;
class TWinControl;

struct TGroupInfo {
  TWinControl* Page = nullptr;
  std::string Caption;
  TControl* Control = nullptr;
};

}  // namespace kuv
