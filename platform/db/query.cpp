/*
 * Runs an SQL statement for its caller and gives access to the result rows through a cursor, typed
 * fields and named parameters. Each change of the text closes the query and parses it again; the
 * parse supplies the text sent to the database and the parameter list. Opening binds the
 * parameters, fills the row cache, builds one field per column and attaches the query to its
 * database. Fields hold no data: they read and write the cache at the query's current row, so
 * moving the cursor changes what they all return. Closing discards the rows and the fields, and
 * edits live in the cache between an edit call and its post or cancel.
 */
#include "platform/db/query.h"

#include <QLocale>
#include <cmath>

#include "platform/core/day_number.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/param_text.h"

namespace platform::db {

namespace {

std::string utf8(const QString& s) { return s.toStdString(); }

// Fifteen significant digits hide binary rounding, so 0.1 + 0.2 prints as 0.3. From 1e15 upwards
// the 'g' format switches to an exponent, giving 1E15 here. The decimal point becomes the
// locale's, which Field::asFloat tries first when it reads text back.
QString floatText(double v) {
    QString s = QString::number(v, 'g', 15);
    if (s.contains('e')) {
        // 1e+20 → 1E20, as the variant conversion prints large numbers.
        int e = s.indexOf('e');
        QString exp = s.mid(e + 1);
        if (exp.startsWith('+')) exp.remove(0, 1);
        s = s.left(e) + "E" + exp;
    }
    return s.replace('.', QLocale().decimalPoint());
}

}  // namespace

// ---- Param ---------------------------------------------------------------------------------

void Param::setValue(const QVariant& v) {
    // The variant's own type picks the setter, and numeric types all go in as doubles. Any type
    // not listed is bound as its text, or clears the parameter when it is null.
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            setAsFloat(v.toDouble());
            return;
        case QMetaType::QDateTime:
        case QMetaType::QDate:
            setAsDateTime(v.toDateTime());
            return;
        case QMetaType::QByteArray:
            setAsBlob(v.toByteArray());
            return;
        default:
            if (v.isNull())
                clear();
            else
                setAsString(v.toString());
    }
}

// ---- Field ---------------------------------------------------------------------------------

bool Field::isNull() const {
    // The read accessors come through here first, so they throw on a closed query and see null on
    // an empty result, without touching a row that does not exist.
    owner_->checkActive();
    if (owner_->isEmpty()) return true;
    return owner_->rows_.isNull(owner_->row_, index_);
}

QVariant Field::value() const {
    if (isNull()) return QVariant();
    const RowCache& r = owner_->rows_;
    const int row = owner_->row_;
    switch (type_) {
        case FieldType::Float:
            return r.real(row, index_);
        case FieldType::Integer:
            return static_cast<qlonglong>(r.integer(row, index_));
        case FieldType::DateTime:
            return core::fromDayNumber(r.real(row, index_));
        case FieldType::Blob: {
            auto b = r.text(row, index_);
            return QByteArray(b.data(), static_cast<qsizetype>(b.size()));
        }
        default:
            return cellText(r, row, index_, type_);
    }
}

// The text depends on how the cell is stored as well as on the field type: outside dates and
// blobs, the cell kind decides. A Float column can therefore hold integer cells, which print
// without a decimal part.
QString cellText(const RowCache& rows, int row, int col, FieldType type) {
    if (rows.isNull(row, col)) return QString();
    const CellKind kind = rows.kind(row, col);
    switch (type) {
        case FieldType::DateTime: {
            QDateTime dt = core::fromDayNumber(rows.real(row, col));
            // A time of midnight is left out, so a date alone prints as 31/12/2020 and one with a
            // time as 31/12/2020 08:30:00. Field::asDateTime accepts both forms.
            return dt.time() == QTime(0, 0) ? dt.toString("dd/MM/yyyy")
                                            : dt.toString("dd/MM/yyyy hh:mm:ss");
        }
        case FieldType::Blob: {
            auto bytes = rows.text(row, col);
            // Latin-1 maps each byte to one character, so no byte is lost or rejected as it could
            // be with UTF-8.
            return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
        }
        default: {
            if (kind == CellKind::Integer) return QString::number(rows.integer(row, col));
            if (kind == CellKind::Real) return floatText(rows.real(row, col));
            auto t = rows.text(row, col);
            return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
        }
    }
}

