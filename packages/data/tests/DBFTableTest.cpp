#include "DBFTable.h"
#include "DateTime.h"
#include "MemData.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <vector>

namespace {

const QString SBadFormat = QStringLiteral("Неверный или неподдерживаемый формат dbf файла");

struct FieldSpec {
    const char* name;
    char type;
    int length;
    int decimals = 0;
};

void putU16(QByteArray& b, int at, int v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void putU32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

int u16(const QByteArray& b, int at)
{
    return uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8);
}

quint32 u32(const QByteArray& b, int at)
{
    return quint32(u16(b, at)) | (quint32(u16(b, at + 2)) << 16);
}

// A table file as another program would write it: records are given as the text after the deletion flag.
QByteArray dbfBytes(const std::vector<FieldSpec>& fields, const std::vector<QByteArray>& records)
{
    int recordSize = 1;
    QByteArray descs;
    for (const FieldSpec& f : fields) {
        QByteArray d(32, '\0');
        const QByteArray name(f.name);
        std::memcpy(d.data(), name.constData(), size_t(qMin<qsizetype>(name.size(), 11)));
        d[11] = f.type;
        d[16] = char(f.length);
        d[17] = char(f.decimals);
        descs += d;
        recordSize += f.length;
    }
    QByteArray header(32, '\0');
    header[0] = 3;
    header[1] = char(124);
    header[2] = 1;
    header[3] = 1;
    putU32(header, 4, quint32(records.size()));
    putU16(header, 8, 32 * int(fields.size()) + 33);
    putU16(header, 10, recordSize);
    QByteArray out = header + descs + char(13);
    for (const QByteArray& r : records)
        out += ' ' + r.leftJustified(recordSize - 1, ' ', true);
    return out + char(26);
}

class DbfTableTest : public testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("t.dbf")) const { return dir.filePath(name); }

    static void writeFile(const QString& fileName, const QByteArray& bytes)
    {
        QFile f(fileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    static QByteArray readFile(const QString& fileName)
    {
        QFile f(fileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The table of the layout example: NAME string 30, QTY integer, PRICE float with 2 decimals, D date.
    void createSample(TDbfTable& t)
    {
        t.SetTableName(path());
        t.FieldDefs().Add(QStringLiteral("NAME"), ftString, 30);
        t.FieldDefs().Add(QStringLiteral("QTY"), ftInteger);
        t.FieldDefs().Add(QStringLiteral("PRICE"), ftFloat).Precision = 2;
        t.FieldDefs().Add(QStringLiteral("D"), ftDate);
        t.CreateTable();
    }

    // Three records with NAME "1", "2", "3" and QTY 10, 20, 30.
    void writeThree()
    {
        writeFile(path(), dbfBytes({{"NAME", 'C', 5}, {"QTY", 'N', 3}}, {"1     10", "2     20", "3     30"}));
    }

    QTemporaryDir dir;
};

TEST_F(DbfTableTest, CreateTableWritesHeaderDescriptorsAndMarks)
{
    writeFile(path(QStringLiteral("t.mdx")), "old index");
    TDbfTable t;
    createSample(t);
    const QByteArray b = readFile(path());
    ASSERT_EQ(b.size(), 162);
    EXPECT_EQ(b[0], 3);
    int y, m, d;
    DecodeDate(Date(), y, m, d);
    EXPECT_EQ(int(uint8_t(b[1])), y - 1900);
    EXPECT_EQ(int(b[2]), m);
    EXPECT_EQ(int(b[3]), d);
    EXPECT_EQ(u32(b, 4), 0u);
    EXPECT_EQ(u16(b, 8), 161);
    EXPECT_EQ(u16(b, 10), 70);
    const struct { const char* name; char type; int length; int decimals; } expected[] = {
        {"NAME", 'C', 30, 0}, {"QTY", 'N', 11, 0}, {"PRICE", 'N', 20, 2}, {"D", 'D', 8, 0}};
    for (int i = 0; i < 4; ++i) {
        const QByteArray desc = b.mid(32 + 32 * i, 32);
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(desc.left(11), QByteArray(expected[i].name).leftJustified(11, '\0'));
        EXPECT_EQ(desc[11], expected[i].type);
        EXPECT_EQ(int(uint8_t(desc[16])), expected[i].length);
        EXPECT_EQ(int(desc[17]), expected[i].decimals);
        EXPECT_EQ(desc.mid(12, 4), QByteArray(4, '\0'));
    }
    EXPECT_EQ(b[160], 13);
    EXPECT_EQ(b[161], 26);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("t.mdx"))));
}

