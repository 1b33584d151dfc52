#pragma once
// Relations: a join between two ends. A table relation joins two tables of
// one object; an object relation joins attributes of two objects and has a
// cardinality ("1-N", "N-1", "0-1", ...), inferred from its objects when the
// metadata gives none.
#include <cstdint>
#include <memory>
#include <string>

namespace kuv::MDModel {

class TMDConditionList;
class TMDORelation;
class TMDORelationsList;
class TMDUniverse;

class TRelationField {
 public:
  virtual ~TRelationField() = default;
  virtual void Assign(const TRelationField& source);

  std::string Field;
  std::string Table;
  uint8_t EndKind = 2;  // 0 dimension or degenerate non-key, 1 fact, 2 other or not known
};

class TMDORelationField : public TRelationField {
 public:
  explicit TMDORelationField(TMDORelation* relation) : Relation(relation) {}
  // Also copies ObjectKey, AttributeName and Name from an object end, and
  // empties them for a table end.
  void Assign(const TRelationField& source) override;

  std::string ObjectKey;
  std::string AttributeName;
  TMDORelation* Relation;
  std::string Name;  // as written: object "." attribute, or object ".OID" / ".OWNER"
};

class TCustomRelation {
 public:
  TCustomRelation();
  virtual ~TCustomRelation();
  TCustomRelation(const TCustomRelation&) = delete;
  TCustomRelation& operator=(const TCustomRelation&) = delete;

  virtual std::string GetCardinality() { return Cardinality; }
  virtual std::unique_ptr<TRelationField> NewField();
  virtual std::string IdentifyingText();
  // Copies the ends, group, connector, cardinality, forced kind and flags;
  // Weight, Operator and Transform stay.
  virtual void Assign(TCustomRelation& source);
  // Swaps the ends and the sides of the cardinality.
  virtual void Reverse();

  void SetLeftField(const TRelationField& end) { Left->Assign(end); }
  void SetRightField(const TRelationField& end) { Right->Assign(end); }

  std::unique_ptr<TRelationField> Left;
  std::unique_ptr<TRelationField> Right;
  std::string Cardinality;
  std::unique_ptr<TMDConditionList> Conditions;
  int32_t Weight = 0;
  int32_t Group = 0;
  int32_t GroupIndex = 0;
  std::string Connector;
  std::string Operator = "=";
  std::string Transform;
  uint8_t Forced = 1;
  bool Declared = false;
  uint8_t ObjectType = 2;  // mtUnknown
  bool Grouped = false;

 protected:
  // The ends are made by NewField, which a derived class overrides: call
  // from the most derived constructor.
  void MakeEnds();
  // The ten values that identify a relation, with the given cardinality text.
  std::string BaseIdentifyingText(const std::string& cardinality) const;
};

class TRelation : public TCustomRelation {
 public:
  TRelation() { MakeEnds(); }
};

class TMDORelation : public TRelation {
 public:
  // A relation made for a list: the list's universe, the list as OwnerList.
  explicit TMDORelation(TMDORelationsList* list);

  // The stored cardinality; when empty and both ends name objects, inferred
  // (dimension side "1", other "N"; between two facts "1" for an end in its
  // object's main level) and stored.
  std::string GetCardinality() override;
  std::unique_ptr<TRelationField> NewField() override;
  std::string IdentifyingText() override;
  void Assign(TCustomRelation& source) override;

  TMDORelationField& LeftEnd() const { return static_cast<TMDORelationField&>(*Left); }
  TMDORelationField& RightEnd() const { return static_cast<TMDORelationField&>(*Right); }

  TMDORelationsList* OwnerList;
  TMDUniverse* Universe;
  std::string OwnerName;
  bool Temporary = false;
  bool Transient = false;
  bool Optional = false;
  bool OwnerLink = false;
  bool Inherited = false;
};

}  // namespace kuv::MDModel
