#pragma once
// The clause markers of the lookups' wrapped statements and the search and sort clauses written
// at them: plain functions over the statement's lines, no widgets.
//
// A wrapped statement keeps its search and sort clauses after two marker lines:
//
//   SELECT * FROM (
//   <the caller's statement>
//   )
//   /* Clausula WHERE */
//   WHERE Upper("Descrição") LIKE '%ALC%'      <- withFilter()
//   /* Clausula ORDER BY */
//   ORDER BY "Código"                          <- withOrder()

#include <QString>
#include <QStringList>

namespace platform::db {
class Query;
}

namespace module::lookup {

inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// The operator lists of the search panels, in the order the combo boxes show them.
QStringList operatorsContainingFirst();  // "Contendo" first
QStringList operatorsStartingFirst();    // "Iniciado" first

// A column name as an SQL identifier: in double quotes, inner double quotes doubled.
QString quotedIdentifier(const QString& name);

// The predicate of a condition line for an operator of the lists above and a value. The value,
// trimmed, is always written as an SQL string literal with its single quotes doubled; LIKE
// operators get their % wildcards, any other operator text is written as it is.
QString Predicado(const QString& operador, const QString& valor);

// How the search compares letter case.
enum class LetterCase { Upper, Lower, AsTyped };

// "WHERE " + column expression + " " + predicate: Upper("F") with the value upper-cased,
// Lower("F") with it lower-cased, or "F" with the value as typed.
QString conditionLine(LetterCase letterCase, const QString& column, const QString& op,
                      const QString& value);

// The index of the last line that contains `marker`, -1 when none does.
int markerLine(const QStringList& lines, const QString& marker);

// The lines with the where section (from the WHERE marker up to the ORDER BY marker) replaced by
// the WHERE marker and `condition`. Both markers must be there, WHERE first (std::logic_error).
QStringList withFilter(const QStringList& lines, const QString& condition);

// The lines with the order section (the ORDER BY marker and everything after it) replaced by
// the ORDER BY marker and "ORDER BY " + the quoted column name. The marker must be there.
QStringList withOrder(const QStringList& lines, const QString& column);

// Filters a wrapped query: the condition line at the WHERE marker, then opens it.
void filterAtMarker(platform::db::Query& query, const QString& condition);

}  // namespace module::lookup
