// Object files: hand-written files read element by element, the writer's
// bytes, round trips (written, read back into a new universe and written
// again), method-bound objects, contracts, inheritance and extension
// files, failures of object and class files, and damaged files under the
// sanitizers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "dimmod/md_attribute.h"
#include "dimmod/md_condition.h"
#include "dimmod/md_condition_text.h"
#include "dimmod/md_levels.h"
#include "dimmod/md_mappings.h"
#include "dimmod/md_meta_storage.h"
#include "dimmod/md_metadata_document.h"
#include "dimmod/md_method_params.h"
#include "dimmod/md_object.h"
#include "dimmod/md_object_cache.h"
#include "dimmod/md_object_list.h"
#include "dimmod/md_object_xml.h"
#include "dimmod/md_outrigger.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"
#include "dimmod/md_tables_list.h"
#include "dimmod/md_tables_schema.h"
#include "dimmod/md_universe_test_util.h"
#include "platform/text/cp1252.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/expr/fuzz_texts.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interface_kinds.h"
#include "server/common/interfaces/interface_lib.h"
#include "server/common/interfaces/interfaces_test_util.h"

namespace kuv::MDModel {
namespace {

// The main fixture, shared by the reading, round-trip and damage tests, so a change here shifts
// expectations in several of them. It mixes given and omitted attributes on purpose: the second
// table relation has no operator or forced, "total" names no table, and "id" has no datatype,
// which lets the tests check the defaults as well.
const char* kVendas = R"xml(<?xml version="1.0"?>
<root>
  <fact size="500" transforms="" implements="Pedido,Contrato" aliases="v1">
    <tables>
      <table name="clientes" materialize="1"/>
      <table name="itens" designrectleft="5" designrecttop="6" designrectright="300" designrectbottom="400"/>
    </tables>
    <relations>
      <relation cardinality="1-N" forced="always">
        <condition connector="and" left="clientes.codigo" right="itens.cliente"/>
        <condition connector="and" left="fn(a.b).c" operator="&gt;" right="vendas$vendas%itens.x" transform="mensal"/>
      </relation>
      <relation cardinality="N-1"><condition left="itens.produto" right="produtos.id"/></relation>
    </relations>
    <outriggers>
      <outrigger fullname="vendas$regiao">
        <relation cardinality="N-1" operator="&gt;="><condition left="regiao" right="vendas$regiao.id"/></relation>
        <relations><relation cardinality="N-0" forced="connect"><condition left="filial" right="vendas$regiao.filial"/></relation></relations>
      </outrigger>
    </outriggers>
    <conditions>(status = 1)</conditions>
    <kuvmappings><kuvmapping alias="clientes" name="quillomar.clientes.Consulta"/></kuvmappings>
    <recursions><recursion child="codigo" parent="pai"/></recursions>
    <attributes>
      <LEVEL name="vendas" caption="vendas" tablename="itens" keyattribute="id" displayattribute="nome">
        <attribute name="id" OID="true"/>
        <attribute name="nome" datatype="String" datasize="60" caption="nome" degenerate="1" pivotorder="nome desc" implements="b,a"/>
        <attribute name="cliente" datatype="clientes" tablename="clientes" cangroup="0"/>
        <attribute name="itens" datatype="produtos[]"/>
        <attribute name="data" datatype="9" displayformat="DD/MM/YYYY" datahint="Data">
          <transforms><transform name="mensal" attribute="mes" fieldname="extract(month from data)" datatype="Integer"/></transforms>
        </attribute>
      </LEVEL>
      <other name="ignored"/>
      <attribute name="total" fieldname="valor" datatype="Currency" addictive="1" caption="valor_total" displayformat="#,##0.00"/>
    </attributes>
  </fact>
</root>)xml";

// Every field the object file carries, one line each.
std::string Describe(TMDO& o) {
  // The text is compared as a whole in the round trips, so a field added to the file format should
  // be added here too, or its loss goes unnoticed. Group numbers are part of it, so table
  // relations compare equal only when both universes numbered them alike.
  std::ostringstream out;
  auto names = [](const TStringList& list) {
    std::string text;
    for (const std::string& s : list) text += s + ";";
    return text;
  };
  out << int(o.MDOType) << o.IsContract << " size=" << o.Size << " tr=" << o.Transforms << o.HasTransforms
      << " parent=" << o.ParentName << " impl=" << names(o.Implements) << " aliases=" << names(o.Aliases)
      << " alias=" << o.Alias << " fromtables=" << o.AttributesFromTables << o.HasDegenerate
      << o.HasCaptionedDegenerate << " main=" << (o.MainLevel ? o.MainLevel->Name : "-") << "\n";
  for (int i = 0; i < o.Tables->Count(); ++i) {
    TTablesSchema& t = o.Tables->Item(i);
    out << "table " << t.TableName << "|" << t.Key << "|" << t.PhysicalName << "|" << t.SourceName << "|"
        << t.MethodName << "|" << t.NoDescribe << "|" << t.ContractName << "|" << t.DesignRect[0] << ","
        << t.DesignRect[1] << "," << t.DesignRect[2] << "," << t.DesignRect[3];
    // Fields are listed only for tables with NoDescribe or a method. For a plain table the object
    // file carries just the name, and its columns come from the universe's storage.
    if (t.NoDescribe || !t.MethodName.empty())
      for (int f = 0; f < t.FieldCount(); ++f)
        out << " " << t.Field(f).Name << ":" << int(t.Field(f).DataType) << ":" << t.Field(f).Size;
    out << "\n";
  }
  for (int i = 0; i < o.TableRelations->Count(); ++i) {
    const TRelation& r = o.TableRelations->TableRelationAt(i);
    out << "join " << r.Group << "." << r.GroupIndex << " " << r.Left->Table << "." << r.Left->Field << " "
        << r.Operator << " " << r.Right->Table << "." << r.Right->Field << " tr=" << r.Transform
        << " conn=" << r.Connector << " f=" << int(r.Forced) << " card=" << r.Cardinality << " t=" << int(r.ObjectType)
        << "\n";
  }
  for (int i = 0; i < o.Outriggers->Count(); ++i) {
    TOutrigger& g = o.Outriggers->Item(i);
    out << "outrigger " << g.FullName << "$" << g.Name << " base=" << g.FileBase << " key=" << g.KeyLink
        << " attr=" << g.Attribute << " implied=" << g.ImpliedRelation << "\n";
    for (int r = 0; r < g.Relations->Count(); ++r) {
      TMDORelation& x = g.Relations->Item(r);
      out << "  " << x.LeftEnd().Name << " " << x.Operator << " " << x.RightEnd().Name << " card=" << x.Cardinality
          << " f=" << int(x.Forced) << " own=" << x.OwnerLink << "\n";
    }
  }
  out << "conditions " << ConditionListText(*o.Conditions) << " | " << ConditionListText(*o.QualifiedConditions)
      << "\n";
  for (int i = 0; i < o.Mappings->Count(); ++i)
    out << "mapping " << o.Mappings->Item(i).Alias << "=" << o.Mappings->Item(i).Name << "\n";
  for (int i = 0; i < o.Recursions->Count(); ++i)
    out << "recursion " << o.Recursions->Item(i).Child << "<" << o.Recursions->Item(i).Parent << "\n";
  for (int i = 0; i < o.Levels->Count(); ++i) {
    const TMDOLevel& l = o.Levels->Item(i);
    out << "level " << l.Name << "|" << l.Caption << "|" << l.Path << "|" << l.Main << "|" << l.TableName << "|"
        << l.KeyAttribute << "|" << l.DisplayAttribute << "|" << l.CodeAttribute << "|" << l.OwnerAttribute << "|"
        << l.HasCaptions << l.CaptionFlag << "\n";
  }
  for (int i = 0; i < o.Attributes->Count(); ++i) {
    const TMDOAttribute& a = o.Attributes->Item(i);
    out << "attribute " << a.FullName << "|" << a.KuvMap << "|" << a.KuvField << "|" << a.TableName << "|"
        << a.FieldName << "|" << a.CanGroup << "|" << int(a.DataType) << "|" << a.ObjectReference << "|" << a.TypeText
        << "|" << a.TableKey << "|" << a.PivotKey << "|" << a.Virtual << "|" << names(a.Implements) << "|"
        << a.Pivot << a.Ordering << "|" << a.DataSize << "|" << a.Additive << a.PreAggregated << a.SubSelect
        << a.Degenerate << "|" << a.Caption << "|" << a.DataHint << "|" << a.DisplayFormat << "|"
        << a.TransformSource << "|" << a.TransformName << "\n";
  }
  return out.str();
}

// Calls the saver directly rather than through TMDO::SaveToStream, so asExtension can be chosen; 1
// makes the saver apply the rules for extension files.
std::string Saved(TMDO& object, uint8_t asExtension = 0) {
  TMemoryStream stream;
  TMDMDOXMLSaver::Save(object, asExtension, stream);
  return StreamBytes(stream);
}

// Read and ExpectRoundTrip are public statics because MethodObjectTest, which has another base
// class, calls them as well.
class ObjectFileTest : public ::testing::Test {
 public:
  // The cache outlives a test and goes by name. Many tests store different text as "vendas.mdo",
  // so without this a test could be given the document parsed for an earlier one.
  void SetUp() override { CacheClearForTests(); }

