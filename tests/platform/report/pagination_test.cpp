/*
 * Runs report definitions over rows held in memory and checks the pages that come out. The order
 * is the same throughout: define the report, give it a pipeline, start a run, paginate, then ask
 * for single pages by index and look up their items by element name. Most expectations are
 * positions in millimetres or sums of consecutive quantities, which can be worked out from the
 * band heights and row numbers. The last test leaves the layout aside and walks the row cursor
 * that decides the order of group headers, rows and footers.
 */
#include <gtest/gtest.h>

#include "platform/core/day_number.h"
#include "platform/report/document.h"
#include "platform/report/row_cursor.h"
#include "platform/report/text_metrics.h"
#include "sample_report.h"

using namespace report_test;

namespace {

// Gives the texts in the order findAll returns the items. An element that is not on the page gives
// an empty list, not an error. Standard strings make a failed comparison readable in the test's
// output.
std::vector<std::string> texts(const PageModel& page, const QString& name) {
    std::vector<std::string> out;
    for (const PageItem* item : page.findAll(name)) out.push_back(item->text.toStdString());
    return out;
}

std::vector<std::string> groupsOn(const PageModel& page) { return texts(page, "groupName"); }

// A paginated run of the sample report over `rows`.
struct SampleRun {
    // Members are destroyed in reverse order: the run first, then the pipeline, then the report.
    // The report holds a plain pointer to the pipeline, so that order keeps both alive for as long
    // as the run exists.
    Report report;
    std::unique_ptr<MemoryPipeline> pipeline;
    std::unique_ptr<Document> run;

    // The steps depend on each other: the definition creates the group, start() resolves field
    // names against the pipeline, and the pages exist after paginate().
    SampleRun(const std::vector<SampleRow>& rows, bool grouped, bool keepTogether = true) {
        defineSample(report, grouped);
        // An ungrouped sample has no group 0, so keepTogether has no effect there.
        if (grouped) report.group(0).setKeepTogether(keepTogether);
        pipeline = sampleRows(rows);
        report.setPipeline(pipeline.get());
        run = report.start();
        run->paginate();
    }
};

TEST(Pagination, PageSummaryShowsRunningTotalsDirectlyBelowTheLastLine) {
    SampleRun sample(groupedRows({40}), false);  // 15 rows of 5 mm fit in 75 mm
    ASSERT_EQ(sample.run->pageCount(), 3);

    // Laid out last page first: each page starts from its own record.
    const PageModel third = sample.run->layoutPage(2);
    const PageModel second = sample.run->layoutPage(1);
    const PageModel first = sample.run->layoutPage(0);

    // The quantities are the row numbers, so the running total after n rows is n(n + 1) / 2: 15 x
    // 16 / 2 = 120, then 30 x 31 / 2 = 465 and 40 x 41 / 2 = 820. A page laid out on its own must
    // still include the rows of the pages before it.
    EXPECT_EQ(texts(first, "runningQty"), std::vector<std::string>{"120"});   // 1..15
    EXPECT_EQ(texts(second, "runningQty"), std::vector<std::string>{"465"});  // 1..30
    EXPECT_EQ(texts(third, "runningQty"), std::vector<std::string>{"820"});   // 1..40
    EXPECT_EQ(texts(third, "qty").front(), "31");
    EXPECT_EQ(texts(third, "qty").back(), "40");

    // Page 3 holds 10 rows: the summary follows them at 10 + 50 mm, not at the page's foot.
    EXPECT_DOUBLE_EQ(third.find("runningQty")->rect.top(), 60.0);
    // A full page has 15 rows of 5 mm below the 10 mm header, so its summary starts at 10 + 75 mm.
    EXPECT_DOUBLE_EQ(first.find("runningQty")->rect.top(), 85.0);
    EXPECT_DOUBLE_EQ(third.find("footerText")->rect.top(), 92.0);
    EXPECT_DOUBLE_EQ(third.find("title")->rect.top(), 0.0);
}

TEST(Pagination, PageNumberWithPageCountOnEveryPage) {
    SampleRun sample(groupedRows({40}), false);
    // The total is already right on the first page because paginate() has counted the pages before
    // any is laid out.
    for (int i = 0; i < 3; ++i) {
        const PageModel page = sample.run->layoutPage(i);
        const PageItem* item = page.find("pageOfCount");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text, QStringLiteral("Page %1 of 3").arg(i + 1));
        // Auto-sized and right-aligned: it grows to the left of the box's right edge.
        EXPECT_NEAR(item->rect.right(), 100.0, 1e-9);
        EXPECT_LT(item->rect.width(), 40.0);
    }
}