QString Field::asString() const {
    if (isNull()) return QString();
    return cellText(owner_->rows_, owner_->row_, index_, type_);
}

double Field::asFloat() const {
    if (isNull()) return 0;
    // Text columns are parsed, first by the locale and then in the plain form with a point, so
    // "1,5" reads as 1.5 under a locale with a decimal comma. Text that neither accepts throws,
    // including empty text. Other types come straight from the cache, which makes a date its day
    // number.
    if (type_ == FieldType::String) {
        QString s = asString().trimmed();
        bool ok = false;
        double v = QLocale().toDouble(s, &ok);
        if (!ok) v = s.toDouble(&ok);
        if (!ok)
            throw DbError(0, "'" + utf8(s) + "' is not a valid floating point value for field " +
                                 utf8(name_));
        return v;
    }
    return owner_->rows_.real(owner_->row_, index_);
}

// Rounds to nearest with halves away from zero: 2.5 gives 3 and -2.5 gives -3. Null gives 0,
// through asFloat.
qint64 Field::asInteger() const { return static_cast<qint64>(std::llround(asFloat())); }

QDateTime Field::asDateTime() const {
    if (isNull()) return QDateTime();
    if (type_ == FieldType::String) {
        // The full form is tried first; a date alone then gets midnight as its time. Text matching
        // neither throws instead of returning an invalid date.
        QDateTime dt = QDateTime::fromString(asString(), "dd/MM/yyyy hh:mm:ss");
        if (!dt.isValid()) dt = QDateTime(QDate::fromString(asString(), "dd/MM/yyyy"), QTime(0, 0));
        if (!dt.isValid())
            throw DbError(0, "'" + utf8(asString()) + "' is not a valid date and time for field " +
                                 utf8(name_));
        return dt;
    }
    return core::fromDayNumber(owner_->rows_.real(owner_->row_, index_));
}

double Field::asDayNumber() const {
    if (isNull()) return 0;
    if (type_ == FieldType::String) return core::toDayNumber(asDateTime());
    return owner_->rows_.real(owner_->row_, index_);
}

QByteArray Field::asBytes() const {
    if (isNull()) return QByteArray();
    auto t = owner_->rows_.text(owner_->row_, index_);
    return QByteArray(t.data(), static_cast<qsizetype>(t.size()));
}

// Writes straight into the cached row, so the new value is visible at once; Query::cancel relies
// on the copy taken by Query::edit to undo it. Nothing is sent to the database here.
void Field::setValue(const QVariant& v) {
    owner_->checkActive();
    if (!owner_->editing_) throw DbError(0, "Dataset not in edit or insert mode");
    RowCache& r = owner_->rows_;
    const int row = owner_->row_;
    if (v.isNull() || !v.isValid()) return r.setNull(row, index_);
    switch (type_) {
        case FieldType::Float:
        case FieldType::Integer: {
            bool ok = false;
            double d = v.toDouble(&ok);
            // The plain conversion goes first and the locale's is the fallback, so both "1.5" and,
            // under a decimal comma, "1,5" are accepted.
            if (!ok) d = QLocale().toDouble(v.toString(), &ok);
            if (!ok)
                throw DbError(0, "'" + utf8(v.toString()) +
                                     "' is not a valid floating point value for field " +
                                     utf8(name_));
            // Whole numbers become integer cells whatever the column type: 3.0 is stored as 3,
            // while 2.5 stays real. The 9e15 limit lies below 2^53, where a double still
            // represents every whole number exactly, and keeps the cast within range.
            if (d == std::floor(d) && std::fabs(d) < 9e15)
                r.setInteger(row, index_, static_cast<int64_t>(d));
            else
                r.setReal(row, index_, d);
            return;
        }
        case FieldType::DateTime:
            // A double is taken as a day number already and stored unchanged; other variants are
            // converted through a date and time.
            r.setReal(
                row, index_,
                v.typeId() == QMetaType::Double ? v.toDouble() : core::toDayNumber(v.toDateTime()));
            return;
        default:
            r.setText(row, index_, utf8(v.toString()));
    }
}

