// The message and caption tables: every text Zelmo shows, by number, from the control
// structure's ErrorMessages rows of class "Zelmo" or else from the built-in English text.
#pragma once

#include <QList>
#include <QString>
#include <vector>

namespace zelmo::shell {

struct TextDefault {
  int number;
  const char16_t* text;
};
const std::vector<TextDefault>& defaultMessageTexts();
const std::vector<TextDefault>& defaultCaptionTexts();

// A kept row of ErrorMessages: its type ("MSG" or "CAP"), number and text (Null as invalid).
struct ErrorMessageRow {
  QString type;
  int number = 0;
  QString text;
  bool textIsNull = false;
};

class TextTables {
 public:
  static constexpr int kMessageCount = 200;
  static constexpr int kCaptionCount = 350;

  // Filled with the built-in texts, so boxes shown before the load have their texts.
  TextTables();

  // Every number with a built-in text takes the first row of its type and number, else the
  // built-in text; a row whose text is Null counts as no row. Numbers without a built-in
  // text stay empty.
  void fill(const QList<ErrorMessageRow>& rows);

  // Entry n (1-based); the empty text outside the table.
  QString message(int n) const;
  QString caption(int n) const;

  static QString defaultMessage(int n);
  static QString defaultCaption(int n);

 private:
  QList<QString> messages_;  // index n-1
  QList<QString> captions_;
};

// The program-wide tables, read by every window.
const TextTables& texts();
TextTables& mutableTexts();
inline QString msgText(int n) { return texts().message(n); }
inline QString capText(int n) { return texts().caption(n); }

// Reads the rows of class "Zelmo" (exact case) of ErrorMessages in query order. Throws
// platform::db::DbError when the database or the table cannot be read.
QList<ErrorMessageRow> readErrorMessageRows(const QString& connectionString);

// The start-up failure box of the text load, worded from the built-in texts.
QString textLoadFailureText();

}  // namespace zelmo::shell
