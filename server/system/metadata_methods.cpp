/*
 * Serves the files of the metadata folder to callers: lists universes and extension files, hands
 * file contents out as streams, extracts header elements and rewrites existing files. File names
 * from the caller pass through the metadata_names functions, which cut them to their file-name
 * part before a path or pattern is made. Reading methods collect all their results before the
 * first output row, so a failure part of the way leaves no partial answer. The object and universe
 * queries read no file here and pass on a rowset the host supplies.
 */
#include "server/system/metadata_methods.h"

#include <memory>

#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "server/common/objects/stream_istream_adapter.h"
#include "server/system/header_element.h"
#include "server/system/host_routines.h"
#include "server/system/kpi_documents.h"
#include "server/system/metadata_names.h"
#include "server/system/system_method_frame.h"

namespace kuv {
namespace {


// The first field of every row of a rowset, as text; a null raises the
// conversion error.
std::vector<std::string> FirstFields(IkuvData& rows) {
  std::vector<std::string> texts;
  for (rows.First(); !rows.Eof(); rows.Next()) texts.push_back(rows.ValueByIndex(0).ToStringStrict());
  return texts;
}

bool HasRows(IkuvData& rows) {
  // Rewinds the rowset as a side effect; FirstFields rewinds again, so calling one after the other
  // loses no row.
  rows.First();
  return !rows.Eof();
}

// The rows of a KPI list method of the business database.
IntfPtr<IkuvCommand> KpiListRows(IkuvDataPool* context, const char* script) {
  IntfPtr<IkuvCommand> command = context->Command("quillomar");
  command->Run(script);
  return command;
}

// A generated KPI document or the file's stream, which keeps the file open
// until the host releases the value.
Variant MetadataStream(IkuvDataPool* context, const std::string& name) {
  std::unique_ptr<TStream> stream;
  // The two KPI names are matched exactly, in lower case; any other spelling is looked up as a
  // file.
  if (name == "kpigroups") {
    auto rows = KpiListRows(context, "#call kuvsystem.MDMETA.Universe.KPIGroup.List(\"quillomar\")");
    stream = std::make_unique<TMemoryStream>(KpiGroupsDocument(*rows));
  } else if (name == "kpis") {
    auto rows = KpiListRows(context, "#call kuvsystem.MDMETA.Universe.KPI.List(\"quillomar\")");
    stream = std::make_unique<TMemoryStream>(KpisDocument(*rows));
  } else {
    stream = std::make_unique<TFileStream>(MetadataFilePath(MetadataFolder(), name), FileMode::OpenRead);
  }
  return Variant(IntfPtr<IInterface>(StreamToIStream(std::move(stream))));
}

std::string HeaderBytes(const std::string& path) {
  // Reads at most kHeaderBytes from the start of the file. A read may return fewer bytes than
  // asked, hence the loop, which ends when the buffer is full or nothing more comes; a shorter
  // file gives a shorter result.
  TFileStream file(path, FileMode::OpenRead);
  std::string bytes(kHeaderBytes, '\0');
  int64_t read = 0, got = 0;
  while (read < static_cast<int64_t>(bytes.size()) &&
         (got = file.Read(bytes.data() + read, static_cast<int64_t>(bytes.size()) - read)) > 0)
    read += got;
  bytes.resize(static_cast<size_t>(read));
  return bytes;
}

void HandOverMetadataObjects(IkuvOutput* out, IkuvDataPool* context, const std::optional<std::string>& universe,
                             const std::optional<std::string>& id) {
  IntfPtr<IkuvData> rows = context->MetadataObjects(universe, out->CallText(), id);
  out->SetResult(rows.get());
}

}  // namespace

void MdMetaListUniverses(IkuvInput*, IkuvOutput* out, IkuvDataPool*) {
  for (const std::string& entry : ListMetadataEntries(MetadataFolder(), "*.mdu")) {
    // A "!" marks an extension file, so "sales!north.mdu" is skipped and "sales.mdu" is listed as
    // "sales".
    if (entry.find('!') != std::string::npos) continue;
    out->SetValue("name", ChangeFileExt(entry, ""));
    out->NewRow();
  }
}

void MdMetaListExtensions(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  // The extension is cut and ".mdu" added again, so "sales" and "sales.mdu" both search for
  // "sales!*.mdu".
  std::string universe = ChangeFileExt(MetadataFileName(ParamText(in, "UNIVERSENAME")), "");
  for (const std::string& entry : ListMetadataEntries(MetadataFolder(), ExtensionPattern(universe + ".mdu"))) {
    out->SetValue("EXTENSIONNAME", entry);
    out->NewRow();
  }
}

void MdMetaRead(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  std::vector<std::string> names;
  IntfPtr<IkuvData> requested = ParamRowset(in, "OBJNAMES");
  // OBJNAMES wins when it has rows; when it is absent or empty, the single OBJNAME is read.
  if (requested && HasRows(*requested)) names = FirstFields(*requested);
  else names.push_back(ParamText(in, "OBJNAME"));
  const std::string folder = MetadataFolder();
  // Fixed before the loop, which appends to the same vector: the extension files found must not be
  // searched for extensions in turn. For "sales.mdu" and "kpis" the count stays 2, and
  // "sales!north.mdu" goes in third, after all requested names.
  const size_t requestedCount = names.size();
  for (size_t i = 0; i < requestedCount; ++i)
    for (std::string& extension : ListMetadataEntries(folder, ExtensionPattern(names[i])))
      names.push_back(std::move(extension));
  // Every stream first, so that a missing file answers no partial rows.
  std::vector<Variant> streams;
  for (const std::string& name : names) streams.push_back(MetadataStream(context, name));
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out->NewRow();
    out->SetValue("DATA", streams[i]);
    out->SetValue("OBJNAME", names[i]);
  }
}