// ---- Query ---------------------------------------------------------------------------------

Query::Query(const QString& databaseName) : databaseName_(databaseName) {}

Query::~Query() {
    // close() can throw, for instance from the beforeClose handler, and an exception leaving a
    // destructor would end the program.
    try {
        close();
    } catch (...) {
    }
}

void Query::setDatabaseName(const QString& name) {
    close();
    databaseName_ = name;
}

void Query::setSql(const QStringList& lines) {
    lines_ = lines;
    textChanged();
}

void Query::setSqlText(const QString& text) {
    QString t = text;
    t.replace("\r\n", "\n");
    QStringList lines = t.split('\n');
    // sqlText() ends every line with a break, the last included. Dropping the single empty line
    // this leaves after the split lets text make the round trip: "a\r\nb\r\n" gives two lines, not
    // three.
    if (!lines.isEmpty() && lines.last().isEmpty() && t.endsWith('\n')) lines.removeLast();
    setSql(lines);
}

QString Query::sqlText() const {
    QString out;
    for (const QString& l : lines_) out += l + "\r\n";
    return out;
}

void Query::addSql(const QString& line) {
    lines_.append(line);
    textChanged();
}

void Query::insertSql(int index, const QString& line) {
    lines_.insert(index, line);
    textChanged();
}

void Query::removeSql(int index) {
    lines_.removeAt(index);
    textChanged();
}

void Query::clearSql() {
    lines_.clear();
    textChanged();
}

// Every change to the lines must end here, or the server text and the parameters would no longer
// match them. Parameters whose names survive keep their values, the others start fresh, and the
// order follows the parser's names. The list is replaced as a whole, so a Param pointer or
// reference obtained earlier must not be used afterwards.
void Query::textChanged() {
    close();
    ParsedSql parsed = parseParameters(utf8(sqlText()));
    serverText_ = parsed.serverText;
    std::deque<Param> next;
    for (const std::string& n : parsed.names) {
        QString name = QString::fromStdString(n);
        // The search still runs over the old list, which is why the new one is built apart and
        // moved in only after the loop.
        if (Param* old = findParam(name)) {
            Param kept = *old;
            next.push_back(Param(name));
            next.back() = kept;
        } else {
            next.emplace_back(name);
        }
    }
    params_ = std::move(next);
}

