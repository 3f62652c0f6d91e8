#include "plantdb/sqlite/plant_server.h"

#include <array>

#include "plantdb/password_hash.h"
#include "plantdb/sqlite/routines.h"
#include "plantdb/sqlite/sqlite_util.h"
#include "platform/db/db_error.h"
#include "platform/db/sqlite/engine_errors.h"

namespace plantdb {

using platform::db::DbError;
using platform::db::oracle::Routine;
using platform::db::oracle::SqlType;
using platform::db::sqlite::ServerSession;

namespace {

using Function = void (*)(sqlite3_context*, int, sqlite3_value**);

struct RoutineDef {
    const char* name;
    const char* sqlName;
    SqlType result;
    bool procedure;
    int args;
    Function function;
};

// Routines that change state may only be called directly, never from a view or trigger.
constexpr std::array kRoutines{
    RoutineDef{"PKG_DRAXO.SET_EMPRESA", "pkg_draxo_set_empresa", SqlType::Unknown, true, 1,
               routines::setEmpresa},
    RoutineDef{"PKG_DRAXO.GET_EMPRESA", "pkg_draxo_get_empresa", SqlType::Number, false, 0,
               routines::getEmpresa},
    RoutineDef{"SET_NLS_PARAMETERS", "set_nls_parameters", SqlType::Unknown, true, 0,
               routines::setNlsParameters},
    RoutineDef{"PERMISSAO_EMPRESA", "permissao_empresa", SqlType::Number, false, 1,
               routines::permissaoEmpresa},
    RoutineDef{"PKG_ENDERECO_ALMOXARIFADO.DADOS_ENDERECO",
               "pkg_endereco_almoxarifado_dados_endereco", SqlType::Text, false, 3,
               routines::dadosEndereco},
    RoutineDef{"PKG_ERRO.MENSAGEM_ERRO", "pkg_erro_mensagem_erro", SqlType::Text, false, 1,
               routines::mensagemErro},
    RoutineDef{"PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA",
               "pkg_inconsistencia_contabil_grava_inconsistencia", SqlType::Unknown, true, 0,
               routines::gravaInconsistencia},
    RoutineDef{"PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA",
               "pkg_inconsistencia_contabil_zera_inconsistencia", SqlType::Unknown, true, 0,
               routines::zeraInconsistencia},
    RoutineDef{"PKG_CONTABIL_ONLINE.CONTABILIZA", "pkg_contabil_online_contabiliza",
               SqlType::Unknown, true, 1, routines::contabiliza},
};

QByteArray blob(const Statement& row, int column) {
    const void* data = sqlite3_column_blob(row.handle(), column);
    return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(row.handle(), column));
}

// Reads a stored hash (salt, hash, iterations at `first`..`first + 2`); nullopt when NULL.
std::optional<PasswordHash> storedHash(const Statement& row, int first) {
    if (row.isNull(first) || row.isNull(first + 1) || row.isNull(first + 2)) return std::nullopt;
    return PasswordHash{blob(row, first), blob(row, first + 1),
                        static_cast<int>(row.int64(first + 2))};
}

// Errors of the credential tables themselves (a database without them, a broken file), or a
// lock another connection holds on the file: the engine's condition, never the lookup's
// statement.
DbError lookupFailure(sqlite3* db, const SqliteError& error) {
    return platform::db::sqlite::engineError(db, error.sqliteMessage(),
                                             sqlite3_extended_errcode(db));
}

thread_local int serverLookups = 0;

bool isCredentialTable(const char* table) {
    return table && (sqlite3_stricmp(table, "USUARIO_BANCO") == 0 ||
                     sqlite3_stricmp(table, "PAPEL_BANCO") == 0);
}

// SQLite's authorizer: runs when a statement is prepared (again after every role change).
int guardCredentials(void* data, int action, const char* first, const char*, const char*,
                     const char*) {
    const auto* session = static_cast<const PlantSession*>(data);
    if (action != SQLITE_READ && action != SQLITE_INSERT && action != SQLITE_UPDATE &&
        action != SQLITE_DELETE)
        return SQLITE_OK;
    if (!isCredentialTable(first) || serverLookups > 0 ||
        session->enabledRoles().count(kAdministratorRole))
        return SQLITE_OK;
    return SQLITE_DENY;
}

// Marks the server's own credential lookups (logon, SET ROLE) on this thread for the guard.
class ServerLookup {
  public:
    ServerLookup() { ++serverLookups; }
    ~ServerLookup() { --serverLookups; }
    ServerLookup(const ServerLookup&) = delete;
    ServerLookup& operator=(const ServerLookup&) = delete;
};

}  // namespace