TEST(Pagination, KeptTogetherGroupMovesToTheNextPage) {
    // G1: 5 + 8 x 5 + 5 = 50 mm, leaving 25 mm; G2 needs 30 mm, so it opens page 2 and leaves
    // 45 mm there; G3 needs 110 mm, more than a page: it does not start in the 45 mm left but
    // opens page 3 and runs on over page 4.
    SampleRun kept(groupedRows({8, 4, 20}), true, true);
    ASSERT_EQ(kept.run->pageCount(), 4);
    const PageModel page1 = kept.run->layoutPage(0);
    const PageModel page2 = kept.run->layoutPage(1);
    const PageModel page3 = kept.run->layoutPage(2);
    const PageModel page4 = kept.run->layoutPage(3);
    EXPECT_EQ(groupsOn(page1), std::vector<std::string>{"G1"});
    EXPECT_EQ(groupsOn(page2), std::vector<std::string>{"G2"});
    EXPECT_EQ(groupsOn(page3), std::vector<std::string>{"G3"});
    EXPECT_TRUE(groupsOn(page4).empty()) << "the long group goes on without a new header";
    // 10 mm is the top of the body, directly under the page header, so nothing stands above the
    // group that was moved.
    EXPECT_DOUBLE_EQ(page2.findAll("groupName")[0]->rect.top(), 10.0);
    EXPECT_DOUBLE_EQ(page3.findAll("groupName")[0]->rect.top(), 10.0);
    EXPECT_DOUBLE_EQ(page1.find("runningQty")->rect.top(), 60.0);
    EXPECT_EQ(texts(page1, "runningQty"), std::vector<std::string>{"36"});  // 1..8
    // Page 3 takes the 5 mm header and 14 rows, 75 mm in all, which are the quantities 13 to 26.
    // The rows 27 to 32 and the footer go to page 4, where the sum still covers the whole group:
    // 20 rows averaging 22.5 give 450.
    EXPECT_EQ(texts(page3, "qty").front(), "13");
    EXPECT_EQ(texts(page4, "qty").back(), "32");
    EXPECT_EQ(texts(page4, "groupQty"), std::vector<std::string>{"450"});  // 13..32

    // Without keeping together, G2 starts in the 25 mm that G1 leaves. Its header and four rows, 5
    // + 4 x 5 mm, fill them exactly, so no room is left for its 5 mm footer.
    SampleRun loose(groupedRows({8, 4, 20}), true, false);
    const PageModel loosePage1 = loose.run->layoutPage(0);
    EXPECT_EQ(groupsOn(loosePage1), (std::vector<std::string>{"G1", "G2"}));
    EXPECT_EQ(texts(loosePage1, "qty").back(), "12");                  // G2's rows fill page 1
    EXPECT_EQ(loose.run->layoutPage(1).items.at(2).name, "groupQty");  // its footer opens page 2
}

TEST(Pagination, EveryGroupGetsItsFooterAndItsOwnSum) {
    SampleRun sample(groupedRows({3, 1, 2}), true);
    ASSERT_EQ(sample.run->pageCount(), 1);
    const PageModel page = sample.run->layoutPage(0);
    // Quantities run on across the groups, so the sums are 1 + 2 + 3, then 4, then 5 + 6. A sum
    // that was not reset would give 10 for the second group.
    EXPECT_EQ(texts(page, "groupQty"), (std::vector<std::string>{"6", "4", "11"}));
    EXPECT_EQ(texts(page, "runningQty"), std::vector<std::string>{"21"});
    // The one-row group: header, its row, its footer, one below the other.
    EXPECT_DOUBLE_EQ(page.findAll("groupName")[1]->rect.top(), 10.0 + 25.0);
    // G1 takes 5 + 3 x 5 + 5 = 25 mm. The second group's header therefore starts at 35 mm, its row
    // at 40 mm and its footer at 45 mm.
    EXPECT_DOUBLE_EQ(page.findAll("groupQty")[1]->rect.top(), 10.0 + 35.0);
}

