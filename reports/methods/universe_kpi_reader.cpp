/*
 * Turns the XML of a universe file into perspectives with their measures, which can then be
 * searched by name. LoadPerspectives reads the bytes and swallows failures; ParsePerspectives does
 * the parsing and lets them through to its caller.
 */
#include "reports/methods/universe_kpi_reader.h"

#include "dimmod/kuv_xml_dom.h"
#include "platform/os/files.h"
#include "platform/text/ansi_case.h"

namespace kuv {
namespace {

using MDModel::TxpObjModelEx;
using MDModel::TXmlElement;

// A list under the root wins even when it has no children; the cube is consulted just when the
// root has no such element.
TXmlElement PerspectivesElement(TxpObjModelEx& xml) {
  const TXmlElement root = xml.DocumentElement();
  if (TXmlElement own = xml.FirstElementByTagName(root, "perspectives")) return own;
  return xml.FirstElementByTagName(xml.FirstElementByTagName(root, "cube"), "perspectives");
}

std::vector<TMDOMeasure> MeasuresOf(TxpObjModelEx& xml, TXmlElement perspective) {
  std::vector<TMDOMeasure> measures;
  const TXmlElement items = xml.FirstElementByTagName(perspective, "items");
  if (!items) return measures;
  for (TXmlElement e = items.FirstChildElement(); e; e = e.NextSiblingElement())
    if (e.Name() == "measure") measures.push_back({e.Attribute("name"), e.Attribute("caption")});
  return measures;
}

}  // namespace

// The pointer leads into Items, so it is valid until that vector changes or the model goes.
const TMDOPerspective* TMDOPerspectives::Find(const std::string& name) const {
  for (const TMDOPerspective& p : Items)
    if (AnsiSameText(p.Name, name)) return &p;
  return nullptr;
}

std::vector<TMDOPerspective> ParsePerspectives(const std::string& bytes) {
  TxpObjModelEx xml;
  xml.LoadMemory(bytes);
  std::vector<TMDOPerspective> perspectives;
  const TXmlElement list = PerspectivesElement(xml);
  // Children count as perspectives whatever their element name, unlike measures, which are
  // filtered by name.
  for (TXmlElement p = list ? list.FirstChildElement() : TXmlElement(); p; p = p.NextSiblingElement())
    perspectives.push_back({p.Attribute("name"), p.Attribute("caption"), MeasuresOf(xml, p)});
  return perspectives;
}

TMDOPerspectives LoadPerspectives(const std::string& fileName) {
  TMDOPerspectives model;
  // Set before the read, so that a failure below still returns a model marked as loaded.
  model.Loaded = true;
  try {
    if (FileExists(fileName)) model.Items = ParsePerspectives(ReadFileBytes(fileName));
  } catch (const std::exception&) {
    // A file that cannot be read leaves the model empty; it is not read again.
  }
  return model;
}

}  // namespace kuv
