// The record editor of one prompt or caption row, and the browser of all of them.
#pragma once

#include "zelmo/prompts/prompt_table.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

class QLineEdit;
class QRadioButton;
class QStandardItemModel;
class QTableView;

namespace zelmo::prompts {

using TextLookup = std::function<QString(int number)>;

// Edits a record in place (mode "edit": the number is fixed; "add": typed). Returns true when
// the user confirmed; the record then holds the typed values (empty texts as one blank).
bool editPromptRecord(QWidget* parent, PromptRecord& record, const QStringList& further, bool adding,
                      const TextLookup& caption, const TextLookup& message);

// A read-only grid of whole rows over a model, as the browser and the caption picker show it.
QTableView* newPromptGrid(QStandardItemModel* model, QWidget* parent);
// Fills a grid's model with rows: number, text, note and the further columns.
void fillPromptGrid(QStandardItemModel& model, const QStringList& further, const QList<PromptRecord>& rows);

// The prompt and caption browser: a grid of the rows of one kind, find by text or number,
// add and edit. It opens its own connection per operation, so closing it leaves nothing open.
class PromptBrowser : public QWidget {
 public:
  PromptBrowser(QString controlStructureConnection, TextLookup caption, TextLookup message, QWidget* parent = nullptr);
  ~PromptBrowser() override;

  // Told after "ADD" or "Edit" wrote a row, so that what else holds the texts reads them again.
  void setOnWritten(std::function<void()> written) { written_ = std::move(written); }
  // Shows prompts ("P") or captions ("C"); false (and a message) when they cannot be read.
  bool bind(const QString& kind);
  // The rows of the kind shown, read again (after an import wrote texts).
  bool reread();
  QTableView* grid() const { return grid_; }
  int currentRow() const;
  void findText(bool next);
  void findNumber(bool next);
  void edit();
  void add();
  QLineEdit* textBox() const { return findS_; }
  QLineEdit* numberBox() const { return findN_; }
  // Room for all of its buttons and every column of the grid: the window opens that wide where
  // its place allows.
  QSize sizeHint() const override;

 private:
  void refill();
  // Selects the row and scrolls it into view.
  void showRow(int row);
  void dbError(const QString& detail, int consequence);

  QString connection_;
  TextLookup caption_, message_;
  std::function<void()> written_;
  std::unique_ptr<PromptTable> table_;
  QList<PromptRecord> rows_;
  QStandardItemModel* model_;
  QTableView* grid_;
  QRadioButton* prompts_;
  QRadioButton* captions_;
  QLineEdit* findS_;
  QLineEdit* findN_;
  int textPosition_ = 0;
  int numberPosition_ = 0;
};

}  // namespace zelmo::prompts
