#pragma once
// The floor of the pallet list's benchmarks: the general pallet list written the plain way, with
// no code of the project. The rows come from one hand-written SQLite statement read into plain
// structs (numbers as integers, weights as whole cents, dates as day numbers, texts converted
// once); the pages are drawn with plain QPainter calls, the layout's measures hard-wired, the
// page breaks, sums and texts computed inline. It draws the same pages as the module's report
// (the same text at the same places, the same lines, frame, check box and logo), so the batch and
// the floor give the same `pdftotext` text page for page.
//
//   PlainRequest request{'F', /*allocatedOnly=*/false, /*company=*/1};
//   std::vector<PlainRow> rows = readPlainRows(db, request, PlainForm::LotsFirst);
//   PlainPages pages(rows, request, readPlainHeader(db, request, "BENCH"),
//   QDateTime::currentDateTime()); pages.draw(0, painter);   // a painter on a device of any
//   resolution
//
// The statement forms (PlainForm) are the ones tried for the floor; the benchmarks time them all
// and keep the fastest.

#include <sqlite3.h>

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace plain_pallets {

// The request the benchmarks run: option D (a row per pallet and dates) or F (a row per pallet,
// its validity range), every address or the allocated ones, one company; no other filter.
struct PlainRequest {
    char option = 'F';
    bool allocatedOnly = false;
    int company = 1;
};

// The statement forms tried for the rows.
enum class PlainForm {
    JoinThenGroup,  // every lot joined to its pallet, product, address and chamber, then grouped
    LotsFirst,      // the lots grouped per pallet (and dates) first, the small result joined
};

inline const char* formName(PlainForm form) {
    return form == PlainForm::JoinThenGroup ? "join-then-group" : "lots-first";
}

struct PlainRow {
    bool hasChamber = false;
    int64_t chamber = 0;
    QString chamberName;
    int64_t pallet = 0;
    QString address;
    int64_t product = 0;
    QString description;
    int64_t quantity = 0;
    int64_t grossCents = 0;  // ROUND(SUM(PESO), 2) + ROUND(SUM(TARA_TOTAL), 2), exact
    double firstDay = NAN;   // production day (D) or first validity day (F); NaN: none
    double lastDay = NAN;    // validity day (D) or last validity day (F)
    char status = 0;         // PALLET.SITUACAO
};

// The statement of `form` for `request`; ?1 is the company.
inline std::string plainStatement(const PlainRequest& request, PlainForm form) {
    const bool d = request.option == 'D';
    const std::string allocated =
        request.allocatedOnly ? " AND pa.ID_ENDERECO_ALMOXARIFADO IS NOT NULL" : "";
    const std::string joins =
        " JOIN PRODUTO p ON p.SEQUENCIAL_PRODUTO = pa.SEQUENCIAL_PRODUTO"
        " LEFT JOIN ENDERECO_ALMOXARIFADO e"
        " ON e.ID_ENDERECO_ALMOXARIFADO = pa.ID_ENDERECO_ALMOXARIFADO"
        " LEFT JOIN CAMARA ca ON ca.ID_CAMARA = e.ID_CAMARA"
        " LEFT JOIN ALMOXARIFADO a ON a.CODIGO_ALMOXARIFADO = e.CODIGO_ALMOXARIFADO";
    const std::string pallet =
        "SELECT ca.CODIGO_CAMARA, COALESCE(ca.DESCRICAO, 'NÃO ENDEREÇADAS'), pa.ID_PALLET,"
        " COALESCE(e.DESCRICAO, 'NÃO ENDEREÇADAS') ENDERECO, p.CODIGO_PRODUTO, p.DESCRICAO, ";
    // Oracle's order puts the rows without chamber last; the pallet and its dates order the rows
    // of one address as the module's statement returns them.
    const std::string order = std::string(
                                  " ORDER BY ca.CODIGO_CAMARA IS NULL, ca.CODIGO_CAMARA,"
                                  " ENDERECO, pa.ID_PALLET") +
                              (d ? ", 10, 11" : "");
    if (form == PlainForm::JoinThenGroup) {
        return pallet + "COUNT(l.QUANTIDADE), SUM(l.PESO), SUM(l.TARA_TOTAL), " +
               (d ? "l.DATA_PRODUCAO, l.DATA_VALIDADE"
                  : "MIN(l.DATA_VALIDADE), MAX(l.DATA_VALIDADE)") +
               ", pa.SITUACAO FROM PALLET pa JOIN LOTE_ENTRADA l ON l.ID_PALLET = pa.ID_PALLET" +
               joins +
               " WHERE COALESCE(a.CODIGO_EMPRESA, ?1) = ?1 AND l.EXPEDIDO = 0 AND"
               " l.CANCELADO = 0" +
               allocated + " GROUP BY pa.ID_PALLET" +
               (d ? ", l.DATA_PRODUCAO, l.DATA_VALIDADE" : "") + order;
    }
    const std::string lots =
        std::string(
            "WITH l AS (SELECT ID_PALLET, COUNT(QUANTIDADE) N, SUM(PESO) PESO,"
            " SUM(TARA_TOTAL) TARA, ") +
        (d ? "DATA_PRODUCAO D1, DATA_VALIDADE D2"
           : "MIN(DATA_VALIDADE) D1, MAX(DATA_VALIDADE) D2") +
        " FROM LOTE_ENTRADA WHERE EXPEDIDO = 0 AND CANCELADO = 0 GROUP BY ID_PALLET" +
        (d ? ", DATA_PRODUCAO, DATA_VALIDADE" : "") + ") ";
    return lots + pallet +
           "l.N, l.PESO, l.TARA, l.D1, l.D2, pa.SITUACAO FROM l JOIN PALLET pa ON pa.ID_PALLET ="
           " l.ID_PALLET" +
           joins + " WHERE COALESCE(a.CODIGO_EMPRESA, ?1) = ?1" + allocated + order;
}

// ROUND(x, 2) of a sum of values of three decimals, exactly: the sum in thousandths, rounded
// half away from zero to hundredths.
inline int64_t centsOfSum(double sum) {
    const int64_t thousandths = std::llround(sum * 1000.0);
    return thousandths >= 0 ? (thousandths + 5) / 10 : -((-thousandths + 5) / 10);
}

inline std::vector<PlainRow> readPlainRows(sqlite3* db, const PlainRequest& request,
                                           PlainForm form) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, plainStatement(request, form).c_str(), -1, &st, nullptr) !=
        SQLITE_OK)
        throw std::runtime_error(std::string("plain statement: ") + sqlite3_errmsg(db));
    sqlite3_bind_int(st, 1, request.company);
    auto text = [st](int col) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                                 sqlite3_column_bytes(st, col));
    };
    auto day = [st](int col) {
        return sqlite3_column_type(st, col) == SQLITE_NULL ? NAN : sqlite3_column_double(st, col);
    };
    std::vector<PlainRow> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        PlainRow r;
        r.hasChamber = sqlite3_column_type(st, 0) != SQLITE_NULL;
        r.chamber = sqlite3_column_int64(st, 0);
        // A chamber's name repeats on each of its rows: shared, not converted again.
        r.chamberName = !rows.empty() && rows.back().hasChamber == r.hasChamber &&
                                rows.back().chamber == r.chamber
                            ? rows.back().chamberName
                            : text(1);
        r.pallet = sqlite3_column_int64(st, 2);
        r.address = text(3);
        r.product = sqlite3_column_int64(st, 4);
        r.description = text(5);
        r.quantity = sqlite3_column_int64(st, 6);
        r.grossCents =
            centsOfSum(sqlite3_column_double(st, 7)) + centsOfSum(sqlite3_column_double(st, 8));
        r.firstDay = day(9);
        r.lastDay = day(10);
        const unsigned char* status = sqlite3_column_text(st, 11);
        r.status = status ? static_cast<char>(status[0]) : 0;
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(st);
    return rows;
}

