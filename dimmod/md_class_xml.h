#pragma once
// The class file (".mdc"): a class, or a container of classes selected by
// name ("container.mdc/class.mdc"). There is no class writer.
//
// class: inheritedfrom size transforms caption    (first "class" of the document element)
//   class name                 a nested class of a container, or an outrigger to another class
//   implements name            "fact" makes a fact, "contract" a contract
//   kuvmethod name
//   tables/table               name materialize designrectleft designrecttop designrect.right designrectbottom
//   relations/relation         as in object files
//   conditions                 text
//   attribute                  as in object files, and OID OKA ODA owner required addictive
#include <cstdint>
#include <string>

namespace kuv::MDModel {

class TMDO;

class TMDClassXMLLoader {
 public:
  // Reads the same way as main and as extension file. A document without a
  // "class" element raises "Invalid MDO structure.".
  static void Load(const std::string& fileName, TMDO& object, uint8_t merge);
};

}  // namespace kuv::MDModel
