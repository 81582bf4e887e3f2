// Message boxes, hourglass and silent abort of Tarsel.
#include "tarsel/model/messages.h"

#include <QApplication>
#include <QCursor>

#include "common/read_file.h"
#include "platform/automation/automation.h"
#include "platform/db/db.h"
#include "platform/ui/guarded.h"
#include "platform/ui/ui_services.h"
#include "platform/ui/widget_ui.h"
#include "tarsel/link/autocad_link.h"
#include "tarsel/model/yes_no_dialog.h"

namespace tarsel {

namespace ui = platform::ui;

namespace {
QString& titleText() {
  static QString title;
  return title;
}
}  // namespace

QString errorText(const std::exception& e) {
  if (const auto* acad = dynamic_cast<const platform::automation::Error*>(&e)) return autoCadErrorText(*acad);
  if (const auto* db = dynamic_cast<const platform::db::DbError*>(&e)) return db->message(platform::db::Language::Russian);
  if (const auto* file = dynamic_cast<const common::FileReadError*>(&e)) return file->failure().messageRu();
  return QString::fromUtf8(e.what());
}

QString applicationTitle() { return titleText(); }
void setApplicationTitle(const QString& title) { titleText() = title; }

void ShowInfo(const QString& text) {
  ui::current().messageBox(text, applicationTitle(), ui::Buttons::Ok, ui::Icon::Information);
}

void ShowText(const QString& text) { ui::current().messageBox(text, applicationTitle(), ui::Buttons::Ok, ui::Icon::None); }

int AskYesNo(const QString& caption, const QString& text, int defaultButton) {
  // On the desktop the program's own question form; scripted answers otherwise.
  if (dynamic_cast<ui::WidgetUi*>(&ui::current())) {
    TDyesno form(caption, text, defaultButton, QApplication::activeWindow());
    const int result = form.exec();
    return result == kAnswerNo || result == QDialog::Rejected ? (defaultButton == -1 ? kAnswerYes : kAnswerNo) : kAnswerYes;
  }
  if (defaultButton == -1) {
    ui::current().messageBox(text, caption, ui::Buttons::Ok, ui::Icon::None);
    return kAnswerYes;
  }
  const ui::MessageResult r = ui::current().messageBox(text, caption, ui::Buttons::YesNo, ui::Icon::Question);
  return r == ui::MessageResult::Yes ? kAnswerYes : kAnswerNo;
}

namespace {
int waitDepth = 0;
}

void BeginWait() {
  if (waitDepth++ == 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void EndWait() {
  if (waitDepth == 0) return;
  if (--waitDepth == 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::restoreOverrideCursor();
}

void AbortOperation() { throw ui::SilentAbort(); }

}  // namespace tarsel
