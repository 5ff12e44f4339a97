#include "DBFTable.h"

#include "BufStream.h"
#include "CodePages.h"
#include "DateTime.h"
#include "Format.h"
#include "SysStr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const QString SBadFormat = QStringLiteral("Неверный или неподдерживаемый формат dbf файла");
const QString SCreateError = QStringLiteral("Ошибка при создании таблицы.\r\r");
const QString SUnsupportedType = QStringLiteral("Ошибка при создании таблицы.\r\rТип данных поля %s не поддерживается.");
const QString SUnknownMapType = QStringLiteral("Неизвестный тип поля \"%s\" при копировании данных");

constexpr int kHeaderSize = 32;
constexpr int kDescSize = 32;
constexpr int kMaxFields = 127;
constexpr char kFieldsEnd = 13;
constexpr char kEofMark = 26;

int readU16(const QByteArray& b, int at)
{
    return uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8);
}

quint32 readU32(const QByteArray& b, int at)
{
    return quint32(uint8_t(b[at])) | (quint32(uint8_t(b[at + 1])) << 8) | (quint32(uint8_t(b[at + 2])) << 16) |
           (quint32(uint8_t(b[at + 3])) << 24);
}

void writeU16(QByteArray& b, int at, int v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void writeU32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Bytes 1 to 3 of the header: today as year - 1900, month, day.
void stampToday(QByteArray& header)
{
    int y, m, d;
    DecodeDate(Date(), y, m, d);
    header[1] = char(qBound(0, y - 1900, 255));
    header[2] = char(m);
    header[3] = char(d);
}

bool isStringType(TFieldType t)
{
    return t == ftString || t == ftWideString || t == ftFixedChar || t == ftFixedWideChar || t == ftGuid;
}

bool isIntType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}

bool isFloatType(TFieldType t)
{
    return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd;
}

bool allDigits(const QByteArray& s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

QByteArray rightAligned(const QByteArray& text, int width)
{
    return text.size() >= width ? text : QByteArray(width - text.size(), ' ') + text;
}

}  // namespace

// The record bytes as stored (deletion flag first) and the record's index, which is its bookmark.
struct TDbfTable::Buf : TRecBuf {
    QByteArray data;
    int recNo = -1;
};

TDbfTable::TDbfTable() = default;

TDbfTable::~TDbfTable()
{
    try {
        Close();
    } catch (...) {
        // the file is closed with the stream below whatever the events said
    }
    stream_.reset();
}

void TDbfTable::SetTableName(const QString& value)
{
    if (value == tableName_)
        return;
    Close();
    tableName_ = value;
}

void TDbfTable::formatError(const QString& problem) const
{
    DatabaseError(Format(QStringLiteral("%s\r\r%s\r%s"), {SBadFormat, tableName_, problem}), this);
}

QString TDbfTable::decodeText(const QByteArray& bytes) const
{
    return (OEMConvert ? CodePage866() : CodePage1251()).Decode(bytes);
}

// One byte per character; a character the code page lacks becomes "?".
QByteArray TDbfTable::encodeText(const QString& text) const
{
    return (OEMConvert ? CodePage866() : CodePage1251()).Encode(text);
}

// ---------------------------------------------------------------------------------------------------------------
// Opening and closing

bool TDbfTable::IsCursorOpen() const
{
    return stream_ != nullptr;
}

void TDbfTable::InternalOpen()
{
    const QString path = tempPath_.isEmpty() ? tableName_ : tempPath_;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw EOSError(0, Format(QStringLiteral("Cannot open file \"%s\". %s"), {tableName_, file->errorString()}));
    stream_ = std::make_unique<TfxBufStream>(file.release(), true, 4096);
    readHeader();
    InternalInitFieldDefs();
    curRec_ = -1;
}

void TDbfTable::InternalClose()
{
    std::unique_ptr<TfxBufStream> stream = std::move(stream_);
    descs_.clear();
    recordCount_ = 0;
    curRec_ = -1;
    if (stream)
        stream->FlushBuffer();
}

