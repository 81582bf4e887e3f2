// What an exported rule reaches: the sub-rules it calls, the prompts and captions it names and
// the data tables its text refers to. Pure scans over rule texts.
#pragma once

#include "zelmo/exchange/export_record.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

namespace zelmo::exchange {

// The sub-rule names one record calls, in scan order (parts P, TPQ, TPG, TPS, Q): the string
// token before "fMRVSUB1" ending a row, or the string token that opens the row after one
// ending in "fCREATESUBJOINT". Names are given without their leading "s".
QStringList calledSubRules(const ExportRecord& record);

// Finds a rule to append by its id (open windows first, then the rule base); nothing when it
// exists nowhere or could not be read.
using RuleFinder = std::function<std::optional<ExportRecord>(const QString& jointId)>;

// Appends every rule that the records call, directly or through other sub-rules, each once
// (ids compared ignoring case). Records appended are scanned too, so the list ends closed
// under calls; cycles end. progress(scanned, total) follows the scan when given.
void followSubRules(QList<ExportRecord>& records, const RuleFinder& find,
                    const std::function<void(int scanned, int total)>& progress = {});

// The prompt ("p<n>") and caption ("i<n>") numbers the records name, each once, in order of
// discovery; numbers of 0 and below are dropped.
QStringList messageReferences(const QList<ExportRecord>& records);

// The data tables the records name: the string token before a table function (one of
// tableFunctions, upper case) and the sources of combo (i2) and SQL (i15) dialog items. Each
// reference is "Table" or "DataSource.Table"; repeats ignoring case are dropped, the first
// form written stays.
QStringList tableReferences(const QList<ExportRecord>& records, const QStringList& tableFunctions);

// The table names an SQL item's string token names: s"[Source;...;SQL]" gives the table of
// Source ("DS.Tab" → "Tab"), the table before the point of the first selected column and
// the table after FROM. Empty when the token has not that form.
QStringList parseSqlTableNames(const QString& token);

}  // namespace zelmo::exchange
