#include "server/common/interfaces/interfaces_test_util.h"

#include "platform/text/cp1252.h"
#include "server/common/defs/defs_stream_io.h"
#include "server/common/defs/symbol_def.h"
#include "server/common/defs/symbol_defs_chunk.h"
#include "server/common/interfaces/interface.h"
#include "server/common/interfaces/interface_kinds.h"
#include "server/common/interfaces/interface_options.h"
#include "server/common/interfaces/interfaces.h"

namespace kuv {

void InterfaceFolderTest::SetUp() {
  setenv("KUV_PROGRAM_PATH", (folder_ / "kuvhost").c_str(), 1);
  SetFilterDeleted(false);
  SetDefaultLoadScripts(false);
}

void InterfaceFolderTest::TearDown() {
  FreeKuvInterfaces();
  SetFilterDeleted(true);
  unsetenv("KUV_PROGRAM_PATH");
}

void InterfaceFolderTest::WriteSample(const std::string& nameSpace, int count, bool split) {
  TKUVInterfaceLib library;
  library.SetNotSplit(!split);
  library.StartNewFile(Path(nameSpace + ".kuv"));
  FillSample(library, count);
  library.SaveToFile();
}

void FillSample(TKUVInterfaceLib& library, int count) {
  const char* prefixes[] = {"clientes", "pedidos", "produtos"};
  for (const char* prefix : prefixes) {
    TKUVInterface& descriptor = library.NewInterface(prefix, "Descritor", kIntfDescriptor);
    descriptor.SetCaption(std::string("Descritor de ") + prefix);
    descriptor.NewField("CODIGO").SetDataType('N');
  }
  for (int i = 0; i < count; ++i) {
    std::string n = std::to_string(i);
    TKUVInterface& intf = library.NewInterface(prefixes[i % 3], "Metodo" + n, i % 2 ? kIntfList : kIntfRead);
    intf.SetCaption(std::string("Método número "_w) + n);
    intf.SetScript("SELECT * FROM T" + n + "\r\nWHERE CODIGO = :CODIGO");
    intf.SetVersion(static_cast<uint16_t>(i + 1));
    intf.SetAttribute1(1);
    intf.SetRemarks(i % 5 ? std::string() : std::string("observação "_w) + n);
    intf.SetDeleted(i % 11 == 10);
    if (i % 13 == 1) intf.SetResultType(std::string(prefixes[i % 3]) + ".Descritor");
    TKUVSymbolDef& code = intf.NewField("CODIGO");
    code.SetDataType('N');
    code.SetSize(10);
    code.Flags = kSymbolVisible | kSymbolKey;
    code.SetGroupName("Principal");
    code.Order = 1;
    TKUVSymbolDef& name = intf.NewField("NOME_CLIENTE");
    name.SetDataType('A');
    name.SetSize(60);
    name.SetCaption("Nome do cliente");
    name.SetGroupName("Principal");
    name.Hint = "O nome completo";
    name.Order = 2;
    TKUVSymbolDef& value = intf.NewField("VALOR");
    value.SetDataType('M');
    value.SetGroupName("Valores");
    value.Expression = "QTD * PRECO";
    value.OriginName = "vendas.itens.VALOR";
    TKUVSymbolDef& filter = intf.NewParam("FILTRO");
    filter.SetDataType('A');
    filter.SetSize(20);
    filter.LookupSource = "list:'1','Hoje';'2','Ontem';";
    filter.SetGroupName("Filtros");
    TKUVSymbolDef& date = intf.NewParam("DATA");
    date.SetDataType('D');
    date.DefaultExpression = "DATE";
    date.Constraint = "DATA <= DATE";
  }
}

namespace {

void DescribeDefs(std::string& out, const TKUVCustomSymbolDefs& defs) {
  for (int i = 0; i < defs.GroupCount(); ++i) {
    const TKUVGroupDef& g = defs.GetGroup(i);
    out += " group[" + g.Name + "," + std::to_string(g.GroupOrder) + "," + std::to_string(g.Style) + "," +
           std::to_string(g.GroupFlags) + "," + g.GroupText1 + "," + g.GroupText2 + "]";
  }
  for (int i = 0; i < defs.Count(); ++i) out += " in[" + defs.GetItem(i).GetGroupName() + "]";
  TDefsStreamWriter chunk;
  TSymbolDefsChunk::Write(chunk, defs, false, 2);
  out += " chunk[" + std::string(chunk.Bytes()) + "]";
}

}  // namespace

std::string Describe(TKUVInterface& intf) {
  std::string out = intf.GetName() + " kind=" + std::to_string(intf.Kind()) + " caption=" + intf.GetCaption() +
                    " script=" + intf.GetScript() + " version=" + std::to_string(intf.GetVersion()) +
                    " a1=" + std::to_string(intf.GetAttribute1()) + " locked=" + std::to_string(intf.Locked()) +
                    " deleted=" + std::to_string(intf.GetDeleted()) + " remarks=" + intf.GetRemarks() +
                    " a2=" + std::to_string(intf.GetAttribute2()) + " result=" + intf.GetResultType() +
                    " link=" + intf.LinkName() + "/" + std::to_string(intf.LinkKind()) + "\n fields:";
  DescribeDefs(out, intf.FieldDefs());
  out += "\n params:";
  DescribeDefs(out, intf.ParamDefs());
  return out + "\n";
}

std::string DescribeAll(TKUVInterfaceLib& library) {
  std::string out;
  for (int i = 0; i < library.InterfaceCount(); ++i) out += Describe(library.InterfaceByPosition(i));
  return out;
}

}  // namespace kuv
