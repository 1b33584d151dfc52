/*
 * Merges an uploaded interface library into one of the server's and writes what the server has
 * ahead into a difference file. The caller's group and both names are checked first, then the
 * libraries are opened and the difference file is begun. One pass takes newer interfaces from the
 * upload, a second collects the server's lead, and only then are both results saved. The second
 * pass relies on the first having already brought replaced interfaces level with the upload.
 */
#include "server/system/library_update.h"

#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/os/safe_join.h"
#include "platform/os/temp_files.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interface_lib.h"
#include "server/common/interfaces/library_file_name.h"
#include "server/system/file_service.h"
#include "server/system/caller_rights.h"
#include "server/system/host_routines.h"
#include "server/system/system_method_frame.h"

namespace kuv {
namespace {

// Put before the method name in the UPDMETHOD column, so the client sees which side's lock kept an
// interface from being taken.
constexpr const char* kDestinationLocked = "(destino travado) ";
constexpr const char* kSourceLocked = "(origem travada) ";


// A library base name: no folder, no "..", nothing empty.
std::string DestinationName(const std::string& name) {
  // A NUL is refused as well, because system calls that take C strings would end the name there
  // and open a different file.
  if (name.empty() || HasFolder(name) || name.find("..") != std::string::npos || name.find('\0') != std::string::npos)
    throw Exception("Unsafe path \"" + name + "\": not a library name");
  return name;
}

// Holds the use of a library for the merge.
class TLibraryUse {
 public:
  explicit TLibraryUse(TKUVInterfaceLib& library) : library_(library) { library_.BeginUse(); }
  // Ends the use on an exception too, such as a damaged record met halfway through the merge.
  ~TLibraryUse() { library_.EndUse(); }
  // A copy would call EndUse a second time for one BeginUse.
  TLibraryUse(const TLibraryUse&) = delete;
  TLibraryUse& operator=(const TLibraryUse&) = delete;

 private:
  TKUVInterfaceLib& library_;
};

// Does not look for an existing interface of that name. TakeNewer calls it only after a failed
// search, and KeepAhead fills a library that starts empty.
TKUVInterface& CopyInto(TKUVInterfaceLib& library, TKUVInterface& intf) {
  TKUVInterface& copy = library.NewInterface(intf.Prefix(), intf.ShortName(), intf.Kind());
  copy.Assign(intf);
  return copy;
}

void AnswerMethod(IkuvOutput* out, const std::string& name, const Variant& version) {
  out->NewRow();
  out->SetValue("UPDMETHOD", name);
  out->SetValue("VERSION", version);
}

// The source's interfaces into the destination: newer ones replace older
// unlocked ones, missing unlocked ones are added; each is answered.
void TakeNewer(TKUVInterfaceLib& source, TKUVInterfaceLib& destination, IkuvOutput* out) {
  for (int i = 0; i < source.InterfaceCount(); ++i) {
    TKUVInterface& s = source.InterfaceByPosition(i);
    TKUVInterface* d = destination.FindInterface(s.GetName());
    if (d) {
      // Equal versions are passed over without a row, so merging the same upload again answers
      // nothing for them.
      if (d->GetVersion() >= s.GetVersion()) continue;
      // When both sides are locked, the destination's lock is the one reported.
      const char* prefix = d->Locked() ? kDestinationLocked : s.Locked() ? kSourceLocked : "";
      AnswerMethod(out, prefix + s.GetName(), Variant(s.GetVersion()));
      if (!d->Locked() && !s.Locked()) d->Assign(s);
    } else {
      if (!s.Locked()) CopyInto(destination, s);
      // The version -1 marks an interface the destination lacked, whether it was added or held
      // back by the source's lock.
      AnswerMethod(out, (s.Locked() ? kSourceLocked : "") + s.GetName(), Variant(int8_t{-1}));
    }
  }
}

// What the destination has ahead of the source, or that the source lacks.
void KeepAhead(TKUVInterfaceLib& source, TKUVInterfaceLib& destination, TKUVInterfaceLib& difference) {
  for (int i = 0; i < destination.InterfaceCount(); ++i) {
    TKUVInterface& d = destination.InterfaceByPosition(i);
    TKUVInterface* s = source.FindInterface(d.GetName());
    // A lock on either side keeps an interface out of the difference. One just raised from version
    // 1 to 2 by TakeNewer compares 2 < 2 and stays out too.
    bool ahead = s ? s->GetVersion() < d.GetVersion() && !s->Locked() && !d.Locked() : !d.Locked();
    if (ahead) CopyInto(difference, d);
  }
}

}  // namespace

void FilesUpdateLIb(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  RequireGroup(in, "FILES.UpdateLIb", kAdminGroup);
  const std::string folder = FileServiceFolder(in->ServerFolder());
  const std::string sourcePath = ResolveFileCase(folder, ParamText(in, "SOURCELIB"));
  const std::string destinationName = DestinationName(ParamText(in, "DESTLIB"));

  TKUVInterfaceLib source, destination, difference;
  source.Open(sourcePath);
  source.SetLoadScripts(true);
  destination.Open(destinationName);
  destination.SetLoadScripts(true);

  ForceDirectories(folder + "temp");
  const std::string differencePath = CreateTempFileIn(folder + "temp", "dif").FileName;
  try {
    // Set before the merge adds rows, so the file name stands in the first row and the methods
    // follow it.
    out->SetValue("DIFF_FILE", FileServiceName(folder, differencePath));
    difference.StartNewFile(differencePath);
    {
      TLibraryUse useSource(source), useDestination(destination);
      TakeNewer(source, destination, out);
      KeepAhead(source, destination, difference);
    }
    destination.SaveToFile();
    difference.SaveToFile();
  } catch (...) {
    // A failed call's answer is not delivered, so nobody would fetch or
    // remove its difference file.
    DeleteFile(differencePath);
    throw;
  }
  // Reached only after both saves succeeded, so a failed merge keeps the upload.
  if (ParamValue(in, "DELSOURCE").ToBool()) DeleteFile(sourcePath);
}

}  // namespace kuv
