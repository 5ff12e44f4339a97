#include "LogonSecret.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
const QString kPrefix = QStringLiteral("fx1:");

QString configHome()
{
    const QByteArray env = qgetenv("XDG_CONFIG_HOME");
    return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : QString::fromLocal8Bit(env);
}

// A folder or file of this user that nobody else can read; a link is refused.
bool privateEntry(const QByteArray& path, bool folder)
{
    struct stat st {};
    if (lstat(path.constData(), &st) != 0)
        return false;
    if (st.st_uid != geteuid() || (st.st_mode & 077) != 0)
        return false;
    return folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

// The user's key, made on first use; empty when it cannot be kept safely.
QByteArray userKey(bool create)
{
    const QByteArray dir = QFile::encodeName(configHome() + QStringLiteral("/erp_suite/keys"));
    const QByteArray file = QFile::encodeName(LogonKeyFileName());
    if (create) {
        QDir().mkpath(QFile::decodeName(dir).section(u'/', 0, -2));
        ::mkdir(dir.constData(), 0700);
    }
    if (!privateEntry(dir, true))
        return {};
    int fd = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && create) {
        QByteArray key(kKeySize, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeySize) != 1)
            return {};
        fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return {};
        const bool written = ::write(fd, key.constData(), kKeySize) == kKeySize;
        ::close(fd);
        if (!written) {
            ::unlink(file.constData());
            return {};
        }
        fd = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0)
        return {};
    QByteArray key(kKeySize, '\0');
    struct stat st {};
    const bool ok = fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) == 0 &&
                    S_ISREG(st.st_mode) && ::read(fd, key.data(), kKeySize) == kKeySize;
    ::close(fd);
    return ok ? key : QByteArray();
}

}  // namespace

QString LogonKeyFileName()
{
    return configHome() + QStringLiteral("/erp_suite/keys/logon.key");
}

QString EncryptLogonSecret(const QString& password)
{
    if (password.isEmpty())
        return {};
    const QByteArray key = userKey(true);
    if (key.isEmpty())
        return {};
    const QByteArray plain = password.toUtf8();
    QByteArray nonce(kNonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceSize) != 1)
        return {};
    QByteArray cipher(plain.size(), '\0');
    QByteArray tag(kTagSize, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                                        reinterpret_cast<const unsigned char*>(key.constData()),
                                        reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
              EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(cipher.data()), &len,
                                reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(cipher.data()) + len, &len) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return {};
    return kPrefix + QString::fromLatin1((nonce + tag + cipher).toBase64());
}

QString DecryptLogonSecret(const QString& stored)
{
    if (!stored.startsWith(kPrefix))
        return stored;
    const QByteArray data = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    if (data.size() < kNonceSize + kTagSize)
        return {};
    const QByteArray key = userKey(false);
    if (key.isEmpty())
        return {};
    const QByteArray nonce = data.left(kNonceSize);
    QByteArray tag = data.mid(kNonceSize, kTagSize);
    const QByteArray cipher = data.mid(kNonceSize + kTagSize);
    QByteArray plain(cipher.size(), '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                                        reinterpret_cast<const unsigned char*>(key.constData()),
                                        reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
              EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &len,
                                reinterpret_cast<const unsigned char*>(cipher.constData()), int(cipher.size())) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
              EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? QString::fromUtf8(plain) : QString();
}
