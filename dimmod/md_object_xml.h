#pragma once
// The object file (".mdo"): the reader fills an object from its file, the
// inheritance source first and the extension files after it; the writer
// writes an object back as a file.
//
// root "dimension" | "fact" | "contract": inheritedfrom size transforms
//   implements aliases caption
//   kuvmethod name alias          the method whose output fields make the only table
//   tables/table                  name materialize designrect{left,top,right,bottom}
//   relations/relation            cardinality forced; condition: transform connector left right operator
//   outriggers/outrigger          fullname; relations/relation: cardinality operator forced; condition: left right
//   conditions                    text: the fixed condition
//   kuvmappings/kuvmapping        alias name
//   recursions/recursion          child parent
//   attributes                    level (name path caption main tablename keyattribute displayattribute
//                                 codeattribute) holding attributes, or attribute
//   attribute                     name kuvmap kuvfield tablename fieldname cangroup datatype type tablekey
//                                 pivotkey virtual implements mask pivotorder|ordering OID owner datasize
//                                 addictive preaggregated subselect degenerate caption datahint
//                                 displayformat; relation children of an object reference;
//                                 transforms/transform: name attribute fieldname cangroup datatype datasize
#include <cstdint>
#include <string>

#include "platform/core/stream.h"

namespace kuv::MDModel {

class TMDO;

class TMDMDOXMLLoader {
 public:
  // Merge 0 reads the object's main file, 1 an extension file into it.
  // Storage and parse failures raise "Erro carregando <file>:<message>".
  static void Load(const std::string& fileName, TMDO& object, uint8_t merge);
};

class TMDMDOXMLSaver {
 public:
  // As an extension file: no size, transforms or inheritance source.
  static void Save(TMDO& object, uint8_t asExtension, TStream& stream);
};

}  // namespace kuv::MDModel
