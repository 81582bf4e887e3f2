// Help on a rule-language function: its description and stacks from the function library,
// and the modal window that shows them on F1.
#pragma once

#include "zelmo/language/host_databases.h"

#include <QDialog>

namespace zelmo::shell {

struct FunctionHelpTexts {
  QString description;
  QString outStack;
  QString inStack;
};

// The first row of the table Function whose Name equals the name exactly (letter case counts);
// empty texts when there is none. DbError when the library cannot be read.
FunctionHelpTexts loadFunctionHelp(const ConnectionStringLookup& connectionString, const QString& name);

class FunctionHelpWindow : public QDialog {
  Q_OBJECT
 public:
  explicit FunctionHelpWindow(const FunctionHelpTexts& texts, QWidget* parent = nullptr);
};

}  // namespace zelmo::shell