TEST_F(DbfTableTest, CreateTableFieldTypes)
{
    struct Case { TFieldType type; int size; int precision; char letter; int length; int decimals; };
    const Case cases[] = {
        {ftString, 0, 0, 'C', 20, 0},   {ftString, 300, 0, 'C', 255, 0}, {ftSmallint, 0, 0, 'N', 6, 0},
        {ftInteger, 0, 0, 'N', 11, 0},  {ftBoolean, 0, 0, 'L', 1, 0},    {ftFloat, 0, 0, 'N', 20, 4},
        {ftFloat, 0, 3, 'N', 20, 3},    {ftDate, 0, 0, 'D', 8, 0},       {ftTime, 0, 0, 'T', 6, 0},
        {ftDateTime, 0, 0, 'C', 20, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(FieldTypeName(c.type).toStdString() + " " + std::to_string(c.size));
        TDbfTable t;
        t.SetTableName(path());
        t.FieldDefs().Add(QStringLiteral("F"), c.type, c.size).Precision = c.precision;
        t.CreateTable();
        const QByteArray b = readFile(path());
        ASSERT_EQ(b.size(), 32 + 32 + 2);
        EXPECT_EQ(b[32 + 11], c.letter);
        EXPECT_EQ(int(uint8_t(b[32 + 16])), c.length);
        EXPECT_EQ(int(b[32 + 17]), c.decimals);
        EXPECT_EQ(u16(b, 10), c.length + 1);
    }
}

TEST_F(DbfTableTest, CreateTableRefusals)
{
    TDbfTable t;
    t.SetTableName(path());
    t.FieldDefs().Add(QStringLiteral("SUM"), ftCurrency);
    EXPECT_EQ(messageOf([&] { t.CreateTable(); }),
              u"Ошибка при создании таблицы.\r\rТип данных поля SUM не поддерживается."_qs);
    EXPECT_FALSE(QFile::exists(path()));

    // Two names that are the same once cut to the ten stored characters would make a file no one can open.
    t.FieldDefs().Clear();
    t.FieldDefs().Add(QStringLiteral("QUANTITY_1"), ftInteger);
    t.FieldDefs().Add(QStringLiteral("QUANTITY_12"), ftInteger);
    EXPECT_TRUE(messageOf([&] { t.CreateTable(); }).startsWith(u"Ошибка при создании таблицы."_qs));

    t.FieldDefs().Clear();
    t.FieldDefs().Add(QStringLiteral("A"), ftInteger);
    t.CreateTable();
    t.Open();
    EXPECT_THROW(t.CreateTable(), EDatabaseError);
}

TEST_F(DbfTableTest, PostedRecordTextAndReadBack)
{
    TDbfTable t;
    createSample(t);
    t.Open();
    t.Append();
    t.FieldByName(QStringLiteral("NAME"))->SetAsString(u"Привет"_qs);
    t.FieldByName(QStringLiteral("QTY"))->SetAsInteger(5);
    t.FieldByName(QStringLiteral("PRICE"))->SetAsFloat(-12.5);
    t.FieldByName(QStringLiteral("D"))->SetAsDateTime(EncodeDate(2024, 1, 31));
    t.Post();
    t.Append();  // a record with nothing set
    t.Post();
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.RecNo(), 2);

    const QByteArray b = readFile(path());
    ASSERT_EQ(b.size(), 161 + 2 * 70 + 1);
    EXPECT_EQ(u32(b, 4), 2u);
    const QByteArray rec = b.mid(161, 70);
    EXPECT_EQ(rec[0], ' ');
    EXPECT_EQ(rec.mid(1, 30), QByteArray("\x8F\xE0\xA8\xA2\xA5\xE2").leftJustified(30, ' '));
    EXPECT_EQ(rec.mid(31, 11), QByteArray("          5"));
    EXPECT_EQ(rec.mid(42, 20), QByteArray("-12.50").rightJustified(20, ' '));
    EXPECT_EQ(rec.mid(62, 8), QByteArray("20240131"));
    EXPECT_EQ(b.mid(161 + 70, 70), QByteArray(70, ' '));
    EXPECT_EQ(b.back(), 26);

    t.Close();
    t.Open();
    TField* qty = t.FieldByName(QStringLiteral("QTY"));
    EXPECT_EQ(qty->DataType(), ftFloat);
    EXPECT_EQ(qty->Value().VarType(), varDouble);
    EXPECT_EQ(qty->AsFloat(), 5.0);
    EXPECT_EQ(t.FieldByName(QStringLiteral("NAME"))->AsString(), u"Привет"_qs);
    EXPECT_EQ(t.FieldByName(QStringLiteral("PRICE"))->AsFloat(), -12.5);
    EXPECT_EQ(t.FieldByName(QStringLiteral("D"))->AsDateTime(), EncodeDate(2024, 1, 31));
    t.Next();
    for (TField* f : t.Fields())
        EXPECT_TRUE(f->IsNull()) << f->FieldName.toStdString();
}

