#include "CryptServ.h"

#include "DeploySettings.h"

#include "CodePages.h"

namespace CryptServ {

namespace {

unsigned char keyByte(quint32 key, int i)
{
    return static_cast<unsigned char>(key >> (8 * (i % 4)));
}

unsigned char rotl(unsigned char b, int r)
{
    return static_cast<unsigned char>((b << r) | (b >> (8 - r)));
}

unsigned char rotr(unsigned char b, int r)
{
    return static_cast<unsigned char>((b >> r) | (b << (8 - r)));
}

int rotation()
{
    return DeploySettings().RotationCount & 7;
}

quint32 nibbleOf(quint32 value)
{
    const auto& w = DeploySettings().NibbleWeights;
    const quint32 sum = quint32(w[0]) * (value & 0xFF) + quint32(w[1]) * ((value >> 8) & 0xFF) +
                        quint32(w[2]) * ((value >> 16) & 0xFF) + quint32(w[3]) * ((value >> 24) & 0x0F);
    return (sum ^ (sum >> 4) ^ (sum >> 8)) & 0x0F;
}

}  // namespace

quint32 RotByte(quint32 value, TCryptDirection direction)
{
    const auto low = static_cast<unsigned char>(value);
    const unsigned char b = direction == TCryptDirection::Encode ? rotl(low, rotation()) : rotr(low, rotation());
    return (value & ~0xFFu) | b;
}

void ScrambleBuf(unsigned char* buffer, int length, TCryptDirection direction, quint32 key)
{
    const unsigned char c = DeploySettings().FixedByte;
    const int r = rotation();
    for (int i = 0; i < length; ++i) {
        const auto mask = static_cast<unsigned char>(keyByte(key, i) ^ (i & 0xFF) ^ c);
        if (direction == TCryptDirection::Encode)
            buffer[i] = rotl(static_cast<unsigned char>(buffer[i] ^ mask), r);
        else
            buffer[i] = static_cast<unsigned char>(rotr(buffer[i], r) ^ mask);
    }
}

QByteArray ScrambleBytes(QByteArray bytes, TCryptDirection direction, quint32 key)
{
    ScrambleBuf(reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size()), direction, key);
    return bytes;
}

QString ScrambleStr(const QString& text, TCryptDirection direction, quint32 key)
{
    if (direction == TCryptDirection::Encode)
        return QString::fromLatin1(ScrambleBytes(ToAnsi(text), direction, key));
    return FromAnsi(ScrambleBytes(text.toLatin1(), direction, key));
}

quint32 CheckSum(const unsigned char* buffer, int length, quint32 key)
{
    const int r = rotation();
    unsigned char s[4];
    for (int j = 0; j < 4; ++j)
        s[j] = keyByte(DeploySettings().CheckSumSeed, j);
    for (int i = 0; i < length; ++i) {
        const unsigned char a = rotl(static_cast<unsigned char>(buffer[i] ^ keyByte(key, i)), r);
        for (unsigned char& sj : s)
            sj = static_cast<unsigned char>(a ^ rotr(sj, r));
    }
    return quint32(s[0]) | quint32(s[1]) << 8 | quint32(s[2]) << 16 | quint32(s[3]) << 24;
}

quint32 CheckSumStr(const QString& text, quint32 key)
{
    const QByteArray bytes = ToAnsi(text);
    return CheckSum(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), key);
}

quint32 AddCheckNibble(quint32 value)
{
    value &= 0x0FFFFFFFu;
    return value | nibbleOf(value) << 28;
}

bool TestCheckNibble(quint32 value)
{
    return value >> 28 == nibbleOf(value & 0x0FFFFFFFu);
}

bool StripCheckNibble(quint32& value)
{
    if (!TestCheckNibble(value))
        return false;
    value &= 0x0FFFFFFFu;
    return true;
}

quint32 ScrambleValue(quint32 value, TCryptDirection direction, quint32 key)
{
    unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                          static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    ScrambleBuf(b, 4, direction, key);
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

QByteArray ToAnsi(const QString& text)
{
    return CodePage1251().Encode(text);
}

QString FromAnsi(const QByteArray& bytes)
{
    return CodePage1251().Decode(bytes);
}

}  // namespace CryptServ
