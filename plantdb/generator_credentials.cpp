// Database users, the role DRAXO_USER and company permissions.
#include <stdexcept>

#include "plantdb/generator_parts.h"
#include "plantdb/password_hash.h"
#include "plantdb/sqlite/sqlite_util.h"  // upperAscii

namespace plantdb::detail {

namespace {

// Fills three neighbouring columns from `first` on: with 2, the salt goes to 2, the hash to 3 and
// the iterations to 4. The column lists below must keep that order.
void bindHash(RowSink& insert, int first, const PasswordHash& hash) {
    insert.bindBlob(first, hash.salt.constData(), static_cast<int>(hash.salt.size()));
    insert.bindBlob(first + 1, hash.hash.constData(), static_cast<int>(hash.hash.size()));
    insert.bind(first + 2, std::int64_t{hash.iterations});
}

}  // namespace

// The role is written before the grants that name it, and each user before the grants and
// permissions that refer to that user.
void insertCredentials(PlantWriter& writer, const GeneratorOptions& options,
                       const PlantLayout& layout) {
    constexpr std::string_view kRole = "DRAXO_USER";
    const auto role =
        writer.table("PAPEL_BANCO", {"NOME_PAPEL", "SALT", "HASH_SENHA", "ITERACOES"});
    role->bind(1, kRole);
    // Without a password, columns 2 to 4 stay unbound, and the role row is written with its name
    // alone.
    if (!options.rolePassword.empty())
        bindHash(*role, 2, hashPassword(options.rolePassword, options.passwordIterations));
    role->run();

    const auto user =
        writer.table("USUARIO_BANCO", {"NOME_USUARIO", "SALT", "HASH_SENHA", "ITERACOES"});
    const auto grant = writer.table("PAPEL_CONCEDIDO", {"NOME_USUARIO", "NOME_PAPEL"});
    const auto permission = writer.table("USUARIO_EMPRESA", {"NOME_USUARIO", "CODIGO_EMPRESA"});
    const std::vector<std::int64_t>& every = layout.companies;
    for (const UserAccount& account : options.users) {
        // Rows of earlier accounts are already written when this throws; undoing them is left to
        // the caller's transaction.
        if (account.name.empty()) throw std::invalid_argument("user name must not be empty");
        // Converted once and used for all three tables, so that their keys match exactly.
        const std::string name = upperAscii(account.name);
        user->bind(1, std::string_view(name));
        bindHash(*user, 2, hashPassword(account.password, options.passwordIterations));
        user->run();
        grant->bind(1, std::string_view(name)).bind(2, kRole);
        grant->run();
        // Both choices are const vectors, so the loop refers to the chosen one without copying it.
        for (std::int64_t company : account.companies.empty() ? every : account.companies) {
            permission->bind(1, std::string_view(name)).bind(2, company);
            permission->run();
        }
    }
}

}  // namespace plantdb::detail
