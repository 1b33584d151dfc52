#pragma once
// The numbered window messages through which a method frame talks to its
// lookup-bearing controls (a field changed, redisplay, load, reload or mark
// their lists stale, save or load filter settings) and to itself (rebuild,
// reload the field information), and the controls whose lists it refreshes.
#include <cstdint>

namespace kuv {

constexpr uint32_t MF_FIELDCHANGED = 3324;     // WParam: the field
constexpr uint32_t MF_REFRESHDISPLAY = 3325;
constexpr uint32_t MF_LOADLIST = 3326;         // WParam: the load mode
constexpr uint32_t MF_RELOADIFCHANGED = 3327;
constexpr uint32_t MF_LISTSTALE = 3328;
constexpr uint32_t MF_SAVESETTINGS = 3329;     // WParam: the key's text
constexpr uint32_t MF_LOADSETTINGS = 3330;     // WParam: the key's text
constexpr uint32_t MF_REBUILD = 3331;          // to the frame
constexpr uint32_t MF_RELOADFIELDINFO = 3333;  // to the frame

// Set while a lookup's filter drop-down is open: frames then leave their
// lists alone. Windows live on one thread, so it needs no lock.
inline bool& FilterDropDownOpen() {
  static bool open = false;
  return open;
}

// A control on a frame's page that holds lists of its own: after a lookup
// button the frame has them refreshed on every page, not only the shown one
// (a record editor repaints its lookup cells, a nested frame refreshes its
// own lists, a compound lookup reloads its stale list).
class TFrameListHolder {
 public:
  virtual void RefreshLists() = 0;

 protected:
  ~TFrameListHolder() = default;
};

}  // namespace kuv