TEST_F(DbfTableTest, WithoutOemConvertTextIsStoredInTheAnsiCodePage)
{
    writeFile(path(), dbfBytes({{"\xC8\xCC\xDF", 'C', 6}}, {}));  // "ИМЯ" in code page 1251
    TDbfTable t;
    t.OEMConvert = false;
    t.SetTableName(path());
    t.Open();
    ASSERT_NE(t.FindField(u"ИМЯ"_qs), nullptr);
    t.AppendRecord({u"Привет"_qs});
    EXPECT_EQ(readFile(path()).mid(32 + 32 + 1, 7), QByteArray(" \xCF\xF0\xE8\xE2\xE5\xF2"));
}

TEST_F(DbfTableTest, ValuesAreReadByFieldType)
{
    struct Case { char type; int length; int decimals; const char* text; Variant expected; };
    const Case cases[] = {
        {'C', 5, 0, " ab  ", u" ab"_qs},
        {'C', 5, 0, "     ", Null},
        {'N', 6, 2, "  1.50", 1.5},
        {'N', 4, 0, "  -2", -2.0},
        {'N', 4, 0, " 1,5", Null},
        {'F', 4, 0, "abc ", Null},
        {'L', 1, 0, "T", true},
        {'L', 1, 0, "y", true},
        {'L', 1, 0, "F", false},
        {'L', 1, 0, "?", false},
        {'L', 1, 0, " ", Null},
        {'D', 8, 0, "20240131", EncodeDate(2024, 1, 31)},
        {'D', 8, 0, "20240230", Null},
        {'D', 8, 0, "2024013 ", Null},
        {'T', 6, 0, "123456", EncodeTime(12, 34, 56, 0)},
        {'T', 6, 0, "256000", Null},
        {'M', 10, 0, "        12", Null},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + " '" + c.text + "'");
        writeFile(path(), dbfBytes({{"F", c.type, c.length, c.decimals}}, {c.text}));
        TDbfTable t;
        t.SetTableName(path());
        t.Open();
        TField* f = t.FieldByName(QStringLiteral("F"));
        if (c.expected.IsNull()) {
            EXPECT_TRUE(f->IsNull()) << VarToStr(f->Value()).toStdString();
        } else {
            EXPECT_EQ(f->Value().VarType(), c.expected.VarType());
            EXPECT_EQ(VarToStr(f->Value()), VarToStr(c.expected));
        }
    }

    // A column of a type the table does not know gets no field, and the others still read.
    writeFile(path(), dbfBytes({{"X", 'X', 3}, {"C", 'C', 2}}, {"abcde"}));
    TDbfTable t;
    t.SetTableName(path());
    t.Open();
    EXPECT_EQ(t.FieldDefs().Count(), 2);
    EXPECT_EQ(t.FieldCount(), 1);
    EXPECT_EQ(t.FieldByName(QStringLiteral("C"))->AsString(), u"de"_qs);
}

