#pragma once
// The query component: an SQL text kept as a list of lines, its parameters (derived from the
// text whenever it changes, keeping the values of names that stay), and, once open, the result
// rows with a current row and typed fields. Every occurrence of a parameter name shares one
// value. Usage:
//
//   Query q("Plant");             // the alias of a Database
//   q.setSql({"select RAZAO_SOCIAL NOME from DRAXO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"});
//   q.paramByName("empresa").setAsFloat(1);
//   q.open();
//   QString name = q.fieldByName("NOME").asString();
//
// UI thread only. The query holds all rows of its result while open.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/row_cache.h"

namespace platform::db {

class Database;
class Query;

// What a field of `type` shows for the cell (row, col) of `rows`: Field::asString() for any row,
// for readers that walk the rows without moving the current one (grids, exports).
QString cellText(const RowCache& rows, int row, int col, FieldType type);

class Param {
  public:
    explicit Param(QString name) : name_(std::move(name)) {}

    const QString& name() const { return name_; }
    FieldType dataType() const { return type_; }
    void setDataType(FieldType t) { type_ = t; }
    const QVariant& value() const { return value_; }
    bool isNull() const { return value_.isNull(); }

    void clear() { value_ = QVariant(); }
    void setAsFloat(double v) {
        type_ = FieldType::Float;
        value_ = v;
    }
    void setAsInteger(qint64 v) {
        type_ = FieldType::Integer;
        value_ = v;
    }
    void setAsString(const QString& v) {
        type_ = FieldType::String;
        value_ = v;
    }
    void setAsDateTime(const QDateTime& v) {
        type_ = FieldType::DateTime;
        value_ = v;
    }
    void setAsDayNumber(double v) {
        type_ = FieldType::DateTime;
        value_ = v;
    }
    void setAsBlob(const QByteArray& v) {
        type_ = FieldType::Blob;
        value_ = v;
    }
    // Typed by the variant: numbers as Float, text as String, dates as DateTime.
    void setValue(const QVariant& v);

  private:
    QString name_;
    FieldType type_ = FieldType::Unknown;
    QVariant value_;
};

class Field {
  public:
    Field(Query* owner, int index, QString name, FieldType type)
        : owner_(owner), index_(index), name_(std::move(name)), type_(type) {}

    int index() const { return index_; }
    const QString& fieldName() const { return name_; }
    const QString& displayName() const { return name_; }
    FieldType dataType() const { return type_; }

    bool isNull() const;
    // Float → double, String → QString, DateTime → QDateTime, Blob → QByteArray, NULL → null.
    QVariant value() const;
    // Text as a variant converts: numbers with the locale's decimal separator and up to 15
    // significant digits, dates as dd/mm/yyyy (with hh:nn:ss when there is a time), NULL empty.
    QString asString() const;
    double asFloat() const;
    qint64 asInteger() const;
    QDateTime asDateTime() const;
    double asDayNumber() const;
    QByteArray asBytes() const;
    // What a grid shows: the same as asString().
    QString displayText() const { return asString(); }

    // Local-only edits (cached updates, in edit state).
    void setValue(const QVariant& v);
    void setAsFloat(double v) { setValue(v); }
    void setAsString(const QString& v) { setValue(v); }

  private:
    Query* owner_;
    int index_;
    QString name_;
    FieldType type_;
};

class Query {
  public:
    // Runs on the database component of that alias (letter case ignored).
    explicit Query(const QString& databaseName);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    QString databaseName() const { return databaseName_; }
    void setDatabaseName(const QString& name);

    // ---- SQL text: changing it closes the query and rebuilds the parameters ----------
    const QStringList& sql() const { return lines_; }
    void setSql(const QStringList& lines);
    void setSqlText(const QString& text);  // split at line breaks
    // The lines joined, each followed by CR LF.
    QString sqlText() const;
    void addSql(const QString& line);
    void insertSql(int index, const QString& line);
    void removeSql(int index);
    void clearSql();

    // ---- parameters --------------------------------------------------------------------
    int paramCount() const { return static_cast<int>(params_.size()); }
    Param& param(int index) { return params_[static_cast<size_t>(index)]; }
    Param* findParam(const QString& name);
    // Throws DbError naming the parameter when the text has no such parameter.
    Param& paramByName(const QString& name);
    std::vector<Param> saveParams() const {
        return std::vector<Param>(params_.begin(), params_.end());
    }
    void restoreParams(const std::vector<Param>& saved);

    // ---- running -----------------------------------------------------------------------
    void open();
    void close();
    void execSql();  // for statements without rows
    bool active() const { return active_; }
    qint64 rowsAffected() const { return rowsAffected_; }

    // ---- fields and navigation ---------------------------------------------------------
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field& field(int index);
    Field* findField(const QString& name);
    Field& fieldByName(const QString& name);  // throws DbError naming the field

    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const { return isEmpty() ? 0 : row_ + 1; }  // 1-based; 0 when empty
    void setRecNo(int recNo);
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }

    // ---- local edits ---------------------------------------------------------------------
    void setCachedUpdates(bool on) { cachedUpdates_ = on; }
    bool cachedUpdates() const { return cachedUpdates_; }
    void edit();
    void post();
    void cancel();
    bool editing() const { return editing_; }

    // Called after every open and before every close.
    std::function<void(Query&)> afterOpen;
    std::function<void(Query&)> beforeClose;

    // Rows for readers that work on the whole result (report pipelines, exports).
    const RowCache& rows() const { return rows_; }
    int currentRow() const { return row_; }

  private:
    friend class Field;
    void textChanged();
    void checkActive() const;
    std::vector<ParamValue> boundParams() const;
    Database& database();

    QString databaseName_;
    QStringList lines_;
    std::string serverText_;
    std::deque<Param> params_;  // stable addresses
    std::vector<Field> fields_;
    RowCache rows_;
    Database* attachedTo_ = nullptr;
    bool active_ = false;
    int row_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    qint64 rowsAffected_ = 0;
    bool cachedUpdates_ = false;
    bool editing_ = false;
    std::vector<QVariant> editBuffer_;
};

}  // namespace platform::db