// Reads and checks the header and the field descriptors; nothing past the end of the file is ever taken as data.
void TDbfTable::readHeader()
{
    descs_.clear();
    const qint64 fileSize = stream_->GetSize();
    header_ = QByteArray(kHeaderSize, '\0');
    stream_->SetPosition(0);
    if (stream_->Read(header_.data(), kHeaderSize) != kHeaderSize)
        formatError(Format(QStringLiteral("Файл короче заголовка (%d байт из 32)."), {fileSize}));

    int recordSum = 1;
    for (int i = 0;; ++i) {
        char first = 0;
        if (stream_->Read(&first, 1) != 1)
            formatError(QStringLiteral("Список полей не завершён байтом 13."));
        if (first == kFieldsEnd)
            break;
        if (i == kMaxFields)
            formatError(QStringLiteral("В файле больше 127 полей."));
        QByteArray d(kDescSize, '\0');
        d[0] = first;
        if (stream_->Read(d.data() + 1, kDescSize - 1) != kDescSize - 1)
            formatError(Format(QStringLiteral("Описание поля %d неполное."), {i + 1}));
        FieldDesc desc;
        const qsizetype zero = d.indexOf('\0');
        desc.name = d.left(qMin<qsizetype>(zero < 0 ? 11 : zero, 11));
        desc.type = d[11];
        desc.length = uint8_t(d[16]);
        desc.decimals = uint8_t(d[17]);
        desc.offset = recordSum;
        recordSum += desc.length;
        const QString name = decodeText(desc.name);
        if (name.trimmed().isEmpty())
            formatError(Format(QStringLiteral("Поле %d без имени."), {i + 1}));
        if (desc.length == 0)
            formatError(Format(QStringLiteral("Поле %s нулевой длины."), {name}));
        for (const FieldDesc& other : descs_)
            if (decodeText(other.name).compare(name, Qt::CaseInsensitive) == 0)
                formatError(Format(QStringLiteral("Поле %s описано дважды."), {name}));
        descs_.push_back(desc);
    }
    const int fieldCount = int(descs_.size());
    if (fieldCount == 0)
        formatError(QStringLiteral("В файле нет ни одного поля."));
    headerSize_ = readU16(header_, 8);
    recordSize_ = readU16(header_, 10);
    if (headerSize_ < kDescSize * fieldCount + kHeaderSize + 1)
        formatError(Format(QStringLiteral("Размер заголовка %d меньше необходимого для %d полей (%d)."),
                           {headerSize_, fieldCount, kDescSize * fieldCount + kHeaderSize + 1}));
    if (recordSize_ != recordSum)
        formatError(Format(QStringLiteral("Размер записи %d не равен сумме длин полей + 1 (%d)."),
                           {recordSize_, recordSum}));
    if (fileSize < headerSize_)
        formatError(Format(QStringLiteral("Файл (%d байт) короче своего заголовка (%d байт)."), {fileSize, headerSize_}));
    // The count is what the file holds; the end-of-file mark and a record cut short are not counted. A header that
    // claims more records than that belongs to a cut file.
    const qint64 held = (fileSize - headerSize_) / recordSize_;
    const quint32 claimed = readU32(header_, 4);
    if (claimed > held)
        formatError(Format(QStringLiteral("В заголовке %d записей, а в файле есть только %d: файл обрезан."),
                           {qint64(claimed), held}));
    if (held > INT32_MAX / 2)
        formatError(Format(QStringLiteral("Слишком много записей (%d)."), {held}));
    recordCount_ = int(held);
}

