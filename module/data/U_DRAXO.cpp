/*
 * Runs small database reads and switches optional blocks in query texts. A read builds a Query on
 * the shared alias, sets its text, binds any parameters and only then opens it. Exceptions pass to
 * the caller, except in GetLogotipoEmpresa(), where a failure looks the same as having no logo.
 * VarToStr() prepares the key for GetValorCampo(), and AtivaBlocosSQL() does its rewriting through
 * SubstituiTexto().
 */
#include "module/data/U_DRAXO.h"

#include <QLocale>
#include <cmath>

#include "module/data/DataBaseAlias.h"
#include "platform/db/query.h"

namespace {

platform::db::Query& prepared(platform::db::Query& q, const QStringList& lines) {
    q.setSql(lines);
    return q;
}

// Letters beyond a to z stay as they are, where QString::toUpper() would change them too: "são"
// becomes "SãO".
QString asciiUpper(QString s) {
    for (QChar& c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    return s;
}

}  // namespace

QString VarToStr(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return QString("");
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            double d = value.toDouble();
            // Whole numbers below 1e15 are exact in a double and fit a qint64, so 12.0 gives "12"
            // without an exponent. The limit also keeps infinity away from the cast. Other values
            // go on to the next line, where 12.5 becomes "12,5" under a Brazilian default locale.
            if (d == std::floor(d) && std::fabs(d) < 1e15)
                return QString::number(static_cast<qint64>(d));
            return QString::number(d, 'g', 15).replace('.', QLocale().decimalPoint());
        }
        default:
            return value.toString();
    }
}

QString GetNomeEmpresa(double codigo_empresa) {
    if (codigo_empresa <= 0) return QStringLiteral("<Todas>");
    platform::db::Query q{module::kDataBaseAlias};
    prepared(q, {"select RAZAO_SOCIAL NOME from DRAXO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"});
    q.paramByName("empresa").setAsFloat(codigo_empresa);
    q.open();
    return asciiUpper(q.fieldByName("NOME").asString());
}

std::optional<QImage> GetLogotipoEmpresa() {
    try {
        platform::db::Query q{module::kDataBaseAlias};
        prepared(q, {"SELECT LOGOTIPO FROM DRAXO_FIS.EMPRESA",
                     " WHERE CODIGO_EMPRESA = DRAXO.PKG_DRAXO.GET_EMPRESA"});
        q.open();
        if (q.isEmpty() || q.fieldByName("LOGOTIPO").isNull()) return std::nullopt;
        QImage image;
        if (!image.loadFromData(q.fieldByName("LOGOTIPO").asBytes(), "BMP")) return std::nullopt;
        return image;
    } catch (...) {
        // A logo that cannot be had leaves the report without one; nobody is told.
        return std::nullopt;
    }
}

QString GetUsuario() {
    platform::db::Query q{module::kDataBaseAlias};
    prepared(q, {"select user \"USER\" from dual"});
    q.open();
    return q.fieldByName("USER").asString();
}

QVariant GetValorCampo(const QString& tabela, const QString& campo, const QString& campo_chave,
                       const QVariant& valor_chave, const QString& condicao) {
    platform::db::Query q{module::kDataBaseAlias};
    QStringList lines{"SELECT " + campo + " FROM " + tabela + " WHERE " + campo_chave + " = :1"};
    // AND binds tighter than OR, so without the parentheses an OR inside condicao would let in
    // rows with another key.
    if (!condicao.isEmpty()) lines << "AND (" + condicao + ")";
    q.setSql(lines);
    q.paramByName("1").setAsString(VarToStr(valor_chave));
    q.open();
    if (q.isEmpty()) return QVariant();
    return q.field(0).value();
}

QVariant GetEmpresa() {
    platform::db::Query q{module::kDataBaseAlias};
    prepared(q, {"select DRAXO.PKG_DRAXO.Get_Empresa EMPRESA from dual"});
    q.open();
    return QVariant(static_cast<qint32>(q.fieldByName("EMPRESA").asInteger()));
}

double GetDataServidor() {
    platform::db::Query q{module::kDataBaseAlias};
    prepared(q, {"SELECT SYSDATE \"Data\" FROM DUAL"});
    q.open();
    return q.fieldByName("Data").asDayNumber();
}

QString SubstituiTexto(const QString& texto, const QString& busca, const QString& substituto) {
    // An empty search text would be found at every position without moving `from`, and the loop
    // would never end.
    if (busca.isEmpty()) return texto;
    QString out;
    qsizetype from = 0;
    for (;;) {
        qsizetype at = texto.indexOf(busca, from, Qt::CaseSensitive);
        if (at < 0) break;
        out += texto.mid(from, at - from) + substituto;
        // The search goes on in the source text and never in `out`, so replacing ":" by "::" does
        // not meet its own colons again.
        from = at + busca.size();
    }
    return out + texto.mid(from);
}

void AtivaBlocosSQL(platform::db::Query& query, const QStringList& blocos, bool ativar) {
    QString text = query.sqlText();
    for (const QString& n : blocos) {
        const QString onOpen = "/*" + n + "(I)*/", onClose = "/*" + n + "(F)*/";
        const QString offOpen = "/*" + n + "(R)", offClose = n + "(R)*/";
        const QString& seekOpen = ativar ? offOpen : onOpen;
        const QString& seekClose = ativar ? offClose : onClose;
        const QString& newOpen = ativar ? onOpen : offOpen;
        const QString& newClose = ativar ? onClose : offClose;
        // Each pass takes the first opening and the first closing marker and rewrites both, so
        // that pair is not found again and the loop ends when either kind runs out.
        for (;;) {
            qsizetype open = text.indexOf(seekOpen);
            qsizetype close = text.indexOf(seekClose);
            if (open < 0 || close < 0) break;
            qsizetype end = close + seekClose.size();
            if (end <= open) break;  // a closing marker before its opening one: left alone
            QString block = text.mid(open, end - open);
            block = SubstituiTexto(block, seekOpen, newOpen);
            block = SubstituiTexto(block, seekClose, newClose);
            block = ativar ? SubstituiTexto(block, "::", ":") : SubstituiTexto(block, ":", "::");
            text = text.left(open) + block + text.mid(end);
        }
    }
    // The text goes back as the lines it was read as; the joining CR LF of the last line is
    // not a line of its own.
    if (text.endsWith("\r\n")) text.chop(2);
    QStringList lines = text.split("\r\n");
    query.setSql(lines);
}