// What the page header and footer show besides the rows.
struct PlainHeader {
    QString company;  // "( 1) NAME" as the company list shows it
    QImage logo;
    QString user;
};

inline PlainHeader readPlainHeader(sqlite3* db, const PlainRequest& request, const QString& user) {
    PlainHeader h;
    h.user = user;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT RAZAO_SOCIAL, LOGOTIPO FROM EMPRESA WHERE CODIGO_EMPRESA = ?1",
                       -1, &st, nullptr);
    sqlite3_bind_int(st, 1, request.company);
    if (sqlite3_step(st) == SQLITE_ROW) {
        char code[16];
        std::snprintf(code, sizeof code, "( %02d) ", request.company);
        h.company = QString::fromLatin1(code) +
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (sqlite3_column_type(st, 1) == SQLITE_BLOB)
            h.logo.loadFromData(static_cast<const uchar*>(sqlite3_column_blob(st, 1)),
                                sqlite3_column_bytes(st, 1), "BMP");
    }
    sqlite3_finalize(st);
    return h;
}

// "#,0" of a whole number with ',' grouping; negatives with a minus.
inline QString groupedInteger(int64_t value) {
    char digits[32];
    const int n = std::snprintf(digits, sizeof digits, "%lld",
                                static_cast<long long>(value < 0 ? -value : value));
    char out[48];
    int o = 0;
    if (value < 0) out[o++] = '-';
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out[o++] = ',';
        out[o++] = digits[i];
    }
    return QString::fromLatin1(out, o);
}

