// Reading a function's help from the function library and showing it.
#include "zelmo/shell/function_help.h"

#include "platform/db/db.h"
#include "platform/db/reader.h"
#include "zelmo/language/twips.h"
#include "zelmo/shell/text_tables.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

namespace zelmo::shell {

using language::kTwipsPerPixel;

// The name is bound to the placeholder and never spliced into the SQL, so quotes in it cannot
// change the query. The three columns are selected in the field order of FunctionHelpTexts, which
// the braced return relies on: reorder both together.
FunctionHelpTexts loadFunctionHelp(const ConnectionStringLookup& connectionString, const QString& name) {
  platform::db::Connection connection(connectionString(db_names::kZelmo));
  platform::db::Reader row(connection, "select Description,OutStack,InStack from Function where Name = ? limit 1",
                           {name});
  if (!row.next()) return {};
  return {row.text(0), row.text(1), row.text(2)};
}

FunctionHelpWindow::FunctionHelpWindow(const FunctionHelpTexts& texts, QWidget* parent) : QDialog(parent) {
  setObjectName("FunctionHelp");
  setWindowTitle(capText(171));
  setFixedSize(7008 / kTwipsPerPixel, 5004 / kTwipsPerPixel);
  auto* grid = new QGridLayout(this);
  // Each row gives the edit's object name, the label's object name, the caption number and the
  // text. Title and edit share a column, which moves on only after the edit is placed, so the
  // boxes fill columns 0 to 2.
  const std::tuple<const char*, const char*, int, QString> boxes[] = {
      {"txtDescript", "lblDescrip", 172, texts.description},
      {"txtOut", "lblOut", 173, texts.outStack},
      {"txtIn", "lblIn", 174, texts.inStack}};
  int column = 0;
  for (const auto& [box, label, caption, text] : boxes) {
    auto* title = new QLabel(capText(caption), this);
    title->setObjectName(label);
    auto* edit = new QTextEdit(this);
    edit->setObjectName(box);
    // Plain text keeps characters such as < and & as they are stored, where setText could take
    // them for markup.
    edit->setPlainText(text);
    grid->addWidget(title, 0, column);
    grid->addWidget(edit, 1, column++);
  }
  auto* ok = new QPushButton(capText(61), this);
  ok->setObjectName("bthOK");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  grid->addWidget(ok, 2, 2, Qt::AlignRight);
}

}  // namespace zelmo::shell
