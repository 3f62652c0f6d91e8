#pragma once
// Reading back what the xlsx writer wrote: worksheet names, cells and shared texts, through
// unzip (the tests that use them skip when it is not installed).

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace moduletest {

// The text of one member of an xlsx (zip) file; empty when unzip is not there.
inline QString membro(const QString& arquivo, const QString& nome) {
    QProcess unzip;
    unzip.start("unzip", {"-p", arquivo, nome});
    if (!unzip.waitForFinished() || unzip.exitCode() != 0) return {};
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

inline QStringList planilhas(const QString& arquivo) {
    QStringList nomes;
    static const QRegularExpression sheet("<sheet name=\"([^\"]*)\"");
    for (auto it = sheet.globalMatch(membro(arquivo, "xl/workbook.xml")); it.hasNext();)
        nomes << it.next().captured(1);
    return nomes;
}

// The cells of worksheet `n` as "A1=s:0" (shared string 0), "B2=n:12" (number) and so on.
inline QStringList celulas(const QString& arquivo, int n) {
    QStringList out;
    static const QRegularExpression cell("<c r=\"([A-Z]+\\d+)\"([^>]*)>(?:<v>([^<]*)</v>)?");
    const QString xml = membro(arquivo, QString("xl/worksheets/sheet%1.xml").arg(n));
    for (auto it = cell.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        const bool texto = m.captured(2).contains("t=\"s\"");
        out << m.captured(1) + "=" + (texto ? "s:" : "n:") + m.captured(3);
    }
    return out;
}

inline QStringList textosCompartilhados(const QString& arquivo) {
    QStringList out;
    static const QRegularExpression t("<t[^>]*>([^<]*)</t>");
    for (auto it = t.globalMatch(membro(arquivo, "xl/sharedStrings.xml")); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

inline bool temUnzip() {
    QProcess p;
    p.start("unzip", {"-v"});
    return p.waitForFinished() && p.exitCode() == 0;
}

}  // namespace moduletest
