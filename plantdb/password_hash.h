#pragma once
// Salted password hashes of the database users and roles: PBKDF2 with HMAC-SHA-256, computed by
// OpenSSL's libcrypto. The stored
// row keeps salt, hash and iteration count, so the count can be raised for new passwords
// without breaking old ones. Passwords are never stored, logged or put in error texts.

#include <string_view>

#include <QByteArray>

namespace plantdb {

// Iterations for new passwords. Tests and small demo databases may pass fewer.
constexpr int kDefaultPasswordIterations = 100000;

struct PasswordHash {
    QByteArray salt;  // 16 random bytes
    QByteArray hash;  // 32 bytes
    int iterations = 0;
};

// PBKDF2-HMAC-SHA-256 (RFC 8018) with `keyLength` bytes of output. Throws
// std::invalid_argument when `iterations` or `keyLength` is below 1.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                        int keyLength);

// A new hash with a fresh random salt from the system's secure generator.
PasswordHash hashPassword(std::string_view password, int iterations);

// Compares in constant time with respect to the stored hash's content.
bool verifyPassword(std::string_view password, const PasswordHash& stored);

}  // namespace plantdb
