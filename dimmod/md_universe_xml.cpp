/*
 * Loads a universe from its XML document and saves one back to a stream. Load empties the universe
 * unless it is merging, then reads the cube element section by section; perspectives come after
 * the measures and KPI groups because they refer to earlier content by name. Extensions are merged
 * last, on top of what the main file gave. The merge value decides throughout whether existing
 * content is replaced or added to. Save writes transforms, objects, relations, measures and
 * perspectives in the form the reader accepts.
 */
#include "dimmod/md_universe_xml.h"

#include "dimmod/kuv_xml_dom.h"
#include "dimmod/md_kpi.h"
#include "dimmod/md_measure_list.h"
#include "dimmod/md_meta_storage.h"
#include "dimmod/md_metadata_document.h"
#include "dimmod/md_method_params.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_cache.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_viewpoints.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_universe.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"

namespace kuv::MDModel {

namespace {

[[noreturn]] void RaiseLoading(const std::string& fileName, const std::string& message) {
  throw Exception("Erro carregando " + fileName + ":" + message);
}

// Element names are compared ignoring ASCII case, as the attribute values below are.
bool SameName(const TXmlElement& element, std::string_view name) { return SameTextAscii(element.Name(), name); }

// Keeps the first spelling and the order of arrival; a name that differs only in case counts as
// present.
void AddOnce(TStringList& names, const std::string& name) {
  for (const std::string& n : names)
    if (SameTextAscii(n, name)) return;
  names.push_back(name);
}

// Reads one file into the universe. A merge value of 0 means a fresh load; any other keeps what is
// there and adds to it.
class TUniverseReader {
 public:
  TUniverseReader(const std::string& fileName, TMDUniverse& universe, uint8_t merge)
      : fileName_(fileName), u_(universe), merge_(merge) {}

  void Read(TxpObjModelEx& xml, const TStringList& extensions) {
    const TXmlElement cube = xml.FirstElementByTagName(xml.DocumentElement(), "cube");
    // Without a cube nothing is read, and the extensions are not merged either.
    if (!cube) return;
    ReadTransforms(u_, xml, cube);
    for (const TXmlElement& e : xml.ChildNodesOf(cube, "objects")) ReadObject(e);
    for (const TXmlElement& e : xml.ChildNodesOf(cube, "relations")) ReadRelation(e);
    for (const TXmlElement& e : xml.ChildNodesOf(cube, "measures")) ReadMeasure(e, "");
    // ClearReadContent does not touch the groups, nor the perspectives, so a fresh load empties
    // both here just before refilling them.
    if (merge_ == 0) u_.KPIGroups->Clear();
    for (const TXmlElement& e : xml.ChildNodesOf(cube, "kpigroups")) ReadGroup(e, xml);
    // Read after the file's own groups. ReadGroup skips a name already present, so the file's
    // definition wins over the side document's.
    ReadSideDocument("kpigroups", [&](TxpObjModelEx& side, const TXmlElement& e) { ReadGroup(e, side); });
    if (merge_ == 0) u_.Perspectives->Clear();
    for (const TXmlElement& e : xml.ChildNodesOf(cube, "perspectives")) ReadPerspective(e, xml);
    if (merge_ == 0) {
      // The kpis document belongs to this one universe file and is ignored for others. It has to
      // come before the perspectives' targets are built but is not read again when merging.
      if (SameTextAscii(fileName_, "quillomar.mdu"))
        ReadSideDocument("kpis", [&](TxpObjModelEx&, const TXmlElement& e) { ReadKPI(e); });
      for (int i = 0; i < u_.KPIGroups->Count(); ++i) u_.KPIGroups->Item(i).BuildTargetObject();
      u_.OwnObjectCount = u_.Objects->Count();  // the main file's objects, not the extensions'
    }
    // Last, so that an extension can name the main file's objects in its extends attributes.
    for (const std::string& extension : extensions) u_.MergeFromFile(extension);
  }

