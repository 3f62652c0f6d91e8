#pragma once
// A small report with round measures for page-model tests: a 100 x 100 mm page without
// margins; header and footer 10 mm, page summary 5 mm, so 75 mm of each page take group
// headers, details (5 mm) and group footers (5 mm, 5 mm).
//
// Rows: GROUP (text), QTY (number), NOTE (text). Elements: "title" (label) and "pageOfCount"
// (system value) in the header; "groupName" in the group header; "qty" and "note" in the
// detail; "groupQty" (sum reset per group) in the group footer; "runningQty" (sum never
// reset) in the page summary; "footerText" in the footer.

#include <QString>
#include <memory>
#include <vector>

#include "platform/report/report.h"

namespace report_test {

using namespace platform::report;

struct SampleRow {
    QString group;
    double qty;
    QString note;
};

inline std::unique_ptr<MemoryPipeline> sampleRows(const std::vector<SampleRow>& rows) {
    auto pipeline = std::make_unique<MemoryPipeline>(std::vector<MemoryPipeline::Field>{
        {"GROUP", FieldKind::Text}, {"QTY", FieldKind::Number}, {"NOTE", FieldKind::Text}});
    for (const SampleRow& row : rows) pipeline->appendRow({row.group, row.qty, row.note});
    return pipeline;
}

// `count` rows in groups of the given sizes, QTY = 1, 2, 3, ... in row order.
inline std::vector<SampleRow> groupedRows(const std::vector<int>& groupSizes) {
    std::vector<SampleRow> rows;
    for (size_t g = 0; g < groupSizes.size(); ++g)
        for (int i = 0; i < groupSizes[g]; ++i)
            rows.push_back({QStringLiteral("G%1").arg(g + 1), double(rows.size() + 1), QString()});
    return rows;
}

// With `grouped`, one group on GROUP with header and footer.
inline void defineSample(Report& report, bool grouped) {
    report.page().paperSize = QSizeF(100, 100);
    report.page().margins = QMarginsF(0, 0, 0, 0);

    report.header().setHeight(10);
    report.header().add<Label>("title", {0, 0, 50, 4}).setCaption("Sample title");
    auto& pages = report.header().add<SystemValue>("pageOfCount", {60, 0, 40, 4});
    pages.setValueKind(SystemValueKind::PageNumberOfCount);
    pages.setAlignment(Qt::AlignRight);

    if (grouped) {
        Group& group = report.addGroup("group", "GROUP");
        group.header().setHeight(5);
        group.header().add<DataField>("groupName", {0, 0, 50, 4}).setFieldName("GROUP");
        group.footer().setHeight(5);
        auto& groupQty = group.footer().add<Sum>("groupQty", {50, 0, 20, 4});
        groupQty.setFieldName("QTY");
        groupQty.setResetGroup("group");
        groupQty.setDisplayFormat("#,0;-#,0");
    }

    report.detail().setHeight(5);
    auto& qty = report.detail().add<DataField>("qty", {50, 0, 20, 4});
    qty.setFieldName("QTY");
    qty.setAlignment(Qt::AlignRight);
    report.detail().add<DataField>("note", {0, 0, 45, 4}).setFieldName("NOTE");

    report.pageSummary().setHeight(5);
    auto& running = report.pageSummary().add<Sum>("runningQty", {50, 0, 20, 4});
    running.setFieldName("QTY");
    running.setDisplayFormat("#,0;-#,0");

    report.footer().setHeight(10);
    report.footer().add<Label>("footerText", {0, 2, 50, 4}).setCaption("Sample footer");
}

}  // namespace report_test
