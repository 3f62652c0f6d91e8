/*
 * Writes query rows to an xlsx workbook that takes the target's name only once it is complete.
 * Planilha wraps the workbook under construction: cells go into worksheets obtained from folha,
 * each writer result passes through verifica, and salva closes the workbook and then commits the
 * replacing file. The two row writers differ in how they choose a cell's type, one by reading the
 * field's text and the other by the field's declared type. An exception before salva finishes
 * leaves the commit undone.
 */
#include "module/forms/Planilha.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/core/day_number.h"
#include "platform/db/query.h"
#include "platform/report/replacing_file.h"
#include "platform/report/report_error.h"

using platform::db::FieldType;
using platform::db::Query;

namespace module {

namespace {

// ---- the field's text read as a number or a date, as the current format settings read it --

std::optional<double> numeroDoTexto(const QString& texto) {
    // Grouping separators do not match, so a text such as "1.234,50" stays text under a comma
    // locale.
    static const QRegularExpression numero(
        QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    QString t = texto.trimmed();
    // With a decimal comma "1,5" becomes "1.5" and gives 1.5, while a typed "1.5" is rejected by
    // the check for a point.
    const QString decimal = QLocale().decimalPoint();
    // Only the locale's decimal separator is one; with another locale a '.' is not a number.
    if (decimal != QLatin1String(".")) {
        if (t.contains(u'.')) return std::nullopt;
        t.replace(decimal, QStringLiteral("."));
    }
    if (!numero.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double valor = t.toDouble(&ok);
    return ok ? std::optional<double>(valor) : std::nullopt;
}

// d/m/yyyy (two-digit years in the window of 50 years around now), optionally with h:nn[:ss].
std::optional<QDateTime> dataDoTexto(const QString& texto) {
    static const QRegularExpression data(QStringLiteral(
        "^(\\d{1,2})/(\\d{1,2})/(\\d{4}|\\d{2})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    const QRegularExpressionMatch m = data.match(texto.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    int ano = m.captured(3).toInt();
    // A two-digit year starts in the current century and drops back 100 years when it lies more
    // than 50 ahead. With 2026 as the current year, 75 gives 2075 and 77 gives 2077, then 1977.
    if (m.captured(3).size() == 2) {
        const int seculo = QDate::currentDate().year() / 100 * 100;
        ano += seculo;
        if (ano > QDate::currentDate().year() + 50) ano -= 100;
    }
    const QDate dia(ano, m.captured(2).toInt(), m.captured(1).toInt());
    // Without a time part the value is midnight; absent seconds are captured as an empty string,
    // which toInt turns into 0.
    const QTime hora = m.captured(4).isEmpty() ? QTime(0, 0)
                                               : QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                                                       m.captured(6).toInt());
    // The pattern checks only digit counts, so 31/02/2025 or 25:00 gets this far and is refused
    // here; the caller then writes it as text.
    if (!dia.isValid() || !hora.isValid()) return std::nullopt;
    return QDateTime(dia, hora);
}

}  // namespace

// temporario_ is computed from arquivo_, so arquivo_ has to be declared first in the class. The
// formats belong to the workbook and are freed with it.
Planilha::Planilha(const QString& caminho)
    : arquivo_(std::make_unique<platform::report::ReplacingFile>(caminho)),
      temporario_(QFile::encodeName(arquivo_->temporaryPath())) {
    wb_ = workbook_new(temporario_.constData());
    if (!wb_)
        throw platform::report::ReportError(
            platform::report::writeFailure("the workbook", caminho, "out of memory"));
    data_ = workbook_add_format(wb_);
    format_set_num_format(data_, "dd/mm/yyyy");
    dataHora_ = workbook_add_format(wb_);
    format_set_num_format(dataHora_, "dd/mm/yyyy hh:mm:ss");
    negrito_ = workbook_add_format(wb_);
    format_set_bold(negrito_);
}

Planilha::~Planilha() {
    // Still set only when salva was not reached; the workbook is then discarded without being
    // written.
    if (wb_) lxw_workbook_free(wb_);
}

lxw_worksheet* Planilha::folha(const QString& nome) {
    const QByteArray utf8 = nome.toUtf8();
    // A null name lets the library number the sheet itself. The utf8 array is a named local
    // because its data must last through the call.
    lxw_worksheet* f = workbook_add_worksheet(wb_, nome.isEmpty() ? nullptr : utf8.constData());
    if (!f) throw platform::report::ReportError("cannot add the worksheet " + utf8.toStdString());
    return f;
}

void Planilha::texto(lxw_worksheet* f, int linha, int coluna, const QString& valor) {
    // An empty text leaves the cell unwritten.
    if (valor.isEmpty()) return;
    verifica(worksheet_write_string(f, static_cast<lxw_row_t>(linha),
                                    static_cast<lxw_col_t>(coluna), valor.toUtf8().constData(),
                                    nullptr));
}

void Planilha::numero(lxw_worksheet* f, int linha, int coluna, double valor) {
    verifica(worksheet_write_number(f, static_cast<lxw_row_t>(linha),
                                    static_cast<lxw_col_t>(coluna), valor, nullptr));
}

void Planilha::dataHora(lxw_worksheet* f, int linha, int coluna, double diaNumero) {
    // A whole day number shows the date alone: 45000.0 takes the date format, 45000.5 the one with
    // the time. A moment at exactly midnight therefore shows no time.
    const bool comHora = diaNumero != static_cast<double>(static_cast<long long>(diaNumero));
    verifica(worksheet_write_number(f, static_cast<lxw_row_t>(linha),
                                    static_cast<lxw_col_t>(coluna), diaNumero,
                                    comHora ? dataHora_ : data_));
}

void Planilha::dia(lxw_worksheet* f, int linha, int coluna, double diaNumero) {
    // The fraction is removed from the value itself, not just hidden by the format: 45000.75 is
    // stored as 45000.
    verifica(worksheet_write_number(f, static_cast<lxw_row_t>(linha),
                                    static_cast<lxw_col_t>(coluna), std::floor(diaNumero), data_));
}

void Planilha::propriedades(const QString& titulo, const QString& autor) {
    // The structure holds bare pointers, so both arrays must outlive the call below.
    QByteArray t = titulo.toUtf8(), a = autor.toUtf8();
    lxw_doc_properties p = {};
    p.title = t.data();
    p.author = a.data();
    verifica(workbook_set_properties(wb_, &p));  // the writer keeps copies
}

void Planilha::titulo(lxw_worksheet* f, int linha, int coluna, const QString& valor) {
    verifica(worksheet_write_string(f, static_cast<lxw_row_t>(linha),
                                    static_cast<lxw_col_t>(coluna), valor.toUtf8().constData(),
                                    negrito_));
}

void Planilha::largura(lxw_worksheet* f, int coluna, double caracteres) {
    // The library takes a first and a last column; passing the same one twice limits the width to
    // it.
    const auto c = static_cast<lxw_col_t>(coluna);
    verifica(worksheet_set_column(f, c, c, caracteres, nullptr));
}

void Planilha::salva() {
    lxw_workbook* wb = wb_;
    // Cleared before closing, so that the destructor does not free the workbook a second time when
    // the error below is thrown. For the same reason salva can run only once per object.
    wb_ = nullptr;  // workbook_close frees it, whatever it returns
    // Reset so that a cause left by an earlier, unrelated call is not reported as this one's.
    errno = 0;
    const lxw_error erro = workbook_close(wb);
    if (erro != LXW_NO_ERROR) {
        // The writer's own text names only its step; the system's cause says why.
        std::string causa = lxw_strerror(erro);
        if (errno != 0) causa += std::string(" (") + std::strerror(errno) + ")";
        throw platform::report::ReportError(platform::report::writeFailure(
            "the workbook", arquivo_->target(), QString::fromStdString(causa)));
    }
    // Reached only after a successful close; until here the target has not been replaced.
    arquivo_->commit();
}

// Turns the writer's error codes into exceptions, so one refused cell, such as a text over the
// format's 32767 characters or a row beyond its last, ends the whole export.
void Planilha::verifica(lxw_error erro) {
    if (erro != LXW_NO_ERROR) throw platform::report::ReportError(lxw_strerror(erro));
}

// Sheet row 0 holds the headings and record n goes to row n. The headings are written along with
// the first record, so a query without rows gives a sheet without them.
void writeRowsTypedByText(Query& Q_Registro, const QString& caminho, int NumeroTotalColunas,
                          const platform::report::Progress& progress) {
    Planilha pasta(caminho);
    lxw_worksheet* folha = pasta.folha();
    const int colunas = NumeroTotalColunas != 0 ? NumeroTotalColunas : Q_Registro.fieldCount();
    // Widths are gathered in characters and applied after the last row, when the longest texts are
    // known.
    std::vector<double> larguras(static_cast<size_t>(std::max(colunas, 0)), LXW_DEF_COL_WIDTH);
    const int total = Q_Registro.recordCount();
    Q_Registro.first();
    for (int registro = 1; !Q_Registro.eof(); Q_Registro.next(), ++registro) {
        platform::report::reportProgress(progress, platform::report::ProgressStep::Stage::Rows,
                                         registro, total);
        for (int c = 1; c <= colunas; ++c) {
            platform::db::Field& campo = Q_Registro.field(c - 1);
            double& largura = larguras[static_cast<size_t>(c - 1)];
            if (registro == 1) {
                // Widening adds a margin, so slightly longer texts cause no further change. A
                // 12-character heading sets 15; an 18-character value then sets 28, which a later
                // one of 25 leaves alone.
                if (largura < campo.displayName().size()) largura = campo.displayName().size() + 3;
                Planilha::texto(folha, 0, c - 1, campo.displayName());
            }
            const QString texto = campo.asString();
            if (!campo.isNull() && largura < texto.size()) largura = texto.size() + 10;
            const bool numerico =
                campo.dataType() == FieldType::Float || campo.dataType() == FieldType::Integer;
            // The text decides whether the cell is a number, but a numeric field supplies its own
            // value, which the text may show rounded. Date fields are handled alike below. An
            // empty text matches neither pattern and leaves the cell blank.
            if (std::optional<double> numero = numeroDoTexto(texto)) {
                Planilha::numero(folha, registro, c - 1, numerico ? campo.asFloat() : *numero);
            } else if (std::optional<QDateTime> data = dataDoTexto(texto)) {
                pasta.dataHora(folha, registro, c - 1,
                               campo.dataType() == FieldType::DateTime
                                   ? campo.asDayNumber()
                                   : platform::core::toDayNumber(*data));
            } else {
                Planilha::texto(folha, registro, c - 1, texto);
            }
        }
    }
    // An untouched entry still holds the exact default, so comparing doubles for equality is
    // reliable here.
    for (int c = 0; c < colunas; ++c)
        if (larguras[static_cast<size_t>(c)] != LXW_DEF_COL_WIDTH)
            Planilha::largura(folha, c, larguras[static_cast<size_t>(c)]);
    pasta.salva();
}

// The rows go to the first sheet, with the empty ones after it; an emptySheets of 0 or less adds
// none. Headings are written before the loop, so a query without rows still gets them.
void writeRowsTypedByField(Query& Q_Registro, const QString& caminho, int emptySheets,
                           const platform::report::Progress& progress) {
    Planilha pasta(caminho);
    lxw_worksheet* folha = pasta.folha(QString::fromUtf8("Relatório"));
    for (int extra = 0; extra < emptySheets; ++extra) pasta.folha();

    const int campos = Q_Registro.fieldCount();
    for (int i = 0; i < campos; ++i)
        Planilha::texto(folha, 0, i, Q_Registro.field(i).displayName());
    const int total = Q_Registro.recordCount();
    Q_Registro.first();
    for (int linha = 1; !Q_Registro.eof(); Q_Registro.next(), ++linha) {
        platform::report::reportProgress(progress, platform::report::ProgressStep::Stage::Rows,
                                         linha, total);
        for (int i = 0; i < campos; ++i) {
            platform::db::Field& campo = Q_Registro.field(i);
            switch (campo.dataType()) {
                case FieldType::Float:
                case FieldType::Integer:
                    // A null number is written as 0, and a null date below as day number 0, so
                    // these cells are filled in every row.
                    Planilha::numero(folha, linha, i, campo.isNull() ? 0.0 : campo.asFloat());
                    break;
                case FieldType::DateTime:
                    pasta.dataHora(folha, linha, i, campo.isNull() ? 0.0 : campo.asDayNumber());
                    break;
                default:
                    // Other types use the field's display text, whereas the writer above takes
                    // asString.
                    Planilha::texto(folha, linha, i, campo.displayText());
                    break;
            }
        }
    }
    pasta.salva();
}

}  // namespace module