TEST(Pagination, NoRowsGiveOneBlankPage) {
    Report report;
    defineSample(report, true);
    const auto empty = sampleRows({});
    // A pipeline without rows and no pipeline at all must behave alike. The casts give both
    // pointers one type, which the braced list needs.
    for (const DataPipeline* pipeline : {static_cast<const DataPipeline*>(empty.get()),
                                         static_cast<const DataPipeline*>(nullptr)}) {
        report.setPipeline(pipeline);
        const auto run = report.start();
        EXPECT_TRUE(run->paginate());
        ASSERT_EQ(run->pageCount(), 1);
        const PageModel page = run->layoutPage(0);
        // Not even the page header or footer is printed, but the page keeps the size set in the
        // report.
        EXPECT_TRUE(page.items.empty());
        EXPECT_EQ(page.size, QSizeF(100, 100));
    }
}

TEST(Pagination, StretchingTextGrowsItsBandAndMovesToTheNextPage) {
    const QString longText = QStringLiteral(
        "A long remark that needs several lines in a field of forty-five millimetres, "
        "so that the detail band has to grow with it to keep every word of it visible.");
    std::vector<SampleRow> rows;
    // Ten rows of 5 mm leave 25 mm of the 75 mm body. The eleventh needs more, so its band goes to
    // page 2 whole instead of being split.
    for (int i = 0; i < 10; ++i) rows.push_back({"G", double(i + 1), QString()});  // 50 mm
    rows.push_back({"G", 11, longText + u' ' + longText});
    rows.push_back({"G", 12, QStringLiteral("first\n\nthird")});

    Report report;
    defineSample(report, false);
    auto& note = report.element<DataField>("note");
    // Both settings are needed: wrapping breaks the text into lines at the field's width, and
    // stretching lets the field's height follow their number.
    note.setWordWrap(true);
    note.setStretch(true);
    const auto pipeline = sampleRows(rows);
    report.setPipeline(pipeline.get());
    const auto run = report.start();
    run->paginate();
    ASSERT_EQ(run->pageCount(), 2);

    const PageModel page2 = run->layoutPage(1);
    const auto notes = page2.findAll("note");
    ASSERT_EQ(notes.size(), 2u);
    const PageItem& stretched = *notes[0];
    TextMetrics metrics;
    const double lineHeight = metrics.lineHeight(stretched.font);
    const int lines = static_cast<int>(stretched.lines.size());
    // Guards the rest of the test: with a smaller font the text might fit on page 1, and the
    // checks below would then prove nothing.
    ASSERT_GT(lines, 6);  // taller than the 25 mm left on page 1
    EXPECT_DOUBLE_EQ(stretched.rect.top(), 10.0);
    EXPECT_NEAR(stretched.rect.height(), lines * lineHeight, 1e-9);
    // No wrapped line may be wider than the 45 mm field, and wrapping must not produce empty lines
    // of its own.
    for (const TextLine& line : stretched.lines) {
        EXPECT_LE(metrics.width(stretched.font, line.text), 45.0) << line.text.toStdString();
        EXPECT_FALSE(line.text.isEmpty());
    }
    // The band grew by what the field grew; the next row follows it.
    const double bandHeight = 5.0 + (lines * lineHeight - 4.0);
    // With 7 lines of 4 mm, for example, the field would be 28 mm high and the band 5 + (28 - 4) =
    // 29 mm, putting the next row at 39 mm.
    EXPECT_NEAR(notes[1]->rect.top(), 10.0 + bandHeight, 1e-9);
    ASSERT_EQ(notes[1]->lines.size(), 3u);  // an empty line in the text is kept
    EXPECT_EQ(notes[1]->lines[1].text, "");
    EXPECT_EQ(notes[1]->lines[2].text, "third");
}