 private:
  void ReadObject(const TXmlElement& e) {
    const std::string raw = e.Attribute("fullname");
    const TSplitName split = SplitFullName(raw);
    // The key is full name, "$", name. With the name customer and the full name sales.customer it
    // is "sales.customer$customer"; without a full name, sales gives "sales$sales".
    const std::string key = (split.FullName.empty() ? split.Name : split.FullName) + "$" + split.Name;
    // An object that is already there keeps its caption and design position. Its extends attribute
    // is still handled below.
    if (!u_.Objects->FindByKey(key)) {
      TMDO& object = u_.NewObject(split.FileBase + ".mdo", split.Name, split.FullName);
      object.SetAlias(e.Attribute("caption"));
      object.DesignRect[0] = e.IntAttribute("designrectleft");
      object.DesignRect[1] = e.IntAttribute("designrecttop");
      object.DesignRect[2] = e.IntAttribute("designrectright");
      object.DesignRect[3] = e.IntAttribute("designrectbottom");
    }
    const std::string extends = e.Attribute("extends");
    if (extends.empty()) return;
    // The target is looked up by key at this moment, so it must come earlier in this file or from
    // a file read before; otherwise loading stops.
    TMDO* target = u_.Objects->FindByKey(extends);
    if (!target) RaiseLoading(fileName_, "Objeto " + extends + std::string(" não encontrado"_w));
    target->MergeFile(raw);
  }

  void ReadRelation(const TXmlElement& e) {
    TMDORelation& relation = u_.Relations->AddRelation();
    relation.LeftEnd().EndKind = 2;
    relation.RightEnd().EndKind = 2;
    relation.Declared = true;
    relation.LeftEnd().Name = e.Attribute("left");
    relation.RightEnd().Name = e.Attribute("right");
    const std::string forced = e.Attribute("forced");
    // "always" gives 1, "connect" 2, and anything else, including a missing attribute, 0. Save
    // writes the same three cases back.
    relation.Forced = SameTextAscii(forced, "always") ? 1 : SameTextAscii(forced, "connect") ? 2 : 0;
    relation.Cardinality = e.Attribute("cardinality");
    const std::string op = e.Attribute("operator");
    // A missing operator means equality, which is why Save leaves "=" out.
    relation.Operator = op.empty() ? "=" : op;
    // Comes last because registration works from the end names set above.
    u_.RegisterRelation(relation);
  }

  // The owner is empty for the universe's own measures and the perspective's name for those
  // defined inside one.
  TMDOAttribute& ReadMeasure(const TXmlElement& e, const std::string& owner) {
    TMDOAttribute& measure = ReadUniverseMeasure(u_, e, owner);
    if (measure.Caption.empty()) measure.Caption = measure.Name;
    return measure;
  }

  // Merging keeps the groups read before; a group whose name is present is skipped.
  void ReadGroup(const TXmlElement& e, TxpObjModelEx& xml) {
    // Loaded into a group of its own first, since its name is known only after loading and decides
    // whether it is added at all.
    auto group = std::make_unique<TMDKPIGroup>(&u_, "");
    group->LoadFromElement(e, xml);
    if (u_.KPIGroups->FindIf([&](const TMDKPIGroup& g) { return SameTextAscii(g.Name, group->Name); })) return;
    TMDKPIGroup& added = u_.KPIGroups->AddItem(&u_, group->Name);
    added.TimeDimension = group->TimeDimension;
    // Copied one by one, because the loaded group is destroyed when this method returns.
    for (int i = 0; i < group->Dimensions.Count(); ++i) added.Dimensions.AddItem(group->Dimensions.Item(i));
  }

  // A KPI also becomes a measure, so expressions can use its value. The name is needed for the
  // measure, so the element is loaded first.
  TMDKPI& ReadKPI(const TXmlElement& e) {
    TMDKPI& kpi = u_.KPIs->AddItem(&u_, "");
    kpi.LoadFromElement(e);
    TMDOAttribute& measure = u_.Measures->AddAttribute("", NameToIdent(kpi.Name) + ".value", true);
    // The condition is appended to the expression: "sum(x)" in group g becomes "sum(x){f: exists
    // kpigroup_g_target}".
    measure.Expression = e.Attribute("expression") + "{f: exists kpigroup_" + kpi.GroupName + "_target}";
    return kpi;
  }

