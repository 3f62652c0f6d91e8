#pragma once
// The stored query texts of the general pallet list window, line by line as stored. The report
// query carries seven optional blocks, all switched on in the stored form.

#include <QStringList>

namespace module {

// Q_Relatorio: the report query (the blank line before the first GROUP BY and the empty last
// line belong to it).
QStringList Q_RelatorioStoredText();

// Q_Empresa: the company list behind the company selector (its last line holds one blank).
QStringList Q_EmpresaStoredText();

// The names of the optional blocks of Q_Relatorio.
QStringList Q_RelatorioBlocks();

}  // namespace module
