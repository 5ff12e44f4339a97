#pragma once
// The byte scrambler, the keyed checksum and the check nibble of 28-bit values. The fixed byte, the rotation count,
// the checksum seed and the nibble weights are deployment settings (DeploySettings).
#include "client_host_global.h"

#include <QByteArray>
#include <QString>

enum class TCryptDirection { Encode, Decode };

namespace CryptServ {

// The low 8 bits rotated by the rotation count (left to encode, right to decode); the other bits unchanged.
CLIENT_HOST_EXPORT quint32 RotByte(quint32 value, TCryptDirection direction);
// Scrambles length bytes in place; decoding what was encoded with the same key gives the bytes back.
CLIENT_HOST_EXPORT void ScrambleBuf(unsigned char* buffer, int length, TCryptDirection direction, quint32 key);
CLIENT_HOST_EXPORT QByteArray ScrambleBytes(QByteArray bytes, TCryptDirection direction, quint32 key);
// Plain text is taken as Windows-1251 bytes, scrambled text as one character per byte: encoding gives the
// scrambled bytes, decoding such a text gives the plain text back.
CLIENT_HOST_EXPORT QString ScrambleStr(const QString& text, TCryptDirection direction, quint32 key);
CLIENT_HOST_EXPORT quint32 CheckSum(const unsigned char* buffer, int length, quint32 key);
// Over the text's Windows-1251 bytes.
CLIENT_HOST_EXPORT quint32 CheckSumStr(const QString& text, quint32 key);
// The value's lower 28 bits with their check nibble in the top four.
CLIENT_HOST_EXPORT quint32 AddCheckNibble(quint32 value);
CLIENT_HOST_EXPORT bool TestCheckNibble(quint32 value);
// Tests the nibble and, when it is right, clears it.
CLIENT_HOST_EXPORT bool StripCheckNibble(quint32& value);
// A 32-bit value scrambled as its four little-endian bytes.
CLIENT_HOST_EXPORT quint32 ScrambleValue(quint32 value, TCryptDirection direction, quint32 key);

// The single-byte code page of passwords and the database's texts.
CLIENT_HOST_EXPORT QByteArray ToAnsi(const QString& text);
CLIENT_HOST_EXPORT QString FromAnsi(const QByteArray& bytes);

}  // namespace CryptServ