TEST_F(DbfTableTest, NavigationRecNoAndBookmarks)
{
    writeThree();
    TDbfTable t;
    t.SetTableName(path());
    t.Open();
    TField* name = t.FieldByName(QStringLiteral("NAME"));
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.RecNo(), 1);
    for (int ignored : {0, 4, -1}) {
        t.SetRecNo(ignored);
        EXPECT_EQ(t.RecNo(), 1);
        EXPECT_EQ(name->AsString(), u"1"_qs);
    }
    t.SetRecNo(3);
    EXPECT_EQ(name->AsString(), u"3"_qs);
    const TBookmark third = t.Bookmark();
    t.First();
    t.Next();
    EXPECT_EQ(t.RecNo(), 2);
    t.GotoBookmark(third);
    EXPECT_EQ(name->AsString(), u"3"_qs);
    t.Next();
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(name->AsString(), u"3"_qs);
    t.Last();
    t.Prior();
    EXPECT_EQ(name->AsString(), u"2"_qs);
    EXPECT_EQ(messageOf([&] { t.GotoBookmark(QByteArray("\xFF\xFF\xFF\xFF", 4)); }), u"Bookmark not found"_qs);
    EXPECT_EQ(messageOf([&] { t.GotoBookmark(QByteArray("\x03\x00\x00\x00", 4)); }), u"Bookmark not found"_qs);
    EXPECT_EQ(name->AsString(), u"2"_qs);
}

TEST_F(DbfTableTest, EditWritesInPlaceAndDeleteOnlyMarks)
{
    writeThree();
    const qint64 size = readFile(path()).size();
    TDbfTable t;
    t.SetTableName(path());
    t.Open();
    t.SetRecNo(2);
    t.Edit();
    t.FieldByName(QStringLiteral("QTY"))->SetAsFloat(7);
    t.Post();
    QByteArray b = readFile(path());
    EXPECT_EQ(b.size(), size);
    EXPECT_EQ(b.mid(32 + 64 + 1 + 9, 9), QByteArray(" 2      7"));
    EXPECT_EQ(u32(b, 4), 3u);

    // Deleting while an edit is pending marks the stored record; the pending value is not written.
    t.Edit();
    t.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("X"));
    t.Delete();
    b = readFile(path());
    EXPECT_EQ(b.mid(32 + 64 + 1 + 9, 9), QByteArray("*2      7"));
    EXPECT_EQ(b.size(), size);
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.FieldByName(QStringLiteral("NAME"))->AsString(), u"2"_qs);

    QStringList names;
    for (t.First(); !t.Eof(); t.Next())
        names << t.FieldByName(QStringLiteral("NAME"))->AsString();
    EXPECT_EQ(names, QStringList({u"1"_qs, u"2"_qs, u"3"_qs}));
}