  // The object of a new stored universe (with the transform "mensal") read
  // from the given files.
  static TMDO& Read(TStoredUniverse& u, const std::string& file, const std::map<std::string, std::string>& files,
                    const std::string& name = "") {
    // The files and the transform must be in place before the object loads: a transform the
    // universe does not know makes the read fail. GetAttributes then triggers the read, so load
    // errors are raised from here.
    u.Storage->Files = files;
    u.Transforms->AddTransform("mensal");
    TMDO& object = u.NewObject(file, name, "");
    object.GetAttributes();
    return object;
  }

  // Writes, reads the bytes back into a new universe (as the same file
  // name, the cache emptied) and writes again: same object, same bytes.
  static void ExpectRoundTrip(TMDO& object) {
    // The second read uses the same file name and object name because both enter the keys, such as
    // "vendas$vendas%itens", that Describe prints. Comparing the bytes as well shows that writing
    // is stable after one pass.
    const std::string written = Saved(object);
    CacheClearForTests();
    TStoredUniverse again;
    TMDO& read = Read(again, object.FileName, {{object.FileName, written}}, object.Name);
    EXPECT_EQ(Describe(read), Describe(object)) << written;
    EXPECT_EQ(Saved(read), written);
  }
};

TEST_F(ObjectFileTest, ReadsEveryElementOfAHandWrittenFile) {
  TStoredUniverse u;
  // Taken before the read, so the test can check how many numbers the file used without knowing
  // where the counter starts.
  const int counter = u.RelationCounter;
  TMDO& o = Read(u, "vendas.mdo", {{"vendas.mdo", kVendas}});
  EXPECT_EQ(o.MDOType, mtFact);
  EXPECT_EQ(o.Size, 500);
  // The file lists "Pedido,Contrato"; Implements is kept sorted, so the order is turned round.
  EXPECT_EQ(o.Implements, (TStringList{"Contrato", "Pedido"}));
  EXPECT_EQ(o.Aliases, (TStringList{"v1"}));
  EXPECT_EQ(o.DefinitionFile, "vendas.mdo");

  ASSERT_EQ(o.Tables->Count(), 2);
  TTablesSchema& clientes = o.Tables->Item(0);
  // A table's key is the object's key, then "%", then the table name.
  EXPECT_EQ(clientes.Key, "vendas$vendas%clientes");
  // materialize="1" gives the physical name its "MAT_" prefix, while SourceName keeps the name
  // from the file.
  EXPECT_EQ(clientes.PhysicalName, "MAT_clientes");
  EXPECT_EQ(clientes.SourceName, "clientes");
  // A table without design attributes gets the rectangle 0, 0, 200, 200; the second table shows
  // that given values are kept.
  EXPECT_EQ(std::vector<int>(clientes.DesignRect, clientes.DesignRect + 4), (std::vector<int>{0, 0, 200, 200}));
  EXPECT_EQ(o.Tables->Item(1).DesignRect[2], 300);

  // Two relation elements make three entries, one per condition: two from the first element and
  // one from the second.
  ASSERT_EQ(o.TableRelations->Count(), 3);
  const TRelation& first = o.TableRelations->TableRelationAt(0);
  const TRelation& second = o.TableRelations->TableRelationAt(1);
  const TRelation& third = o.TableRelations->TableRelationAt(2);
  EXPECT_EQ(first.Left->Table, "vendas$vendas%clientes");
  EXPECT_EQ(first.Left->Field, "codigo");
  // The name is split at its last dot, so "fn(a.b).c" is the field "c" of "fn(a.b)"; a split at
  // the first dot would cut into the call.
  EXPECT_EQ(second.Left->Table, "vendas$vendas%fn(a.b)");
  EXPECT_EQ(second.Left->Field, "c");
  // The file already wrote this side with the full key, so the key is not put in front a second
  // time.
  EXPECT_EQ(second.Right->Table, "vendas$vendas%itens");
  EXPECT_EQ(second.Operator, ">");
  EXPECT_EQ(second.Transform, "mensal");
  // Conditions of one element share its Group and are numbered within it by GroupIndex from 0; the
  // next element gets the next Group.
  EXPECT_EQ(first.Group, second.Group);
  EXPECT_EQ(second.GroupIndex, 1);
  EXPECT_EQ(third.Group, first.Group + 1);
  // forced="always" reads as 1 and a missing attribute as 0; the outrigger's relation below has
  // "connect", which reads as 2.
  EXPECT_EQ(first.Forced, 1);
  EXPECT_EQ(third.Forced, 0);
  EXPECT_EQ(third.Operator, "=");
  // Two numbers were used, one for each table relation element and not one for each condition.
  EXPECT_EQ(u.RelationCounter, counter + 2);

  // The outrigger's relations: a direct child and one inside "relations".
  TOutrigger* regiao = o.Outriggers->FindOutrigger("vendas");
  // The fullname "vendas$regiao" is split at "$" into FullName "vendas", which the search goes by,
  // and Name "regiao".
  ASSERT_NE(regiao, nullptr);
  EXPECT_EQ(regiao->Name, "regiao");
  ASSERT_EQ(regiao->Relations->Count(), 2);
  // The operator stands on the relation element here, not on its condition, and still reaches the
  // relation.
  EXPECT_EQ(regiao->Relations->Item(0).Operator, ">=");
  EXPECT_EQ(regiao->Relations->Item(1).RightEnd().Name, "vendas$regiao.filial");
  EXPECT_EQ(regiao->Relations->Item(1).Forced, 2);

  EXPECT_EQ(ConditionListText(*o.Conditions), "(status = 1)");
  // Both forms are kept: Conditions holds the names as written, QualifiedConditions puts the
  // object's key before them, so "status" becomes "vendas$vendas.status".
  EXPECT_EQ(ConditionListText(*o.QualifiedConditions), "(vendas$vendas.status = 1)");
  EXPECT_EQ(o.Mappings->Item(0).Name, "quillomar.clientes.Consulta");
  EXPECT_EQ(o.Recursions->Item(0).Parent, "pai");

  TMDOLevel& level = o.Levels->LevelByName("vendas");
  EXPECT_EQ(o.MainLevel, &level);  // named like the file
  EXPECT_EQ(level.Path, "1");
  EXPECT_EQ(level.Caption, "Vendas");
  // The level's attributes are named with the level in front, so the file's "id" is stored as
  // "vendas.id".
  EXPECT_EQ(level.KeyAttribute, "vendas.id");
  EXPECT_EQ(level.DisplayAttribute, "vendas.nome");
  EXPECT_TRUE(level.HasCaptions);
  EXPECT_TRUE(level.CaptionFlag);  // a captioned degenerate attribute of a fact

  TMDOAttributeList& a = *o.Attributes;
  // Outside a level the attribute keeps its bare name. "Currency" reads as type 7, and the caption
  // "valor_total" becomes "Valor total".
  EXPECT_EQ(a.AttributeByName("total").DataType, 7);
  EXPECT_EQ(a.AttributeByName("total").TableName, "vendas$vendas%clientes");  // the first table
  EXPECT_EQ(a.AttributeByName("total").Caption, "Valor total");
  // No datatype is given: the attribute marked OID reads as 3, the same number "Integer" gives.
  EXPECT_EQ(a.AttributeByName("vendas.id").DataType, 3);
  EXPECT_EQ(a.AttributeByName("vendas.id").TableName, "vendas$vendas%itens");  // the level's table
  const TMDOAttribute& nome = a.AttributeByName("vendas.nome");
  EXPECT_EQ(nome.DataType, 1);
  EXPECT_EQ(nome.DataSize, 60);
  EXPECT_TRUE(nome.Degenerate);
  // The file has only pivotorder, which both switches Pivot on and fills Ordering.
  EXPECT_TRUE(nome.Pivot);
  EXPECT_EQ(nome.Ordering, "nome desc");
  EXPECT_EQ(nome.Implements, (TStringList{"a", "b"}));
  EXPECT_TRUE(o.HasCaptionedDegenerate);
  // The format and the hint are both lowered: "DD/MM/YYYY" to "dd/mm/yyyy" and "Data" to "data".
  EXPECT_EQ(a.AttributeByName("vendas.data").DisplayFormat, "dd/mm/yyyy");
  EXPECT_EQ(a.AttributeByName("vendas.data").DataHint, "data");
  // A transform inside "data" makes an attribute of its own in the same level, named by the
  // transform's attribute value and linked back through TransformSource.
  const TMDOAttribute& mes = a.AttributeByName("vendas.mes");
  EXPECT_EQ(mes.TransformSource, "vendas.data");
  EXPECT_EQ(mes.FieldName, "extract(month from data)");
  EXPECT_EQ(mes.DataType, 3);
  EXPECT_EQ(mes.DisplayFormat, "dd/mm/yyyy");  // copied from its source
  EXPECT_EQ(mes.Caption, "");
  // Children of "attributes" that are neither a level nor an attribute are passed over without an
  // error.
  EXPECT_EQ(a.Find("ignored"), nullptr);
}

TEST_F(ObjectFileTest, ObjectReferencesMakeOutriggersAndUniverseRelations) {
  TStoredUniverse u;
  TMDO& o = Read(u, "vendas.mdo", {{"vendas.mdo", kVendas}});
  // "clientes" on the attribute "cliente": an outrigger, a universe relation
  // to ".OID" and the object it names, made in the universe.
  const TMDOAttribute& cliente = o.Attributes->AttributeByName("vendas.cliente");
  // "clientes" is not a data type, so it is taken as a reference to an object and the type stays
  // 0.
  EXPECT_EQ(cliente.DataType, 0);
  EXPECT_FALSE(cliente.CanGroup);
  TOutrigger* outrigger = o.Outriggers->FindOutrigger("cliente");
  ASSERT_NE(outrigger, nullptr);
  // The outrigger takes its FullName from the attribute, "cliente", and its Name from the object
  // referred to, "clientes".
  EXPECT_EQ(outrigger->Name, "clientes");
  ASSERT_EQ(outrigger->Relations->Count(), 1);
  EXPECT_EQ(outrigger->Relations->Item(0).Cardinality, "N-0");
  EXPECT_EQ(outrigger->Relations->Item(0).LeftEnd().Name, "vendas.cliente");
  EXPECT_EQ(outrigger->Relations->Item(0).RightEnd().Name, "cliente$clientes.OID");
  // In the universe the object goes by the attribute's name on both sides of its key,
  // "cliente$cliente"; only its file name comes from the reference, "clientes.mdo".
  TMDO* target = u.Objects->FindByKey("cliente$cliente");
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->FileName, "clientes.mdo");
  // The last relation is the one for "cliente"; the list on "itens" leaves none after it.
  TMDORelation& relation = u.Relations->Item(u.Relations->Count() - 1);
  // The left end is the object's key "vendas$vendas" followed by the attribute's full name
  // "vendas.cliente", which itself starts with the level.
  EXPECT_EQ(relation.LeftEnd().Name, "vendas$vendas.vendas.cliente");
  EXPECT_EQ(relation.RightEnd().Name, "cliente$cliente.OID");