  void ReadPerspective(const TXmlElement& e, TxpObjModelEx& xml) {
    const std::string name = e.Attribute("name");
    // Only a merge extends a perspective of the same name; a fresh load adds a new one for each
    // element.
    TMDPerspective* perspective = merge_ ? u_.Perspectives->FindByName(name) : nullptr;
    if (!perspective) {
      perspective = &u_.Perspectives->AddPerspective();
      perspective->Name = name;
    }
    // A caption already set by an earlier file is kept. Otherwise the attribute is used, and the
    // name if that gives nothing.
    if (perspective->Caption.empty()) perspective->Caption = NameToCaption(e.Attribute("caption"));
    if (perspective->Caption.empty()) perspective->Caption = perspective->Name;
    for (const TXmlElement& item : xml.ChildNodesOf(e, "items")) {
      // An item with an expression defines its KPI or measure here; one without refers to an
      // existing entry, whose stored name is then used.
      const bool defined = item.HasAttribute("expression");
      if (SameName(item, "kpi"))
        AddOnce(perspective->KPIs, defined ? ReadKPI(item).Name : u_.KPIs->KPIByName(item.Attribute("name")).Name);
      else if (SameName(item, "dimension"))
        perspective->Dimensions.push_back(item.Attribute("name"));
      else if (SameName(item, "measure"))
        perspective->Measures.push_back(defined ? ReadMeasure(item, perspective->Name).FullName
                                                : u_.Measures->MeasureByName(item.Attribute("name")).FullName);
    }
  }

  // A document beside the universe file ("kpigroups", "kpis"): each child of
  // its element of the same name; absent or empty adds nothing.
  template <class F>
  void ReadSideDocument(const std::string& name, F&& readChild) {
    TxpObjModelEx side;
    LoadingStep(name, [&] {
      std::unique_ptr<TStream> stream = u_.MetaStorage->Read(name, nullptr);
      const std::string bytes = stream ? StreamBytes(*stream) : std::string();
      // Empty content is not parsed. The document then stays unset and the check below ends the
      // method.
      if (!bytes.empty()) side.LoadMemory(bytes);
    });
    if (!side.HasDocument()) return;
    for (const TXmlElement& e : side.ChildNodesOf(side.DocumentElement(), name)) readChild(side, e);
  }

  // Held by reference, so the caller's string must live as long as the reader.
  const std::string& fileName_;
  TMDUniverse& u_;
  uint8_t merge_;
};

// Restores the file being read, also after a failure.
class TReadingFile {
 public:
  TReadingFile(TMDUniverse& universe, const std::string& fileName)
      : universe_(universe), outer_(universe.CurrentFileName) {
    // The previous name is already saved by the initializer list when it is replaced here.
    universe.CurrentFileName = fileName;
  }
  ~TReadingFile() {
    // An empty outer name means this is the outermost load; its file name then stays set after
    // loading.
    if (!outer_.empty()) universe_.CurrentFileName = outer_;
  }
  // A copy would restore the name a second time, at the wrong moment.
  TReadingFile(const TReadingFile&) = delete;
  TReadingFile& operator=(const TReadingFile&) = delete;

