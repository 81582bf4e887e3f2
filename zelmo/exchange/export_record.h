// One rule as an export carries it: ids, descriptions, the ten part texts and two numbers.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zelmo::exchange {

// Rows of the rule table as the rule database stores them: their texts in UTF-8, side by side
// in one buffer. Read once, then shared unchanged by the records that refer to them.
class StoredRuleRows {
 public:
  // JointID, JointName, Subtypename, the ten parts (P, Q, D, A, T, TPQ, TPG, TPS, Convert, NF),
  // OwnerText, Contents.
  static constexpr int kTexts = 15;

  // Room for that many rows and bytes of text, so that reading does not move what it read.
  void reserve(qsizetype rows, qsizetype bytes);
  // Appends a row (a cell without data is Null) and returns its number. Texts are counted in
  // 32 bits, as SQLite counts them: nothing is appended, and nothing returned, when the buffer
  // would outgrow that.
  std::optional<qsizetype> append(const std::array<QByteArrayView, kTexts>& cells, int32_t version, int32_t bitmapKey);

  // A row's text in UTF-8; no data for Null.
  QByteArrayView text(qsizetype row, int index) const;
  int32_t version(qsizetype row) const { return rows_[static_cast<size_t>(row)].version; }
  int32_t bitmapKey(qsizetype row) const { return rows_[static_cast<size_t>(row)].bitmapKey; }

 private:
  struct Row {
    std::array<qint32, kTexts + 1> bounds{};  // where each text starts in cells_, and where the last ends
    std::bitset<kTexts> nulls;
    int32_t version = 0;
    int32_t bitmapKey = 0;
  };
  QByteArray cells_;
  std::vector<Row> rows_;
};

// A rule read from the rule database refers to its stored row and decodes a text only when
// it is asked for, so that an export decodes only what its scans read and writes the rest as
// it was stored. A text set on the record (an open window's, say) is held as text.
class ExportRecord {
 public:
  enum Field { JointId, JointName, Subtypename, P, Q, D, A, T, TPQ, TPG, TPS, Convert, NF, OwnerText, Contents };
  static constexpr int kParts = 10;  // P to NF, in the order of language::kPartNames

  ExportRecord() = default;
  // The rule of that row; a sub-rule brings only its P part (the other parts Null, no picture).
  ExportRecord(std::shared_ptr<const StoredRuleRows> rows, qsizetype row, bool subRule);

  QString text(Field field) const;
  void setText(Field field, const QString& text);
  // A text as the rule database stores it, in UTF-8 (no data for Null), while the record has
  // not been given it as text; nothing when it has, or was not read from there.
  std::optional<QByteArrayView> stored(Field field) const;
  // The text folded as platform::db::foldCase folds it, in UTF-8, for matching ignoring case:
  // straight from the stored bytes when there are some (within them or within buffer, which
  // is reused), else from the text.
  QByteArrayView foldedText(Field field, QByteArray& buffer) const;

  QString jointId() const { return text(JointId); }
  QString jointName() const { return text(JointName); }
  QString subtypename() const { return text(Subtypename); }  // the category
  QString part(int index) const { return text(partField(index)); }
  void setPart(int index, const QString& text) { setText(partField(index), text); }
  static Field partField(int index) { return static_cast<Field>(P + index); }

  int32_t version() const { return version_; }
  void setVersion(int32_t version) { version_ = version; }
  int32_t bitmapKey() const { return bitmapKey_; }
  void setBitmapKey(int32_t key) { bitmapKey_ = key; }

  // A record without Q is listed as a sub-rule.
  bool isSubRule() const;

 private:
  std::shared_ptr<const StoredRuleRows> rows_;
  qsizetype row_ = 0;
  bool subRule_ = false;
  std::bitset<StoredRuleRows::kTexts> held_;  // the texts given as text, in texts_
  QList<QString> texts_;
  int32_t version_ = 0;
  int32_t bitmapKey_ = 0;
};

}  // namespace zelmo::exchange