void MdMetaReadHeader(IkuvInput* in, IkuvOutput* out, IkuvDataPool*) {
  const std::string folder = MetadataFolder();
  std::vector<std::string> names;
  if (IntfPtr<IkuvData> requested = ParamRowset(in, "OBJNAMES"))
    names = HasRows(*requested) ? FirstFields(*requested) : ListMetadataEntries(folder, "*.mdo");
  IntfPtr<IkuvData> elementRows = ParamRowset(in, "HEADER_ELEMENT_NAMES");
  if (!elementRows) throw Exception("Parameter HEADER_ELEMENT_NAMES is not a rowset");
  const std::vector<std::string> elements = FirstFields(*elementRows);
  struct TFound {
    std::string Data, Name, Element;
  };
  std::vector<TFound> found;
  for (const std::string& name : names) {
    std::vector<std::string> attributes;
    int at = ParseHeaderElement(HeaderBytes(MetadataFilePath(folder, name)), elements, attributes);
    // A negative position means that the header has none of the wanted elements, and the file is
    // left out. Otherwise it is the index in elements of the one found, used below for its name.
    if (at < 0) continue;
    std::string data;
    for (const std::string& line : attributes) data += line + "\r\n";
    found.push_back({std::move(data), name, elements[static_cast<size_t>(at)]});
  }
  for (size_t i = 0; i < found.size(); ++i) {
    if (i > 0) out->NewRow();
    out->SetValue("DATA", found[i].Data);
    out->SetValue("OBJNAME", found[i].Name);
    out->SetValue("ELEMENTNAME", found[i].Element);
  }
}

void MdMetaWrite(IkuvInput* in, IkuvOutput*, IkuvDataPool*) {
  // Object files steer what the universe describes and runs: written only by the metadata group.
  RequireMetadataGroupAtTopLevel(in, "MDMETA.Write");
  const std::string path = MetadataFilePath(MetadataFolder(), ParamValue(in, "OBJNAME").ToStringStrict());
  {
    // Opened for reading and writing just to prove that the file exists and can be written. The
    // block closes it again before the replacement below.
    TFileStream existing(path, FileMode::OpenReadWrite);  // an absent or read-only file fails here
  }
  // DATA must hold a stream; this is settled before anything is written, so a wrong value leaves
  // the file as it was.
  IntfPtr<IStream> data = ParamValue(in, "DATA").Query<IStream>();
  if (!data) throw Exception("Interface not supported");
  WriteFileAtomic(path, StreamBytes(*data));
}

void MdMetaGetObjects(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  // The universe is passed as an empty text, not as an absent value; MdMetaGetUniverse does the
  // same with the ID.
  HandOverMetadataObjects(out, context, std::string(), ParamText(in, "ID"));
}

void MdMetaGetUniverse(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context) {
  HandOverMetadataObjects(out, context, ParamText(in, "NAME"), std::string());
}

}  // namespace kuv
