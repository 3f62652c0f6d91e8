/*
 * Lays out a list of rows grouped by the value of column 0 and paints it with direct QPainter
 * calls at fixed millimetre positions. One walk over the rows drives everything: y_ is the top of
 * the current band, and a band that would pass limit() closes the page and opens the next. The
 * walk has to run twice on the same rows, first with a null painter and then with a real one,
 * because the footer prints the page count left by the previous run. Drawing is skipped without a
 * painter while y_ and page_ still advance, so both runs break pages alike.
 */
#pragma once
// The floor of the PDF benchmarks: the pallet list's pages drawn straight with QPainter on a
// QPdfWriter, the layout's measures hard-wired, the values formatted by the same functions, the
// same page breaks (chamber groups kept together). Rows in the order of pallet_like_report.h.

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include "pallet_like_report.h"
#include "platform/report/display_format.h"
#include "platform/report/text_metrics.h"

namespace bench_report {

// The floor: the same content drawn by hand, with the layout's measures hard-wired and the
// values formatted by the same functions.
class StraightPallets {
  public:
    // The rows are kept by reference and must outlive this object. The writer's resolution is read
    // once here, as pixels per millimetre, so it has to be set beforehand.
    StraightPallets(const MemoryPipeline& rows, QPdfWriter& writer)
        : rows_(rows), scale_(writer.resolution() / 25.4), image_(logo()) {
        installFontSubstitutions();
        regular_ = QFont("Arial");
        // Qt resolves point sizes against the painter's device while positions use scale_, so the
        // two agree only on a device with the writer's resolution.
        regular_.setPointSizeF(8);
        italic_ = regular_;
        italic_.setItalic(true);
        bold_ = regular_;
        bold_.setBold(true);
        title_ = bold_;
        title_.setPointSizeF(16);
    }

