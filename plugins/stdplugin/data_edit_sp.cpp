/*
 * Turns the command list of a data-edit form into access records. FillAccessList parses the groups
 * and hands those it knows, in command order, to an Add method that writes into one shared
 * request. An object group goes through the key cache: a list already built is served from memory,
 * otherwise Rebuild opens the interface library, collects the object's actions and fills the list.
 * The lists, their stamp and the changed flag live in the provider, and the file must be loaded
 * before the stamp is compared. The destructor saves the lists for the next provider.
 */
#include "plugins/stdplugin/data_edit_sp.h"

#include "client/ui/cmdlist/cmd_list_parser.h"
#include "platform/os/files.h"
#include "platform/os/program_path.h"
#include "platform/text/ansi_case.h"
#include "platform/values/number_format.h"
#include "plugins/stdplugin/data_edit_request.h"
#include "plugins/stdplugin/name_crc.h"
#include "plugins/stdplugin/plugin_settings.h"
#include "plugins/stdplugin/text_replace.h"
#include "server/common/interfaces/interface_lib.h"
#include "server/common/interfaces/interfaces.h"
#include "server/common/interfaces/library_file_name.h"
#include "server/common/loader/file_stamp.h"
#include "server/common/security/default_data_form.h"
#include "server/common/security/plain_access_list.h"

