/*
 * Logs on, prepares the session and publishes its connection under a handle, then offers four
 * session values either as rows inserted through that connection or as plain text lines. For the
 * rows, writeHandOver() opens the exchange and endHandOver() closes it after the reader is done.
 */
#include "host/host_session.h"

#include <vector>

using platform::db::FieldType;
using platform::db::ParamValue;

HostSession::HostSession(const HostOptions& options) : options_(options) {
    connection_ =
        platform::db::openConnection({"ORACLE", options.database.toStdString(),
                                      options.user.toStdString(), options.password.toStdString()});
    // The host's own session set-up: language and formats, then its current company.
    connection_->execute("BEGIN DRAXO.SET_NLS_PARAMETERS; END;", {}, nullptr);
    connection_->execute("BEGIN DRAXO.PKG_DRAXO.SET_EMPRESA(:empresa); END;",
                         {{"EMPRESA", FieldType::Float, double(options.company)}}, nullptr);
    // Published last: if a statement above throws, the destructor never runs to withdraw the
    // handle.
    handle_ = platform::db::publishConnection(connection_);
}

HostSession::~HostSession() {
    platform::db::withdrawHandle(handle_);
    // An exception leaving a destructor would end the program.
    try {
        connection_->rollback();
    } catch (...) {
    }
}

// Both value lists below pair with these names by index, so change all three together.
QStringList HostSession::handOverNames() const {
    return {"SERVER NAME", "USER NAME", "LANGUAGE", "DEFAULT COMPANY"};
}

QStringList HostSession::handOverValues() const {
    const QStringList values = {options_.database, options_.user,
                                QString::number(options_.language),
                                QString::number(options_.company)};
    const QStringList names = handOverNames();
    QStringList lines;
    for (int i = 0; i < names.size(); ++i) lines << names[i] + u'=' + values[i];
    return lines;
}

// Commits whatever is pending, so rows not yet deleted would stay in the table.
void HostSession::endHandOver() { connection_->commit(); }

void HostSession::writeHandOver() {
    const QStringList values = {options_.database, options_.user,
                                QString::number(options_.language),
                                QString::number(options_.company)};
    const QStringList names = handOverNames();
    for (int i = 0; i < names.size(); ++i) {
        // The first row is "*BDE*SERVER NAME" with n_value 1, the last "*BDE*DEFAULT COMPANY" with
        // 4.
        std::vector<ParamValue> p = {{"NAME", FieldType::String, "*BDE*" + names[i]},
                                     {"VAL", FieldType::String, values[i]},
                                     {"N", FieldType::Float, double(i + 1)}};
        connection_->execute(
            "insert into draxo.draxo_session (name, c_value, n_value) values (:name, :val, :n)", p,
            nullptr);
    }
}