    // One pass without a painter counts the pages; the second draws them.
    void run(QPainter* painter, QPdfWriter* writer) {
        painter_ = painter;
        // Forces the first text() of this run to set its font, since a new painter knows nothing
        // of the last one used.
        currentFont_ = nullptr;
        page_ = 0;
        runningQty_ = runningWeight_ = 0;
        double chamberQty = 0, chamberWeight = 0;
        startPage();
        for (int row = 0; row < rows_.rowCount(); ++row) {
            // Only neighbouring rows are compared, so the rows must arrive sorted by chamber; a
            // chamber that comes back later would form a second group.
            const bool starts = row == 0 || rows_.value(row, 0) != rows_.value(row - 1, 0);
            if (starts) {
                int end = row;
                while (end < rows_.rowCount() && rows_.value(end, 0) == rows_.value(row, 0)) ++end;
                // Three rows need 7.673 + 3 * 4.233 + 4.498 = 24.870 mm.
                const double groupHeight = kGroupHeader + (end - row) * kDetail + kGroupFooter;
                // Kept together: a group that does not fit in the rest of the page starts on
                // the next one, unless it already starts at the top of one.
                if (y_ > bodyTop() && y_ + groupHeight > limit()) newPage(writer);
                // Cleared per group and not per page, so a group split over pages still gets its
                // full subtotal.
                chamberQty = chamberWeight = 0;
                if (y_ + kGroupHeader > limit()) newPage(writer);
                text(bold_, 1.058, 2.381, 11.907, Qt::AlignLeft, QStringLiteral("Chamber:"));
                text(bold_, 14.770, 2.646, 71.980, Qt::AlignLeft, rows_.value(row, 1).toString());
                y_ += kGroupHeader;
            }
            // Breaks inside a group happen only when it is taller than a page body of 217.096 mm,
            // that is from 49 rows up. The chamber caption is not repeated on the next page.
            if (y_ + kDetail > limit()) newPage(writer);
            const double qty = rows_.value(row, 6).toDouble();
            const double weight = rows_.value(row, 7).toDouble();
            chamberQty += qty;
            chamberWeight += weight;
            // Added after the possible page break, because newPage() prints these sums and must
            // not count a row that lands on the next page. They are not reset between pages, so
            // each TOTAL is cumulative and the last one covers the whole list.
            runningQty_ += qty;
            runningWeight_ += weight;
            text(regular_, 1.060, 0.529, 18.793, Qt::AlignLeft,
                 QString::number(rows_.value(row, 2).toInt()));
            text(regular_, 20.890, 0.529, 29.389, Qt::AlignLeft, rows_.value(row, 3).toString());
            text(regular_, 51.601, 0.529, 12.695, Qt::AlignLeft,
                 QString::number(rows_.value(row, 4).toInt()));
            text(regular_, 65.619, 0.529, 48.682, Qt::AlignLeft, rows_.value(row, 5).toString());
            text(regular_, 115.086, 0.529, 11.377, Qt::AlignRight,
                 formatFloat(qty, u"#,0;-#,0", separators_));
            text(regular_, 128.868, 0.529, 13.765, Qt::AlignRight,
                 formatFloat(weight, u"#,0.00;(#,0.00)", separators_));
            text(regular_, 144.742, 0.529, 15.087, Qt::AlignRight,
                 formatDateTime(rows_.value(row, 8).toDateTime(), u"dd/mm/yyyy"));
            text(regular_, 161.407, 0.529, 15.081, Qt::AlignRight,
                 formatDateTime(rows_.value(row, 9).toDateTime(), u"dd/mm/yyyy"));
            text(regular_, 178.598, 0.529, 18.517, Qt::AlignLeft, rows_.value(row, 10).toString());
            y_ += kDetail;
            const bool ends =
                row + 1 == rows_.rowCount() || rows_.value(row, 0) != rows_.value(row + 1, 0);
            if (ends) {
                // A group of 49 rows starting at the top fills its page with details, and its
                // subtotal moves alone to the next one.
                if (y_ + kGroupFooter > limit()) newPage(writer);
                line(110.067, 0, 33.869);
                text(bold_, 109.265, 1.058, 17.198, Qt::AlignRight,
                     formatFloat(chamberQty, u"#,0;-#,0", separators_));
                text(bold_, 125.435, 1.058, 17.198, Qt::AlignRight,
                     formatFloat(chamberWeight, u"#,0.00;(#,0.00)", separators_));
                y_ += kGroupFooter;
            }
        }
        // Closes the last page; with no rows this still gives one page with headings and zero
        // totals.
        endPage();
        // Stored only after the last footer, so the footers of this run show the count of the run
        // before.
        pages_ = page_;
    }

  private:
    static constexpr double kMargin = 6.35, kHeader = 56.356, kGroupHeader = 7.673, kDetail = 4.233,
                            kGroupFooter = 4.498, kSummary = 6.085, kFooter = 4.763, kWidth = 197.3;
    double bodyTop() const { return kMargin + kHeader; }
    double footerTop() const { return 297.0 - kMargin - kFooter; }
    // 279.802 mm from the top of the paper: the lowest point a band may reach, leaving room for
    // the totals above the footer.
    double limit() const { return footerTop() - kSummary; }

    // Turns millimetres into device pixels, with x from the left margin and y from the current
    // band's top y_. At 1200 dpi, x = 1.058 gives (6.35 + 1.058) * 47.244, about 350.
    QRectF mm(double x, double y, double w, double h) const {
        return QRectF((kMargin + x) * scale_, (y_ + y) * scale_, w * scale_, h * scale_);
    }
    // The current font is recognised by address, so pass the member fonts and not temporaries.
    void text(const QFont& font, double x, double y, double w, Qt::Alignment align,
              const QString& s) {
        if (!painter_) return;
        if (&font != currentFont_) painter_->setFont(font);
        currentFont_ = &font;
        painter_->drawText(mm(x, y, w, 3.704), int(align) | Qt::AlignTop | Qt::TextSingleLine, s);
    }
    void line(double x, double y, double w) {
        if (painter_) painter_->drawLine(mm(x, y, w, 0).topLeft(), mm(x, y, w, 0).topRight());
    }

