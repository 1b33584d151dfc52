#pragma once
// The lookup fields of a record editor. A field whose definition names a
// lookup is shown through a field "Lookup" + its name, the stored key field
// being hidden:
// - a simple list ("list:" or "prnlist:" and quoted KEY/VALUE pairs) is
//   held in a view of its own, as wide as its longest value (at most 30);
// - a transaction's rows (a lookup view, reloaded by Refresh when its link
//   parameters change) give "code - description" when a code is named;
// - a filtered lookup (kind 5) asks its transaction per row through the
//   parameter named like its key, each parameter set once: the texts found
//   are kept by parameter definition name + "%" + the parameters' checksum.
// Lookup transactions that are no interface name are taken in the record
// type's schema.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/grids/filtered_lookup_field.h"
#include "client/methodframe/field_info.h"
#include "client/methodviews/custom_method_view.h"

namespace kuv {

class TMethodFilter;

class TRecordLookups {
 public:
  // Answers true when it supplied the view's rows itself.
  using TOnGetLookupData = std::function<bool(const std::string& fieldName, TkuvCustomMethodView& view)>;
  using TMasterDataSet = std::function<TDataSet*()>;

  // The lookup views are made as viewOwner makes them (the record view,
  // which asks its master's server, also for a grouped copy of its rows).
  TRecordLookups(TkuvCustomMethodView& edited, TkuvCustomMethodView& viewOwner, TMasterDataSet master);
  ~TRecordLookups();

  // Makes the lookup fields of the information (in display order; with
  // group fields only theirs) on the closed edited data set, whose own
  // fields exist. Answers the fields to show, in that order.
  std::vector<TField*> CreateFields(const std::vector<TFieldInfo>& infos, const std::vector<std::string>& groupFields);
  // The values of the calculated filtered lookups in the current row.
  void CalcFields();
  // Reloads each lookup view whose links changed, or that is closed or
  // empty, unless onGetLookupData supplies it.
  void Refresh(const TOnGetLookupData& onGetLookupData);
  // A field of the edited data set changed: the lookups linked to it run
  // again, and one that then holds a single row fills the link fields.
  void FieldChanged(TField& field);

  // Text typed into a filtered lookup column: one match is taken, several
  // are listed, none opens the filter. False for other fields.
  bool SetLookupText(TField& lookupField, const std::string& text);
  // The ellipsis of a calculated filtered lookup: the filter at a point.
  void ShowFilter(TField& lookupField, int32_t x, int32_t y, int32_t width);
  // Type-ahead: the value of the first row whose search field starts with
  // text (case-sensitive), when the transaction asks nothing visible.
  void EditLookupValue(TField& lookupField, const std::string& text, std::vector<std::string>& values);

  // The transaction of a lookup text: itself when it names an interface,
  // else in the schema of the record type.
  std::string QualifiedTransaction(const std::string& lookup) const;
  bool IsFiltered(const TField& field) const;
  // The cache's entries (parameter definition name + "%" + checksum).
  std::vector<std::string> CacheKeys() const;

 private:
  TkuvCustomMethodView& NewView(const std::string& transaction);
  TField* CreateFilteredField(const TFieldInfo& info, TField& key);
  TField* CreateListField(const TFieldInfo& info, TField& key);
  TField* CreateViewField(const TFieldInfo& info, TField& key);
  TField& AddLookupField(std::unique_ptr<TField> field, const TFieldInfo& info, TField& key, TkuvCustomMethodView& view);
  void SelectLookupRow(TField& lookupField);
  static TkuvCustomMethodView& ViewOf(const TField& lookupField);

  TkuvCustomMethodView& edited_;
  TkuvCustomMethodView& viewOwner_;
  TMasterDataSet master_;
  std::vector<std::unique_ptr<TkuvCustomMethodView>> views_;
  std::vector<TFilteredLookupField*> filtered_;
  std::vector<TField*> viewLookups_;
  // The views of the view lookups with the field each serves; Refresh holds the lock.
  std::mutex lookupViewsLock_;
  std::vector<std::pair<TkuvCustomMethodView*, std::string>> lookupViews_;
  std::map<std::string, Variant> cache_;
  bool changing_ = false;
};

}  // namespace kuv
