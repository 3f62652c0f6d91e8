/*
 * Supplies the rows and the layout that the report benchmarks run on. palletRows fills a typed row
 * store described by palletFields, and definePalletLike gives a report its bands, whose items look
 * up their values by the same field names. The caller joins the two by setting the rows as the
 * report's pipeline before a run. The rows follow from the row count by plain arithmetic, with no
 * random numbers, so equal counts give equal data.
 */
#pragma once
// A synthetic report shaped like the pallet list: a header with 25 labels, a picture, lines,
// a check box and a frame; one kept-together group per chamber; a detail line of 9 fields;
// chamber sums; a page summary with running sums; a footer with user, date-time and page
// number. Rows are generated: chambers of unequal size, repeated product names.

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <memory>

#include "platform/report/report.h"

namespace bench_report {

using namespace platform::report;

// The fields of a pallet row, in the order the report's bands read them.
inline std::vector<MemoryPipeline::Field> palletFields() {
    // palletRows appends its values by position, so a change of order or kind here has to be made
    // there too. The names are also used as text in definePalletLike, where the compiler cannot
    // check them.
    return {{"CHAMBER_CODE", FieldKind::Number}, {"CHAMBER_NAME", FieldKind::Text},
            {"PALLET", FieldKind::Number},       {"ADDRESS", FieldKind::Text},
            {"PRODUCT_CODE", FieldKind::Number}, {"PRODUCT_NAME", FieldKind::Text},
            {"QUANTITY", FieldKind::Number},     {"GROSS_WEIGHT", FieldKind::Number},
            {"PRODUCED", FieldKind::DateTime},   {"EXPIRES", FieldKind::DateTime},
            {"STATUS", FieldKind::Text}};
}

// Rows come out chamber by chamber, so each chamber is one unbroken stretch for the group on
// CHAMBER_CODE.
inline std::unique_ptr<MemoryPipeline> palletRows(int count) {
    auto rows = std::make_unique<MemoryPipeline>(palletFields());
    rows->reserveRows(count);
    const int chambers = 12;
    std::vector<QString> chamberNames;
    for (int c = 0; c < chambers; ++c)
        chamberNames.push_back(QStringLiteral("FROZEN CHAMBER %1").arg(c + 1));
    std::vector<QString> products;
    for (int p = 0; p < 60; ++p)
        products.push_back(QStringLiteral("BONELESS CUT TYPE %1 FROZEN 20 KG BOX").arg(p + 1));
    const QString statuses[] = {QStringLiteral("STORED"), QStringLiteral("BLOCKED"),
                                QStringLiteral("SHIPPED")};
    const QDateTime base(QDate(2025, 1, 6), QTime(0, 0));
    int row = 0;
    // The shares 1, 2 and 3 of 24 repeat four times and add up to 24/24, but integer division
    // drops remainders, so the last chamber takes what is left. For 20,000 rows the sizes are 833,
    // 1666, 2500 and so on; the first eleven make 17,496 and the last gets 2,504.
    for (int c = 0; c < chambers; ++c) {
        // Chamber sizes vary: 1/24 .. 3/24 of the rows.
        const int size = c + 1 == chambers ? count - row : count * (1 + c % 3) / 24;
        for (int i = 0; i < size && row < count; ++i, ++row) {
            // 7 and 60 share no factor, so any 60 rows in sequence use each product once, while
            // neighbours differ: rows 0, 1 and 2 take products 0, 7 and 14.
            const int product = (row * 7) % 60;
            // The remainders repeat with different periods, which varies the combinations. Row 57
            // gets address R17-E6-N2, since 57 leaves 17, 6 and 2 by 40, 17 and 5. Weights are
            // multiples of 0.25, which a double holds exactly.
            rows->appendRow({c + 1, chamberNames[c], 100000 + row,
                             QStringLiteral("R%1-E%2-N%3")
                                 .arg(row % 40, 2, 10, QChar('0'))
                                 .arg(row % 17)
                                 .arg(row % 5),
                             1000 + product, products[product], 40 + row % 9,
                             812.5 + (row % 97) * 3.25, base.addDays(row % 90),
                             base.addDays(365 + row % 90), statuses[row % 3]});
        }
    }
    return rows;
}

inline QImage logo() {
    QImage image(480, 160, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the background must be filled before drawing.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setBrush(QColor(20, 60, 140));
    painter.drawEllipse(10, 10, 140, 140);
    painter.drawRect(170, 50, 290, 60);
    return image;
}

inline void definePalletLike(Report& report) {
    // Read once, here: the page has to be set up before this call, or the rules keep the old
    // width.
    const double width = report.page().printableRect().width();
    Font italic;
    italic.italic = true;
    Font bold;
    bold.bold = true;

    Band& header = report.header();
    header.setHeight(56.356);
    auto& picture = header.add<Image>("logo", {1.058, 0.529, 47.889, 16.139});
    picture.setImage(logo());
    picture.setStretch(true);
    picture.setCenter(true);
    auto& title = header.add<Label>("title", {110.066, 10.058, 85.990, 6.613});
    title.setCaption("General Pallet List");
    title.setFont(Font{"Arial", 16, true});
    title.setAlignment(Qt::AlignRight);
    title.setAutoSize(false);
    header.add<Line>("headerRule", {0, 17.727, width, 1});
    auto& frame = header.add<Rectangle>("frame", {143.685, 44.995, 33.340, 10.579});
    // The frame spans 143.685 to 177.025 across, around the Produced and Expires headings, so it
    // goes behind the other items.
    header.sendToBack(frame);
    // Filter summary: caption and value pairs in two columns.
    const char* captions[] = {"Company:", "Status:",  "Produced:", "Street:",  "Expires:",
                              "Shelf:",   "Product:", "Level:",    "Chamber:", "Option:"};
    // Even i go left and odd i right, with i / 2 as the row: i = 7 lands at left 126, top 20.1 + 3
    // * 3.97 = 32.01. Captions end at left + 20, leaving a gap of 2 before the value.
    for (int i = 0; i < 10; ++i) {
        const double left = i % 2 == 0 ? 5.0 : 126.0;
        const double top = 20.1 + (i / 2) * 3.97;
        auto& caption =
            header.add<Label>(QStringLiteral("caption%1").arg(i), {left, top, 20, 3.704});
        caption.setCaption(captions[i]);
        caption.setFont(italic);
        caption.setAlignment(Qt::AlignRight);
        auto& value =
            header.add<Label>(QStringLiteral("value%1").arg(i), {left + 22, top, 60, 3.704});
        value.setCaption(i % 2 == 0 ? "<All>" : "01/01/2025 to 31/12/2025");
        value.setFont(italic);
    }
    header.add<CheckBox>("activeOnly", {26.738, 40.481, 6.350, 5.025}).setChecked(true);
    header.add<Label>("activeOnlyCaption", {31.485, 41.010, 39.423, 3.704})
        .setCaption("Active labels only");
    header.add<Line>("columnsTop", {0, 50.041, width, 1});
    // Right-aligned headings must end where their fields end: Quantity at 110.056 + 16.4 =
    // 126.456, against 126.463 for the field in the detail band.
    const struct {
        const char* caption;
        double left, width;
        bool right;
    } columns[] = {{"Pallet", 1.058, 6.6, false},      {"Address", 20.890, 18.5, false},
                   {"Product", 51.601, 9.8, false},    {"Description", 65.619, 13.0, false},
                   {"Quantity", 110.056, 16.4, true},  {"Weight", 132.043, 10.6, true},
                   {"Produced", 145.272, 13.5, false}, {"Expires", 162.202, 11.1, false},
                   {"Status", 178.598, 8.2, false}};
    for (const auto& column : columns) {
        auto& label = header.add<Label>(QStringLiteral("head%1").arg(column.caption),
                                        {column.left, 51.099, column.width, 3.704});
        label.setCaption(column.caption);
        if (column.right) label.setAlignment(Qt::AlignRight);
    }
    header.add<Line>("columnsBottom", {0, 55.308, width, 1});

    // The first argument is the group's name, which the chamber sums use to reset; the second is
    // the field whose change starts a new group.
    Group& chamber = report.addGroup("chamber", "CHAMBER_CODE");
    // At 20,000 rows the smallest chamber has 833 lines of 4.233, about 3,526 in height, so these
    // groups are too long for one page and still have to be split.
    chamber.setKeepTogether(true);
    chamber.header().setHeight(7.673);
    auto& chamberCaption =
        chamber.header().add<Label>("chamberCaption", {1.058, 2.381, 11.907, 3.704});
    chamberCaption.setCaption("Chamber:");
    chamberCaption.setFont(bold);
    auto& chamberName =
        chamber.header().add<DataField>("chamberName", {14.770, 2.646, 71.980, 3.704});
    chamberName.setFieldName("CHAMBER_NAME");
    chamberName.setFont(bold);

    Band& detail = report.detail();
    // Exactly the field's top plus its height, 0.529 + 3.704, so lines follow one another without
    // a gap.
    detail.setHeight(4.233);
    const struct {
        const char* field;
        double left, width;
        bool right;
        const char* format;
    } fields[] = {{"PALLET", 1.060, 18.793, false, ""},
                  {"ADDRESS", 20.890, 29.389, false, ""},
                  {"PRODUCT_CODE", 51.601, 12.695, false, ""},
                  {"PRODUCT_NAME", 65.619, 48.682, false, ""},
                  {"QUANTITY", 115.086, 11.377, true, "#,0;-#,0"},
                  {"GROSS_WEIGHT", 128.868, 13.765, true, "#,0.00;(#,0.00)"},
                  {"PRODUCED", 144.742, 15.087, true, ""},
                  {"EXPIRES", 161.407, 15.081, true, ""},
                  {"STATUS", 178.598, 18.517, false, ""}};
    for (const auto& f : fields) {
        auto& field = detail.add<DataField>(QStringLiteral("f_%1").arg(f.field),
                                            {f.left, 0.529, f.width, 3.704});
        field.setFieldName(f.field);
        field.setDisplayFormat(f.format);
        if (f.right) field.setAlignment(Qt::AlignRight);
    }

    // The fixed width of 17.198 sets the right edge: 109.265 gives 126.463 and 125.435 gives
    // 142.633, the same edges as the quantity and weight fields above. Keep them in step when
    // moving a column.
    const auto addSum = [&](Band& band, const char* name, const char* field, double left,
                            double top, const char* format, const QString& reset) {
        auto& sum = band.add<Sum>(name, {left, top, 17.198, 3.704});
        sum.setFieldName(field);
        sum.setDisplayFormat(format);
        sum.setResetGroup(reset);
        sum.setFont(bold);
        sum.setAlignment(Qt::AlignRight);
    };
    chamber.footer().setHeight(4.498);
    chamber.footer().add<Line>("chamberRule", {110.067, 0, 33.869, 1});
    addSum(chamber.footer(), "chamberQuantity", "QUANTITY", 109.265, 1.058, "#,0;-#,0", "chamber");
    addSum(chamber.footer(), "chamberWeight", "GROSS_WEIGHT", 125.435, 1.058, "#,0.00;(#,0.00)",
           "chamber");

    Band& summary = report.pageSummary();
    summary.setHeight(6.085);
    summary.add<Line>("summaryTop", {0, 0.529, width, 1});
    auto& total = summary.add<Label>("totalCaption", {1.058, 1.323, 9.790, 3.704});
    total.setCaption("TOTAL");
    total.setFont(bold);
    // The empty reset name ties the sum to no group, so it runs on across chambers and pages.
    addSum(summary, "runningQuantity", "QUANTITY", 109.265, 1.323, "#,0;-#,0", {});
    addSum(summary, "runningWeight", "GROSS_WEIGHT", 125.435, 1.323, "#,0.00;(#,0.00)", {});
    summary.add<Line>("summaryBottom", {0, 5.296, width, 1});

    Band& footer = report.footer();
    footer.setHeight(4.763);
    footer.add<Line>("footerRule", {0, 0, 197.380, 1});
    footer.add<Label>("maker", {1.058, 1.058, 27.517, 3.704}).setCaption("Report Software");
    footer.add<Label>("user", {74.920, 1.058, 16.933, 3.704}).setCaption("User: PLANT_OPERATOR");
    auto& printed = footer.add<SystemValue>("printed", {150.553, 0.794, 22.225, 3.704});
    // The minutes are written nn because mm already stands for the month.
    printed.setDisplayFormat("d/mm/yyyy h:nn");
    // The total is known only after the whole report has been paginated, so even the first footer
    // depends on the last page.
    footer.add<SystemValue>("pageNumber", {182.565, 0.794, 10.848, 3.704})
        .setValueKind(SystemValueKind::PageNumberOfCount);
}

}  // namespace bench_report
