/*
 * Answers meta.getobjects from a universe loaded into a local variable on each call, so no state
 * is shared between calls. The request picks one of two paths: the outrigger targets of a parent
 * object, or the objects named in a list. Both end in WriteObject, which adds one row per object.
 * The object pointers belong to the universe and are used only while it is alive.
 */
#include "reports/methods/meta_methods.h"

#include <algorithm>
#include <vector>

#include "dimmod/kuv_md_universe.h"
#include "dimmod/md_object.h"
#include "dimmod/md_outrigger.h"
#include "platform/text/ansi_case.h"
#include "server/common/entry/method_registry.h"

namespace kuv {
namespace {

using MDModel::TMDO;

const char* TypeText(MDModel::TMDOType type) {
  switch (type) {
    case MDModel::mtDim: return "Dim";
    case MDModel::mtFact: return "Fact";
    default: return "Unknown";
  }
}

// Empty parts are dropped but blanks are kept: "a,,b" gives "a" and "b", while "a, b" gives "a"
// and " b".
std::vector<std::string> CommaList(const std::string& text) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find(',', start), text.size());
    if (end > start) names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

void WriteObject(IkuvOutput* out, TMDO& object) {
  out->NewRow();
  out->SetValue("NAME", object.Name);
  out->SetValue("CAPTION", object.GetAlias());
  out->SetValue("OBJTYPE", TypeText(object.GetMDOType()));
}

// The objects of the names, in order and without repeats; a name of no
// object raises the universe's not-found error.
std::vector<TMDO*> ObjectsByNames(MDModel::TMDUniverse& universe, const std::vector<std::string>& names) {
  std::vector<TMDO*> objects;
  for (const std::string& name : names) {
    TMDO* object = universe.FindObject(name, true);
    // Repeats are found by object and not by spelling, so two names that lead to the same object
    // give one row.
    if (std::find(objects.begin(), objects.end(), object) == objects.end()) objects.push_back(object);
  }
  return objects;
}

void GetObjects(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  MDModel::TkuvMDUniverse universe;
  universe.LoadFromFile("quillomar.mdu");
  const std::string parentType = in->Text("PARENTOBJECTTYPE");
  if (!parentType.empty()) {
    if (!SameTextAscii(parentType, "dim")) return;
    TMDO* parent = universe.FindObject(in->Text("PARENTOBJECTNAME"), true);
    // Has to run before the list is read, so that the outriggers it creates are among those
    // walked.
    parent->CreateImplicitOutriggers();
    MDModel::TOutriggerList& outriggers = parent->GetOutriggers();
    // An outrigger without an object is skipped. Targets are not checked for repeats here, unlike
    // in the path by names.
    for (int i = 0; i < outriggers.Count(); ++i)
      if (TMDO* target = outriggers.Item(i).GetObject()) WriteObject(out, *target);
    return;
  }
  std::vector<std::string> names = CommaList(in->Text("NAMES"));
  // A text made only of commas also yields no names and so lists every object.
  if (names.empty()) names = universe.GetObjectNames();
  for (TMDO* object : ObjectsByNames(universe, names)) WriteObject(out, *object);
}

}  // namespace

void StartMetaMethods() { KuvRegisterMethod("meta.getobjects", GetObjects); }

}  // namespace kuv