    void startPage() {
        ++page_;
        y_ = kMargin;
        if (painter_) {
            QPen pen(Qt::black);
            // 0.75 point converted through millimetres to pixels, 12.5 at 1200 dpi; line() and
            // text() rely on this pen too.
            pen.setWidthF(0.75 / 72.0 * 25.4 * scale_);
            painter_->setPen(pen);
            painter_->drawImage(mm(1.058, 0.529, 47.889, 16.139), image_);
            painter_->drawRect(mm(143.685, 44.995, 33.340, 10.579));
            painter_->drawRect(mm(26.738, 40.481, 5.025, 5.025));
            text(title_, 110.066, 10.058, 85.990, Qt::AlignRight,
                 QStringLiteral("General Pallet List"));
            line(0, 17.727, kWidth);
            for (int i = 0; i < 10; ++i) {
                // Even numbers go left and odd ones right, two per line: i = 7 lands at left
                // 126.0, top 20.1 + 3 * 3.97 = 32.01.
                const double left = i % 2 == 0 ? 5.0 : 126.0, top = 20.1 + (i / 2) * 3.97;
                text(italic_, left, top, 20, Qt::AlignRight, QStringLiteral("Caption %1:").arg(i));
                text(italic_, left + 22, top, 60, Qt::AlignLeft,
                     QStringLiteral("01/01/2025 to 31/12/2025"));
            }
            text(regular_, 31.485, 41.010, 39.423, Qt::AlignLeft,
                 QStringLiteral("Active labels only"));
            line(0, 50.041, kWidth);
            const char* heads[] = {"Pallet", "Address",  "Product", "Description", "Quantity",
                                   "Weight", "Produced", "Expires", "Status"};
            const double lefts[] = {1.058,   20.890,  51.601,  65.619, 110.056,
                                    132.043, 145.272, 162.202, 178.598};
            for (int i = 0; i < 9; ++i)
                text(regular_, lefts[i], 51.099, 16, Qt::AlignLeft, heads[i]);
            line(0, 55.308, kWidth);
        }
        // Set with or without a painter, or the counting run would break pages elsewhere.
        y_ = bodyTop();
    }
    // Expects y_ at the end of the last band, where the totals go, then moves it to the fixed
    // footer position.
    void endPage() {
        if (painter_) {
            line(0, 0.529, kWidth);
            text(bold_, 1.058, 1.323, 9.790, Qt::AlignLeft, QStringLiteral("TOTAL"));
            text(bold_, 109.265, 1.323, 17.198, Qt::AlignRight,
                 formatFloat(runningQty_, u"#,0;-#,0", separators_));
            text(bold_, 125.435, 1.323, 17.198, Qt::AlignRight,
                 formatFloat(runningWeight_, u"#,0.00;(#,0.00)", separators_));
            line(0, 5.296, kWidth);
            y_ = footerTop();
            line(0, 0, 197.380);
            text(regular_, 1.058, 1.058, 27.517, Qt::AlignLeft, QStringLiteral("Report Software"));
            text(regular_, 74.920, 1.058, 16.933, Qt::AlignLeft,
                 QStringLiteral("User: PLANT_OPERATOR"));
            text(regular_, 150.553, 0.794, 22.225, Qt::AlignLeft,
                 formatDateTime(QDateTime::currentDateTime(), u"d/mm/yyyy h:nn"));
            text(regular_, 182.565, 0.794, 10.848, Qt::AlignLeft,
                 QStringLiteral("Page %1 of %2").arg(page_).arg(pages_));
        }
    }
    void newPage(QPdfWriter* writer) {
        endPage();
        // Called only between pages, as the writer already provides the first one when painting
        // begins.
        if (writer && painter_) writer->newPage();
        startPage();
    }

    const MemoryPipeline& rows_;
    double scale_;
    QImage image_;
    QFont regular_, italic_, bold_, title_;
    NumberSeparators separators_ = NumberSeparators::fromDefaultLocale();
    QPainter* painter_ = nullptr;
    const QFont* currentFont_ = nullptr;
    double y_ = 0;
    int page_ = 0;
    // Survives from one run to the next; run() resets the other counters but not this one.
    int pages_ = 0;
    double runningQty_ = 0, runningWeight_ = 0;
};

}  // namespace bench_report
