// The comparison window: one part of two rule versions at a time, rows side by side with their
// marks; rows that differ in red and bold, parts that differ named in bold and struck through.
#pragma once

#include "zelmo/language/rule_compare.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QLabel;
class QTreeWidget;

namespace platform::settings {
class SettingsStore;
}

namespace zelmo::language_ui {

// The headline and the headings of the left, mark and right columns.
struct CompareHeadings {
  QString headline, left, mark, right;
};

class CompareWindow : public QDialog {
  Q_OBJECT
 public:
  CompareWindow(language::compare::Comparison comparison, CompareHeadings headings,
                const std::function<QString(int)>& caption, platform::settings::SettingsStore& store,
                QWidget* parent = nullptr);

  // Shows part `index` (0 = P).
  void showPart(int index);

 protected:
  void done(int result) override;

 private:
  language::compare::Comparison comparison_;
  platform::settings::SettingsStore& store_;
  QButtonGroup* parts_;
  QTreeWidget* rows_;
};

}  // namespace zelmo::language_ui