  // "produtos[]" on "itens": a list of field type 29 owned through the main level's key.
  EXPECT_EQ(o.Attributes->AttributeByName("vendas.itens").DataType, 29);
  TOutrigger* list = o.Outriggers->FindOutrigger("itens");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Name, "produtos");
  // A list runs the other way from a single reference: one "vendas.id", the key of the main level,
  // to many rows whose OWNER points back at it.
  TMDORelation& owned = list->Relations->Item(0);
  EXPECT_EQ(owned.Cardinality, "1-N");
  EXPECT_EQ(owned.LeftEnd().Name, "vendas.id");
  EXPECT_EQ(owned.RightEnd().Name, "itens$produtos.OWNER");
  EXPECT_TRUE(owned.OwnerLink);
}

TEST_F(ObjectFileTest, DataTypesAsNumbersNamesOrReferences) {
  // Names are matched without regard to case. Text that gives no type is taken as an object
  // reference with type 0, and that includes "0" and "300" although they are numbers.
  struct Case {
    const char* datatype;
    int type;
    bool reference;
  } cases[] = {{"String", 1, false}, {"integer", 3, false}, {"9", 9, false}, {"DataSet", 29, false},
               {"ftString", 0, true}, {"Unknown", 0, true}, {"0", 0, true}, {"300", 0, true}};
  for (const Case& c : cases) {
    // Each round stores new text under the same file name, so the cached document of the round
    // before has to go.
    CacheClearForTests();
    TStoredUniverse u;
    const std::string file = std::string("<root><dimension><attributes><attribute name=\"x\" datatype=\"") +
                             c.datatype + "\"/></attributes></dimension></root>";
    TMDO& o = Read(u, "tipos.mdo", {{"tipos.mdo", file}});
    const TMDOAttribute& x = o.Attributes->AttributeByName("x");
    EXPECT_EQ(x.DataType, c.type) << c.datatype;
    EXPECT_EQ(!x.ObjectReference.empty(), c.reference) << c.datatype;
  }
}

