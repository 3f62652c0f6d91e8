/*
 * Derives salted PBKDF2-HMAC-SHA-256 hashes for new passwords and checks a password by repeating
 * the same derivation with the salt and iteration count kept beside the stored hash.
 */
#include "plantdb/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace plantdb {

namespace {

constexpr int kSaltSize = 16;
// Equals the digest size of SHA-256, so one PBKDF2 block is enough. draxo_pbkdf2_sha256 in
// pg_routines.cpp computes exactly one block, so a longer hash would no longer match there.
constexpr int kHashSize = 32;

const unsigned char* data(const QByteArray& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

}  // namespace

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                        int keyLength) {
    if (iterations < 1 || keyLength < 1)
        throw std::invalid_argument("PBKDF2 needs at least one iteration and one output byte");
    QByteArray derived(keyLength, '\0');
    // OpenSSL reports success as 1; any other value means that `derived` must not be used.
    if (PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()), data(salt),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), keyLength,
                          reinterpret_cast<unsigned char*>(derived.data())) != 1) {
        throw std::runtime_error("PBKDF2-HMAC-SHA-256 failed");
    }
    return derived;
}

PasswordHash hashPassword(std::string_view password, int iterations) {
    PasswordHash result;
    result.salt.resize(kSaltSize);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(result.salt.data()), kSaltSize) != 1)
        throw std::runtime_error("the system's secure random generator failed");
    result.iterations = iterations;
    result.hash = pbkdf2Sha256(QByteArray(password.data(), static_cast<qsizetype>(password.size())),
                               result.salt, iterations, kHashSize);
    return result;
}

bool verifyPassword(std::string_view password, const PasswordHash& stored) {
    // An unusable row counts as a wrong password instead of reaching the exception in
    // pbkdf2Sha256. The size test also keeps CRYPTO_memcmp from reading past a shorter hash.
    if (stored.iterations < 1 || stored.hash.size() != kHashSize) return false;
    const QByteArray computed =
        pbkdf2Sha256(QByteArray(password.data(), static_cast<qsizetype>(password.size())),
                     stored.salt, stored.iterations, kHashSize);
    return CRYPTO_memcmp(computed.constData(), stored.hash.constData(), kHashSize) == 0;
}

}  // namespace plantdb
