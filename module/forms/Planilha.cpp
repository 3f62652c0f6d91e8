#include "module/forms/Planilha.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/report/replacing_file.h"
#include "platform/report/report_error.h"

Planilha::Planilha(const QString& caminho)
    : arquivo_(std::make_unique<platform::report::ReplacingFile>(caminho)),
      temporario_(QFile::encodeName(arquivo_->temporaryPath())) {
    wb_ = workbook_new(temporario_.constData());
    if (!wb_) throw platform::report::ReportError(platform::report::writeFailure("the workbook", caminho, "out of memory"));
    data_ = workbook_add_format(wb_);
    format_set_num_format(data_, "dd/mm/yyyy");
    dataHora_ = workbook_add_format(wb_);
    format_set_num_format(dataHora_, "dd/mm/yyyy hh:mm:ss");
    negrito_ = workbook_add_format(wb_);
    format_set_bold(negrito_);
}

Planilha::~Planilha() {
    if (wb_) lxw_workbook_free(wb_);
}

lxw_worksheet* Planilha::folha(const QString& nome) {
    const QByteArray utf8 = nome.toUtf8();
    lxw_worksheet* f = workbook_add_worksheet(wb_, nome.isEmpty() ? nullptr : utf8.constData());
    if (!f) throw platform::report::ReportError("cannot add the worksheet " + utf8.toStdString());
    return f;
}

void Planilha::texto(lxw_worksheet* f, int linha, int coluna, const QString& valor) {
    if (valor.isEmpty()) return;
    verifica(worksheet_write_string(f, static_cast<lxw_row_t>(linha), static_cast<lxw_col_t>(coluna),
                                    valor.toUtf8().constData(), nullptr));
}

void Planilha::numero(lxw_worksheet* f, int linha, int coluna, double valor) {
    verifica(worksheet_write_number(f, static_cast<lxw_row_t>(linha), static_cast<lxw_col_t>(coluna), valor, nullptr));
}

void Planilha::dataHora(lxw_worksheet* f, int linha, int coluna, double diaNumero) {
    const bool comHora = diaNumero != static_cast<double>(static_cast<long long>(diaNumero));
    verifica(worksheet_write_number(f, static_cast<lxw_row_t>(linha), static_cast<lxw_col_t>(coluna), diaNumero,
                                    comHora ? dataHora_ : data_));
}

void Planilha::titulo(lxw_worksheet* f, int linha, int coluna, const QString& valor) {
    verifica(worksheet_write_string(f, static_cast<lxw_row_t>(linha), static_cast<lxw_col_t>(coluna),
                                    valor.toUtf8().constData(), negrito_));
}

void Planilha::largura(lxw_worksheet* f, int coluna, double caracteres) {
    const auto c = static_cast<lxw_col_t>(coluna);
    verifica(worksheet_set_column(f, c, c, caracteres, nullptr));
}

void Planilha::salva() {
    lxw_workbook* wb = wb_;
    wb_ = nullptr;  // workbook_close frees it, whatever it returns
    errno = 0;
    const lxw_error erro = workbook_close(wb);
    if (erro != LXW_NO_ERROR) {
        // The writer's own text names only its step; the system's cause says why.
        std::string causa = lxw_strerror(erro);
        if (errno != 0) causa += std::string(" (") + std::strerror(errno) + ")";
        throw platform::report::ReportError(
            platform::report::writeFailure("the workbook", arquivo_->target(), QString::fromStdString(causa)));
    }
    arquivo_->commit();
}

void Planilha::verifica(lxw_error erro) {
    if (erro != LXW_NO_ERROR) throw platform::report::ReportError(lxw_strerror(erro));
}