TEST_F(ObjectFileTest, WritesTheFileAsItsTableSays) {
  TStoredUniverse u;
  TMDO& o = Read(u, "prod.mdo", {{"prod.mdo", R"(<root><dimension>
      <tables><table name="produtos"/></tables>
      <attributes><attribute name="id" OID="true"/><attribute name="nome" datatype="String" datasize="40" caption="nome"/></attributes>
    </dimension></root>)"}});
  // Much of this is not in the input: the size is the default, "id" is given its table, field and
  // type, and the caption "Prod" is derived from the object's name. A relations element is written
  // even when there are none.
  EXPECT_EQ(Saved(o), R"(<?xml version="1.0"?>
<root>
  <dimension size="2147483647" transforms="" caption="Prod">
    <tables>
      <table name="produtos"/>
    </tables>
    <relations/>
    <attributes>
      <attribute name="id" tablename="produtos" fieldname="id" datatype="Integer"/>
      <attribute name="nome" tablename="produtos" fieldname="nome" datatype="String" datasize="40" caption="Nome"/>
    </attributes>
  </dimension>
</root>
)");
  // The file declares no level, so the unnamed one that every loaded object has becomes the main
  // level.
  EXPECT_EQ(o.MainLevel, o.Levels->FindLevel(""));  // the single level
  ExpectRoundTrip(o);
}

TEST_F(ObjectFileTest, RoundTripsKeepTheObjectAndTheBytes) {
  TStoredUniverse u;
  TMDO& o = Read(u, "vendas.mdo", {{"vendas.mdo", kVendas}});
  const std::string written = Saved(o);
  // The reference is written as read, and its outrigger is not listed.
  EXPECT_NE(written.find(R"(datatype="produtos[]")"), std::string::npos);
  // The datatype is enough to make this outrigger again on the next read, as the round trip below
  // confirms.
  EXPECT_EQ(written.find(R"(fullname="cliente$clientes")"), std::string::npos);
  EXPECT_NE(written.find(R"(designrectright="300")"), std::string::npos);
  EXPECT_NE(written.find(R"(<transform name="mensal" attribute="mes")"), std::string::npos);
  ExpectRoundTrip(o);
}

TEST_F(ObjectFileTest, AReferenceWithItsOwnRelationsKeepsThem) {
  TStoredUniverse u;
  TMDO& o = Read(u, "pedido.mdo", {{"pedido.mdo", R"(<root><fact><tables><table name="p"/></tables><attributes>
      <attribute name="cliente" datatype="c$clientes" required="1">
        <relation cardinality="N-1" forced="always"><condition left="cli" right="c$clientes.codigo"/></relation>
      </attribute></attributes></fact></root>)"}});
  // With "c$clientes" as the datatype, the outrigger is found under "c", the part before "$", and
  // not under the attribute's name.
  TOutrigger* outrigger = o.Outriggers->FindOutrigger("c");
  ASSERT_NE(outrigger, nullptr);
  // The relation given inside the attribute stands in place of the default one to ".OID"; a count
  // of 2 would mean both were added.
  ASSERT_EQ(outrigger->Relations->Count(), 1);
  EXPECT_EQ(outrigger->Relations->Item(0).LeftEnd().Name, "cli");
  EXPECT_FALSE(outrigger->ImpliedRelation);
  // The object it refers to is made under the attribute's name.
  EXPECT_EQ(u.Relations->Item(u.Relations->Count() - 1).RightEnd().Name, "cliente$cliente.OID");
  ExpectRoundTrip(o);
}

// A program folder with the sample interface library "quillomar.kuv".
class MethodObjectTest : public InterfaceFolderTest {
 protected:
  void SetUp() override {
    InterfaceFolderTest::SetUp();
    // This fixture does not inherit ObjectFileTest's SetUp, so it empties the cache itself.
    CacheClearForTests();
    WriteSample("quillomar", 3, false);
  }
};

TEST_F(MethodObjectTest, MethodBoundObjectsTakeTheMethodsOutputFields) {
  TStoredUniverse u;
  TMDO& o = ObjectFileTest::Read(u, "lista.mdo",
                 {{"lista.mdo", R"(<root><dimension><kuvmethod name="quillomar.clientes.Metodo0"/></dimension></root>)"}});
  ASSERT_EQ(o.Tables->Count(), 1);
  TTablesSchema& table = o.Tables->Item(0);
  // The table name is made from the method's name with its dots turned into underscores, wrapped
  // in "#replace(MTD_" and ")".
  EXPECT_EQ(table.TableName, "#replace(MTD_quillomar_clientes_Metodo0)");
  EXPECT_EQ(table.Key, "lista$lista%#replace(MTD_quillomar_clientes_Metodo0)");
  EXPECT_EQ(table.MethodName, "quillomar.clientes.Metodo0");
  ASSERT_EQ(table.FieldCount(), 3);
  // These fields come from the method in the sample library; the object file names only the
  // method.
  EXPECT_EQ(table.Field(0).Name, "CODIGO");
  EXPECT_EQ(table.Field(0).DataType, 3);
  EXPECT_EQ(table.Field(1).DataType, 1);
  EXPECT_EQ(table.Field(1).Size, 60);
  EXPECT_EQ(table.Field(2).DataType, 7);
  // With no attributes in the file, one is built for each of the three fields.
  EXPECT_TRUE(o.AttributesFromTables);
  EXPECT_EQ(o.Attributes->Count(), 3);
  const std::string written = Saved(o);
  EXPECT_NE(written.find(R"x(<kuvmethod name="quillomar.clientes.Metodo0" alias="lista$lista%#replace(MTD_quillomar_clientes_Metodo0)"/>)x"),
            std::string::npos);
  // Only the method is written, because reading the file again fetches the fields from it again.
  EXPECT_EQ(written.find("<attributes"), std::string::npos);
  ObjectFileTest::ExpectRoundTrip(o);

  // The object now has a second table beside the method's, which the writer refuses.
  o.Tables->AddTable().TableName = "outra";
  EXPECT_EQ(ErrorOf([&] { Saved(o); }), std::string("MDO lista: Não é permitido mais de um método associado."_w));
  // The second table is still there, so this also shows that the inheritance rule is checked
  // before the one about several methods.
  o.ParentName = "base";
  EXPECT_EQ(ErrorOf([&] { Saved(o); }), "MDO lista: " + std::string("Objetos herdados não podem  ter métodos KUV associados"_w));

  // A method the registry lacks raises the registry's message.
  CacheClearForTests();
  TStoredUniverse other;
  other.Storage->Files["nada.mdo"] = R"(<root><dimension><kuvmethod name="quillomar.clientes.Nada"/></dimension></root>)";
  // Made with NewObject and not with Read, which would load at once and raise outside ErrorOf.
  TMDO& missing = other.NewObject("nada.mdo", "", "");
  EXPECT_EQ(ErrorOf([&] { missing.GetAttributes(); }), std::string("Interface não encontrada:clientes.Nada"_w));
}

TEST_F(ObjectFileTest, ContractsGetTheirTableFromTheFileName) {
  TStoredUniverse u;
  TMDO& o = Read(u, "contrato.mdo", {{"contrato.mdo", R"(<root><contract><tables><table name="ignorada"/></tables>
      <attributes><attribute name="numero" datatype="Integer"/><attribute name="nome" datatype="String" datasize="30"/></attributes>
    </contract></root>)"}});
  EXPECT_TRUE(o.IsContract);
  // A contract is a dimension by type; IsContract is what tells it apart, and the writer goes back
  // to a "contract" element for it.
  EXPECT_EQ(o.MDOType, mtDim);
  // The table listed in the file is dropped. The one that remains is named after the file, with
  // the dot of "contrato.mdo" as an underscore.
  ASSERT_EQ(o.Tables->Count(), 1);
  TTablesSchema& table = o.Tables->Item(0);
  EXPECT_EQ(table.TableName, "#replace(CONTRACT_contrato_mdo)");
  EXPECT_EQ(table.Key, "contrato$contrato%#replace(CONTRACT_contrato_mdo)");
  // The fields checked below are made from the declared attributes, with their types and sizes, so
  // the table needs no description from storage.
  EXPECT_TRUE(table.NoDescribe);
  EXPECT_EQ(table.ContractName, "contrato");
  ASSERT_EQ(table.FieldCount(), 2);
  EXPECT_EQ(table.Field(1).Name, "nome");
  EXPECT_EQ(table.Field(1).DataType, 1);
  EXPECT_EQ(table.Field(1).Size, 30);
  EXPECT_NE(Saved(o).find("<contract size="), std::string::npos);
  ExpectRoundTrip(o);
}

TEST_F(ObjectFileTest, InheritanceAndExtensionFiles) {
  TStoredUniverse u;
  // Three files make one object: "pessoa.mdo" is the base, named by the part of "x$pessoa" after
  // "$", and "cliente!ext.mdo" is an extension, found by its name before "!".
  TMDO& o = Read(u, "cliente.mdo",
                 {{"pessoa.mdo", R"(<root><dimension size="7"><tables><table name="pessoas"/></tables>
                     <attributes><attribute name="nome" caption="nome"/><attribute name="doc"/></attributes></dimension></root>)"},
                  {"cliente.mdo", R"(<root><fact inheritedfrom="x$pessoa"><tables><table name="clientes"/></tables>
                     <attributes><attribute name="nome" caption="razao_social" tablename="clientes"/><attribute name="limite"/></attributes></fact></root>)"},
                  {"cliente!ext.mdo", R"(<root><dimension><attributes><attribute name="extra"/></attributes></dimension></root>)"}});
  EXPECT_EQ(o.ParentName, "x$pessoa");  // the extension, without one, keeps it
  EXPECT_EQ(o.MDOType, mtFact);  // sought before the base is read; the extension's "dimension" keeps it
  EXPECT_EQ(o.Size, 2147483647);         // the file's own size
  // Neither the base nor the extension replaces this. SaveToStream depends on it to decide whether
  // the object may be written.
  EXPECT_EQ(o.DefinitionFile, "cliente.mdo");
  // The base's "pessoas" and the object's own "clientes" are both kept.
  ASSERT_EQ(o.Tables->Count(), 2);
  EXPECT_EQ(o.Attributes->Count(), 4);  // nome overwritten, doc, limite, extra
  EXPECT_EQ(o.Attributes->AttributeByName("nome").Caption, "Razao social");
  // The table key starts with the key of the object being read, "cliente$cliente", not with that
  // of its base.
  EXPECT_EQ(o.Attributes->AttributeByName("nome").TableName, "cliente$cliente%clientes");
  EXPECT_NE(o.Attributes->Find("extra"), nullptr);
}

TEST_F(ObjectFileTest, FailuresCarryTheSystemsMessages) {
  // The expected text is compared as a prefix, because several messages go on with details from
  // the parser.
  struct Case {
    const char* file;
    std::string content;
    std::string error;
  } cases[] = {
      {"semraiz.mdo", "<root><cubo/></root>", "Invalid MDO structure."},
      {"quebrado.mdo", "<root><dimension>", "Erro carregando quebrado.mdo:"},
      {"doctype.mdo", "<!DOCTYPE root><root/>", "Erro carregando doctype.mdo:DOCTYPE is not allowed"},
      {"transf.mdo", R"(<root><dimension><attributes><attribute name="a"><transforms><transform name="anual" attribute="b"/></transforms></attribute></attributes></dimension></root>)",
       "Unknown transform \"anual used in transf"},
      {"herda.mdo", R"(<root><dimension inheritedfrom="base"><kuvmethod name="m"/></dimension></root>)",
       std::string("Objetos herdados não podem  ter métodos KUV associados"_w)},
      {"ext.mdo", "<root><dimension/></root>", "Extensions must not have inheritance attribute"},
      {"ciclo.mdo", R"(<root><dimension inheritedfrom="ciclo"/></root>)",
       std::string("Erro carregando ciclo.mdo:Referência circular detectada na leitura de ciclo.mdo"_w)},
      // Class files.
      {"vazio.mdc", "<root><classe/></root>", "Invalid MDO structure."},
      {"herda.mdc", R"(<root><class inheritedfrom="base"><kuvmethod name="m"/></class></root>)",
       std::string("Objetos herdados não podem  ter métodos KUV associados"_w)},
      {"quebrado.mdc", "<root><class>", "Erro carregando quebrado.mdc:"},
      {"ciclo.mdc", R"(<root><class inheritedfrom="ciclo"/></root>)",
       std::string("Erro carregando ciclo.mdc:Referência circular detectada na leitura de ciclo.mdc"_w)},
  };
  for (const Case& c : cases) {
    TStoredUniverse u;
    // Every case gets the same helper files. "ext!x.mdo" belongs only to the "ext.mdo" case, whose
    // own text is valid, so the error there comes from the extension.
    u.Storage->Files = {{c.file, c.content},
                        {"base.mdo", "<root><dimension/></root>"},
                        {"base.mdc", "<root><class/></root>"},
                        {"ext!x.mdo", R"(<root><dimension inheritedfrom="base"/></root>)"}};
    TMDO& o = u.NewObject(c.file, "", "");
    const std::string error = ErrorOf([&] { o.GetAttributes(); });
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.file;
    // The second call does not read the file again; it raises the message kept in LoadError.
    EXPECT_EQ(ErrorOf([&] { o.GetAttributes(); }), error) << "a failed object stays failed: " << c.file;
  }
  TStoredUniverse u;
  EXPECT_EQ(ErrorOf([&] { u.NewObject("falta.mdo", "", "").GetTables(); }),
            std::string("Erro carregando falta.mdo:Arquivo não encontrado"_w));
  TMDO& odd = u.NewObject("", "estranho", "");
  // A value outside the enum, on an object without a file, so that nothing but the type can make
  // the writer fail.
  odd.MDOType = static_cast<TMDOType>(7);
  EXPECT_EQ(ErrorOf([&] { Saved(odd); }), "Invalid MDO.");
  odd.MDOType = mtDim;
  odd.ParentName = "base";
  // The same object with a parent is refused only because it is written as an extension here.
  EXPECT_EQ(ErrorOf([&] { Saved(odd, 1); }), "MDO estranho: Extensions must not have inheritance attribute");
}

// Columns of a mapped table take the captions and order of the visible
// parameters of the interface the mapping names.
TEST_F(MethodObjectTest, AttributesBuiltFromMappedTablesTakeTheInterfacesCaptions) {
  // Three parameters cover the three outcomes: NOME is visible and untyped and is used, CODIGO is
  // not visible, and UF is visible but has a type name that does not start with "list:".
  TKUVInterfaceLib library;
  library.StartNewFile(Path("mapas.kuv"));
  TKUVInterface& intf = library.NewInterface("clientes", "Consulta", kIntfRead);
  TKUVSymbolDef& nome = intf.NewParam("NOME");
  nome.SetDataType('A');
  nome.SetCaption("Nome do cliente");
  nome.Flags = kSymbolVisible;
  nome.Order = 7;
  TKUVSymbolDef& hidden = intf.NewParam("CODIGO");
  hidden.SetDataType('N');
  hidden.SetCaption("Escondido");
  TKUVSymbolDef& typed = intf.NewParam("UF");
  typed.SetDataType('A');
  typed.SetCaption("Estado");
  typed.SetTypeName("outra.coisa");
  typed.Flags = kSymbolVisible;
  // The mapping finds the interface by library name, so the library has to be on disk before the
  // object is read.
  library.SaveToFile();

  TStoredUniverse u;
  // Each column is its name, type number and size. CODIGO appears in both tables to force the
  // renaming.
  u.Columns["cli"] = {{"CODIGO", 3, 0}, {"NOME", 1, 60}, {"UF", 1, 2}};
  u.Columns["ven"] = {{"CODIGO", 3, 0}};
  // The alias is "CLI" and the table "cli", which checks that mappings are matched without regard
  // to case.
  TMDO& o = ObjectFileTest::Read(u, "mapa.mdo", {{"mapa.mdo", R"(<root><dimension>
      <tables><table name="cli"/><table name="ven"/></tables>
      <kuvmappings><kuvmapping alias="CLI" name="mapas.clientes.Consulta"/></kuvmappings></dimension></root>)"}});
  ASSERT_TRUE(o.AttributesFromTables);
  const TMDOAttribute& mapped = o.Attributes->AttributeByName("cli.NOME");
  // The caption and the order 7 both come from the parameter; without it NOME would have order 1,
  // its place in the table.
  EXPECT_EQ(mapped.Caption, "Nome do cliente");
  EXPECT_EQ(mapped.Order, 7);
  EXPECT_EQ(o.Attributes->AttributeByName("cli.CODIGO").Caption, "Caption of CODIGO");  // not visible
  EXPECT_EQ(o.Attributes->AttributeByName("cli.UF").Caption, "Caption of UF");          // a typed parameter
  // Two tables: level prefixes, and a column name given already gets the table's name.
  EXPECT_EQ(o.Attributes->AttributeByName("ven.ven_CODIGO").FieldName, "CODIGO");
  EXPECT_NE(o.Levels->FindLevel("ven"), nullptr);
}

TEST_F(ObjectFileTest, AttributesBuiltFromTablesAreNotWritten) {
  TStoredUniverse u;
  u.Columns["itens"] = {{"CODIGO", 3, 0}, {"NOME", 1, 40}};
  TMDO& o = Read(u, "tabelas.mdo", {{"tabelas.mdo", R"(<root><dimension><tables><table name="itens"/></tables></dimension></root>)"}});
  EXPECT_TRUE(o.AttributesFromTables);
  EXPECT_EQ(o.Attributes->Count(), 2);
  // The columns can be read from the table again, so writing them would only fix a copy in the
  // file.
  EXPECT_EQ(Saved(o).find("<attributes"), std::string::npos);
}

// The sample universe of the sales database reads completely through the
// folder storage, and each of its objects writes back as it was read.
TEST_F(ObjectFileTest, TheSampleUniverseReadsAndWritesBack) {
  // The test needs this environment variable to find the samples, and stops here when it is not
  // set.
  const char* source = std::getenv("KUV_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  TTestUniverse u;
  u.MetaStorage = std::make_shared<TMDOFolderStorage>(std::string(source) + "/samples/mdmeta");
  u.LoadFromFile("quillomar.mdu");
  // These counts belong to the sample folder; adding or removing a sample object or relation means
  // changing them.
  ASSERT_EQ(u.Objects->Count(), 9);
  EXPECT_EQ(u.Relations->Count(), 6);
  for (int i = 0; i < u.Objects->Count(); ++i) {
    TMDO& object = u.Objects->GetItem(i);
    // Its fields come from the interface library beside kuvhost; the
    // end-to-end query corpus reads it there.
    if (object.Name == "clientelista") continue;
    ASSERT_EQ(ErrorOf([&] { object.GetAttributes(); }), "(no error)") << object.Name;
    // Requires a main level and a key attribute that can be found, since GetKeyAttribute gives
    // nullptr otherwise.
    EXPECT_NE(object.GetKeyAttribute(), nullptr) << object.Name;
    const std::string written = Saved(object);
    // The new universe uses the same file name, so the cached original would otherwise be read in
    // place of the written text. Only the objects are compared here, not the bytes.
    CacheClearForTests();
    TStoredUniverse again;
    TMDO& read = Read(again, object.FileName, {{object.FileName, written}}, object.Name);
    EXPECT_EQ(Describe(read), Describe(object));
  }
  EXPECT_EQ(u.FindAttribute("venda.situacao", true)->Caption, std::string("Situação"_w));
  EXPECT_EQ(ConditionListText(*u.FindObject("venda", true)->QualifiedConditions), "(venda$venda.situacao <> 'Cancelada')");
}

// Attribute values and elements replaced by pieces of the languages, and
// bytes damaged: reading never crashes; failures are the system's exceptions.
TEST_F(ObjectFileTest, DamagedFilesFailCleanly) {
  // The fixed seed makes every run damage the files in the same way, so a failure can be repeated.
  std::mt19937 random(11);
  const std::string valid = kVendas;
  int read = 0;
  for (int i = 0; i < 400; ++i) {
    std::string text = valid;
    for (size_t at = text.find("=\""); at != std::string::npos; at = text.find("=\"", at + 2)) {
      // About one value in four is replaced, which leaves enough of the file intact for the reader
      // to get past the first elements.
      if (random() % 4) continue;
      const size_t end = text.find('"', at + 2);
      std::string piece(kFuzzPieces[random() % std::size(kFuzzPieces)]);
      // Characters that would end the value or break the markup become "q", so this damage reaches
      // the object reader instead of stopping in the XML parser.
      for (char& ch : piece)
        if (ch == '"' || ch == '<' || ch == '&' || ch == '\0') ch = 'q';
      text.replace(at + 2, end - at - 2, piece);
    }
    // Every fifth text is also broken as XML: arbitrary text in front of a tail that starts at a
    // random place.
    if (i % 5 == 0) text = FuzzTexts(static_cast<uint32_t>(i), 1).front() + text.substr(random() % text.size());
    CacheClearForTests();
    TStoredUniverse u;
    try {
      Read(u, "vendas.mdo", {{"vendas.mdo", text}, {"mensal.mdo", text}});
      // Counts only complete reads. An exception of another type is not caught and fails the test.
      ++read;
    } catch (const Exception&) {
    }
  }
  // Guards the test itself: if nearly all texts failed early, the loop would pass without trying
  // much of the reader.
  EXPECT_GT(read, 50);
}

}  // namespace
}  // namespace kuv::MDModel
