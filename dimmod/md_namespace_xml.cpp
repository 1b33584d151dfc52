/*
 * Fills a universe from a namespace file. Load clears the old content unless merging, opens the
 * document through the cache and hands it to TNamespaceReader, which reads transforms, classes,
 * measures and perspectives in that order and then merges the extension files. The reader keeps
 * references to the universe and the document, so both must outlive it.
 */
#include "dimmod/md_namespace_xml.h"

#include "dimmod/md_attribute.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_metadata_document.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_universe.h"
#include "dimmod/md_universe_xml.h"
#include "dimmod/md_viewpoints.h"
#include "platform/text/ansi_case.h"

namespace kuv::MDModel {

namespace {

class TNamespaceReader {
 public:
  TNamespaceReader(TMDUniverse& universe, TxpObjModelEx& xml, uint8_t merge) : u_(universe), xml_(xml), merge_(merge) {}

  void Read(const TStringList& extensions) {
    const TXmlElement root = xml_.FirstElementByTagName(xml_.DocumentElement(), "namespace");
    // Without a "namespace" element nothing is read and the extensions are not merged either.
    if (!root) return;
    ReadTransforms(u_, xml_, root);
    for (const TXmlElement& e : xml_.ChildNodesOf(root, "classes")) ReadClass(e);
    for (const TXmlElement& e : xml_.ChildNodesOf(root, "measures")) ReadMeasure(e, "");
    u_.Perspectives->Clear();
    // Comes after the measures, because a perspective may refer to them by name.
    for (const TXmlElement& e : xml_.ChildNodesOf(root, "perspectives")) ReadPerspective(e);
    // Taken before the extensions are merged, so objects they add are not counted as the file's
    // own.
    if (!merge_) u_.OwnObjectCount = u_.Objects->Count();
    for (const std::string& extension : extensions) u_.MergeFromFile(extension);
  }

 private:
  void ReadClass(const TXmlElement& e) {
    const TSplitName split = SplitFullName(e.Attribute("name"));
    // Without a full name the name serves for both halves: "sales" gives "sales$sales", "a.b $
    // sales" gives "a.b$sales".
    const std::string key = (split.FullName.empty() ? split.Name : split.FullName) + "$" + split.Name;
    // When merging, a class already present wins and the extension's entry, design rectangle
    // included, is ignored.
    if (merge_ && u_.Objects->FindByKey(key)) return;
    TMDO& object = u_.NewObject(split.FileBase + ".mdc", split.Name, split.FullName);
    object.DesignRect[0] = e.IntAttribute("designrectleft");
    object.DesignRect[1] = e.IntAttribute("designrecttop");
    object.DesignRect[2] = e.IntAttribute("designrectright");
    object.DesignRect[3] = e.IntAttribute("designrectbottom");
  }

  // owner is empty for the namespace's measures and the perspective's name for those defined
  // inside one.
  TMDOAttribute& ReadMeasure(const TXmlElement& e, const std::string& owner) {
    TMDOAttribute& measure = ReadUniverseMeasure(u_, e, owner);
    if (measure.Caption.empty()) measure.Caption = NameToCaption(measure.Name);
    return measure;
  }

  void ReadPerspective(const TXmlElement& e) {
    TMDPerspective& perspective = u_.Perspectives->AddPerspective();
    perspective.Name = e.Attribute("name");
    perspective.Caption = NameToCaption(e.Attribute("caption"));
    // The fallback is the name as written, without the caption's case and separator changes.
    if (perspective.Caption.empty()) perspective.Caption = perspective.Name;
    for (const TXmlElement& item : xml_.ElementsByTagName(e, "*")) {
      const std::string kind = item.Name();
      if (SameTextAscii(kind, "dimension"))
        perspective.Dimensions.push_back(item.Attribute("name"));
      else if (SameTextAscii(kind, "measure"))
        perspective.Measures.push_back(item.HasAttribute("expression")
                                           ? ReadMeasure(item, perspective.Name).FullName
                                           : u_.Measures->MeasureByName(item.Attribute("name")).FullName);
    }
  }

  TMDUniverse& u_;
  TxpObjModelEx& xml_;
  uint8_t merge_;
};

}  // namespace

void TMDNamespaceXMLLoader::Load(const std::string& fileName, TMDUniverse& universe, uint8_t merge) {
  if (!merge) ClearReadContent(universe);
  universe.CurrentFileName = fileName;
  // Stays alive during the whole Read, nested merges included, so an extension that leads back to
  // this file is refused as circular.
  TMetadataDocument document(universe.MetaStorage.get(), fileName, fileName, "uext.");
  TNamespaceReader(universe, document.Xml(), merge).Read(document.Extensions());
}

void TMDNamespaceXMLSaver::Save(TMDUniverse&, uint8_t, TStream&) {}

}  // namespace kuv::MDModel
