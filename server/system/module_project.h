#pragma once
// A module project (".mproj"): an XML document
//
//   <module>
//     <properties><version/><description/><author/></properties>
//     <resources><resource source="" target="" flags=""/>...</resources>
//   </module>
//
// "resources" is written only when there is a resource. Reading is lenient:
// element names compare ignoring case, the root's name is not checked, each
// property is optional, and every child of "resources" is a resource with its
// attributes (missing ones empty). Reading appends to the resources.
#include <string>
#include <string_view>
#include <vector>

namespace kuv {

struct TModuleResource {
  std::string Source, Target, Flags;
};

// The module's name: the file name up to its first "." (lib!mod.minst and
// lib!mod.mproj both give lib!mod); empty without a ".".
std::string ModuleNameOf(std::string_view fileName);

// The path without its last component, levels times, with a trailing "/"
// ("/srv/kuv/modules/x", 3 -> "/srv/"); the root "/" survives.
std::string ParentFolder(std::string path, int levels);

class TModuleProject {
 public:
  explicit TModuleProject(std::string fileName);
  virtual ~TModuleProject() = default;

  const std::string& FileName() const { return file_name_; }
  const std::string& Name() const { return name_; }

  // Raises "XML com formato inválido ..." with the parser's reason.
  void LoadFromFile(const std::string& path);
  void SaveToFile() const;

  std::vector<TModuleResource> Resources;
  std::string Version, Description, Author;

 private:
  std::string file_name_, name_;
};

}  // namespace kuv