namespace kuv {

namespace {

constexpr uint8_t kItemPointer = 2, kItemLink = 2, kItemAccessKey = 8, kItemWorkflow = 12;
constexpr char kWorkflowModels[] = "KUVWORKFLOW.MODELS.ListAllActive";

// The command list: what follows the first "&" (all of it without one).
std::string CommandList(const char* command) {
  // A null command becomes an empty text, since a std::string must not be built from a null
  // pointer.
  const std::string text = command == nullptr ? "" : command;
  const size_t amp = text.find('&');
  return amp == std::string::npos ? text : text.substr(amp + 1);
}

uint8_t LinkFlags(const TcmdGroup& group) {
  // Bit 0 is OBJECTACTION and bit 1 is DEFAULTEDIT: both set to "1" give 3, DEFAULTEDIT alone
  // gives 2.
  return static_cast<uint8_t>((group.ValueDef("OBJECTACTION", "0") == "1" ? 1 : 0) |
                              (group.ValueDef("DEFAULTEDIT", "0") == "1" ? 2 : 0));
}

std::vector<TLinkGroup> LinkGroups(const TcmdListParser& parser) {
  std::vector<TLinkGroup> links;
  // Runs over the whole command, so an object also sees the links that stand after it.
  for (int i = 0; i < parser.GroupCount(); ++i) {
    const TcmdGroup& group = parser.Groups(i);
    if (group.IsNamed("LINK"))
      links.push_back({group.ValueDef("_tag", ""), group.Value("LINK"), group.ValueDef("Caption", "")});
  }
  return links;
}

// Releases the registry's bracket also when the rebuild fails.
class TOpenLibrary {
 public:
  explicit TOpenLibrary(const std::string& name) { KuvInterfacesInstance().OpenLibrary(name); }
  ~TOpenLibrary() { KuvInterfacesInstance().CloseLibrary(); }
  TOpenLibrary(const TOpenLibrary&) = delete;
  TOpenLibrary& operator=(const TOpenLibrary&) = delete;
};

int32_t FileStamp(const std::string& path) { return static_cast<int32_t>(FileDosDateTime(path)); }

}  // namespace

TDataEditSP::TDataEditSP(IInterface* controller)
    : TBasicSecurityProvider(controller), CacheFile(ProgramFolder() + kKeyCacheFile) {}

TDataEditSP::~TDataEditSP() {
  // An exception leaving a destructor would end the program, so a failed save stops here.
  try {
    SaveKeyCache();
  } catch (const std::exception&) {
    // The cache is rebuilt from the libraries next time.
  }
}

void TDataEditSP::FillAccessList(ISPContext* context, const char* command, int32_t& counter, IString* caption,
                                 const char* parentKey, IAccessList** list) {
  *list = nullptr;
  TDataEditRequest request(context, counter, parentKey);
  TcmdListParser parser;
  parser.AdditionalIdentChars = "[]";
  parser.Parse(CommandList(command));
  // Command order decides the item numbers, and a group with another name is skipped. When a group
  // raises, the list stays null, but the caller's counter keeps the numbers already given out.
  for (int i = 0; i < parser.GroupCount(); ++i) {
    const TcmdGroup& group = parser.Groups(i);
    if (group.IsNamed("POINTER"))
      AddPointer(request, group);
    else if (group.IsNamed("LINK"))
      AddLink(request, group);
    else if (group.IsNamed("ACCESSKEY"))
      AddAccessKey(request, group);
    else if (group.IsNamed("OBJECT"))
      AddObject(request, group, parser, caption);
  }
  *list = IntfPtr<IAccessList>(new TAccessList(request.TakeRecords())).Detach();
}

void TDataEditSP::AddPointer(TDataEditRequest& request, const TcmdGroup& group) {
  const std::string pointer = group.Value("POINTER");
  request.AddAccessRec({.Key = request.ItemKeyPrefix() + "0",
                        .Caption = request.MenuPath() + group.Value("Caption"),
                        .Kind = kItemPointer,
                        .Action = pointer,
                        .GrantWord = group.ValueDef("_defaccess", ""),
                        .Pointer = pointer});
}

void TDataEditSP::AddLink(TDataEditRequest& request, const TcmdGroup& group) {
  const std::string id = group.Value("_id");
  const std::string caption = request.MenuPath() + group.Value("Caption");
  // A link without a tag gets kind 2; a tag that is no number raises.
  const int tag = group.IndexOf("_tag") < 0 ? kItemLink : StrToInt(group.Value("_tag"));
  std::string action = group.Value("LINK");
  // A link whose id is not among the standard links has its form replaced by the default one:
  // "STANDARD.TDataEdit&Method=x" becomes "#dataform&Method=x" when that is the default form's
  // name.
  if (Links.count(id) == 0) action = ReplaceAll(action, "standard.tdataedit", DefaultDataFormName(), true);
  request.AddAccessRec({.Key = id,
                        .Caption = caption,
                        .ObjectCaption = group.ValueDef("_keyw", ""),
                        .Kind = static_cast<uint8_t>(tag),
                        .Action = action,
                        .GrantWord = group.ValueDef("_defaccess", ""),
                        .LinkFlags = LinkFlags(group)});
}

void TDataEditSP::AddAccessKey(TDataEditRequest& request, const TcmdGroup& group) {
  request.AddAccessRec({.Key = request.ItemKeyPrefix() + group.Value("_id"),
                        .Caption = request.MenuPath() + group.Value("ACCESSKEY"),
                        .Kind = kItemAccessKey,
                        .GrantWord = group.ValueDef("_defaccess", "")});
}

void TDataEditSP::AddObject(TDataEditRequest& request, const TcmdGroup& group, const TcmdListParser& parser,
                            IString* caption) {
  const std::string view = group.ValueDef("VIEW", DefaultDataFormName());
  const std::string objectName = group.Value("OBJECT");
  if (objectName.empty()) return;
  // This call must come before CheckStamp, because it loads the cache file and with it the stamp
  // that CheckStamp compares.
  TKeyList* list = &GetKeyList(objectName);
  const size_t dot = objectName.find('.');
  const std::string libraryName = objectName.substr(0, dot);
  const std::string method = dot == std::string::npos ? "" : objectName.substr(dot + 1);
  const bool stale = CheckStamp(libraryName);
  // CheckStamp has just cleared the map, so the earlier pointer is dangling; a second lookup
  // creates a new list to build into.
  if (stale) list = &GetKeyList(objectName);
  if (list->Fresh || stale) {
    Rebuild(request, *list, libraryName, method, objectName, view, LinkGroups(parser), caption);
    return;
  }
  if (caption != nullptr) caption->SetText(list->ObjectCaption.c_str());
  // The cached keys hold neither object name nor key field, so both go out empty, and no workflow
  // item is added on this path.
  for (const TKeyInfo& key : list->Keys) request.AddKeyItem(key, "", "");
}

void TDataEditSP::Rebuild(TDataEditRequest& request, TKeyList& list, const std::string& libraryName,
                          const std::string& method, const std::string& objectName, const std::string& view,
                          const std::vector<TLinkGroup>& links, IString* caption) {
  // Declared outside the block so that the library is closed again before the records are added
  // and the workflow classes are fetched by a business call.
  TObjectActions actions;
  {
    TOpenLibrary open(libraryName);
    TKUVInterfaceLib& library = *KuvInterfacesInstance().Current();
    stamp_ = FileStamp(library.FileName());
    actions = BuildObjectActions(library, libraryName, method, objectName, view, links);
  }
  // Only a list that was built stops being fresh: one whose build failed is
  // built again, not served empty from the cache.
  list.Fresh = false;
  if (caption != nullptr) caption->SetText(actions.ObjectCaption.c_str());
  list.ObjectCaption = actions.ObjectCaption;
  list.Keys = actions.Keys;
  changed_ = true;
  for (const TKeyInfo& key : actions.Keys) request.AddKeyItem(key, actions.ObjectName, actions.KeyField);
  AddWorkflowItem(request, libraryName, method, actions);
}

void TDataEditSP::AddWorkflowItem(TDataEditRequest& request, const std::string& libraryName, const std::string& method,
                                  const TObjectActions& actions) {
  // The class set is searched for the exact text, hence the upper case: "cadastros" and
  // "clientes.Cadastro" give "CADASTROS.CLIENTES.CADASTRO".
  const std::string sourceClass = AnsiUpperCase(libraryName + "." + method);
  // The class lookup stands last, so its business call is not made for an object without a link or
  // a link key parameter.
  if (!actions.HasLink || actions.LinkKeyParam.empty() || WorkflowClasses().count(sourceClass) == 0) return;
  request.AddAccessRec({.Key = request.ItemKeyPrefix() + NameCrcText("WF" + method),
                        .Caption = request.MenuPath() + "Workflow",
                        .ObjectCaption = actions.ObjectCaption,
                        .Kind = kItemWorkflow,
                        .Action = "_blank," + PluginSettings().WorkflowViewer + "&sourceclass=" + Quoted(sourceClass) +
                                  ",sourcekey=data." + actions.LinkKeyParam,
                        .GrantWord = kDenyWord,
                        .ObjectName = actions.ObjectName,
                        .KeyField = actions.KeyField});
}

const std::set<std::string>& TDataEditSP::WorkflowClasses() {
  if (!workflow_classes_) {
    // Collected in a local set first: if the call raises, the member stays empty and the next
    // request asks again.
    std::set<std::string> classes;
    for (const TSPRow& row : BusinessCall(kWorkflowModels)) classes.insert(row.Text("SOURCECLASS"));
    workflow_classes_ = std::move(classes);
  }
  return *workflow_classes_;
}

bool TDataEditSP::CheckStamp(const std::string& libraryName) {
  // The file's date is looked at only when the library differs from the one checked last; repeated
  // requests for one library skip the disk.
  if (libraryName == library_name_) return false;
  library_name_ = libraryName;
  library_file_ = ResolveLibraryFileName(libraryName);
  // Without a cache file the stamp is still 0, so the first library checked normally counts as
  // stale too.
  if (FileStamp(library_file_) == stamp_) return false;
  DeleteFile(CacheFile);
  // Drops the lists of all libraries, and ends every reference that GetKeyList has handed out.
  lists_.clear();
  return true;
}

TKeyList& TDataEditSP::GetKeyList(const std::string& objectName) {
  LoadKeyCache();
  auto it = lists_.find(objectName);
  // References into a std::map survive later insertions, so the caller may keep this one until the
  // map is cleared.
  if (it != lists_.end()) return it->second;
  changed_ = true;
  TKeyList& list = lists_[objectName];
  list.Name = objectName;
  return list;
}

void TDataEditSP::LoadKeyCache() {
  if (lists_loaded_) return;
  // Set before reading, so that a damaged file is tried once and not again at each request.
  lists_loaded_ = true;
  if (!FileExists(CacheFile)) return;
  try {
    TKeyCache cache = ReadKeyCache(ReadFileBytes(CacheFile));
    stamp_ = cache.Stamp;
    // If a name occurs twice in the file, emplace keeps the first list and ignores the later one.
    for (TKeyList& list : cache.Lists) lists_.emplace(list.Name, std::move(list));
  } catch (const std::exception&) {
    // A damaged file counts as missing, and the next save replaces it.
    lists_.clear();
    changed_ = true;
  }
}

void TDataEditSP::SaveKeyCache() {
  if (!lists_loaded_ || !changed_) return;
  TKeyCache cache{.Stamp = stamp_, .Lists = {}};
  // A list whose build failed stays fresh: kept, it would be read back as
  // built and serve none of its object's items, silently.
  for (const auto& [name, list] : lists_)
    if (!list.Fresh) cache.Lists.push_back(list);
  WriteFileAtomic(CacheFile, WriteKeyCache(cache), 0600);
  // Reached only after the write succeeded; a failed write leaves the flag set, so a later call
  // tries again.
  changed_ = false;
}

}  // namespace kuv