void TDbfTable::InternalInitFieldDefs()
{
    FieldDefs().Clear();
    for (const FieldDesc& d : descs_) {
        TFieldType type = ftUnknown;
        int size = 0;
        switch (d.type) {
        case 'C': type = ftString; size = d.length; break;
        case 'D': type = ftDate; break;
        case 'F': case 'N': type = ftFloat; break;
        case 'L': type = ftBoolean; break;
        case 'M': type = ftMemo; break;
        case 'T': type = ftTime; break;
        default: break;
        }
        TFieldDef& def = FieldDefs().Add(decodeText(d.name), type, size);
        if (type == ftFloat)
            def.Precision = d.decimals;
    }
}

// A column of a type the table does not know stays without a field (it reads as Null anyway).
void TDbfTable::CreateFields()
{
    for (const TFieldDef& def : FieldDefs())
        if (def.DataType != ftUnknown)
            def.CreateField(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Records

TRecordBuffer TDbfTable::AllocRecordBuffer()
{
    auto* b = new Buf;
    b->data = QByteArray(recordSize_, ' ');
    return b;
}

int TDbfTable::GetRecordSize() const
{
    return recordSize_;
}

int TDbfTable::GetRecordCount() const
{
    return recordCount_;
}

int TDbfTable::GetRecNo() const
{
    if (recordCount_ == 0 && State() != dsInsert)
        return 0;
    return qMax(curRec_, 0) + 1;
}

void TDbfTable::InternalSetRecNo(int value)
{
    if (value >= 1 && value <= recordCount_)
        curRec_ = value - 1;
}

void TDbfTable::readRecord(int index, Buf* buf)
{
    const qint64 pos = qint64(headerSize_) + qint64(index) * recordSize_;
    buf->data.resize(recordSize_);
    stream_->SetPosition(pos);
    if (stream_->Read(buf->data.data(), recordSize_) != recordSize_)
        formatError(Format(QStringLiteral("Запись %d не читается целиком: файл стал короче."), {index + 1}));
    buf->recNo = index;
}

TGetResult TDbfTable::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck)
{
    switch (mode) {
    case gmNext:
        if (curRec_ >= recordCount_ - 1)
            return grEOF;
        ++curRec_;
        break;
    case gmPrior:
        if (curRec_ > recordCount_)
            curRec_ = recordCount_;
        if (curRec_ <= 0)
            return grBOF;
        --curRec_;
        break;
    case gmCurrent:
        if (curRec_ < 0 || curRec_ >= recordCount_) {
            if (doCheck)
                DatabaseError(QStringLiteral("No Records"), this);
            return grError;
        }
        break;
    }
    Buf* b = static_cast<Buf*>(buffer);
    readRecord(curRec_, b);
    b->Flag = bfCurrent;
    return grOK;
}

void TDbfTable::InternalFirst()
{
    curRec_ = -1;
}

void TDbfTable::InternalLast()
{
    curRec_ = recordCount_;
}

void TDbfTable::InternalSetToRecord(TRecordBuffer buffer)
{
    const int recNo = static_cast<const Buf*>(buffer)->recNo;
    if (recNo >= 0 && recNo < recordCount_)
        curRec_ = recNo;
}

void TDbfTable::GetBookmarkData(TRecordBuffer buffer, TBookmark& data) const
{
    const qint32 recNo = static_cast<const Buf*>(buffer)->recNo;
    data = QByteArray(reinterpret_cast<const char*>(&recNo), sizeof recNo);
}

void TDbfTable::SetBookmarkData(TRecordBuffer buffer, const TBookmark& data)
{
    qint32 recNo = -1;
    if (data.size() == sizeof recNo)
        std::memcpy(&recNo, data.constData(), sizeof recNo);
    static_cast<Buf*>(buffer)->recNo = recNo;
}

void TDbfTable::InternalGotoBookmark(const TBookmark& bookmark)
{
    qint32 recNo = -1;
    if (bookmark.size() == sizeof recNo)
        std::memcpy(&recNo, bookmark.constData(), sizeof recNo);
    if (recNo < 0 || recNo >= recordCount_)
        DatabaseError(QStringLiteral("Bookmark not found"), this);
    curRec_ = recNo;
}

void TDbfTable::InternalInitRecord(TRecordBuffer buffer)
{
    Buf* b = static_cast<Buf*>(buffer);
    b->data = QByteArray(recordSize_, ' ');
    b->recNo = -1;
}

// Writes a record, then the header. The header's record count never claims a record whose bytes are not yet in
// the file, so a write cut short leaves a file that opens with every record posted before.
void TDbfTable::writeRecord(int index, const QByteArray& data)
{
    const qint64 pos = qint64(headerSize_) + qint64(index) * recordSize_;
    try {
        const bool atEnd = pos + recordSize_ >= stream_->GetSize();
        stream_->SetPosition(pos);
        stream_->Write(data.constData(), recordSize_);
        if (atEnd)
            stream_->Write(&kEofMark, 1);
        stream_->FlushBuffer();
    } catch (const EDatabaseError&) {
        throw;
    } catch (const Exception& e) {
        DatabaseError(Format(QStringLiteral("Ошибка записи в файл %s\r%s"), {tableName_, e.Message()}), this);
    }
    if (index >= recordCount_)
        recordCount_ = index + 1;
    writeHeader();
}

void TDbfTable::writeHeader()
{
    QByteArray header = header_;
    stampToday(header);
    writeU32(header, 4, quint32(recordCount_));
    if (header == header_)
        return;
    try {
        stream_->SetPosition(0);
        stream_->Write(header.constData(), kHeaderSize);
        stream_->FlushBuffer();
    } catch (const Exception& e) {
        DatabaseError(Format(QStringLiteral("Ошибка записи в файл %s\r%s"), {tableName_, e.Message()}), this);
    }
    header_ = header;
}

void TDbfTable::InternalPost()
{
    Buf* b = static_cast<Buf*>(CurrentBuffer());
    // New records always go to the end of the file.
    const int index = State() == dsInsert ? recordCount_ : b->recNo;
    if (index < 0)
        DatabaseError(QStringLiteral("No Records"), this);
    b->data[0] = b->data[0] == '*' ? '*' : ' ';
    writeRecord(index, b->data);
    b->recNo = index;
    curRec_ = index;
}

// The record stays in the file with its deletion mark; its stored bytes are marked, not the buffer's pending edits.
void TDbfTable::InternalDelete()
{
    const int index = static_cast<Buf*>(CurrentBuffer())->recNo;
    if (index < 0 || index >= recordCount_)
        DatabaseError(QStringLiteral("No Records"), this);
    Buf stored;
    readRecord(index, &stored);
    stored.data[0] = '*';
    writeRecord(index, stored.data);
    curRec_ = index;
}

// ---------------------------------------------------------------------------------------------------------------
// Field values

const TDbfTable::FieldDesc* TDbfTable::descOf(const TField* field) const
{
    const int i = field->FieldNo() - 1;
    return i >= 0 && i < int(descs_.size()) ? &descs_[size_t(i)] : nullptr;
}

bool TDbfTable::GetFieldData(const TField* field, TRecordBuffer buffer, Variant& value) const
{
    const FieldDesc* d = descOf(field);
    const Buf* b = static_cast<const Buf*>(buffer);
    if (!d || !b || b->data.size() < d->offset + d->length)
        return false;
    QByteArray raw = b->data.mid(d->offset, d->length);
    qsizetype end = raw.size();
    while (end > 0 && raw[end - 1] == ' ')
        --end;
    raw.truncate(end);
    if (raw.isEmpty())
        return false;
    const TFieldType type = field->DataType();
    if (isStringType(type) || type == ftDateTime) {
        const QString text = decodeText(raw);
        if (type != ftDateTime) {
            value = text;
            return true;
        }
        TDateTime dt;
        if (!TryStrToDateTime(text, dt))
            return false;
        value = dt;
        return true;
    }
    const QString text = QString::fromLatin1(raw).trimmed();
    if (isIntType(type)) {
        qint64 v = 0;
        if (!TryStrToInt64(text, v))
            return false;
        if (type == ftLargeint)
            value = v;
        else if (v >= INT32_MIN && v <= INT32_MAX)
            value = int(v);
        else
            return false;
        return true;
    }
    if (isFloatType(type)) {
        double v = 0;
        if (!TryStrToFloat(text, v, InvariantFormatSettings()) || !std::isfinite(v))
            return false;
        if (type == ftFloat)
            value = v;
        else
            value = Currency::FromDouble(v);
        return true;
    }
    switch (type) {
    case ftBoolean: {
        const char c = raw.trimmed().isEmpty() ? ' ' : raw.trimmed()[0];
        value = c == 'T' || c == 'Y' || c == 't' || c == 'y';
        return true;
    }
    case ftDate: {
        const QByteArray t = raw.trimmed();
        TDateTime dt;
        if (t.size() != 8 || !allDigits(t) || !TryEncodeDate(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt(), dt))
            return false;
        value = dt;
        return true;
    }
    case ftTime: {
        const QByteArray t = raw.trimmed();
        TDateTime dt;
        if (t.size() != 6 || !allDigits(t) || !TryEncodeTime(t.left(2).toInt(), t.mid(2, 2).toInt(), t.mid(4, 2).toInt(), 0, dt))
            return false;
        value = dt;
        return true;
    }
    default:
        return false;  // memo and unknown types have no value here
    }
}

void TDbfTable::SetFieldData(TField* field, TRecordBuffer buffer, const Variant& value)
{
    const FieldDesc* d = descOf(field);
    Buf* b = static_cast<Buf*>(buffer);
    if (!d || !b || b->data.size() < d->offset + d->length)
        DatabaseError(Format(QStringLiteral("Field '%s' cannot be modified"), {field->DisplayName()}), this);
    QByteArray text;
    bool right = false;
    if (!value.IsEmptyOrNull()) {
        const TFieldType type = field->DataType();
        if (isStringType(type)) {
            text = encodeText(value.ToString()).left(d->length);
        } else if (isIntType(type)) {
            text = QByteArray::number(value.ToInt64());
            right = true;
        } else if (isFloatType(type)) {
            text = QByteArray::number(value.ToDouble(), 'f', d->decimals);
            if (text.startsWith('-') && text.count('0') + text.count('.') == text.size() - 1)
                text.remove(0, 1);  // no "-0.00"
            right = true;
        } else if (type == ftBoolean) {
            text = value.ToBool() ? "T" : "F";
        } else if (type == ftDate || type == ftTime) {
            const TDateTime dt = value.ToDateTime();
            if (type == ftDate) {
                int y, m, dd;
                DecodeDate(dt, y, m, dd);
                if (y < 1 || y > 9999)
                    DatabaseError(Format(QStringLiteral("Дата %s не помещается в поле %s."), {VarToStr(value), field->DisplayName()}), this);
                text = QStringLiteral("%1%2%3").arg(y, 4, 10, QChar(u'0')).arg(m, 2, 10, QChar(u'0')).arg(dd, 2, 10, QChar(u'0')).toLatin1();
            } else {
                int h, n, s, ms;
                DecodeTime(dt, h, n, s, ms);
                text = QStringLiteral("%1%2%3").arg(h, 2, 10, QChar(u'0')).arg(n, 2, 10, QChar(u'0')).arg(s, 2, 10, QChar(u'0')).toLatin1();
            }
        } else if (type == ftDateTime) {
            text = encodeText(DateTimeToStr(value.ToDateTime()));
        } else {
            DatabaseError(Format(QStringLiteral("Field '%s' cannot be modified"), {field->DisplayName()}), this);
        }
        // A number or a date that does not fit is refused rather than cut: a cut number would be another number.
        if (text.size() > d->length)
            DatabaseError(Format(QStringLiteral("Значение %s не помещается в поле %s (длина %d)."),
                                 {VarToStr(value), field->DisplayName(), d->length}),
                          this);
        if (right)
            text = rightAligned(text, d->length);
    }
    char* area = b->data.data() + d->offset;
    std::memset(area, ' ', size_t(d->length));
    std::memcpy(area, text.constData(), size_t(text.size()));
}

// ---------------------------------------------------------------------------------------------------------------
// Creating and copying

// Written to a temporary file that replaces the old one only when complete.
void TDbfTable::createFile(const QString& fileName)
{
    const TFieldDefs& defs = FieldDefs();
    if (defs.Count() == 0)
        DatabaseError(SCreateError + QStringLiteral("Не задано ни одного поля."), this);
    if (defs.Count() > kMaxFields)
        DatabaseError(SCreateError + QStringLiteral("Полей больше 127."), this);
    QByteArray descs;
    QStringList names;
    int recordSize = 1;
    for (const TFieldDef& def : defs) {
        char type = 0;
        int length = 0, decimals = 0;
        switch (def.DataType) {
        case ftString: type = 'C'; length = def.Size > 0 ? qMin(def.Size, 255) : 20; break;
        case ftSmallint: type = 'N'; length = 6; break;
        case ftInteger: type = 'N'; length = 11; break;
        case ftBoolean: type = 'L'; length = 1; break;
        case ftFloat: type = 'N'; length = 20; decimals = def.Precision > 0 ? qMin(def.Precision, 18) : 4; break;
        case ftDate: type = 'D'; length = 8; break;
        case ftTime: type = 'T'; length = 6; break;
        case ftDateTime: type = 'C'; length = 20; break;
        default: DatabaseError(Format(SUnsupportedType, {def.Name}), this);
        }
        const QByteArray name = encodeText(def.Name).left(10);
        const QString stored = decodeText(name);
        if (stored.trimmed().isEmpty())
            DatabaseError(SCreateError + QStringLiteral("Поле без имени."), this);
        for (const QString& other : names)
            if (other.compare(stored, Qt::CaseInsensitive) == 0)
                DatabaseError(SCreateError + Format(QStringLiteral("Имя поля %s повторяется (в файле хранятся первые 10 символов имени)."), {def.Name}), this);
        names << stored;
        QByteArray d(kDescSize, '\0');
        std::memcpy(d.data(), name.constData(), size_t(name.size()));
        d[11] = type;
        d[16] = char(length);
        d[17] = char(decimals);
        descs += d;
        recordSize += length;
    }
    QByteArray header(kHeaderSize, '\0');
    header[0] = 3;
    stampToday(header);
    writeU16(header, 8, kDescSize * defs.Count() + kHeaderSize + 1);
    writeU16(header, 10, recordSize);
    const QByteArray bytes = header + descs + kFieldsEnd + kEofMark;

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EOSError(0, Format(QStringLiteral("Cannot create file \"%s\". %s"), {tableName_, file.errorString()}));
}

namespace {
void removeIndexFile(const QString& fileName)
{
    const QFileInfo fi(fileName);
    QFile::remove(fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".mdx")));
}
}  // namespace

