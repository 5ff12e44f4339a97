#pragma once
// The tagged value encoding of component state streams: one tag byte, then the payload, little-endian. Component
// state handlers read and write through TReader and TWriter; the settings storage keeps its named values in the same
// encoding.
#include "ComponentModel.h"  // EReadError: a stream that does not hold what its reader expects
#include "DateTime.h"
#include "Exceptions.h"
#include "Variant.h"
#include "pkg_core_global.h"

#include <QIODevice>

enum TValueType : uint8_t {
    vaNull = 0,  // also the end of a list
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,  // 1 length byte, Windows-1251 bytes
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,  // 4-byte length, Windows-1251 bytes
    vaNil = 13,      // the empty value
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,  // 4-byte length in characters, UTF-16 units
    vaInt64 = 19,
};


class PKG_CORE_EXPORT TReader {
public:
    explicit TReader(QIODevice* stream) : stream_(stream) {}

    QIODevice* Stream() const { return stream_; }
    bool AtEnd() const { return stream_->atEnd(); }
    // The next tag without taking it.
    TValueType NextValue();
    TValueType ReadValue();
    void CheckValue(TValueType expected);
    bool EndOfList();  // true (and the tag taken) at the end of a list
    void ReadListBegin() { CheckValue(vaList); }
    void ReadListEnd() { CheckValue(vaNull); }
    void SkipValue();

    int ReadInteger();  // tags 2..4
    qint64 ReadInt64();  // tags 2..4 and 19
    bool ReadBoolean();
    long double ReadFloat();  // tag 5, or any integer
    TDateTime ReadDate();     // tag 17
    QString ReadString();     // tags 6, 12, 18
    // A name without a tag: 1 length byte and the bytes.
    QString ReadStr();
    Variant ReadVariant();
    void Read(void* buffer, int count);  // raw bytes; fewer than count is an error
    qint32 ReadRawInt32();

private:
    QIODevice* stream_;
};

class PKG_CORE_EXPORT TWriter {
public:
    explicit TWriter(QIODevice* stream) : stream_(stream) {}

    QIODevice* Stream() const { return stream_; }
    void WriteValue(TValueType value);
    void WriteListBegin() { WriteValue(vaList); }
    void WriteListEnd() { WriteValue(vaNull); }
    // The smallest of tags 2, 3 and 4 that holds the value (tag 19 beyond 32 bits).
    void WriteInteger(qint64 value);
    void WriteBoolean(bool value);
    void WriteFloat(long double value);
    void WriteDate(TDateTime value);
    // Tag 6 up to 255 bytes, else tag 12, in Windows-1251; a text that code page cannot hold goes as tag 18, so no
    // character is lost.
    void WriteString(const QString& value);
    // A name without a tag, cut to 255 bytes.
    void WriteStr(const QString& value);
    // Empty as tag 13, Null as tag 0; other types by their own tag.
    void WriteVariant(const Variant& value);
    void Write(const void* buffer, int count);
    void WriteRawInt32(qint32 value);

private:
    QIODevice* stream_;
};
