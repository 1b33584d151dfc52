#pragma once
// The KPI perspectives of the universe file "mdmeta/quillomar.mdu" beside the
// host, each with its measures, read straight from the file's XML:
//
//   <root>                      the writer puts <perspectives> under
//     <cube>                    <cube>; a file with it under the root
//       <perspectives>          itself is read as well (root first)
//         <perspective name=".." caption="..">
//           <items>
//             <measure name=".." caption=".."/>   only "measure" elements
//             <dimension .../>                     count
//
// These are not the universe model's perspectives and measures.
#include <string>
#include <vector>

namespace kuv {

struct TMDOMeasure {
  std::string Name, Caption;
};

struct TMDOPerspective {
  std::string Name, Caption;
  std::vector<TMDOMeasure> Measures;
};

struct TMDOPerspectives {
  std::vector<TMDOPerspective> Items;
  bool Loaded = false;

  // The first perspective of that name, ignoring case; null when none.
  const TMDOPerspective* Find(const std::string& name) const;
};

// The perspectives of a universe file's bytes, in document order. A
// document that does not parse raises the parser's error.
std::vector<TMDOPerspective> ParsePerspectives(const std::string& bytes);
// The file's perspectives; Loaded is set even when reading failed (then
// the list holds nothing), and a missing file gives none.
TMDOPerspectives LoadPerspectives(const std::string& fileName);

}  // namespace kuv