// "#,0.00;(#,0.00)" of whole cents.
inline QString weightText(int64_t cents) {
    const int64_t magnitude = cents < 0 ? -cents : cents;
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%02lld", static_cast<long long>(magnitude % 100));
    const QString text = groupedInteger(magnitude / 100) + QLatin1String(fraction);
    return cents < 0 ? u'(' + text + u')' : text;
}

// dd/mm/yyyy of a day number (days since 30/12/1899), its time of day rounded to the second.
inline QString dayText(double dayNumber) {
    if (std::isnan(dayNumber)) return {};
    // H. Hinnant's civil_from_days, on days since 01/01/1970.
    int64_t z = static_cast<int64_t>(std::floor(dayNumber + 0.5 / 86400.0)) - 25569 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char out[16];
    const int n = std::snprintf(out, sizeof out, "%02d/%02d/%04lld", day, month,
                                static_cast<long long>(year));
    return QString::fromLatin1(out, n);
}

inline QString statusText(char status) {
    static const QString complete = QStringLiteral("COMPLETO"),
                         incomplete = QStringLiteral("INCOMPLETO"), open = QStringLiteral("ABERTO");
    switch (status) {
        case 'C':
            return complete;
        case 'I':
            return incomplete;
        case 'A':
            return open;
        default:
            return {};
    }
}

// The pages of the list: counted on construction, each drawn on demand.
class PlainPages {
  public:
    PlainPages(const std::vector<PlainRow>& rows, const PlainRequest& request, PlainHeader header,
               const QDateTime& printed)
        : rows_(rows),
          request_(request),
          header_(std::move(header)),
          printed_(printed.toString(QStringLiteral("d/MM/yyyy h:mm"))) {
        regular_.setFamily(QStringLiteral("Liberation Sans"));
        regular_.setPixelSize(133);  // 8 points at 1200 dpi, as Qt rounds them
        regular_.setHintingPreference(QFont::PreferNoHinting);
        italic_ = regular_;
        italic_.setItalic(true);
        bold_ = regular_;
        bold_.setBold(true);
        title_ = bold_;
        title_.setPixelSize(267);
        Cursor c{0, rows_.empty() ? Phase::End : Phase::GroupHeader};
        Sums sums;
        while (c.phase != Phase::End) {
            starts_.push_back({c, sums});
            fill(c, sums, nullptr, 0);
        }
        if (starts_.empty()) starts_.push_back({c, sums});
    }

    int count() const { return static_cast<int>(starts_.size()); }

    // Draws page `index` with `painter`, from the paper's top left corner.
    void draw(int index, QPainter& painter) {
        Cursor c = starts_[index].cursor;
        Sums sums = starts_[index].sums;
        const double toDevice = painter.device()->logicalDpiX() / 1200.0;
        painter.save();
        painter.scale(toDevice, toDevice);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        currentFont_ = nullptr;
        fill(c, sums, &painter, index);
        painter.restore();
    }

