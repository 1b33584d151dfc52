#pragma once
// The process-wide paint manager: finds the painter of a control through its
// containers and the style libraries, and caches the answer by class name
// and by painter name. Cached painters are held weakly: a painter that has
// gone answers no painter, and callers then paint nothing. Lookups are
// locked, since reports are built on several worker threads at once.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "client/ui/painter_interfaces.h"
#include "platform/controls/control.h"
#include "server/common/hash/hash_list.h"
#include "server/common/objects/weak_ref.h"

namespace kuv {

// Makes an instance of a default painter class.
using TPainterClass = std::function<IntfPtr<IInterface>()>;

// The style library of a program folder (ending in "/"): "metro.stl" when
// that file lies there, else the first "*.stl" file by name, else the folder
// followed by "metro.stl". The library file itself is never read.
std::string StyleLibraryName(const std::string& programFolder);

// The first ancestor of control (from its parent up) that answers iid; its
// interface goes to intf (a new reference) and its IControl to owner.
bool FindInParents(IControl* control, const TGUID& iid, void** intf, IntfPtr<IControl>& owner);

class TPaintManager {
 public:
  explicit TPaintManager(std::string programFolder);
  ~TPaintManager();
  TPaintManager(const TPaintManager&) = delete;
  TPaintManager& operator=(const TPaintManager&) = delete;

  IntfPtr<IPainter> GetPainter(TControl* control, const TPainterClass& defaultClass, const std::string& name);
  IntfPtr<IPainter> GetControlPainter(TControl* control) { return GetPainter(control, {}, ""); }
  // The same for a control whose most derived class name the caller knows:
  // a painter already cached under it is found without building the
  // control's list of class names.
  IntfPtr<IPainter> GetControlPainter(TControl* control, const std::string& className);
  IntfPtr<IPainter> FindPainterByName(const std::string& name);
  // The first style library's image.
  IntfPtr<IPainterImage> CreatePainterImage();
  const std::string& LibraryName();

 private:
  struct TPainterlib {
    IntfPtr<IWeakRef> Manager;
    std::string FileName;
  };
  void EnsureLibraries();
  IntfPtr<IPainter> FindByNameLocked(const std::string& name);
  // nullptr on a miss; an empty pointer when the cached painter has gone.
  bool Cached(const std::string& key, IntfPtr<IPainter>& painter) const;
  void Cache(const std::string& key, IPainter* painter);

  std::recursive_mutex mutex_;
  std::string programFolder_;
  THashList cache_{1000};
  std::vector<TPainterlib> libraries_;
  bool librariesMade_ = false;
  IntfPtr<IPainter> default_;
};

// The process's paint manager, over the program's folder.
TPaintManager& PaintManager();
// The process's simple paint manager, the one style library of every program.
IPaintManager* SimplePaintManager();

}  // namespace kuv