void TDbfTable::CreateTable()
{
    CheckInactive();
    createFile(tableName_);
    removeIndexFile(tableName_);
}

bool DbfParseMapRec(TDataSet* Source, const QString& Line, TDbfMapRec& Rec)
{
    const qsizetype eq = Line.indexOf(u'=');
    const QString left = eq < 0 ? Line : Line.left(eq);
    const QString source = eq < 0 ? QString() : Line.mid(eq + 1).trimmed();
    QString target = left;
    QString spec;
    const qsizetype open = left.indexOf(u'[');
    if (open >= 0) {
        target = left.left(open);
        const qsizetype close = left.indexOf(u']', open);
        spec = left.mid(open + 1, close < 0 ? -1 : close - open - 1);
    }
    target = target.trimmed();
    if (target.isEmpty())
        return false;
    Rec.DstName = target;
    Rec.SrcName = source.isEmpty() ? target : source;
    if (open >= 0) {
        const qsizetype comma = spec.indexOf(u',');
        const QString typeName = (comma < 0 ? spec : spec.left(comma)).trimmed();
        const QString sizeText = comma < 0 ? QString() : spec.mid(comma + 1).trimmed();
        Rec.DataType = FieldTypeByName(typeName);
        if (Rec.DataType == ftUnknown)
            throw Exception(Format(SUnknownMapType, {typeName}));
        Rec.Size = sizeText.isEmpty() ? 0 : StrToInt(sizeText);
    } else {
        const TField* field = Source->FieldByName(Rec.SrcName);
        Rec.DataType = field->DataType();
        Rec.Size = field->Size();
    }
    return true;
}