  private:
    enum class Phase { GroupHeader, Detail, GroupFooter, End };
    struct Cursor {
        int row;
        Phase phase;
    };
    struct Sums {
        int64_t chamberQuantity = 0, chamberCents = 0, quantity = 0, cents = 0;
    };
    struct Start {
        Cursor cursor;
        Sums sums;
    };

    // Millimetres.
    static constexpr double kTop = 6.35, kBottom = 297.0 - 6.35, kLeft = 6.35, kHeader = 56.356,
                            kGroupHeader = 7.673, kDetail = 4.233, kGroupFooter = 4.498,
                            kSummary = 6.085, kFooter = 4.763, kLine = 3.704, kEpsilon = 1e-6;
    static constexpr double kPixelsPerMm = 1200 / 25.4;

    bool sameChamber(int a, int b) const {
        return rows_[a].hasChamber == rows_[b].hasChamber &&
               (!rows_[a].hasChamber || rows_[a].chamber == rows_[b].chamber);
    }
    bool lastOfChamber(int row) const {
        return row + 1 >= static_cast<int>(rows_.size()) || !sameChamber(row, row + 1);
    }
    Cursor next(Cursor c) const {
        switch (c.phase) {
            case Phase::GroupHeader:
                return {c.row, Phase::Detail};
            case Phase::Detail:
                return lastOfChamber(c.row) ? Cursor{c.row, Phase::GroupFooter}
                                            : Cursor{c.row + 1, Phase::Detail};
            case Phase::GroupFooter:
                return c.row + 1 < static_cast<int>(rows_.size())
                           ? Cursor{c.row + 1, Phase::GroupHeader}
                           : Cursor{c.row + 1, Phase::End};
            default:
                return c;
        }
    }
    static double height(Phase phase) {
        return phase == Phase::GroupHeader ? kGroupHeader
               : phase == Phase::Detail    ? kDetail
                                           : kGroupFooter;
    }

    // One page from `c`, as the report breaks it: a chamber kept together unless it starts at
    // the top of a page; the page summary under the last band; the footer at the bottom margin.
    void fill(Cursor& c, Sums& sums, QPainter* p, int pageIndex) {
        painter_ = p;
        const double limit = kBottom - kFooter - kSummary;
        if (c.phase == Phase::End) return;  // no rows: one blank page
        if (p) pageHeader();
        double y = kTop + kHeader;
        bool placedAny = false, atTop = true;
        while (c.phase != Phase::End) {
            if (!atTop && c.phase == Phase::GroupHeader) {
                const double rest = limit - y;
                double total = 0;
                for (Cursor g = c; g.phase != Phase::End; g = next(g)) {
                    total += height(g.phase);
                    if (total > rest + kEpsilon || g.phase == Phase::GroupFooter) break;
                }
                if (total > rest + kEpsilon) break;
            }
            const double h = height(c.phase);
            if (placedAny && y + h > limit + kEpsilon) break;
            const PlainRow& r = rows_[c.row];
            if (c.phase == Phase::GroupHeader) {
                sums.chamberQuantity = sums.chamberCents = 0;
                if (p) {
                    text(bold_, 1.058, y + 2.381, 11.907, Qt::AlignLeft, QStringLiteral("Câmara:"));
                    text(bold_, 14.770, y + 2.646, 71.980, Qt::AlignLeft, r.chamberName);
                }
            } else if (c.phase == Phase::Detail) {
                sums.chamberQuantity += r.quantity;
                sums.chamberCents += r.grossCents;
                sums.quantity += r.quantity;
                sums.cents += r.grossCents;
                if (p) detail(r, y);
            } else if (p) {
                line(110.067, y, 33.869);
                text(bold_, 109.265, y + 1.058, 17.198, Qt::AlignRight,
                     groupedInteger(sums.chamberQuantity));
                text(bold_, 125.435, y + 1.058, 17.198, Qt::AlignRight,
                     weightText(sums.chamberCents));
            }
            y += h;
            placedAny = true;
            atTop = atTop && c.phase == Phase::GroupHeader;
            c = next(c);
        }
        if (p) pageFooter(std::min(y, limit), sums, pageIndex);
    }