TEST(Pagination, FieldValuesUseTheirDisplayFormats) {
    // Each row tests another form of the values: a date at midnight, a date with a time beside
    // null values, and a day number whose fraction .75 is three quarters of a day, 18:00.
    MemoryPipeline rows(
        {{"WHEN", FieldKind::DateTime}, {"WEIGHT", FieldKind::Number}, {"NAME", FieldKind::Text}});
    rows.appendRow({QDateTime(QDate(2025, 1, 2), QTime(0, 0)), 1234.5, QStringLiteral("x")});
    rows.appendRow({QDateTime(QDate(2025, 1, 2), QTime(9, 30)), QVariant(), QVariant()});
    rows.appendRow({45659.75, -0.5, QStringLiteral("day number")});  // 2/1/2025 18:00

    Report report;
    report.detail().setHeight(5);
    // Has no display format, so the text depends on the value: the time is left out at exactly
    // midnight and shown otherwise.
    report.detail().add<DataField>("when", {0, 0, 30, 4}).setFieldName("WHEN");
    auto& custom = report.detail().add<DataField>("whenCustom", {30, 0, 30, 4});
    custom.setFieldName("when");  // field names ignore letter case
    custom.setDisplayFormat("DD/MM/YYYY");
    auto& weight = report.detail().add<DataField>("weight", {60, 0, 20, 4});
    weight.setFieldName("WEIGHT");
    weight.setDisplayFormat("#,0.00;(#,0.00)");
    report.detail().add<DataField>("weightPlain", {80, 0, 20, 4}).setFieldName("WEIGHT");
    report.detail().add<DataField>("name", {100, 0, 20, 4}).setFieldName("NAME");
    report.setPipeline(&rows);

    const auto run = report.start();
    run->paginate();
    const PageModel page = run->layoutPage(0);
    EXPECT_EQ(texts(page, "when"), (std::vector<std::string>{"02/01/2025", "02/01/2025 09:30:00",
                                                             "02/01/2025 18:00:00"}));
    EXPECT_EQ(texts(page, "whenCustom"),
              (std::vector<std::string>{"02/01/2025", "02/01/2025", "02/01/2025"}));
    // A null number gives an empty text, not a formatted zero. The negative section puts -0.5 in
    // parentheses, while the field without a format below keeps its minus.
    EXPECT_EQ(texts(page, "weight"), (std::vector<std::string>{"1,234.50", "", "(0.50)"}));
    EXPECT_EQ(texts(page, "weightPlain"), (std::vector<std::string>{"1234.5", "", "-0.5"}));
    EXPECT_EQ(texts(page, "name"), (std::vector<std::string>{"x", "", "day number"}));
}

// Dates are days: a cell shows the day and time its value holds whatever the local clock did
// that day. Under a zone whose summer time starts at midnight, midnight of that day does not
// exist on the local clock; read as local time it would show nothing. A day shown once is not
// formatted again, but each value keeps its own day (23:59:59.6 is the next day's midnight).
TEST(Pagination, DateFieldsKeepTheirDayWhereTheLocalClockJumps) {
    // Kept to be put back at the end, since the environment is shared by the whole process.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "BRT3BRST,M11.1.0/0,M2.3.0/0");  // summer time from 00:00, 1st Sunday of Nov
    const double clockChange = static_cast<double>(platform::core::dayNumber(2018, 11, 4));
    MemoryPipeline rows({{"WHEN", FieldKind::DateTime}});
    // The values are the missing midnight as a number and as a QDate, one second before it, noon,
    // and 0.4 seconds before midnight. The day changes back and forth between neighbouring rows,
    // so a text reused for the wrong day would show.
    for (const QVariant& v :
         {QVariant(clockChange), QVariant(QDate(2018, 11, 4)), QVariant(clockChange - 1.0 / 86400),
          QVariant(clockChange + 0.5), QVariant(clockChange - 0.4 / 86400)})
        rows.appendRow({v});
    Report report;
    report.detail().setHeight(5);
    report.detail().add<DataField>("when", {0, 0, 30, 4}).setFieldName("WHEN");
    auto& custom = report.detail().add<DataField>("custom", {30, 0, 30, 4});
    custom.setFieldName("WHEN");
    custom.setDisplayFormat("dd/mm/yyyy");
    report.setPipeline(&rows);
    const auto run = report.start();
    run->paginate();

    EXPECT_EQ(texts(run->layoutPage(0), "when"),
              (std::vector<std::string>{"04/11/2018", "04/11/2018", "03/11/2018 23:59:59",
                                        "04/11/2018 12:00:00", "04/11/2018"}));
    // Even without a time in the format, the last value belongs to the 4th, since it is rounded to
    // the second before its day is taken. The third value is a full second earlier and stays on
    // the 3rd.
    EXPECT_EQ(texts(run->layoutPage(0), "custom"),
              (std::vector<std::string>{"04/11/2018", "04/11/2018", "03/11/2018", "04/11/2018",
                                        "04/11/2018"}));
    custom.setDisplayFormat("dd/mm/yyyy hh:nn");  // a format changed between two layouts of a run
    // The same run must format these days anew, not reuse the texts made for the previous format.
    EXPECT_EQ(texts(run->layoutPage(0), "custom"),
              (std::vector<std::string>{"04/11/2018 00:00", "04/11/2018 00:00", "03/11/2018 23:59",
                                        "04/11/2018 12:00", "04/11/2018 00:00"}));
    // A null array means the variable was not set. It has to be removed then, because an empty TZ
    // is not the same as none.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
}

