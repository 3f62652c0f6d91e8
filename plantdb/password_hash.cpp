#include "plantdb/password_hash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace plantdb {

namespace {

constexpr int kBlockSize = 64;  // SHA-256 block
constexpr int kSaltSize = 16;
constexpr int kHashSize = 32;

// HMAC-SHA-256 with a key fixed at construction; compute() may run many times.
class Hmac {
public:
    explicit Hmac(QByteArray key) {
        if (key.size() > kBlockSize) key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
        key.resize(kBlockSize, '\0');
        innerPad_ = key;
        outerPad_ = key;
        for (int i = 0; i < kBlockSize; ++i) {
            innerPad_[i] = static_cast<char>(innerPad_[i] ^ 0x36);
            outerPad_[i] = static_cast<char>(outerPad_[i] ^ 0x5c);
        }
    }

    QByteArray compute(const QByteArray& message) {
        inner_.reset();
        inner_.addData(innerPad_);
        inner_.addData(message);
        outer_.reset();
        outer_.addData(outerPad_);
        outer_.addData(inner_.resultView());
        return outer_.result();
    }

private:
    QByteArray innerPad_, outerPad_;
    QCryptographicHash inner_{QCryptographicHash::Sha256};
    QCryptographicHash outer_{QCryptographicHash::Sha256};
};

QByteArray bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                        int keyLength) {
    Hmac hmac(password);
    QByteArray derived;
    for (quint32 block = 1; derived.size() < keyLength; ++block) {
        QByteArray message = salt;
        message.append(static_cast<char>(block >> 24)).append(static_cast<char>(block >> 16));
        message.append(static_cast<char>(block >> 8)).append(static_cast<char>(block));
        QByteArray u = hmac.compute(message);
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            u = hmac.compute(u);
            for (int k = 0; k < kHashSize; ++k) t[k] = static_cast<char>(t[k] ^ u[k]);
        }
        derived.append(t);
    }
    derived.truncate(keyLength);
    return derived;
}

PasswordHash hashPassword(std::string_view password, int iterations) {
    PasswordHash result;
    result.salt.resize(kSaltSize);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(result.salt.data()),
                                          kSaltSize / 4);
    result.iterations = iterations;
    result.hash = pbkdf2Sha256(bytes(password), result.salt, iterations, kHashSize);
    return result;
}

bool verifyPassword(std::string_view password, const PasswordHash& stored) {
    if (stored.iterations < 1 || stored.hash.size() != kHashSize) return false;
    const QByteArray computed = pbkdf2Sha256(bytes(password), stored.salt, stored.iterations,
                                             kHashSize);
    unsigned char difference = 0;
    for (int i = 0; i < kHashSize; ++i) difference |= computed[i] ^ stored.hash[i];
    return difference == 0;
}

}  // namespace plantdb