 private:
  TMDUniverse& universe_;
  std::string outer_;
};

}  // namespace

void ReadTransforms(TMDUniverse& universe, TxpObjModelEx& xml, const TXmlElement& root) {
  for (const TXmlElement& e : xml.ChildNodesOf(root, "transforms"))
    universe.Transforms->AddTransform(e.Attribute("name")).Description = e.Attribute("description");
}

// Save later tells universe measures from perspective measures by their level name. No caption is
// substituted here; ReadMeasure does that for its callers.
TMDOAttribute& ReadUniverseMeasure(TMDUniverse& universe, const TXmlElement& e, const std::string& owner) {
  TMDOAttribute& measure = universe.Measures->AddAttribute(owner, e.Attribute("name"), true);
  measure.Expression = e.Attribute("expression");
  measure.Caption = NameToCaption(e.Attribute("caption"));
  measure.DisplayFormat = e.Attribute("displayformat");
  return measure;
}

void ClearReadContent(TMDUniverse& universe) {
  universe.Objects->Clear();
  // Emptied together with the relations, so that it holds no entries for relations that are gone.
  universe.RelationIndex.clear();
  universe.Relations->Clear();
  universe.Measures->Clear();
}

void TMDUniverseXMLLoader::Load(const std::string& fileName, TMDUniverse& universe, uint8_t merge) {
  // Happens before the document is opened, so a fresh load that fails does not bring the earlier
  // content back.
  if (merge == 0) ClearReadContent(universe);
  // Declared before the document, so the current file name is already set while the document is
  // opened and is restored only after it is closed.
  TReadingFile reading(universe, fileName);
  TMetadataDocument document(universe.MetaStorage.get(), fileName, fileName, "uext.");
  TUniverseReader(fileName, universe, merge).Read(document.Xml(), document.Extensions());
}

void TMDUniverseXMLSaver::Save(TMDUniverse& universe, uint8_t asExtension, TStream& stream) {
  TxpObjModelEx xml;
  xml.FormattedOutput = true;
  // The reader looks for cube below a root element, so an empty root is created first.
  xml.LoadMemory("<?xml version=\"1.0\"?><root/>");
  const TXmlElement cube = xml.DocumentElement().AppendElement("cube");
  const TXmlElement transforms = cube.AppendElement("transforms");
  for (int i = 0; i < universe.Transforms->Count(); ++i) {
    const TXmlElement e = transforms.AppendElement("transform");
    e.SetAttribute("name", universe.Transforms->Item(i).Name);
    e.SetAttribute("description", universe.Transforms->Item(i).Description);
  }
  const TXmlElement objects = cube.AppendElement("objects");
  static const char* const kRect[] = {"designrectleft", "designrecttop", "designrectright", "designrectbottom"};
  for (int i = 0; i < universe.Objects->Count(); ++i) {
    const TMDO& object = universe.Objects->GetItem(i);
    const TXmlElement e = objects.AppendElement("object");
    // The whole key is written; ReadObject splits it again into name, full name and file.
    e.SetAttribute("fullname", object.Key);
    // Design positions are left out of an extension, and a side equal to zero is left out in any
    // case.
    for (int side = 0; side < 4 && !asExtension; ++side)
      if (object.DesignRect[side] != 0) e.SetAttribute(kRect[side], std::to_string(object.DesignRect[side]));
  }
  const TXmlElement relations = cube.AppendElement("relations");
  for (int i = 0; i < universe.Relations->Count(); ++i) {
    TMDORelation& relation = universe.Relations->Item(i);
    const TXmlElement e = relations.AppendElement("relation");
    e.SetAttribute("left", relation.LeftEnd().Name);
    e.SetAttribute("right", relation.RightEnd().Name);
    e.SetAttribute("forced", relation.Forced == 1 ? "always" : relation.Forced == 2 ? "connect" : "none");
    // The stored field decides, so a relation declared without a cardinality is saved without one.
    if (!relation.Cardinality.empty()) e.SetAttribute("cardinality", relation.GetCardinality());
    if (relation.Operator != "=") e.SetAttribute("operator", relation.Operator);
  }
  // With full false only the name is written. The missing expression is what makes ReadPerspective
  // treat the item as a reference instead of a definition.
  auto write_measure = [](const TXmlElement& e, const TMDOAttribute& measure, bool full) {
    e.SetAttribute("name", measure.Name);
    if (!full) return;
    e.SetAttribute("expression", measure.Expression);
    e.SetAttribute("caption", measure.Caption);
    e.SetAttribute("displayformat", measure.DisplayFormat);
  };
  const TXmlElement measures = cube.AppendElement("measures");
  for (int i = 0; i < universe.Measures->Count(); ++i) {
    const TMDOAttribute& measure = universe.Measures->Item(i);
    // Measures with a level name are skipped here; a perspective that owns one writes it in full
    // further down.
    if (measure.LevelName.empty()) write_measure(measures.AppendElement("measure"), measure, true);
  }
  const TXmlElement perspectives = cube.AppendElement("perspectives");
  for (int i = 0; i < universe.Perspectives->Count(); ++i) {
    const TMDPerspective& perspective = universe.Perspectives->Item(i);
    const TXmlElement e = perspectives.AppendElement("perspective");
    e.SetAttribute("name", perspective.Name);
    e.SetAttribute("caption", perspective.Caption);
    const TXmlElement items = e.AppendElement("items");
    for (const std::string& dimension : perspective.Dimensions)
      items.AppendElement("dimension").SetAttribute("name", dimension);
    for (const std::string& name : perspective.Measures) {
      // Perspectives store full names, so the measure is looked up to get its short name and
      // owner. A name that matches no measure writes no item.
      for (int m = 0; m < universe.Measures->Count(); ++m) {
        const TMDOAttribute& measure = universe.Measures->Item(m);
        if (measure.FullName != name) continue;
        // Written in full only inside the perspective that owns it; elsewhere by name alone.
        write_measure(items.AppendElement("measure"), measure, measure.LevelName == perspective.Name);
        break;
      }
    }
  }
  // The whole document is built in memory first, so nothing reaches the stream if building it
  // fails.
  const std::string text = xml.SaveToString();
  stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

}  // namespace kuv::MDModel
