/*
 * Finds the painter for a control and remembers the answer. GetPainter looks in the cache under
 * the control's first class name, then asks the control's parents, the style libraries and the
 * caller's default class, and ends with the plain painter. Each public lookup holds the mutex
 * while it works on the cache and the library list, and the list is made on first need.
 */
#include "client/ui/paint_manager.h"

#include <algorithm>
#include <filesystem>

#include "client/ui/plain_painter.h"
#include "platform/os/program_path.h"
#include "server/common/objects/control_adapter.h"

namespace kuv {

namespace {

// A cache entry: follows its painter without keeping it alive.
class TPainterHolder : public TObject {
 public:
  // A null painter is allowed and leaves the reference null, which is how a name without a painter
  // is cached.
  explicit TPainterHolder(IPainter* painter) : ref_(painter ? MakeWeakRef(painter) : nullptr) {}
  IntfPtr<IPainter> Painter() const {
    if (!ref_ || !ref_->IsAlive()) return {};
    return WeakRefGet<IPainter>(*ref_);
  }

 private:
  IntfPtr<IWeakRef> ref_;
};

bool IsStyleLibraryFile(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // Lower case makes "A.STL" count too. The unsigned char matters because tolower is undefined for
  // negative values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".stl";
}

}  // namespace

std::string StyleLibraryName(const std::string& programFolder) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty range instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(programFolder, error))
    if (entry.is_regular_file(error) && IsStyleLibraryFile(entry.path())) names.push_back(entry.path().filename());
  // Directory order is unspecified, so sorting makes the choice repeatable: without a "metro.stl",
  // "a.stl" wins over "b.stl".
  std::sort(names.begin(), names.end());
  if (std::find(names.begin(), names.end(), "metro.stl") != names.end()) return "metro.stl";
  return names.empty() ? programFolder + "metro.stl" : names.front();
}

// Starts at the parent, so the control itself is not asked. The nearest parent that answers wins
// and is handed back in owner; owner stays as it was when none does.
bool FindInParents(IControl* control, const TGUID& iid, void** intf, IntfPtr<IControl>& owner) {
  IntfPtr<IControl> parent;
  control->GetParent(parent);
  while (parent) {
    if (parent->QueryInterface(iid, intf) == S_OK) {
      owner = parent;
      return true;
    }
    IntfPtr<IControl> next;
    parent->GetParent(next);
    parent = next;
  }
  return false;
}

TPaintManager::TPaintManager(std::string programFolder) : programFolder_(std::move(programFolder)) {
  cache_.SetOwnership(THashOwnership::Object);
  cache_.SetDuplicates(THashDuplicates::Ignore);
  default_ = IntfPtr<IPainter>(NewCOMObject<TPlainPainter>());
}

TPaintManager::~TPaintManager() = default;

void TPaintManager::EnsureLibraries() {
  // Called with mutex_ held, which is why a plain flag is enough.
  if (librariesMade_) return;
  librariesMade_ = true;
  libraries_.push_back({MakeWeakRef(SimplePaintManager()), StyleLibraryName(programFolder_)});
}

const std::string& TPaintManager::LibraryName() {
  std::lock_guard lock(mutex_);
  EnsureLibraries();
  return libraries_.front().FileName;
}

// True means that the key is known, not that painter is set: a name no library knew is cached with
// an empty painter, so the libraries are not asked again.
bool TPaintManager::Cached(const std::string& key, IntfPtr<IPainter>& painter) const {
  void* data = nullptr;
  if (!cache_.Find(key, data)) return false;
  painter = static_cast<TPainterHolder*>(static_cast<TObject*>(data))->Painter();
  return true;
}

void TPaintManager::Cache(const std::string& key, IPainter* painter) {
  if (cache_.Contains(key)) return;
  // Stored as a TObject pointer because Cached casts back from void* through that same type; the
  // two must change together.
  cache_.Add(key, static_cast<TObject*>(new TPainterHolder(painter)));
}

// Needs mutex_ held and the libraries made. They are asked in list order and the first painter
// wins.
IntfPtr<IPainter> TPaintManager::FindByNameLocked(const std::string& name) {
  IntfPtr<IPainter> painter;
  if (Cached(name, painter)) return painter;
  for (const TPainterlib& library : libraries_) {
    if (!library.Manager->IsAlive()) continue;
    IntfPtr<IPaintManager> manager = WeakRefGet<IPaintManager>(*library.Manager);
    if (manager) manager->FindPainter(name.c_str(), painter);
    if (painter) break;
  }
  Cache(name, painter.get());
  return painter;
}

IntfPtr<IPainter> TPaintManager::FindPainterByName(const std::string& name) {
  std::lock_guard lock(mutex_);
  EnsureLibraries();
  return FindByNameLocked(name);
}

IntfPtr<IPainter> TPaintManager::GetPainter(TControl* control, const TPainterClass& defaultClass,
                                            const std::string& name) {
  std::lock_guard lock(mutex_);
  EnsureLibraries();
  std::vector<std::string> classes = control->ClassNames();
  IntfPtr<IPainter> painter;
  // The class name alone is the key, so controls of one class share a painter whichever parent or
  // name first led to it.
  if (Cached(classes.front(), painter)) return painter;
  IntfPtr<IControl> self = ControlInterface(control), container;
  FindInParents(self.get(), IIDOf<IPainter>(), reinterpret_cast<void**>(painter.Receive()), container);
  // A given name replaces the class names in the search; they are tried, in their order, only when
  // the name is empty.
  if (!painter && !name.empty()) painter = FindByNameLocked(name);
  for (size_t i = 0; !painter && name.empty() && i < classes.size(); ++i) painter = FindByNameLocked(classes[i]);
  if (!painter && defaultClass) painter = Supports<IPainter>(defaultClass().get());
  if (!painter) painter = default_;
  Cache(classes.front(), painter.get());
  return painter;
}

IntfPtr<IPainter> TPaintManager::GetControlPainter(TControl* control, const std::string& className) {
  std::lock_guard lock(mutex_);  // recursive: the full lookup below takes it again
  IntfPtr<IPainter> painter;
  if (Cached(className, painter)) return painter;
  return GetControlPainter(control);
}

IntfPtr<IPainterImage> TPaintManager::CreatePainterImage() {
  std::lock_guard lock(mutex_);
  EnsureLibraries();
  IntfPtr<IPainterImage> image;
  // Only the first library is asked; the image stays empty when its manager is gone.
  IntfPtr<IPaintManager> manager = WeakRefGet<IPaintManager>(*libraries_.front().Manager);
  if (manager) manager->CreatePainterImage(image);
  return image;
}

TPaintManager& PaintManager() {
  static TPaintManager manager(ProgramFolder());
  return manager;
}

IPaintManager* SimplePaintManager() {
  // The static reference keeps the manager alive, so the raw pointer stays good for callers and
  // for the weak reference in libraries_.
  static IntfPtr<IPaintManager> manager(NewCOMObject<TSimplePaintManager>());
  return manager.get();
}

}  // namespace kuv
