/*
 * Builds search and sort clauses as text and splices them into a statement held as a list of
 * lines. Predicado() supplies the tail of conditionLine(), whose result can go to withFilter();
 * withOrder() rewrites the tail of the statement. Each splice writes its marker back, so a
 * statement can be filtered and sorted repeatedly.
 */
#include "module/lookup/ClauseMarkers.h"

#include <stdexcept>

#include "platform/db/query.h"

namespace module::lookup {

QStringList operatorsContainingFirst() {
    return {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"};
}

QStringList operatorsStartingFirst() {
    return {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"};
}

QString quotedIdentifier(const QString& nome) {
    QString doubled = nome;
    doubled.replace('"', "\"\"");
    return '"' + doubled + '"';
}

QString Predicado(const QString& operador, const QString& valor) {
    QString v = valor.trimmed();
    // With Contendo, a value of d'água becomes LIKE '%d''água%', so the quote cannot end the
    // literal early.
    v.replace('\'', "''");
    if (operador == "Contendo") return "LIKE '%" + v + "%' ";
    if (operador == "Iniciado") return "LIKE '" + v + "%' ";
    if (operador == "Finalizado") return "LIKE '%" + v + "' ";
    return operador + " '" + v + "' ";
}

QString conditionLine(LetterCase modo, const QString& campo, const QString& operador,
                      const QString& valor) {
    const QString coluna = quotedIdentifier(campo);
    switch (modo) {
        case LetterCase::Upper:
            return "WHERE Upper(" + coluna + ") " + Predicado(operador, valor.toUpper());
        case LetterCase::Lower:
            return "WHERE Lower(" + coluna + ") " + Predicado(operador, valor.toLower());
        case LetterCase::AsTyped:
            break;
    }
    return "WHERE " + coluna + " " + Predicado(operador, valor);
}

// Searching from the end passes over marker text inside the wrapped statement, which stands above
// the real markers.
int markerLine(const QStringList& linhas, const QString& marcador) {
    for (int i = static_cast<int>(linhas.size()) - 1; i >= 0; --i)
        if (linhas[i].contains(marcador)) return i;
    return -1;
}

QStringList withFilter(const QStringList& linhas, const QString& condicao) {
    const int w = markerLine(linhas, kWhereMarker);
    const int o = markerLine(linhas, kOrderByMarker);
    // A missing ORDER BY marker gives o = -1, below any valid w, so the second test covers it too.
    if (w < 0 || o < w) throw std::logic_error("The statement lacks its clause marker lines");
    QStringList out = linhas;
    out.remove(w, o - w);
    // Both inserts use index w: the condition goes in first, then the marker pushes it down one
    // line.
    out.insert(w, condicao);
    out.insert(w, kWhereMarker);
    return out;
}

QStringList withOrder(const QStringList& linhas, const QString& campo) {
    const int o = markerLine(linhas, kOrderByMarker);
    if (o < 0) throw std::logic_error("The statement lacks its ORDER BY marker line");
    QStringList out = linhas.mid(0, o);
    out << kOrderByMarker << "ORDER BY " + quotedIdentifier(campo);
    return out;
}

void filterAtMarker(platform::db::Query& query, const QString& condicao) {
    // withFilter() throws before setSql() runs, leaving the query's statement as it was.
    query.setSql(withFilter(query.sql(), condicao));
    query.open();
}

}  // namespace module::lookup
