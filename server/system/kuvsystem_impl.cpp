/*
 * Brings the system library to life and takes it down again. One table pairs method names with
 * routines; the start builds the shared state, registers the table and then the groups of methods
 * kept elsewhere, and finally puts its own stop in front of the shutdown chain. Routines share
 * that state through one accessor, so they depend on the start having run and the stop not yet.
 * The stop empties the same state and hands over to the shutdown routine that was there before.
 */
#include "server/system/kuvsystem_impl.h"

#include "server/common/caches/read_file_cache.h"
#include "server/common/caches/write_file_cache_item.h"
#include "server/common/entry/lib_entry.h"
#include "server/common/interfaces/interface_options.h"
#include "server/system/access_methods.h"
#include "server/system/account_migration.h"
#include "server/system/customization_methods.h"
#include "server/system/extension_methods.h"
#include "server/system/file_service.h"
#include "server/system/folder_names_in_errors.h"
#include "server/system/http_methods.h"
#include "server/system/kpi_methods.h"
#include "server/system/mdquery_execute.h"
#include "server/system/library_update.h"
#include "server/system/messenger_methods.h"
#include "server/system/metadata_methods.h"
#include "server/system/doc_model_methods.h"
#include "server/system/module_evolve.h"
#include "server/system/module_methods.h"
#include "server/system/pass_through.h"
#include "server/system/root_access_list.h"
#include "server/system/server_time.h"
#include "server/system/table_definitions.h"
#include "server/system/utility_methods.h"

