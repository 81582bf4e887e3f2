// TFuserprof, " Классы профилей пользователя": the host's user profile classes in two checked
// lists, new ones to import and imported ones to bring up to date.
#pragma once

#include <QDialog>

#include <vector>

#include "tarsel/edit/user_profiles.h"

class QListWidget;

namespace platform::db {
class Connection;
}

namespace tarsel {

class TFuserprof : public QDialog {
  Q_OBJECT
 public:
  // The dialog's results: "Импортировать", "Закрыть", "Обновить базу".
  enum Action { kImport = 1, kClose = 2, kRefresh = 4 };

  TFuserprof(platform::db::Connection& profiles, platform::db::Connection& own, QWidget* parent = nullptr);

  QListWidget* CLB1 = nullptr;     // "Все профили пользователя в базе Kelvian Steel"
  QListWidget* CLBrefr = nullptr;  // "Профили, импортированные в базу ЛУ Металл"

  std::vector<UserProfileClass> tickedNew() const;
  std::vector<UserProfileClass> tickedImported() const;

 private:
  std::vector<UserProfileClass> ticked(const QListWidget* list) const;
  std::vector<UserProfileClass> classes_;
};

}  // namespace tarsel
