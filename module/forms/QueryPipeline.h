#pragma once
// A report data pipeline over a query component: the fields and rows of the open query, read
// in place (nothing is copied). A closed query has no fields and no rows. Number fields give
// doubles, date fields their day numbers (doubles, platform/core/day_number.h), everything else
// text.
//
//   platform::db::Query Q_Relatorio{module::kDataBaseAlias};
//   QueryPipeline rows(Q_Relatorio);
//   report.setPipeline(&rows);
//
// The query must outlive the pipeline and stay open, unchanged, while a report run reads it.
// UI thread only.

#include "platform/report/data_pipeline.h"

namespace platform::db {
class Query;
}

namespace module {

class QueryPipeline : public platform::report::DataPipeline {
  public:
    explicit QueryPipeline(platform::db::Query& query) : query_(query) {}

    platform::db::Query& query() const { return query_; }

    int fieldCount() const override;
    QString fieldName(int field) const override;
    platform::report::FieldKind fieldKind(int field) const override;
    int rowCount() const override;
    QVariant value(int row, int field) const override;

  private:
    platform::db::Query& query_;
};

}  // namespace module
