// The caption picker of the designer: the captions of dialog pages and items in a grid, found by
// number or text, edited and added; "Hide Page" marks a page without caption.
#pragma once

#include "zelmo/prompts/prompt_dialogs.h"

#include <QDialog>
#include <memory>
#include <optional>

class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace platform::settings {
class SettingsStore;
}

namespace zelmo::designer_ui {

using prompts::TextLookup;

// The number of a page without caption.
inline constexpr int kHiddenPageCaption = -1;

// Where the captions live and the program's texts.
struct CaptionContext {
  QString controlStructureConnection;
  TextLookup caption;  // CaptionTexts
  TextLookup message;  // MessageTexts
  platform::settings::SettingsStore* settings = nullptr;  // where the picker leaves its position
};

// The caption text of a prompt number: "Hide Page" for -1, empty when there is no such caption
// or the table cannot be read.
QString promptCaption(const CaptionContext& context, int number);

class CaptionPicker : public QDialog {
 public:
  // Opens on the current number (0: none, the first caption is preselected; -1: hidden page).
  CaptionPicker(const CaptionContext& context, int currentNumber, QWidget* parent = nullptr);
  ~CaptionPicker() override;

  QTableView* grid() const { return grid_; }
  QLineEdit* findBox() const { return find_; }
  QLineEdit* resultBox() const { return result_; }
  int resultNumber() const { return resultNumber_; }
  QString resultText() const { return resultText_; }

  void chooseRow(int row);
  void find(bool next);
  void hidePage();
  // Edits the current row through the record editor; adds a new row likewise.
  void edit();
  void add();

 private:
  bool reload();
  void showResult(int number, const QString& text);
  int rowOf(qint64 number) const;

  const CaptionContext& context_;
  std::unique_ptr<prompts::PromptTable> table_;
  QList<prompts::PromptRecord> rows_;
  QStandardItemModel* model_;
  QTableView* grid_;
  QLineEdit* result_;
  QLineEdit* find_;
  int resultNumber_ = 0;
  QString resultText_;
  int searchPosition_ = 0;
};

// Shows the caption picker; the chosen prompt number, or nullopt when the user cancels (which
// changes nothing, also when the picker preselected a caption).
std::optional<int> pickCaption(QWidget* parent, const CaptionContext& context, int currentNumber);

}  // namespace zelmo::designer_ui
