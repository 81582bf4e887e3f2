// Profile designations in the reports: the coded form of a profile name by its profile kind,
// and the titles of profile kinds with their standards.
#pragma once

#include <QString>

#include <functional>

namespace tarsel::reports {

// The designation of a profile. Mode 1: technical specification of metal (the report puts "@"
// in front); mode 3: specification of shipping elements; mode 4: elements list.
QString FormatProfileDesignation(int mode, const QString& profile, const QString& kind);

// The title of a profile kind with its standard, lines separated by "@". Kinds outside the
// built-in table are looked up by catalogueTitle (the host profile catalogue); an empty answer
// gives "Спецдеталь".
QString ProfileKindTitle(const QString& kind, const std::function<QString(const QString&)>& catalogueTitle = {});

}  // namespace tarsel::reports
