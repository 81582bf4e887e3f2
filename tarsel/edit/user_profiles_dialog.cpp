// The user profile classes dialog.
#include "tarsel/edit/user_profiles_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "tarsel/model/messages.h"

namespace tarsel {

namespace {
// Shows the host's user profile classes as two check lists and lets the user choose what to do
// with the ticked ones. The constructor builds the widgets, reads the classes once and puts each
// into the list for new or for imported classes. The buttons end the dialog with an Action code
// and touch no database; the caller then asks for the ticked classes of the list that fits.
QListWidget* checkList(QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setMinimumSize(360, 220);
  return list;
}
void clearTicks(QListWidget* list) {
  for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Unchecked);
}
}  // namespace

// The two connections are used during construction only and are not kept, so the lists do not
// follow later changes in the databases.
TFuserprof::TFuserprof(platform::db::Connection& profiles, platform::db::Connection& own, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral(" Классы профилей пользователя"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Все профили пользователя в базе Kelvian Steel"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Профили, импортированные в базу ЛУ Металл"), this), 0, 1);
  CLB1 = checkList(this);
  CLBrefr = checkList(this);
  grid->addWidget(CLB1, 1, 0);
  grid->addWidget(CLBrefr, 1, 1);
  auto* Bunsel1 = new QPushButton(QStringLiteral("Снять все отметки"), this);
  auto* Bunsel2 = new QPushButton(QStringLiteral("Снять все отметки"), this);
  grid->addWidget(Bunsel1, 2, 0);
  grid->addWidget(Bunsel2, 2, 1);
  connect(Bunsel1, &QPushButton::clicked, this, [this] { clearTicks(CLB1); });
  connect(Bunsel2, &QPushButton::clicked, this, [this] { clearTicks(CLBrefr); });
  auto* buttons = new QHBoxLayout;
  // The codes become the dialog's result. Escape gives QDialog's own 0, which differs from kClose,
  // so a caller should test for import and refresh rather than for closing.
  const struct { const char* caption; Action action; } actions[] = {
      {"Импортировать", kImport}, {"Обновить базу", kRefresh}, {"Закрыть", kClose}};
  for (const auto& a : actions) {
    auto* button = new QPushButton(QString::fromUtf8(a.caption), this);
    // The code is captured by value because the actions array is gone once the constructor
    // returns.
    connect(button, &QPushButton::clicked, this, [this, code = a.action] { done(code); });
    buttons->addWidget(button);
  }
  // Inserted in front of the buttons, so the free space pushes them to the right.
  buttons->insertStretch(0);
  grid->addLayout(buttons, 3, 0, 1, 2);

  BeginWait();
  try {
    classes_ = listUserProfileClasses(profiles, own);
  } catch (...) {
    // The wait state has to end on the failing path too, before the exception leaves the
    // constructor.
    EndWait();
    throw;
  }
  EndWait();
  // Lines show the class's name only; which class a line stands for rides in its data.
  for (size_t i = 0; i < classes_.size(); ++i) {
    const UserProfileClass& c = classes_[i];
    auto* item = new QListWidgetItem(c.runName, c.imported ? CLBrefr : CLB1);
    // The position in classes_, not the row: if classes 0 and 2 are new and 1 is imported, the
    // rows 0 and 1 of CLB1 carry 0 and 2. classes_ must therefore keep its order while the lists
    // exist.
    item->setData(Qt::UserRole, int(i));
    item->setToolTip(c.typeNameText + QStringLiteral(" (") + c.tableName + QLatin1Char(')'));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(c.ticked ? Qt::Checked : Qt::Unchecked);
  }
}

// Reads the check boxes as they are now and returns copies of the classes. The ticked member of a
// copy still holds the initial proposal, not the user's choice.
std::vector<UserProfileClass> TFuserprof::ticked(const QListWidget* list) const {
  std::vector<UserProfileClass> out;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) out.push_back(classes_[size_t(list->item(i)->data(Qt::UserRole).toInt())]);
  return out;
}

std::vector<UserProfileClass> TFuserprof::tickedNew() const { return ticked(CLB1); }
std::vector<UserProfileClass> TFuserprof::tickedImported() const { return ticked(CLBrefr); }

}  // namespace tarsel