    void detail(const PlainRow& r, double y) {
        const double top = y + 0.529;
        text(regular_, 1.060, top, 18.793, Qt::AlignLeft, QString::number(r.pallet));
        text(regular_, 20.890, top, 29.389, Qt::AlignLeft, r.address);
        text(regular_, 51.601, top, 12.695, Qt::AlignLeft, QString::number(r.product));
        text(regular_, 65.619, top, 48.682, Qt::AlignLeft, r.description);
        text(regular_, 115.086, top, 11.377, Qt::AlignRight, groupedInteger(r.quantity));
        text(regular_, 128.868, top, 13.765, Qt::AlignRight, weightText(r.grossCents));
        text(regular_, 144.742, top, 15.087, Qt::AlignRight, dayText(r.firstDay));
        text(regular_, 161.407, top, 15.081, Qt::AlignRight, dayText(r.lastDay));
        text(regular_, 178.598, top, 18.517, Qt::AlignLeft, statusText(r.status));
    }

    void pageHeader() {
        const double y = kTop;
        if (!header_.logo.isNull())
            painter_->drawImage(mm(1.058, y + 0.529, 47.889, 16.139), header_.logo);
        text(title_, 110.066, y + 10.058, 85.990, Qt::AlignRight,
             QStringLiteral("Relação Geral de Pallets"));
        line(0, y + 17.727, 197.3);
        const QString all = QStringLiteral("<Todas>"), every = QStringLiteral("<Todos>");
        const struct {
            const char* caption;
            double left, top, width, valueLeft, valueTop;
            QString value;
        } summary[] = {
            {"Empresa:", 12.960, 20.109, 12.435, 26.979, 20.100, header_.company},
            {"Situação:", 137.579, 20.109, 12.170, 151.337, 20.109, QStringLiteral("TODOS")},
            {"Data Produção:", 5.287, 24.078, 20.108, 26.983, 24.078, all},
            {"Rua:", 143.664, 24.078, 6.085, 151.337, 24.078, all},
            {"Data Validade:", 6.345, 28.047, 19.050, 26.983, 28.050, all},
            {"Estante:", 139.166, 28.047, 10.583, 151.337, 28.047, all},
            {"Produto:", 14.547, 32.015, 10.848, 26.983, 32.015, every},
            {"Nível:", 142.341, 32.015, 7.408, 151.337, 32.015, every},
            {"Câmara:", 14.283, 36.249, 11.112, 26.979, 36.252, all},
            {"Opção:", 140.229, 36.248, 9.525, 151.342, 36.248,
             request_.option == 'D' ? QStringLiteral("por Data de Produção e Validade")
                                    : QStringLiteral("por Faixa de Validade")},
            {"Listar Endereços:", 126.736, 40.481, 23.018, 151.342, 40.481,
             request_.allocatedOnly ? QStringLiteral("Alocados") : every},
        };
        for (const auto& s : summary) {
            text(italic_, s.left, y + s.top, s.width, Qt::AlignRight, QString::fromUtf8(s.caption));
            text(italic_, s.valueLeft, y + s.valueTop, 62.971, Qt::AlignLeft, s.value);
        }
        // The check box of "active labels only", ticked.
        pen();
        painter_->setBrush(Qt::NoBrush);
        const QRectF box = mm(26.738, y + 40.481 + (5.025 - 4.0) / 2, 4.0, 4.0);
        painter_->drawRect(box);
        const QPointF tick[] = {
            box.topLeft() + QPointF(box.width() * 0.2, box.height() * 0.5),
            box.topLeft() + QPointF(box.width() * 0.42, box.height() * 0.75),
            box.topLeft() + QPointF(box.width() * 0.8, box.height() * 0.25),
        };
        painter_->drawPolyline(tick, 3);
        text(italic_, 31.485, y + 41.010, 39.423, Qt::AlignLeft,
             QStringLiteral("Listar apenas Etiquetas Ativas"));
        const bool range = request_.option == 'F';
        if (range) {
            painter_->drawRect(mm(143.685, y + 44.995, 33.340, 10.579));
            text(regular_, 154.782, y + 45.784, 11.112, Qt::AlignHCenter,
                 QStringLiteral("Validade"));
        }
        line(0, y + 50.041, 197.644);
        const struct {
            QString caption;
            double left, top, width;
            Qt::Alignment alignment;
        } headings[] = {
            {QStringLiteral("Pallet"), 1.058, 51.079, 6.615, Qt::AlignLeft},
            {QStringLiteral("Endereço"), 20.890, 51.099, 18.531, Qt::AlignLeft},
            {QStringLiteral("Produto"), 51.601, 51.099, 9.789, Qt::AlignLeft},
            {QStringLiteral("Descrição"), 65.619, 51.099, 12.965, Qt::AlignLeft},
            {QStringLiteral("Quantidade"), 110.056, 51.099, 16.407, Qt::AlignRight},
            {QStringLiteral("Peso"), 132.043, 51.099, 10.590, Qt::AlignRight},
            {range ? QStringLiteral("Inicial") : QStringLiteral("Produção"), 145.272, 51.099,
             13.495, Qt::AlignLeft},
            {range ? QStringLiteral("Final") : QStringLiteral("Validade"), 162.202, 51.099, 11.112,
             Qt::AlignLeft},
            {QStringLiteral("Status"), 178.598, 51.099, 8.202, Qt::AlignLeft},
        };
        for (const auto& h : headings)
            text(regular_, h.left, y + h.top, h.width, h.alignment, h.caption);
        line(0, y + 55.308, 197.644);
    }

