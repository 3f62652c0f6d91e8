#pragma once
// The layout of the general pallet list (ppReport1): page, header with the filter summary,
// chamber groups kept together with their subtotals, detail lines, running totals at the foot of
// every page and the footer. Built by a function, so the window and the batch mode print the
// same report; the report's start event is a function too. All lengths in millimetres.
//
//   platform::report::Report ppReport1;
//   constroiRelacaoPallets(ppReport1);
//   ppReport1.setPipeline(&rows);
//   ppReport1.setBeforePrint([&] { inicioDaImpressao(ppReport1, logoCarregado); });

namespace platform::report {
class Report;
}

namespace module {

// Builds the bands, groups and elements into an empty report.
void constroiRelacaoPallets(platform::report::Report& report);

// The two column modes: validity range ("Inicial", "Final" under the framed "Validade", fields
// DATA_MINIMA_VALIDADE and DATA_MAXIMA_VALIDADE) or production and validity date.
void modoColunas(platform::report::Report& report, bool faixaValidade);

// The start of every run: the session company's logo once (logoCarregado is set before the
// attempt, so a failed load is not retried), the user name every time.
void inicioDaImpressao(platform::report::Report& report, bool& logoCarregado);

}  // namespace module