TEST(Pagination, ShapesImagesAndHiddenElements) {
    Report report;
    // The margins are left, top, right and bottom, so an element at (0, 5) in the header lands at
    // (10, 25) on the page.
    report.page().margins = QMarginsF(10, 20, 10, 10);
    report.header().setHeight(40);
    report.header().add<Line>("rule", {0, 5, 190, 1}).setWeight(0.75);
    auto& frame = report.header().add<Rectangle>("frame", {0, 10, 30, 10});
    auto& check = report.header().add<CheckBox>("check", {40, 10, 6, 4});
    check.setChecked(true);
    report.header().add<CheckBox>("tall", {40, 20, 6.35, 5.025});  // its caption starts 4.7 mm in
    QImage logo(100, 50, QImage::Format_RGB32);                    // 96 dpi: 26.458 x 13.229 mm
    logo.fill(Qt::red);
    logo.setDotsPerMeterX(3780);
    logo.setDotsPerMeterY(3780);
    auto& stretched = report.header().add<Image>("stretched", {50, 0, 40, 20});
    // Fills its whole box, 40 x 20 mm, whatever the picture's own size.
    stretched.setImage(logo);
    stretched.setStretch(true);
    auto& centred = report.header().add<Image>("centred", {100, 0, 40, 20});
    centred.setImage(logo);
    centred.setCenter(true);
    report.header().add<Label>("hidden", {0, 30, 20, 4}).setVisible(false);
    // The frame was added second but is now painted first, so it is expected at the front of the
    // page's items.
    report.header().sendToBack(frame);
    MemoryPipeline rows({{"X", FieldKind::Number}});
    // One row is enough, but it is needed: without rows the page would be blank and the header's
    // elements would not appear.
    rows.appendRow({1});
    report.setPipeline(&rows);

    const auto run = report.start();
    run->paginate();
    const PageModel page = run->layoutPage(0);
    EXPECT_EQ(page.items.front().name, "frame");
    // A line wider than it is high becomes horizontal, with no height, at the top of its box.
    EXPECT_EQ(page.find("rule")->rect, QRectF(10, 25, 190, 0));
    // The mark is a square at the left of the 6 x 4 mm box. In the taller box it stays at 4 mm,
    // and the remaining 1.025 mm are shared above and below it.
    EXPECT_EQ(page.find("check")->rect, QRectF(50, 30, 4, 4));
    EXPECT_TRUE(page.find("check")->checked);
    EXPECT_EQ(page.find("tall")->rect, QRectF(50, 40 + (5.025 - 4) / 2, 4, 4))
        << "no larger than 4 mm, centred";
    EXPECT_EQ(page.find("stretched")->rect, QRectF(60, 20, 40, 20));
    const PageItem* c = page.find("centred");
    // 100 pixels at 3780 per metre are 26.455 mm. The box starts at 100 + 10 mm and is 40 mm wide,
    // so its centre lies at 130 mm. The clip is the box, not the picture.
    EXPECT_NEAR(c->rect.width(), 26.4550, 1e-3);
    EXPECT_NEAR(c->rect.center().x(), 130.0, 1e-9);
    EXPECT_NEAR(c->rect.center().y(), 30.0, 1e-9);
    EXPECT_EQ(c->clip, QRectF(110, 20, 40, 20));
    EXPECT_EQ(page.find("hidden"), nullptr);
}