namespace kuv {
namespace {

// Stays set once a start has succeeded, even after a shutdown, so a later SystemLibStart does not
// build the state again.
std::once_flag gStarted;
// The next link of the shutdown chain, saved by SystemLibStart; null when nothing was installed
// before, which SystemLibShutdown checks.
TLibShutdownProc gPreviousShutdown = nullptr;

// Builds a handle cache whose entries are made by the given factory. The read and write caches
// differ only in that factory and share one check interval.
std::unique_ptr<THandleCache> NewFileCache(TCacheItemClass itemClass) {
  auto cache = std::make_unique<THandleCache>(itemClass, false);
  cache->SetCheckInterval(kFileCacheCheckInterval);  // starts the releaser
  return cache;
}

// Clears the variable before its object is freed (unique_ptr::reset does it
// in that order), so a second call finds nothing to free.
template <class T>
void Free(std::unique_ptr<T>& variable) {
  variable.reset();
}

}  // namespace

// Built on the first call and then shared by reference. Two pairs of names share a routine: both
// NOTIFY names answer through NotifyNothing, and GetObjects and GetAttributes both run
// MdMetaGetObjects, so a change to either routine reaches two methods.
const std::vector<TSystemMethod>& SystemMethodTable() {
  static const std::vector<TSystemMethod> table = {
      {"FILES.WriteFile", &FilesFolderMethod<&FilesWriteFile>},
      {"FILES.FileInfo", &FilesFolderMethod<&FilesFileInfo>},
      {"FILES.ReadFile", &FilesFolderMethod<&FilesReadFile>},
      {"FILES.UpdateLIb", &FilesFolderMethod<&FilesUpdateLIb>},
      {"USERS.TransLogBlame", &UsersTransLogBlame},
      {"USERS.TransLogQuery", &UsersTransLogQuery},
      {"USERS.LogAccess", &UsersLogAccess},
      {"USERS.AccessQuery", &UsersAccessQuery},
      {"TASKS.List", &TasksList},
      {"TASKS.Cancel", &TasksCancel},
      {"SESSIONS.List", &SessionsList},
      {"SESSIONS.Cancel", &SessionsCancel},
      {"NOTIFY.WaitFor", &NotifyNothing},
      {"NOTIFY.SendMsg", &NotifyNothing},
      {"DIRECT.PassThrough", &PassThrough},
      {"MDQUERY.Execute", &MdQueryExecute},
      {"MDMETA.ListUniverses", &MetadataFolderMethod<&MdMetaListUniverses>},
      {"MDMETA.ListExtensions", &MetadataFolderMethod<&MdMetaListExtensions>},
      {"MDMETA.Read", &MetadataFolderMethod<&MdMetaRead>},
      {"MDMETA.ReadHeader", &MetadataFolderMethod<&MdMetaReadHeader>},
      {"MDMETA.Write", &MetadataFolderMethod<&MdMetaWrite>},
      {"MDMETA.Universe.GetObjects", &MetadataFolderMethod<&MdMetaGetObjects>},
      {"MDMETA.Universe.Object.GetAttributes", &MetadataFolderMethod<&MdMetaGetObjects>},
      {"MDMETA.GetUniverse", &MetadataFolderMethod<&MdMetaGetUniverse>},
      {"MDMETA.Universe.KPI.Create", &MetadataFolderMethod<&KpiCreate>},
      {"MDMETA.Universe.KPI.Update", &MetadataFolderMethod<&KpiUpdate>},
      {"MDMETA.Universe.KPI.Delete", &MetadataFolderMethod<&KpiDelete>},
      {"MDMETA.Universe.KPI.List", &MetadataFolderMethod<&KpiList>},
      {"MDMETA.Universe.KPIGroup.Create", &MetadataFolderMethod<&KpiGroupCreate>},
      {"MDMETA.Universe.KPIGroup.Update", &MetadataFolderMethod<&KpiGroupUpdate>},
      {"MDMETA.Universe.KPIGroup.Delete", &MetadataFolderMethod<&KpiGroupDelete>},
      {"MDMETA.Universe.KPIGroup.Evolve", &MetadataFolderMethod<&KpiGroupEvolve>},
      {"MDMETA.Universe.KPIGroup.List", &MetadataFolderMethod<&KpiGroupList>},
      {"DBMETA.AddOrAlterTable", &DbMetaAddOrAlterTable},
      {"DBMETA.DropTable", &DbMetaDropTable},
      {"MESSENGER.GetAccountReceiveList", MessengerGetAccountReceiveList},
      {"MESSENGER.EMAIL.SaveQueue", MessengerSaveQueue},
      {"MESSENGER.EMAIL.ToEmail", MessengerToEmail},
      {"MESSENGER.EMAIL.ReceivedList", MessengerReceivedList},
      {"MESSENGER.QUEUE.Save", MessengerQueueSave},
      {"MESSENGER.QUEUE.ListByType", MessengerListByType},
      {"MESSENGER.ACCOUNTS.MigrationOldConfig", MessengerMigrationOldConfig},
      {"UTILS.GetMacAddressServer", UtilsGetMacAddressServer},
      {"UTILS.GetIPServer", UtilsGetIPServer},
      {"UTILS.GeKUVtLibrariesList", UtilsGetLibrariesList},
      {"CLASS.GetClassID", ClassGetClassID},
      {"SYSTEM.Now", &SystemNow},
      {"INTFCUST.Load", IntfCustLoad},
      {"INTFCUST.Save", IntfCustSave},
      {"INTFCUST.GetVersion", IntfCustGetVersion},
      {"INTFCUST.ReadKey", IntfCustReadKey},
      {"INTFCUST.WriteKey", IntfCustWriteKey},
  };
  return table;
}

// Made on first use: the library's start runs from another unit's initialization.
TSystemState& SystemState() {
  // A local static is constructed once even when several threads arrive together. Its members stay
  // null until SystemLibStart fills them and are null again after SystemLibShutdown, while the
  // struct itself remains.
  static TSystemState state;
  return state;
}

// Callers that arrive while the first start is running wait for it to finish. If a step throws,
// the once flag stays unset and the next call runs the whole body again from the top.
void SystemLibStart() {
  std::call_once(gStarted, [] {
    auto& s = SystemState();
    s.AccessLogLock = std::make_unique<std::mutex>();
    s.IpAddressList = std::make_unique<std::vector<std::string>>();
    s.AddressListLock = std::make_unique<std::mutex>();
    s.MacAddressList = std::make_unique<std::vector<std::string>>();
    // The state is filled before the first method is registered, so a routine reached through the
    // registry finds its caches and locks in place.
    s.FileReadCache = NewFileCache(&MakeCacheItem<TReadFileCacheItem>);
    s.FileWriteCache = NewFileCache(&MakeCacheItem<TWriteFileCacheItem>);
    s.ClassIdLock = std::make_unique<std::mutex>();
    s.ClassIdCache = std::make_unique<THashList>(kClassIdCacheBuckets);
    s.ClassNameQuota = std::make_unique<TClassNameQuota>();
    for (const TSystemMethod& method : SystemMethodTable())
      if (method.Routine) KuvRegisterMethod(method.Name, method.Routine);
    // These groups follow the table, so where a name occurs in both, the table's routine is the
    // one kept.
    RegisterHttpAndGuidMethods();
    RegisterExtensionMethods();
    RegisterRootAccessListMethod();
    RegisterModuleMethods();
    RegisterEvolveMethods();
    RegisterDocModelMethods();
    SetFilterDeleted(false);
    // Installed last, so the chain reaches SystemLibShutdown only once everything above exists.
    // Running this line twice would save SystemLibShutdown as its own predecessor and make the
    // stop call itself without end; the once flag prevents that.
    gPreviousShutdown = SetLibShutdownProc(&SystemLibShutdown);
  });
}

// Takes no lock while it frees, so no system method may still be running. The address lists go
// before AddressListLock, and the class-id cache and name quota before ClassIdLock.
void SystemLibShutdown() {
  TSystemState& s = SystemState();
  Free(s.FileReadCache);
  Free(s.FileWriteCache);
  Free(s.AccessLogLock);
  Free(s.IpAddressList);
  Free(s.MacAddressList);
  Free(s.AddressListLock);
  Free(s.ClassIdCache);
  Free(s.ClassNameQuota);
  Free(s.ClassIdLock);
  // The saved pointer is kept, so a second shutdown frees nothing here but still runs the earlier
  // routine again.
  if (gPreviousShutdown) gPreviousShutdown();
}

}  // namespace kuv
