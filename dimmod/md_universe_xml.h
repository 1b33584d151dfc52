#pragma once
// The universe file: its reader (transforms, objects, relations, measures,
// KPI groups, perspectives, then the extension files the storage names) and
// its writer. Parsed documents and extension lists are shared through the
// object cache under "xml." and "uext." + the file name.
#include <cstdint>
#include <string>

#include "platform/core/stream.h"

namespace kuv::MDModel {

class TMDOAttribute;
class TMDUniverse;
class TXmlElement;
class TxpObjModelEx;

class TMDUniverseXMLLoader {
 public:
  // Merge 0 replaces the universe's content, 1 adds to it. Storage and
  // parse failures raise "Erro carregando <file>:<message>".
  static void Load(const std::string& fileName, TMDUniverse& universe, uint8_t merge);
};

class TMDUniverseXMLSaver {
 public:
  // As an extension file the design rectangles are left out. Object
  // captions, "extends", KPI groups and KPIs are never written.
  static void Save(TMDUniverse& universe, uint8_t asExtension, TStream& stream);
};

// Empties the objects, relations and measures before a file replaces them.
void ClearReadContent(TMDUniverse& universe);
// Each child of the root's "transforms": a transform ("name", "description").
void ReadTransforms(TMDUniverse& universe, TxpObjModelEx& xml, const TXmlElement& root);
// A measure of the universe's list ("name", "expression", the normalised
// "caption", "displayformat"), its bare name registered too.
TMDOAttribute& ReadUniverseMeasure(TMDUniverse& universe, const TXmlElement& element, const std::string& owner);

}  // namespace kuv::MDModel
