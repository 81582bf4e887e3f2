// Host paths: conversion from the Windows programs' "\" form, joining and case-insensitive lookup.
#include "common/hostpath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace common::hostpath {

namespace {

bool isSeparator(QChar c) { return c == u'/' || c == u'\\'; }

qsizetype lastSeparator(const QString& path) {
  for (qsizetype i = path.size() - 1; i >= 0; --i)
    if (isSeparator(path[i])) return i;
  return -1;
}

// The entry of `folder` named `name` ignoring case; empty when there is none.
QString matchEntry(const QString& folder, const QString& name) {
  if (QFileInfo::exists(folder + name)) return name;
  const QStringList entries =
      QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
          .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
  return {};
}

}  // namespace

QString toNative(const QString& path) {
  QString result;
  result.reserve(path.size());
  for (QChar c : path) {
    if (isSeparator(c)) {
      if (!result.endsWith(u'/')) result += u'/';
    } else {
      result += c;
    }
  }
  return result;
}

QString join(const QString& base, const QString& rel) {
  qsizetype start = 0;
  while (start < rel.size() && isSeparator(rel[start])) ++start;
  if (base.isEmpty()) return toNative(rel.mid(start));
  return toNative(ensureTrailingSeparator(base) + rel.mid(start));
}

QString resolveCaseInsensitive(const QString& path) {
  const QString native = toNative(path);
  if (native.isEmpty() || QFileInfo::exists(native)) return native;
  const bool absolute = native.startsWith(u'/');
  const bool trailing = native.size() > 1 && native.endsWith(u'/');
  const QStringList parts = native.split(u'/', Qt::SkipEmptyParts);
  QString resolved = absolute ? QStringLiteral("/") : QString();
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString& part = parts[i];
    const QString entry = part == u"." || part == u".." ? part : matchEntry(resolved, part);
    if (entry.isEmpty()) return native;
    resolved += entry;
    if (i + 1 < parts.size() || trailing) resolved += u'/';
  }
  return resolved;
}

QString ensureTrailingSeparator(const QString& path) {
  if (!path.isEmpty() && isSeparator(path.back())) return path;
  return path + u'/';
}

QString fileName(const QString& path) { return path.mid(lastSeparator(path) + 1); }

QString folderOf(const QString& path) { return path.left(lastSeparator(path) + 1); }

}  // namespace common::hostpath
