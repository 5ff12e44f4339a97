#include "RWStream.h"

#include "CodePages.h"
#include "Currency.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {

const QString SReadError = QStringLiteral("Ошибка чтения потока");
const QString SInvalidValue = QStringLiteral("Неверное значение в потоке (тег %1)");

[[noreturn]] void invalidValue(int tag)
{
    throw EReadError(SInvalidValue.arg(tag));
}

// 80-bit extended: sign and 15-bit exponent (bias 16383), then a 64-bit mantissa with its integer bit.
void encodeExtended(long double value, unsigned char out[10])
{
    uint64_t mantissa = 0;
    uint16_t signExp = 0;
    if (std::signbit(value))
        signExp = 0x8000;
    const long double a = std::fabs(value);
    if (std::isnan(a)) {
        signExp |= 0x7FFF;
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(a)) {
        signExp |= 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (a != 0) {
        int e = 0;
        const long double m = std::frexp(a, &e);  // a = m * 2^e, 0.5 <= m < 1
        mantissa = uint64_t(std::ldexp(m, 64));
        signExp |= uint16_t(e - 1 + 16383);
    }
    qToLittleEndian(mantissa, out);
    qToLittleEndian(signExp, out + 8);
}

long double decodeExtended(const unsigned char in[10])
{
    const uint64_t mantissa = qFromLittleEndian<uint64_t>(in);
    const uint16_t signExp = qFromLittleEndian<uint16_t>(in + 8);
    const int exp = signExp & 0x7FFF;
    long double value;
    if (exp == 0x7FFF)
        value = (mantissa << 1) ? std::numeric_limits<long double>::quiet_NaN() : std::numeric_limits<long double>::infinity();
    else
        value = std::ldexp((long double)mantissa, (exp == 0 ? 1 : exp) - 16383 - 63);
    return (signExp & 0x8000) ? -value : value;
}

bool fits1251(const QString& text)
{
    const TCodePage& cp = CodePage1251();
    for (QChar ch : text)
        if (cp.ToCode(ch) < 0)
            return false;
    return true;
}

}  // namespace

// ---- TReader

void TReader::Read(void* buffer, int count)
{
    if (count <= 0)
        return;
    if (stream_->read(static_cast<char*>(buffer), count) != count)
        throw EReadError(SReadError);
}

qint32 TReader::ReadRawInt32()
{
    unsigned char b[4];
    Read(b, 4);
    return qFromLittleEndian<qint32>(b);
}

TValueType TReader::NextValue()
{
    char c;
    if (stream_->peek(&c, 1) != 1)
        throw EReadError(SReadError);
    return TValueType(uint8_t(c));
}

TValueType TReader::ReadValue()
{
    uint8_t b;
    Read(&b, 1);
    return TValueType(b);
}

void TReader::CheckValue(TValueType expected)
{
    const TValueType v = ReadValue();
    if (v != expected)
        invalidValue(v);
}

bool TReader::EndOfList()
{
    if (NextValue() != vaNull)
        return false;
    ReadValue();
    return true;
}

namespace {
qint64 readIntPayload(TReader& r, TValueType tag)
{
    switch (tag) {
    case vaInt8: {
        int8_t v;
        r.Read(&v, 1);
        return v;
    }
    case vaInt16: {
        unsigned char b[2];
        r.Read(b, 2);
        return qFromLittleEndian<qint16>(b);
    }
    case vaInt32:
        return r.ReadRawInt32();
    case vaInt64: {
        unsigned char b[8];
        r.Read(b, 8);
        return qFromLittleEndian<qint64>(b);
    }
    default:
        invalidValue(tag);
    }
}
}  // namespace

int TReader::ReadInteger()
{
    const TValueType tag = ReadValue();
    if (tag == vaInt64)
        invalidValue(tag);
    return int(readIntPayload(*this, tag));
}

qint64 TReader::ReadInt64()
{
    return readIntPayload(*this, ReadValue());
}

bool TReader::ReadBoolean()
{
    const TValueType tag = ReadValue();
    if (tag != vaTrue && tag != vaFalse)
        invalidValue(tag);
    return tag == vaTrue;
}

long double TReader::ReadFloat()
{
    const TValueType tag = ReadValue();
    if (tag != vaExtended)
        return (long double)readIntPayload(*this, tag);
    unsigned char b[10];
    Read(b, 10);
    return decodeExtended(b);
}

TDateTime TReader::ReadDate()
{
    CheckValue(vaDate);
    unsigned char b[8];
    Read(b, 8);
    return TDateTime(qFromLittleEndian<double>(b));
}

QString TReader::ReadString()
{
    const TValueType tag = ReadValue();
    switch (tag) {
    case vaString:
    case vaLString: {
        qint64 len;
        if (tag == vaString) {
            uint8_t n;
            Read(&n, 1);
            len = n;
        } else {
            len = ReadRawInt32();
        }
        if (len < 0 || len > stream_->bytesAvailable())
            throw EReadError(SReadError);
        QByteArray bytes(len, Qt::Uninitialized);
        Read(bytes.data(), int(len));
        return CodePage1251().Decode(bytes);
    }
    case vaWString: {
        const qint64 len = ReadRawInt32();
        if (len < 0 || len * 2 > stream_->bytesAvailable())
            throw EReadError(SReadError);
        QByteArray bytes(len * 2, Qt::Uninitialized);
        Read(bytes.data(), int(len * 2));
        QString s(len, Qt::Uninitialized);
        for (qint64 i = 0; i < len; ++i)
            s[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + i * 2));
        return s;
    }
    default:
        invalidValue(tag);
    }
}

