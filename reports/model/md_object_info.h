/*
 * Defines two small records that carry what is being dragged, each behind an interface of its own.
 * Their values are set in the constructor and have no setters, so a holder of a reference reads
 * the same values for the record's whole life.
 */
#pragma once
// The information records that drag sources hand out: a dragged data item
// (kind of object its expression names, expression, caption) or group.
#include <cstdint>
#include <string>
#include <utility>

#include "platform/core/interface.h"
#include "reports/model/persistent_interfaced_object.h"

namespace kuv::Reports {

// Strings are returned by value, so a caller may keep them after releasing the record.
struct IMDOInfo : virtual IInterface {
  static constexpr TGUID IID{0xA5C5C578, 0xB3F0, 0x4EC9, {0x8E, 0xC7, 0x81, 0x61, 0x32, 0xD9, 0xD0, 0xA0}};
  virtual uint8_t GetKind() = 0;
  virtual std::string GetName() = 0;
  virtual std::string GetCaption() = 0;
};

// Not derived from IMDOInfo, so a receiver has to query for each of the two interfaces separately.
struct IMDOGroupInfo : virtual IInterface {
  static constexpr TGUID IID{0xB57B282B, 0x0550, 0x40C6, {0x82, 0xBC, 0xD8, 0x83, 0x60, 0x31, 0xAE, 0xCC}};
  virtual std::string GetName() = 0;
  virtual std::string GetCaption() = 0;
};

class TMDOInfo : public TRefCountedPersistentInterfacedObject, public IMDOInfo {
 public:
  // The texts are taken by value and moved into place. The kind is stored as given, without a
  // range check.
  TMDOInfo(uint8_t kind, std::string name, std::string caption)
      : kind_(kind), name_(std::move(name)), caption_(std::move(caption)) {}
  KUV_MD_QUERY(TMDOInfo, IMDOInfo)
  std::string ClassName() const override { return "TMDOInfo"; }
  uint8_t GetKind() override { return kind_; }
  std::string GetName() override { return name_; }
  std::string GetCaption() override { return caption_; }

 private:
  uint8_t kind_;
  std::string name_;
  std::string caption_;
};

class TMDOGroupInfo : public TRefCountedPersistentInterfacedObject, public IMDOGroupInfo {
 public:
  TMDOGroupInfo(std::string name, std::string caption) : name_(std::move(name)), caption_(std::move(caption)) {}
  // Makes the record answer for the group interface; it does not list IMDOInfo.
  KUV_MD_QUERY(TMDOGroupInfo, IMDOGroupInfo)
  std::string ClassName() const override { return "TMDOGroupInfo"; }
  std::string GetName() override { return name_; }
  std::string GetCaption() override { return caption_; }

 private:
  std::string name_;
  std::string caption_;
};

// New records, each freed with its last reference.
IntfPtr<IMDOInfo> NewMDOInfo(uint8_t kind, const std::string& name, const std::string& caption);
IntfPtr<IMDOGroupInfo> NewMDOGroupInfo(const std::string& name, const std::string& caption);

}  // namespace kuv::Reports
