// The host profile catalogue as the model read completes rows from it: weights per metre,
// display names of profiles and sketch kinds of profile classes. Each profile table is read
// once per catalogue object (the read of a large model asks for the same profiles again and
// again); table names come from ProfileMasterTable and are checked against the schema.
#pragma once

#include "platform/db/db.h"

#include <QHash>
#include <QString>

#include <memory>

namespace tarsel {

class ProfileCatalogue {
 public:
  explicit ProfileCatalogue(platform::db::Connection& profiles);
  ~ProfileCatalogue();

  // Weight in kg of a part: G ("G (weight per meter)", else "G") × length / 1000; for the class
  // "Round nach DIN" length × (π d² / 4) × 0.00000785 with d = Parameter1; 0 when the catalogue
  // has no value. Class and profile match exactly. The material does not change the result.
  double PartWeight(const QString& profileClass, const QString& hostProfile, const QString& material, double lengthMm);
  // Russian when not empty, else StandardName; class and profile match ignoring case; empty
  // when not found.
  QString ProfileNameOfPart(const QString& profileClass, const QString& hostProfile);
  // The sketch kind key of a profile class (the grid's "Эскиз" images); empty when none applies.
  QString SketchKindOfClass(const QString& profileClass);

 private:
  struct Section;
  struct Table;
  struct ClassRow;
  const ClassRow* findClass(const QString& cls, bool ignoreCase);
  Table* table(const ClassRow& c);

  platform::db::Connection& db_;
  std::vector<ClassRow> classes_;
  QHash<QString, std::shared_ptr<Table>> tables_;
};

}  // namespace tarsel
