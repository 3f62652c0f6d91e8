// Database users, the role DRAXO_USER and company permissions.
#include <stdexcept>

#include "plantdb/generator_parts.h"
#include "plantdb/password_hash.h"
#include "plantdb/sqlite_util.h"

namespace plantdb::detail {

namespace {

void bindHash(Statement& insert, int first, const PasswordHash& hash) {
    insert.bindBlob(first, hash.salt.constData(), static_cast<int>(hash.salt.size()));
    insert.bindBlob(first + 1, hash.hash.constData(), static_cast<int>(hash.hash.size()));
    insert.bind(first + 2, std::int64_t{hash.iterations});
}

std::vector<std::int64_t> allCompanies(sqlite3* db) {
    std::vector<std::int64_t> codes;
    Statement select(db, "SELECT CODIGO_EMPRESA FROM EMPRESA ORDER BY CODIGO_EMPRESA");
    while (select.step()) codes.push_back(select.int64(0));
    return codes;
}

}  // namespace

void insertCredentials(sqlite3* db, const GeneratorOptions& options) {
    constexpr const char* kRole = "DRAXO_USER";
    Statement role(db,
                   "INSERT INTO PAPEL_BANCO (NOME_PAPEL, SALT, HASH_SENHA, ITERACOES) "
                   "VALUES (?1, ?2, ?3, ?4)");
    role.bind(1, kRole);
    if (!options.rolePassword.empty())
        bindHash(role, 2, hashPassword(options.rolePassword, options.passwordIterations));
    role.run();

    Statement user(db,
                   "INSERT INTO USUARIO_BANCO (NOME_USUARIO, SALT, HASH_SENHA, ITERACOES) "
                   "VALUES (?1, ?2, ?3, ?4)");
    Statement grant(db, "INSERT INTO PAPEL_CONCEDIDO (NOME_USUARIO, NOME_PAPEL) VALUES (?1, ?2)");
    Statement permission(db,
                         "INSERT INTO USUARIO_EMPRESA (NOME_USUARIO, CODIGO_EMPRESA) "
                         "VALUES (?1, ?2)");
    const std::vector<std::int64_t> every = allCompanies(db);
    for (const UserAccount& account : options.users) {
        if (account.name.empty()) throw std::invalid_argument("user name must not be empty");
        const std::string name = upperAscii(account.name);
        user.bind(1, name);
        bindHash(user, 2, hashPassword(account.password, options.passwordIterations));
        user.run();
        grant.bind(1, name).bind(2, kRole);
        grant.run();
        for (std::int64_t company : account.companies.empty() ? every : account.companies) {
            permission.bind(1, name).bind(2, company);
            permission.run();
        }
    }
}

}  // namespace plantdb::detail
