// The prompts and captions of the rules' dialog pages: rows of ErrorMessages (class "GUI" for
// prompts, "UPS" for captions, type "PRP") read, found, edited and added by number.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

namespace zelmo::prompts {

// The columns of ErrorMessages beyond ErrorClass, ErrorType, ErrorNumber, ErrorText and Note,
// in the table's order.
QStringList furtherColumns(const QStringList& columns);

// The grid's query: number, text, note, the further columns, type and class, in number order.
// Kind "P" (or empty) for prompts, anything else for captions.
QString buildQuery(const QString& kind, const QStringList& further);

// One row as the grid and the record editor see it.
struct PromptRecord {
  qint64 number = 0;
  QString text;
  QString note;
  QStringList further;  // one text per further column
};

// The first record at or after `position` whose number matches; its index, or -1.
int findNumber(const QList<PromptRecord>& rows, qint64 number, int position);
// The first record at or after `position` whose text, note or a further column contains the
// text, ignoring case (empty fields never match); its index, or -1.
int findText(const QList<PromptRecord>& rows, const QString& text, int position);

// Why a typed number is refused ("" when it is a plain whole number, blanks around allowed).
bool isPlainNumber(const QString& typed);

class PromptTable {
 public:
  // Thrown with a reason the user can read; duplicate() when the number is taken already.
  class Error : public std::runtime_error {
   public:
    Error(const QString& message, bool duplicate) : std::runtime_error(message.toStdString()), duplicate_(duplicate) {}
    QString message() const { return QString::fromStdString(what()); }
    bool duplicate() const { return duplicate_; }

   private:
    bool duplicate_;
  };

  // kind "P" prompts, "C" captions.
  PromptTable(QString controlStructureConnection, QString kind);

  const QStringList& further() const { return further_; }
  QString errorClass() const;
  // Every row of the kind, in number order.
  QList<PromptRecord> rows() const;
  // The text of one number; empty when there is none.
  QString textOf(qint64 number) const;
  // Adds a row; Error (duplicate) when the number is taken.
  void add(const PromptRecord& record);
  // Writes a row's text, note and further columns; Error when it is gone.
  void update(const PromptRecord& record);

 private:
  QString connection_;
  QString kind_;
  QStringList further_;
};

}  // namespace zelmo::prompts