// Without Append the new file is filled under a temporary name and replaces the table's file only when every
// record is in, so a copy that fails leaves the old file as it was.
int TDbfTable::BatchMove(TDataSet* Source, const QString& Mapping, bool Append)
{
    if (!Append)
        CheckInactive();
    const bool sourceWasActive = Source->Active();
    if (!sourceWasActive)
        Source->Open();
    int written = 0;
    QString tempPath;
    try {
        QStringList lines = Mapping.trimmed().split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        if (Mapping.trimmed().isEmpty())
            lines = Source->GetFieldNames();
        std::vector<TDbfMapRec> recs;
        for (const QString& line : lines) {
            TDbfMapRec rec;
            if (DbfParseMapRec(Source, line, rec))
                recs.push_back(rec);
        }
        if (!Append) {
            FieldDefs().Clear();
            for (const TDbfMapRec& rec : recs)
                FieldDefs().Add(rec.DstName, rec.DataType, rec.Size);
            do {
                tempPath = tableName_ + QStringLiteral(".~") + QString::number(QRandomGenerator::global()->generate(), 36);
            } while (QFileInfo::exists(tempPath));
            createFile(tempPath);
            if (QFileInfo::exists(tableName_))
                QFile::setPermissions(tempPath, QFile::permissions(tableName_));
            tempPath_ = tempPath;
        }
        if (!Active())
            Open();
        std::vector<std::pair<TField*, TField*>> pairs;
        for (size_t i = 0; i < recs.size(); ++i) {
            // A new table's fields follow the mapping in order, whatever became of the names in the file.
            TField* dst = Append ? nullptr : Fields().FieldByNumber(int(i) + 1);
            pairs.emplace_back(Source->FieldByName(recs[i].SrcName), dst ? dst : FieldByName(recs[i].DstName));
        }
        for (Source->First(); !Source->Eof(); Source->Next()) {
            TDataSet::Append();
            try {
                for (const auto& [src, dst] : pairs)
                    dst->SetValue(src->Value());
                bool canCopy = true;
                if (OnCopyRec)
                    OnCopyRec(this, Source, this, canCopy);
                if (canCopy) {
                    Post();
                    ++written;
                } else {
                    Cancel();
                }
            } catch (...) {
                if (State() == dsInsert)
                    Cancel();
                throw;
            }
        }
        if (!Append) {
            if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(tableName_).constData()) != 0)
                throw EOSError(errno, Format(QStringLiteral("Cannot create file \"%s\". %s"),
                                             {tableName_, QString::fromLocal8Bit(std::strerror(errno))}));
            tempPath_.clear();
            removeIndexFile(tableName_);
        }
    } catch (...) {
        if (!tempPath.isEmpty()) {
            try {
                Close();
            } catch (...) {
            }
            tempPath_.clear();
            QFile::remove(tempPath);
        }
        if (!sourceWasActive)
            Source->Close();
        throw;
    }
    if (!sourceWasActive)
        Source->Close();
    return written;
}