Param* Query::findParam(const QString& name) {
    for (Param& p : params_)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

Param& Query::paramByName(const QString& name) {
    if (Param* p = findParam(name)) return *p;
    throw DbError(0, "Parameter '" + utf8(name) + "' not found");
}

// Copies back by name, ignoring case. Saved parameters that the present text no longer mentions
// are skipped without an error.
void Query::restoreParams(const std::vector<Param>& saved) {
    for (const Param& s : saved)
        if (Param* p = findParam(s.name())) *p = s;
}

std::vector<ParamValue> Query::boundParams() const {
    std::vector<ParamValue> out;
    out.reserve(params_.size());
    for (const Param& p : params_)
        out.push_back({utf8(p.name().toUpper()), p.dataType(), p.value()});
    return out;
}

Database& Query::database() {
    Database* db = findDatabase(databaseName_);
    if (!db) throw DbError(0, "Unknown database: " + utf8(databaseName_));
    return *db;
}

// Does nothing on an open query, so new parameter values take effect only after a close.
void Query::open() {
    if (active_) return;
    Database& db = database();
    ExecResult r = db.connection().execute(serverText_, boundParams(), &rows_);
    // Whether there is a result set is known only once the statement has been executed, so the
    // error does not mean that it was not run.
    if (!r.isQuery) {
        rows_.reset(0);
        throw DbError(0, "The statement returned no result set; use execSql for it");
    }
    fields_.clear();
    for (size_t k = 0; k < r.columns.size(); ++k)
        fields_.emplace_back(this, static_cast<int>(k), QString::fromStdString(r.columns[k].name),
                             r.columns[k].type);
    attachedTo_ = &db;
    db.attach(this);
    active_ = true;
    editing_ = false;
    row_ = 0;
    bof_ = true;
    // An empty result starts with both flags set, so a loop that runs until eof_ does not enter
    // its body.
    eof_ = rows_.rowCount() == 0;
    // The handler runs last, when the fields, the cursor and the active flag are all in place for
    // it to use.
    if (afterOpen) afterOpen(*this);
}

void Query::execSql() {
    // Any result still open is dropped first. The null row cache tells the connection that no rows
    // are wanted.
    close();
    Database& db = database();
    ExecResult r = db.connection().execute(serverText_, boundParams(), nullptr);
    rowsAffected_ = r.rowsAffected;
}

void Query::close() {
    if (!active_) return;
    // The handler runs while the query is still active and can read the current row. If it throws,
    // the query stays open.
    if (beforeClose) beforeClose(*this);
    active_ = false;
    editing_ = false;
    // Field pointers and references handed out earlier end here; after a reopen they must be
    // fetched again.
    fields_.clear();
    rows_.reset(0);
    if (attachedTo_) attachedTo_->detach(this);
    attachedTo_ = nullptr;
    row_ = 0;
    eof_ = bof_ = true;
}

void Query::checkActive() const {
    if (!active_) throw DbError(0, "Cannot perform this operation on a closed dataset");
}

Field& Query::field(int index) {
    checkActive();
    if (index < 0 || index >= fieldCount())
        throw DbError(0, "Field index out of range: " + std::to_string(index));
    return fields_[static_cast<size_t>(index)];
}

// Ignores case and returns the first match when two columns share a name. On a closed query the
// list is empty, so the result is null where fieldByName throws.
Field* Query::findField(const QString& name) {
    for (Field& f : fields_)
        if (f.fieldName().compare(name, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

Field& Query::fieldByName(const QString& name) {
    checkActive();
    if (Field* f = findField(name)) return *f;
    throw DbError(0, "Field '" + utf8(name) + "' not found");
}

int Query::recordCount() const { return active_ ? rows_.rowCount() : 0; }

void Query::setRecNo(int recNo) {
    checkActive();
    if (isEmpty()) return;
    // Record numbers start at 1 and are clamped: with 10 rows, 0 goes to the first row and 99 to
    // the last, row_ 9.
    row_ = std::clamp(recNo, 1, recordCount()) - 1;
    bof_ = eof_ = false;
}

void Query::first() {
    checkActive();
    row_ = 0;
    bof_ = true;
    eof_ = isEmpty();
}

void Query::last() {
    checkActive();
    // The max keeps row_ at 0 instead of -1 when there are no rows.
    row_ = std::max(0, recordCount() - 1);
    eof_ = true;
    bof_ = isEmpty();
}

void Query::next() {
    checkActive();
    if (row_ + 1 < recordCount()) {
        ++row_;
        bof_ = false;
    } else {
        // The cursor stays on the last row and only the flag changes. eof_ thus means a step past
        // the end was tried, so a loop testing it still handles the last row.
        eof_ = true;
    }
}

void Query::prior() {
    checkActive();
    if (row_ > 0) {
        --row_;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

// Stops as soon as the end is flagged: from the first of 3 rows, a distance of 5 makes two moves,
// then one call that sets eof_, and the remaining two steps are dropped.
void Query::moveBy(int distance) {
    for (; distance > 0 && !eof_; --distance) next();
    for (; distance < 0 && !bof_; ++distance) prior();
}

void Query::edit() {
    checkActive();
    if (!cachedUpdates_) throw DbError(0, "Cannot modify a read-only dataset");
    if (isEmpty()) throw DbError(0, "Cannot edit an empty dataset");
    // Keeps the row's values by field position, because Field::setValue overwrites the cache
    // directly.
    editBuffer_.clear();
    for (Field& f : fields_) editBuffer_.push_back(f.value());
    editing_ = true;
}

// The edits are already in the cache, so posting only ends edit mode; it sends nothing to the
// database.
void Query::post() { editing_ = false; }

void Query::cancel() {
    if (!editing_) return;
    // Field::setValue refuses to write outside edit mode, so editing_ may be cleared only after
    // the old values are back.
    for (size_t k = 0; k < fields_.size(); ++k) fields_[k].setValue(editBuffer_[k]);
    editing_ = false;
}

}  // namespace platform::db
