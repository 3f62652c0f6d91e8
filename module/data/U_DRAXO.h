#pragma once
// One-statement database reads shared by the module's windows, and the switch of tagged
// optional blocks in stored query texts. Every read runs on its own short-lived query on the
// alias "Data_Base" and keeps no state. Company codes go in as doubles; date-times are day
// numbers (days since 1899-12-30, the time of day as the fraction).

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace platform::db {
class Query;
}

// Name of a company in upper case (ASCII letters only); "<Todas>" for 0 or less, without any
// database access; empty when no company has the code.
QString GetNomeEmpresa(double codigo_empresa);

// Logo picture of the session's current company, owned by the caller; nothing when there is no
// row, no picture, a picture that is not a bitmap, or any error. Never fails.
std::optional<QImage> GetLogotipoEmpresa();

// The session's database user name.
QString GetUsuario();

// Column `campo` of the first row of `tabela` whose `campo_chave` equals `valor_chave` (bound as
// text), with an optional extra `condicao`; Null when there is none. The table, column, key
// column and condition texts are program text and go into the statement as written.
QVariant GetValorCampo(const QString& tabela, const QString& campo, const QString& campo_chave,
                       const QVariant& valor_chave, const QString& condicao = QString());

// The session's current company (a 32-bit integer in the variant).
QVariant GetEmpresa();

// The database server's clock as a day number.
double GetDataServidor();

// Every occurrence of `busca` replaced by `substituto`, left to right, never rescanning
// replaced text; exact case; an empty `busca` leaves the text as it is.
QString SubstituiTexto(const QString& texto, const QString& busca, const QString& substituto);

// Switches the blocks named in `blocos` on (`ativar`) or off in the query's SQL text:
//   on:  /*N(I)*/ body /*N(F)*/         off: /*N(R) body with doubled colons N(R)*/
// Every block of a name is switched; names whose markers are missing are skipped. The text is
// always set again, which closes the query and rebuilds its parameters.
void AtivaBlocosSQL(platform::db::Query& query, const QStringList& blocos, bool ativar);

// A key value as text with the module's default format settings: whole numbers without a
// decimal part, other numbers with the locale's decimal separator, Null as the empty text.
QString VarToStr(const QVariant& value);