    void pageFooter(double summaryTop, const Sums& sums, int pageIndex) {
        line(0, summaryTop + 0.529, 197.3);
        text(bold_, 1.058, summaryTop + 1.323, 9.790, Qt::AlignLeft, QStringLiteral("TOTAL"));
        text(bold_, 109.265, summaryTop + 1.323, 17.198, Qt::AlignRight,
             groupedInteger(sums.quantity));
        text(bold_, 125.435, summaryTop + 1.323, 17.198, Qt::AlignRight, weightText(sums.cents));
        line(0, summaryTop + 5.296, 197.3);
        const double y = kBottom - kFooter;
        line(0, y, 197.380);
        text(regular_, 1.058, y + 1.058, 27.517, Qt::AlignLeft,
             QStringLiteral("QUELMORA Software"));
        text(regular_, 74.920, y + 1.058, 16.933, Qt::AlignLeft,
             QStringLiteral("Usuário: ") + header_.user);
        text(regular_, 150.553, y + 0.794, 22.225, Qt::AlignLeft, printed_);
        text(regular_, 182.565, y + 0.794, 10.848, Qt::AlignLeft,
             QStringLiteral("Page %1 of %2").arg(pageIndex + 1).arg(count()));
    }

    // A box in reference pixels (1200 dpi) from millimetres of the printable area.
    static QRectF mm(double x, double y, double w, double h) {
        return QRectF((kLeft + x) * kPixelsPerMm, y * kPixelsPerMm, w * kPixelsPerMm,
                      h * kPixelsPerMm);
    }
    void text(const QFont& font, double x, double y, double w, Qt::Alignment alignment,
              const QString& s) {
        if (s.isEmpty()) return;
        if (&font != currentFont_) painter_->setFont(font);
        currentFont_ = &font;
        painter_->setPen(Qt::black);
        painter_->drawText(mm(x, y, w, kLine),
                           int(alignment) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                           s);
    }
    void pen() {
        QPen pen(Qt::black);
        pen.setWidthF(0.75 * 1200 / 72.0);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter_->setPen(pen);
    }
    void line(double x, double y, double w) {
        pen();
        const QRectF r = mm(x, y, w, 0);
        painter_->drawLine(r.topLeft(), r.topRight());
    }

    const std::vector<PlainRow>& rows_;
    PlainRequest request_;
    PlainHeader header_;
    QString printed_;
    QFont regular_, italic_, bold_, title_;
    std::vector<Start> starts_;
    QPainter* painter_ = nullptr;
    const QFont* currentFont_ = nullptr;
};

}  // namespace plain_pallets