TEST(Pagination, BeforePrintRunsOnceAtTheStartOfEveryRun) {
    Report report;
    defineSample(report, false);
    const auto rows = sampleRows(groupedRows({3}));
    report.setPipeline(rows.get());
    int calls = 0;
    // The hook changes the caption, so the title also shows that its changes reach the layout of
    // the run that called it.
    report.setBeforePrint([&] {
        ++calls;
        report.element<Label>("title").setCaption(QStringLiteral("Run %1").arg(calls));
    });
    const auto first = report.start();
    first->paginate();
    EXPECT_EQ(calls, 1);
    const auto second = report.start();
    second->paginate();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(second->layoutPage(0).find("title")->text, "Run 2");
}

TEST(ReportDefinition, NamesAndFieldsThatDoNotResolveAreErrors) {
    Report report;
    defineSample(report, true);
    const auto rows = sampleRows(groupedRows({2}));
    report.setPipeline(rows.get());

    EXPECT_THROW(report.header().add<Label>("TITLE", {0, 0, 1, 1}),
                 ReportError);  // names ignore case
    EXPECT_THROW(report.element<Label>("nothing"), ReportError);
    EXPECT_THROW(report.element<Label>("qty"), ReportError);  // a data field
    // The same element is found when asked for through its base type, so the lookup depends on the
    // type as well as the name.
    EXPECT_NO_THROW(report.element<TextElement>("qty").setFont(Font{}));

    struct Case {
        const char* name;
        std::function<void()> breakIt;
    };
    // Each case breaks one reference. Setting a wrong name raises nothing by itself, as breakIt
    // runs outside the expected throw; the error comes when start() resolves the names.
    const Case cases[] = {
        {"data field", [&] { report.element<DataField>("qty").setFieldName("NOPE"); }},
        {"group break", [&] { report.group(0).setBreakField("NOPE"); }},
        {"sum field", [&] { report.element<Sum>("groupQty").setFieldName("NOPE"); }},
        {"sum reset group", [&] { report.element<Sum>("groupQty").setResetGroup("nope"); }},
    };
    EXPECT_NO_THROW(report.start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.breakIt();
        EXPECT_THROW(report.start(), ReportError);
        // Restores all four references, whichever was broken, so that the next case fails for its
        // own reason.
        report.element<DataField>("qty").setFieldName("QTY");
        report.group(0).setBreakField("GROUP");
        report.element<Sum>("groupQty").setFieldName("QTY");
        report.element<Sum>("groupQty").setResetGroup("group");
    }
    EXPECT_THROW(report.setDeviceType("Plotter"), ReportError);
    report.setDeviceType("pdffile");
    // The device type is matched without regard to letter case, but reads back in its standard
    // spelling.
    EXPECT_EQ(report.deviceType(), "PDFFile");
}

TEST(RowSequence, NestedGroupsCloseInnerFirstAndReopenFromTheOuterBreak) {
    MemoryPipeline rows({{"A", FieldKind::Text}, {"B", FieldKind::Text}});
    for (const char* pair : {"xp", "xp", "xq", "yq"})
        rows.appendRow({QString(pair[0]), QString(pair[1])});
    // Column A is the outer group, level 0, and column B the inner one, level 1.
    const RowSequence sequence(&rows, {0, 1});

    std::string walk;
    // The next position is computed from the cursor passed in, so the walk needs no state besides
    // c. The End case in the switch is not reached, as the loop stops there first.
    for (Cursor c = sequence.first(); c.phase != Phase::End; c = sequence.next(c)) {
        switch (c.phase) {
            case Phase::GroupHeader:
                walk += "H" + std::to_string(c.level);
                break;
            case Phase::Detail:
                walk += "D" + std::to_string(c.row);
                break;
            case Phase::GroupFooter:
                walk += "F" + std::to_string(c.level);
                break;
            case Phase::End:
                break;
        }
        walk += ' ';
    }
    // B changes from row 1 to 2 (inner group only); A changes from row 2 to 3 (both), and
    // row 3's B value "q" equals row 2's but still opens a new inner group.
    EXPECT_EQ(walk, "H0 H1 D0 D1 F1 H1 D2 F1 F0 H0 H1 D3 F1 F0 ");
}

}  // namespace