TEST_F(DbfTableTest, ValuesThatDoNotFitAreRefused)
{
    writeFile(path(), dbfBytes({{"N", 'N', 3}, {"P", 'N', 5, 2}, {"S", 'C', 3}, {"D", 'D', 6}}, {"  1"}));
    TDbfTable t;
    t.SetTableName(path());
    t.Open();
    t.Edit();
    TField* n = t.FieldByName(QStringLiteral("N"));
    EXPECT_THROW(n->SetAsFloat(1234), EDatabaseError);
    EXPECT_EQ(n->AsFloat(), 1.0);
    EXPECT_THROW(t.FieldByName(QStringLiteral("P"))->SetAsFloat(100), EDatabaseError);  // "100.00" is six
    t.FieldByName(QStringLiteral("P"))->SetAsFloat(-0.001);
    t.FieldByName(QStringLiteral("S"))->SetAsString(QStringLiteral("abcdef"));
    EXPECT_THROW(t.FieldByName(QStringLiteral("D"))->SetAsDateTime(EncodeDate(2024, 1, 1)), EDatabaseError);
    t.Post();
    EXPECT_EQ(readFile(path()).mid(32 + 128 + 1, 18), QByteArray("   1 0.00abc      "));
}

// Files that lie about their layout: each is refused with the format message, the file name and the problem.
TEST_F(DbfTableTest, HostileHeadersAreRefused)
{
    const QByteArray good = dbfBytes({{"A", 'C', 5}, {"B", 'N', 3}}, {"xx   1", "yy   2"});
    struct Case { const char* what; std::function<void(QByteArray&)> mutate; };
    const Case cases[] = {
        {"empty file", [](QByteArray& b) { b.clear(); }},
        {"header cut short", [](QByteArray& b) { b.truncate(20); }},
        {"descriptor cut short", [](QByteArray& b) { b.truncate(32 + 40); }},
        {"no end of the field list", [](QByteArray& b) { b.truncate(32 + 64); }},
        {"128 fields", [](QByteArray& b) {
             QByteArray d(32, '\0');
             d[0] = 'F';
             d[11] = 'C';
             d[16] = 1;
             QByteArray out = b.left(32);
             for (int i = 0; i < 128; ++i) {
                 d[1] = char('0' + i / 10 % 10), d[2] = char('0' + i % 10), d[3] = char('0' + i / 100);
                 out += d;
             }
             b = out + char(13) + char(26);
         }},
        {"no fields", [](QByteArray& b) {
             b = b.left(32) + char(13) + char(26);
             putU16(b, 8, 33);
             putU16(b, 10, 1);
         }},
        {"header size too small", [](QByteArray& b) { putU16(b, 8, 64); }},
        {"header size beyond the file", [](QByteArray& b) { putU16(b, 8, 60000); }},
        {"record size too large", [](QByteArray& b) { putU16(b, 10, 10); }},
        {"record size too small", [](QByteArray& b) { putU16(b, 10, 1); }},
        {"field of length 0", [](QByteArray& b) { b[32 + 32 + 16] = 0; }},
        {"field without a name", [](QByteArray& b) { b[32] = 0; }},
        {"one name twice", [](QByteArray& b) { b[32 + 32] = 'a'; }},
        {"more records claimed than held", [](QByteArray& b) { putU32(b, 4, 3); }},
        {"huge record count", [](QByteArray& b) { putU32(b, 4, 0xFFFFFFFFu); }},
        {"records cut off", [](QByteArray& b) { b.truncate(b.size() - 8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = good;
        c.mutate(bytes);
        writeFile(path(), bytes);
        TDbfTable t;
        t.SetTableName(path());
        QString message;
        try {
            t.Open();
        } catch (const EDatabaseError& e) {
            message = e.Message();
        }
        EXPECT_TRUE(message.startsWith(SBadFormat)) << message.toStdString();
        EXPECT_TRUE(message.contains(path())) << message.toStdString();
        EXPECT_GT(message.size(), SBadFormat.size() + path().size() + 4) << "the problem is named";
        EXPECT_FALSE(t.Active());
    }
}

// The record count is what the file holds: the tail of a write cut short is not a record, and a record whose header
// update never happened is one.
TEST_F(DbfTableTest, CountComesFromTheFileAndAppendsFollowIt)
{
    QByteArray bytes = dbfBytes({{"A", 'C', 5}}, {"one", "two"});
    bytes.chop(1);
    bytes += " thr";  // an append that stopped half-way
    writeFile(path(), bytes);
    TDbfTable t;
    t.SetTableName(path());
    t.Open();
    EXPECT_EQ(t.RecordCount(), 2);
    t.AppendRecord({QStringLiteral("three")});
    const QByteArray b = readFile(path());
    EXPECT_EQ(b.size(), 32 + 32 + 1 + 3 * 6 + 1);
    EXPECT_EQ(b.right(7), QByteArray(" three\x1A"));
    EXPECT_EQ(u32(b, 4), 3u);
    t.Close();

    QByteArray unclaimed = dbfBytes({{"A", 'C', 5}}, {"one", "two"});
    putU32(unclaimed, 4, 1);
    writeFile(path(), unclaimed);
    t.Open();
    EXPECT_EQ(t.RecordCount(), 2);
}

// Another program may cut the file while it is open: a record past the new end is an error, not stale bytes.
TEST_F(DbfTableTest, FileCutWhileOpenIsAnErrorNotGarbage)
{
    std::vector<QByteArray> records;
    for (int i = 0; i < 1000; ++i)
        records.push_back(QByteArray::number(i));
    writeFile(path(), dbfBytes({{"A", 'C', 10}}, records));
    TDbfTable t;
    t.SetTableName(path());
    t.Open();
    ASSERT_TRUE(QFile::resize(path(), 32 + 32 + 1 + 5 * 11));
    const QString message = messageOf([&] { t.SetRecNo(900); });
    EXPECT_TRUE(message.startsWith(SBadFormat)) << message.toStdString();
}

TEST(DbfParseMapRec, Lines)
{
    TMemTable src;
    src.FieldDefs().Add(QStringLiteral("NAME"), ftString, 40);
    src.FieldDefs().Add(QStringLiteral("QTY"), ftInteger);
    src.CreateDataSet();
    struct Case { const char* line; bool ok; const char* dst; const char* src; TFieldType type; int size; };
    const Case cases[] = {
        {"NAME", true, "NAME", "NAME", ftString, 40},
        {" CODE [ String , 5 ] = NAME ", true, "CODE", "NAME", ftString, 5},
        {"N[Integer]=QTY", true, "N", "QTY", ftInteger, 0},
        {"QTY=QTY", true, "QTY", "QTY", ftInteger, 0},
        {"=NAME", false, "", "", ftUnknown, 0},
        {"   ", false, "", "", ftUnknown, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TDbfMapRec rec;
        ASSERT_EQ(DbfParseMapRec(&src, QString::fromUtf8(c.line), rec), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(rec.DstName, QString::fromUtf8(c.dst));
        EXPECT_EQ(rec.SrcName, QString::fromUtf8(c.src));
        EXPECT_EQ(rec.DataType, c.type);
        EXPECT_EQ(rec.Size, c.size);
    }
    TDbfMapRec rec;
    try {
        DbfParseMapRec(&src, QStringLiteral("X[Bogus,3]=NAME"), rec);
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError&) {
        ADD_FAILURE() << "the mapping error is an ordinary error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Неизвестный тип поля \"Bogus\" при копировании данных"_qs);
    }
    EXPECT_THROW(DbfParseMapRec(&src, QStringLiteral("MISSING"), rec), EDatabaseError);
}

class DbfBatchMoveTest : public DbfTableTest {
protected:
    void SetUp() override
    {
        src.FieldDefs().Add(QStringLiteral("NAME"), ftString, 40);
        src.FieldDefs().Add(QStringLiteral("QUANTITY_TOTAL"), ftInteger);
        src.FieldDefs().Add(QStringLiteral("D"), ftDate);
        src.CreateDataSet();
        src.AppendRecord({u"Хлеб"_qs, 1, EncodeDate(2024, 5, 1)});
        src.AppendRecord({u"Молоко"_qs, 2, Null});
        src.AppendRecord({u"Соль"_qs, 3, EncodeDate(2024, 5, 3)});
    }

    QStringList column(TDbfTable& t, int index)
    {
        QStringList out;
        for (t.First(); !t.Eof(); t.Next())
            out << t.Fields()[index]->AsString();
        return out;
    }

    TMemTable src;
};

TEST_F(DbfBatchMoveTest, CopiesEveryFieldIntoANewTable)
{
    TDbfTable t;
    t.SetTableName(path());
    EXPECT_EQ(t.BatchMove(&src, QString(), false), 3);
    ASSERT_TRUE(t.Active());
    EXPECT_EQ(t.RecordCount(), 3);
    // The long name is cut to ten characters in the file; the values still reach it.
    EXPECT_EQ(t.Fields()[1]->FieldName, u"QUANTITY_T"_qs);
    EXPECT_EQ(column(t, 0), QStringList({u"Хлеб"_qs, u"Молоко"_qs, u"Соль"_qs}));
    EXPECT_EQ(column(t, 1), QStringList({u"1"_qs, u"2"_qs, u"3"_qs}));
    t.SetRecNo(2);
    EXPECT_TRUE(t.FieldByName(QStringLiteral("D"))->IsNull());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({u"t.dbf"_qs}));
}

TEST_F(DbfBatchMoveTest, MappingAndOnCopyRec)
{
    TDbfTable t;
    t.SetTableName(path());
    t.OnCopyRec = [](TDataSet*, TDataSet* s, TDataSet*, bool& canCopy) {
        canCopy = s->FieldByName(QStringLiteral("QUANTITY_TOTAL"))->AsInteger() != 2;
    };
    EXPECT_EQ(t.BatchMove(&src, u"N[String,3]=NAME\r\n\r\n Q = QUANTITY_TOTAL "_qs, false), 2);
    EXPECT_EQ(t.FieldCount(), 2);
    EXPECT_EQ(column(t, 0), QStringList({u"Хле"_qs, u"Сол"_qs}));
    EXPECT_EQ(column(t, 1), QStringList({u"1"_qs, u"3"_qs}));

    // Appending copies into the table as it is, open or not.
    t.OnCopyRec = nullptr;
    EXPECT_EQ(t.BatchMove(&src, u"N=NAME"_qs, true), 3);
    EXPECT_EQ(t.RecordCount(), 5);
    t.Close();
    EXPECT_EQ(t.BatchMove(&src, u"Q=QUANTITY_TOTAL"_qs, true), 3);
    EXPECT_EQ(t.RecordCount(), 8);
    EXPECT_THROW(t.BatchMove(&src, QString(), false), EDatabaseError);  // a new table needs it closed
}

TEST_F(DbfBatchMoveTest, FailedCopyLeavesTheOldFile)
{
    writeThree();
    const QByteArray before = readFile(path());
    TDbfTable t;
    t.SetTableName(path());
    int calls = 0;
    t.OnCopyRec = [&](TDataSet*, TDataSet*, TDataSet*, bool&) {
        if (++calls == 2)
            throw Exception(QStringLiteral("stop"));
    };
    EXPECT_EQ(messageOf([&] { t.BatchMove(&src, QString(), false); }), u"stop"_qs);
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(readFile(path()), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({u"t.dbf"_qs}));

    t.OnCopyRec = nullptr;
    EXPECT_EQ(messageOf([&] { t.BatchMove(&src, u"X[Bogus]=NAME"_qs, false); }),
              u"Неизвестный тип поля \"Bogus\" при копировании данных"_qs);
    EXPECT_EQ(readFile(path()), before);
}

}  // namespace
