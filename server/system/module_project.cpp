/*
 * Moves a module project between its XML file and the fields of TModuleProject, and derives names
 * and folders from paths. Loading parses the bytes into a DOM and copies what it recognises into
 * the fields. Saving builds a new document from the fields alone, so anything else in the old file
 * is not carried over. Loading reads the path it is given, while saving writes to the
 * constructor's file name.
 */
#include "server/system/module_project.h"

#include "dimmod/kuv_xml_dom.h"
#include "platform/core/exception.h"
#include "platform/os/file_names.h"
#include "platform/os/files.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv {

namespace {

using MDModel::TXmlElement;
using MDModel::TxpObjModelEx;

[[noreturn]] void RaiseInvalidXml(const std::string& reason) {
  throw Exception(std::string("XML com formato inválido \r\n\r\nMotivo :\r\n"_w) + reason);
}

// The first child element of that name, ignoring case.
TXmlElement ChildNamed(TxpObjModelEx& document, TXmlElement parent, std::string_view name) {
  for (const TXmlElement& child : document.ElementsByTagName(parent, "*"))
    if (AnsiSameText(child.Name(), name)) return child;
  // Callers test the result as a condition; the empty element stands for "not found".
  return TXmlElement();
}

}  // namespace

std::string ModuleNameOf(std::string_view fileName) {
  // The folders go first, so a dot in one of them, as in /a/b.c/lib!mod.minst, does not end the
  // name.
  std::string name = ExtractFileName(fileName);
  size_t dot = name.find('.');
  return dot == std::string::npos ? std::string() : name.substr(0, dot);
}

// A trailing "/" counts as an empty last component: "/srv/kuv/" with 1 level gives "/srv/kuv/"
// again, so callers strip it first.
std::string ParentFolder(std::string path, int levels) {
  for (int i = 0; i < levels; ++i) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
      path.clear();
      break;
    }
    // At the root one character is kept: "/srv" becomes "/", and further levels leave it so.
    path.erase(slash == 0 ? 1 : slash);
  }
  return IncludeTrailingPathDelimiter(path);
}

// name_ is computed from the member because the parameter has been moved from; this relies on
// file_name_ being declared first.
TModuleProject::TModuleProject(std::string fileName)
    : file_name_(std::move(fileName)), name_(ModuleNameOf(file_name_)) {}

void TModuleProject::LoadFromFile(const std::string& path) {
  // Outside the try, so a failure to read the file is not reported as invalid XML.
  const std::string bytes = ReadFileBytes(path);
  TxpObjModelEx document;
  try {
    document.LoadMemory(bytes);
  } catch (const Exception& error) {
    RaiseInvalidXml(error.what());
  }
  const TXmlElement root = document.DocumentElement();
  if (TXmlElement properties = ChildNamed(document, root, "properties")) {
    auto read = [&](std::string_view name, std::string& property) {
      // An absent element leaves the property as it was, which matters when one object loads
      // twice.
      if (TXmlElement element = ChildNamed(document, properties, name)) property = element.Text();
    };
    read("version", Version);
    read("description", Description);
    read("author", Author);
  }
  if (TXmlElement resources = ChildNamed(document, root, "resources"))
    for (const TXmlElement& resource : document.ElementsByTagName(resources, "*"))
      Resources.push_back({resource.Attribute("source"), resource.Attribute("target"), resource.Attribute("flags")});
}

void TModuleProject::SaveToFile() const {
  TxpObjModelEx document;
  try {
    document.LoadMemory("<module/>");
  } catch (const Exception& error) {
    RaiseInvalidXml(error.what());
  }
  document.FormattedOutput = true;
  const TXmlElement root = document.DocumentElement();
  const TXmlElement properties = root.AppendElement("properties");
  properties.AppendElement("version").AppendText(Version);
  properties.AppendElement("description").AppendText(Description);
  properties.AppendElement("author").AppendText(Author);
  if (!Resources.empty()) {
    const TXmlElement resources = root.AppendElement("resources");
    for (const TModuleResource& resource : Resources) {
      const TXmlElement element = resources.AppendElement("resource");
      element.SetAttribute("source", resource.Source);
      element.SetAttribute("target", resource.Target);
      element.SetAttribute("flags", resource.Flags);
    }
  }
  WriteFileAtomic(file_name_, document.SaveToString());
}

}  // namespace kuv
