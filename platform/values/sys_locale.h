#pragma once
// What the system tells of its locale. The platform runs no far-east
// (double-byte) locale, so FarEast is false; tests set it to reach the
// branches that such locales take.
namespace kuv {

struct TSysLocale {
  bool FarEast = false;
};

inline TSysLocale& SysLocale() {
  static TSysLocale locale;
  return locale;
}

}  // namespace kuv