PlantSession::PlantSession(sqlite3* db, std::string user) : db_(db), user_(std::move(user)) {
    sqlite3_set_authorizer(db_, guardCredentials, this);
}

PlantSession::~PlantSession() { sqlite3_set_authorizer(db_, nullptr, nullptr); }

void PlantSession::setEnabledRoles(std::set<std::string> roles) {
    enabledRoles_ = std::move(roles);
    // Setting the authorizer again expires the prepared statements, so a statement prepared
    // under the old roles is checked again before it runs.
    sqlite3_set_authorizer(db_, guardCredentials, this);
}

std::vector<Routine> PlantServer::routines() const {
    std::vector<Routine> list;
    for (const RoutineDef& def : kRoutines)
        list.push_back(
            Routine{def.name, def.sqlName, def.result, def.procedure, def.args, def.args});
    return list;
}

void PlantServer::authenticate(sqlite3* db, const std::string& user, const std::string& password) {
    std::optional<PasswordHash> stored;
    try {
        ServerLookup lookup;
        Statement select(db,
                         "SELECT SALT, HASH_SENHA, ITERACOES FROM USUARIO_BANCO "
                         "WHERE NOME_USUARIO = ?1");
        select.bind(1, upperAscii(user));
        if (select.step()) stored = storedHash(select, 0);
    } catch (const SqliteError& error) {
        throw lookupFailure(db, error);
    }
    // An unknown user costs as much time as a wrong password, so timing tells no user names.
    const PasswordHash& check = stored ? *stored
                                       : PasswordHash{QByteArray(16, '\0'), QByteArray(32, '\0'),
                                                      kDefaultPasswordIterations};
    if (!verifyPassword(password, check) || !stored)
        throw DbError::oracle(1017, "invalid username/password; logon denied");
}

std::unique_ptr<ServerSession> PlantServer::attach(sqlite3* db, const std::string& user) {
    auto session = std::make_unique<PlantSession>(db, upperAscii(user));
    for (const RoutineDef& def : kRoutines) {
        const int flags = SQLITE_UTF8 | (def.procedure ? SQLITE_DIRECTONLY : 0);
        if (sqlite3_create_function_v2(db, def.sqlName, def.args, flags, session.get(),
                                       def.function, nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw DbError(
                0, std::string("cannot register routine ") + def.name + ": " + sqlite3_errmsg(db));
        }
    }
    return session;
}

void PlantServer::setRole(sqlite3* db, ServerSession& session, const std::string& role,
                          const std::string& password) {
    auto& plantSession = static_cast<PlantSession&>(session);
    const std::string name = upperAscii(role);
    std::optional<PasswordHash> stored;
    try {
        ServerLookup lookup;
        Statement select(db,
                         "SELECT R.SALT, R.HASH_SENHA, R.ITERACOES FROM PAPEL_BANCO R "
                         "JOIN PAPEL_CONCEDIDO G ON G.NOME_PAPEL = R.NOME_PAPEL "
                         "WHERE R.NOME_PAPEL = ?1 AND G.NOME_USUARIO = ?2");
        select.bind(1, name).bind(2, plantSession.user());
        if (!select.step())
            throw DbError::oracle(1924, "role '" + name + "' not granted or does not exist");
        stored = storedHash(select, 0);
    } catch (const SqliteError& error) {
        throw lookupFailure(db, error);
    }
    if (!stored || !verifyPassword(password, *stored))
        throw DbError::oracle(1979, "missing or invalid password for role '" + name + "'");
    plantSession.setEnabledRoles({name});
}

}  // namespace plantdb
