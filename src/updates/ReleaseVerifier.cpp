/*
 * Checks a release archive in two steps: its SHA-256 must equal the manifest's digest, and the
 * manifest's Ed25519 signature over the fixed prefix plus that digest must verify with libsodium
 * against the given public key. verify hashes bytes in memory and hands the digest to
 * verifyDigest, which callers holding only a digest use directly. Every failure, including a
 * malformed signature or key, throws the same badSignature error.
 */
#include "updates/ReleaseVerifier.h"

#include "updates/Base64URL.h"
#include "updates/UpdateError.h"

#include <QCryptographicHash>

#include <sodium.h>

namespace nolvea {

QString ReleaseVerifier::digestText(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray ReleaseVerifier::signedMessage(const QString& digestText) {
    // The prefix is 21 ASCII bytes and the 64 hex digits add 64 more, 85 bytes in all.
    return QByteArrayLiteral("vemka-atualizacao-v1.") + digestText.toUtf8();
}

bool ReleaseVerifier::isKey(const QString& publicKey) {
    // An undecodable text and a key of the wrong length both give false.
    const auto key = decodeBase64URL(publicKey);
    return key && key->size() == crypto_sign_PUBLICKEYBYTES;
}

void ReleaseVerifier::verify(const QByteArray& archive, const QString& sha256,
                             const QString& signature, const QString& publicKey) {
    verifyDigest(digestText(archive), sha256, signature, publicKey);
}

void ReleaseVerifier::verifyDigest(const QString& digest, const QString& sha256,
                                   const QString& signature, const QString& publicKey) {
    // Exact comparison: only the case of the manifest's digest may differ.
    if (digest != sha256.toLower()) throw UpdateError::badSignature();

    const auto sig = decodeBase64URL(signature);
    if (!sig || sig->size() != crypto_sign_BYTES) throw UpdateError::badSignature();
    // An undecodable key becomes an empty array, which then fails the length check.
    const QByteArray key = decodeBase64URL(publicKey).value_or(QByteArray());
    if (key.size() != crypto_sign_PUBLICKEYBYTES) throw UpdateError::badSignature();

    // sodium_init returns 0, or 1 when libsodium is already initialised; only a negative result is
    // a failure.
    if (sodium_init() < 0) throw UpdateError::badSignature();
    const QByteArray message = signedMessage(digest);
    // A nonzero result means the signature does not match this message under this key.
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig->constData()),
                                    reinterpret_cast<const unsigned char*>(message.constData()),
                                    quint64(message.size()),
                                    reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        throw UpdateError::badSignature();
}

} // namespace nolvea