QString TReader::ReadStr()
{
    uint8_t n;
    Read(&n, 1);
    QByteArray bytes(n, Qt::Uninitialized);
    Read(bytes.data(), n);
    return CodePage1251().Decode(bytes);
}

Variant TReader::ReadVariant()
{
    const TValueType tag = NextValue();
    switch (tag) {
    case vaNull:
        ReadValue();
        return Variant(Null);
    case vaNil:
        ReadValue();
        return Variant();
    case vaInt8:
    case vaInt16:
    case vaInt32:
        return Variant(ReadInteger());
    case vaInt64:
        return Variant(ReadInt64());
    case vaExtended:
        return Variant(double(ReadFloat()));
    case vaSingle: {
        ReadValue();
        unsigned char b[4];
        Read(b, 4);
        return Variant(qFromLittleEndian<float>(b));
    }
    case vaCurrency: {
        ReadValue();
        unsigned char b[8];
        Read(b, 8);
        return Variant(Currency::FromScaled(qFromLittleEndian<qint64>(b)));
    }
    case vaDate:
        return Variant(ReadDate());
    case vaFalse:
    case vaTrue:
        return Variant(ReadBoolean());
    case vaString:
    case vaLString:
    case vaWString:
        return Variant(ReadString());
    default:
        ReadValue();
        invalidValue(tag);
    }
}

void TReader::SkipValue()
{
    const TValueType tag = NextValue();
    if (tag == vaList) {
        ReadValue();
        while (!EndOfList())
            SkipValue();
        return;
    }
    ReadVariant();
}

// ---- TWriter

void TWriter::Write(const void* buffer, int count)
{
    if (count > 0 && stream_->write(static_cast<const char*>(buffer), count) != count)
        throw EReadError(QStringLiteral("Ошибка записи потока"));
}

void TWriter::WriteRawInt32(qint32 value)
{
    unsigned char b[4];
    qToLittleEndian(value, b);
    Write(b, 4);
}

void TWriter::WriteValue(TValueType value)
{
    const uint8_t b = value;
    Write(&b, 1);
}

void TWriter::WriteInteger(qint64 value)
{
    if (value >= -128 && value <= 127) {
        WriteValue(vaInt8);
        const int8_t v = int8_t(value);
        Write(&v, 1);
    } else if (value >= -32768 && value <= 32767) {
        WriteValue(vaInt16);
        unsigned char b[2];
        qToLittleEndian(qint16(value), b);
        Write(b, 2);
    } else if (value >= INT32_MIN && value <= INT32_MAX) {
        WriteValue(vaInt32);
        WriteRawInt32(qint32(value));
    } else {
        WriteValue(vaInt64);
        unsigned char b[8];
        qToLittleEndian(value, b);
        Write(b, 8);
    }
}

void TWriter::WriteBoolean(bool value)
{
    WriteValue(value ? vaTrue : vaFalse);
}

void TWriter::WriteFloat(long double value)
{
    WriteValue(vaExtended);
    unsigned char b[10];
    encodeExtended(value, b);
    Write(b, 10);
}

void TWriter::WriteDate(TDateTime value)
{
    WriteValue(vaDate);
    unsigned char b[8];
    qToLittleEndian(value.Value, b);
    Write(b, 8);
}

void TWriter::WriteString(const QString& value)
{
    if (!fits1251(value)) {
        WriteValue(vaWString);
        WriteRawInt32(qint32(value.size()));
        QByteArray bytes(value.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < value.size(); ++i)
            qToLittleEndian(quint16(value[i].unicode()), bytes.data() + i * 2);
        Write(bytes.constData(), int(bytes.size()));
        return;
    }
    const QByteArray bytes = CodePage1251().Encode(value);
    if (bytes.size() <= 255) {
        WriteValue(vaString);
        const uint8_t n = uint8_t(bytes.size());
        Write(&n, 1);
    } else {
        WriteValue(vaLString);
        WriteRawInt32(qint32(bytes.size()));
    }
    Write(bytes.constData(), int(bytes.size()));
}

void TWriter::WriteStr(const QString& value)
{
    const QByteArray bytes = CodePage1251().Encode(value).left(255);
    const uint8_t n = uint8_t(bytes.size());
    Write(&n, 1);
    Write(bytes.constData(), n);
}

void TWriter::WriteVariant(const Variant& value)
{
    switch (value.VarType()) {
    case varEmpty:
        WriteValue(vaNil);
        return;
    case varNull:
        WriteValue(vaNull);
        return;
    case varBoolean:
        WriteBoolean(value.ToBool());
        return;
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger:
    case varLongWord:
    case varInt64:
        WriteInteger(value.ToInt64());
        return;
    case varSingle: {
        WriteValue(vaSingle);
        unsigned char b[4];
        qToLittleEndian(float(value.ToDouble()), b);
        Write(b, 4);
        return;
    }
    case varDouble:
    case varDecimal:
        WriteFloat(value.ToDouble());
        return;
    case varCurrency: {
        WriteValue(vaCurrency);
        unsigned char b[8];
        qToLittleEndian(qint64(value.ToCurrency().Scaled), b);
        Write(b, 8);
        return;
    }
    case varDate:
        WriteDate(value.ToDateTime());
        return;
    case varOleStr:
    case varString:
    case varUString:
        WriteString(value.ToString());
        return;
    default:
        throw EReadError(QStringLiteral("Тип значения %1 не записывается в поток").arg(value.VarType()));
    }
}
