#pragma once
// The plant database's server side for the embedded SQLite "server": logon and role checks and
// the stored routines the module calls, registered as SQLite functions on each connection.
//
//   plantdb::PlantServer server;                        // outlives every connection
//   platform::db::sqlite::setServerExtension(&server);
//
// Routines (Oracle name -> SQLite function):
//   PKG_DRAXO.SET_EMPRESA(code)                 pkg_draxo_set_empresa
//   PKG_DRAXO.GET_EMPRESA                       pkg_draxo_get_empresa
//   SET_NLS_PARAMETERS                          set_nls_parameters
//   PERMISSAO_EMPRESA(code)                     permissao_empresa
//   PKG_ENDERECO_ALMOXARIFADO.DADOS_ENDERECO(chamber id, description, part)
//                                               pkg_endereco_almoxarifado_dados_endereco
//   PKG_ERRO.MENSAGEM_ERRO(error text)          pkg_erro_mensagem_erro
//   PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA
//                                               pkg_inconsistencia_contabil_grava_inconsistencia
//   PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA
//                                               pkg_inconsistencia_contabil_zera_inconsistencia
//   PKG_CONTABIL_ONLINE.CONTABILIZA(company)     pkg_contabil_online_contabiliza
// Routine errors are SQLite errors whose message starts with "ORA-nnnnn: "; application errors
// use ORA-20000..20999.
//
// The credential tables (USUARIO_BANCO, PAPEL_BANCO: salted password hashes) are closed to a
// session's statements, reading and writing, unless the session holds kAdministratorRole; the
// server's own logon and role checks read them regardless.
//
// Threading: the server object is shared by all connections and keeps no state of its own; each
// connection's state lives in its PlantSession, used by one thread at a time.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "plantdb/sqlite/address_memo.h"
#include "platform/db/sqlite/server_extension.h"

namespace plantdb {

inline constexpr const char* kAdministratorRole = "DBA";

// One recorded inconsistency of the online accounting, waiting in the session until
// GRAVA_INCONSISTENCIA writes it to INCONSISTENCIA_CONTABILIZACAO.
struct PendingInconsistency {
    std::int64_t company;
    double date;  // day number
    std::int64_t key;
    std::string kind;
    std::string document;
    std::string description;
};

// Package state of one connection, like the package variables of an Oracle session.
class PlantSession : public platform::db::sqlite::ServerSession {
  public:
    // Installs the guard of the credential tables on `db`; removed again with the session.
    PlantSession(sqlite3* db, std::string user);
    ~PlantSession() override;
    PlantSession(const PlantSession&) = delete;
    PlantSession& operator=(const PlantSession&) = delete;

    sqlite3* db() const { return db_; }
    const std::string& user() const { return user_; }

    // PKG_DRAXO's current company: 0 until SET_EMPRESA, NULL when set to NULL.
    std::optional<double> company() const { return company_; }
    void setCompany(std::optional<double> company) { company_ = company; }

    // Roles enabled by the last SET ROLE.
    const std::set<std::string>& enabledRoles() const { return enabledRoles_; }
    void setEnabledRoles(std::set<std::string> roles);

    AddressMemo& addressMemo() { return addressMemo_; }

    std::vector<PendingInconsistency>& pendingInconsistencies() { return pending_; }

  private:
    sqlite3* db_;
    std::string user_;
    std::optional<double> company_ = 0.0;
    std::set<std::string> enabledRoles_;
    AddressMemo addressMemo_;
    std::vector<PendingInconsistency> pending_;
};

class PlantServer : public platform::db::sqlite::ServerExtension {
  public:
    std::vector<platform::db::oracle::Routine> routines() const override;

    // Checks the password against USUARIO_BANCO; ORA-01017 when user or password is wrong.
    void authenticate(sqlite3* db, const std::string& user, const std::string& password) override;

    // Registers the routines on `db`; the returned PlantSession is their state (user data).
    std::unique_ptr<platform::db::sqlite::ServerSession> attach(sqlite3* db,
                                                                const std::string& user) override;

    // Enables a role granted to the session's user after checking its password: ORA-01924 when
    // the role is unknown or not granted, ORA-01979 when the password is wrong.
    void setRole(sqlite3* db, platform::db::sqlite::ServerSession& session, const std::string& role,
                 const std::string& password) override;
};

}  // namespace plantdb
