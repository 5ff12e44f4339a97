// The per-user settings file: values over two runs and two users, the string tags, kinds, damaged files and streams.
#include "RWObjs.h"
#include "RWStream.h"
#include "StgFile.h"
#include "StoreTestUtil.h"
#include "SysEnv.h"
#include "TestDatabase.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class StoreSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        TStoreTestEnv::Values.clear();
        TStoreTestEnv::Values[QStringLiteral("dsk_file")] = path();
        TShownErrors::Messages.clear();
        StgFile_Startup();
    }
    void TearDown() override { StgFile_Shutdown(); }

    QString path() const { return dir_.filePath(QStringLiteral("user.dsk")); }

    // One run of the program for a user: the storage is opened, used, released, and the file written at the end.
    void run(const QString& user, const std::function<void(IPersistStg*)>& work, int kind = 0)
    {
        TStoreTestEnv::Values[QStringLiteral("APP$UID")] = user;
        {
            IPtr<IPersistStg> stg;
            ASSERT_TRUE(GetPersistStgIntf(kind, QStringLiteral("TfmMain"), stg));
            work(stg.get());
        }
        StgFile_Shutdown();
        StgFile_Startup();
    }

    // The raw bytes of a stream of the file.
    QByteArray streamBytes(const QString& streamPath)
    {
        IPtr<IOleStorage> file;
        GetFileStorageIntf(path(), STGM_READ, file);
        return file->OpenStream(streamPath, STGM_READ)->GetTStream()->readAll();
    }

    QTemporaryDir dir_;
    StoreHookGuard<TGetEnvIntfProc> env_{FGetEnvIntf, TStoreTestEnv::Get};
    StoreHookGuard<THandleExceptionProc> shown_{FHandleExceptionProc, TShownErrors::Show};
};

const QString s255 = QString(255, QChar(u'Ж'));
const QString s300 = QString(299, QChar(u'я')) + u'!';

TEST_F(StoreSettings, ValuesSurviveRunsAndUsersKeepSeparateStorages)
{
    run(QStringLiteral("ANNA"), [](IPersistStg* stg) {
        stg->WriteValue(QStringLiteral("Short"), s255);
        stg->WriteValue(QStringLiteral("Long"), s300);
        stg->WriteValue(QStringLiteral("Count"), 100);
        stg->WriteValue(QStringLiteral("Day"), TDateTime(45000.5));
        stg->WriteValue(QStringLiteral("Flag"), true);
        stg->WriteValue(QStringLiteral("Greek"), QStringLiteral("αβγ"));
        stg->WriteValue(QStringLiteral("Gone"), Variant(Null));
        stg->WriteValue(QStringLiteral("Zed"), 7);
    });
    run(QStringLiteral("BORIS"), [](IPersistStg* stg) { stg->WriteValue(QStringLiteral("Short"), QStringLiteral("b")); });

    run(QStringLiteral("ANNA"), [](IPersistStg* stg) {
        Variant v;
        ASSERT_TRUE(stg->ReadValue(QStringLiteral("short"), v));  // names without regard to case
        EXPECT_EQ(v.ToString(), s255);
        ASSERT_TRUE(stg->ReadValue(QStringLiteral("Long"), v));
        EXPECT_EQ(v.ToString(), s300);
        ASSERT_TRUE(stg->ReadValue(QStringLiteral("Count"), v));
        EXPECT_EQ(v.VarType(), varInteger);
        EXPECT_EQ(v.ToInt(), 100);
        ASSERT_TRUE(stg->ReadValue(QStringLiteral("Day"), v));
        EXPECT_EQ(v.VarType(), varDate);
        EXPECT_DOUBLE_EQ(v.ToDateTime().Value, 45000.5);
        ASSERT_TRUE(stg->ReadValue(QStringLiteral("Flag"), v));
        EXPECT_TRUE(v.ToBool());
        ASSERT_TRUE(stg->ReadValue(QStringLiteral("Greek"), v));
        EXPECT_EQ(v.ToString(), QStringLiteral("αβγ"));
        // A Null is kept as no entry, and the entries after it are not lost.
        EXPECT_FALSE(stg->ReadValue(QStringLiteral("Gone"), v));
        ASSERT_TRUE(stg->ReadValue(QStringLiteral("Zed"), v));
        EXPECT_EQ(v.ToInt(), 7);
    });
    run(QStringLiteral("BORIS"), [](IPersistStg* stg) {
        Variant v;
        ASSERT_TRUE(stg->ReadValue(QStringLiteral("Short"), v));
        EXPECT_EQ(v.ToString(), QStringLiteral("b"));
        EXPECT_FALSE(stg->ReadValue(QStringLiteral("Long"), v));
    });

    // The 255-byte string goes with the short tag, the 300-byte one with the long tag; the integer with the smallest.
    QByteArray bytes = streamBytes(QStringLiteral("ANNA\\TfmMain\\$params"));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TReader r(&buffer);
    EXPECT_EQ(r.ReadInteger(), 0);
    r.ReadListBegin();
    QMap<QString, TValueType> tags;
    while (!r.EndOfList()) {
        const QString name = r.ReadStr();
        tags[name] = r.NextValue();
        r.SkipValue();
    }
    EXPECT_EQ(tags.value(QStringLiteral("Short")), vaString);
    EXPECT_EQ(tags.value(QStringLiteral("Long")), vaLString);
    EXPECT_EQ(tags.value(QStringLiteral("Count")), vaInt8);
    EXPECT_EQ(tags.value(QStringLiteral("Greek")), vaWString);
    EXPECT_TRUE(TShownErrors::Messages.isEmpty()) << TShownErrors::Messages.join(u'\n').toStdString();
}

TEST_F(StoreSettings, AnotherKindIsIgnoredAndReplacedOnTheNextWrite)
{
    run(QStringLiteral("ANNA"), [](IPersistStg* stg) { stg->WriteValue(QStringLiteral("A"), 1); }, 0);
    run(QStringLiteral("ANNA"), [](IPersistStg* stg) {
        Variant v;
        EXPECT_FALSE(stg->ReadValue(QStringLiteral("A"), v));
        stg->WriteValue(QStringLiteral("B"), 2);
    }, 3);
    run(QStringLiteral("ANNA"), [](IPersistStg* stg) {
        Variant v;
        EXPECT_TRUE(stg->ReadValue(QStringLiteral("B"), v));
    }, 3);
}

TEST_F(StoreSettings, NestedStoragesAndStoragesNotOpenedInTheRunStayAsTheyWere)
{
    run(QStringLiteral("ANNA"), [](IPersistStg* stg) {
        IPtr<IPersistStg> sub;
        stg->OpenStg(QStringLiteral("Grid"), sub);
        sub->WriteValue(QStringLiteral("Width"), 640);
    });
    TStoreTestEnv::Values[QStringLiteral("APP$UID")] = QStringLiteral("ANNA");
    {
        IPtr<IPersistStg> other;
        ASSERT_TRUE(GetPersistStgIntf(0, QStringLiteral("TfmOther"), other));
        other->WriteValue(QStringLiteral("X"), 1);
    }
    StgFile_Shutdown();
    StgFile_Startup();
    run(QStringLiteral("ANNA"), [](IPersistStg* stg) {
        IPtr<IPersistStg> sub;
        stg->OpenStg(QStringLiteral("Grid"), sub);
        Variant v;
        ASSERT_TRUE(sub->ReadValue(QStringLiteral("Width"), v));
        EXPECT_EQ(v.ToInt(), 640);
    });
}

TEST_F(StoreSettings, ADamagedFileIsReportedOnceAndReplacedAtTheEnd)
{
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1024, 'x'));
    }
    TStoreTestEnv::Values[QStringLiteral("APP$UID")] = QStringLiteral("ANNA");
    {
        IPtr<IPersistStg> a, b;
        ASSERT_TRUE(GetPersistStgIntf(0, QStringLiteral("TfmA"), a));
        ASSERT_TRUE(GetPersistStgIntf(0, QStringLiteral("TfmB"), b));
        a->WriteValue(QStringLiteral("V"), 5);
    }
    EXPECT_EQ(TShownErrors::Messages, QStringList{QStringLiteral("Файл настроек программы поврежден и будет создан заново.")});
    EXPECT_EQ(QFileInfo(path()).size(), 1024);  // nothing written before the end
    StgFile_Shutdown();
    StgFile_Startup();

    QFile bad(path() + QStringLiteral(".bad"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), QByteArray(1024, 'x'));
    EXPECT_TRUE(IsStgFile(path()));
    run(QStringLiteral("ANNA"), [](IPersistStg*) {});
    TStoreTestEnv::Values[QStringLiteral("APP$UID")] = QStringLiteral("ANNA");
    IPtr<IPersistStg> a;
    ASSERT_TRUE(GetPersistStgIntf(0, QStringLiteral("TfmA"), a));
    Variant v;
    EXPECT_TRUE(a->ReadValue(QStringLiteral("V"), v));
    EXPECT_EQ(v.ToInt(), 5);
    EXPECT_EQ(TShownErrors::Messages.size(), 1);
}

// A stream damaged in the middle: the entries before the damage are read, and nothing is written back before the end.
TEST_F(StoreSettings, AGarbageStreamKeepsWhatWasReadAndIsNotRewrittenBeforeTheEnd)
{
    QBuffer good;
    good.open(QIODevice::WriteOnly);
    TWriter w(&good);
    w.WriteInteger(0);
    w.WriteListBegin();
    w.WriteStr(QStringLiteral("First"));
    w.WriteString(QStringLiteral("kept"));
    w.WriteStr(QStringLiteral("Second"));
    w.WriteValue(TValueType(42));  // no such tag
    w.WriteRawInt32(123456);
    {
        IPtr<IOleStorage> file;
        GetFileStorageIntf(path(), STGM_READWRITE | STGM_FX_CREATE, file);
        IPtr<IOleStorage> form = file->OpenStorage(QStringLiteral("ANNA\\TfmMain"), STGM_READWRITE | STGM_FX_OPENCREATE);
        form->OpenStream(QStringLiteral("$params"), STGM_READWRITE | STGM_FX_CREATE)->GetTStream()->write(good.data());
        file->Commit(0);
    }
    QFile original(path());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    TStoreTestEnv::Values[QStringLiteral("APP$UID")] = QStringLiteral("ANNA");
    {
        IPtr<IPersistStg> stg;
        ASSERT_TRUE(GetPersistStgIntf(0, QStringLiteral("TfmMain"), stg));
        Variant v;
        ASSERT_TRUE(stg->ReadValue(QStringLiteral("First"), v));
        EXPECT_EQ(v.ToString(), QStringLiteral("kept"));
        EXPECT_FALSE(stg->ReadValue(QStringLiteral("Second"), v));
    }
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_TRUE(TShownErrors::Messages.isEmpty());
}

TEST_F(StoreSettings, StorageNamesWithABackslashAreRefused)
{
    TStoreTestEnv::Values[QStringLiteral("APP$UID")] = QStringLiteral("ANNA");
    IPtr<IPersistStg> stg;
    EXPECT_THROW(GetPersistStgIntf(0, QStringLiteral("a\\b"), stg), Exception);
}

TEST(StoreSettingsFile, LocationFollowsTheEnvironment)
{
    StoreHookGuard<TGetEnvIntfProc> env(FGetEnvIntf, TStoreTestEnv::Get);
    struct Case {
        QMap<QString, QString> values;
        QString expected;
    };
    const QString key = TfxAppInfoPr::Key;
    const Case cases[] = {
        {{{"dsk_file", "/x/a.dsk"}, {"dskfile", "/x/b.dsk"}, {"dsk_dir", "/x/d"}}, "/x/a.dsk"},
        {{{"dskfile", "/x/b.dsk"}, {"dsk_dir", "/x/d"}}, "/x/b.dsk"},
        {{{"dsk_dir", "/x/d"}}, "/x/d/" + key + ".dsk"},
        {{{"dsk_dir", "/x/d/"}}, "/x/d/" + key + ".dsk"},
    };
    for (const Case& c : cases) {
        TStoreTestEnv::Values = c.values;
        EXPECT_EQ(StgFileName(), c.expected);
    }
    TStoreTestEnv::Values.clear();
    EXPECT_TRUE(StgFileName().endsWith(u'/' + key + QStringLiteral(".dsk")));
}

// Values written as the tagged stream read back with the type they had; integers take the smallest tag.
TEST(StoreValueStream, RoundTripOfEachType)
{
    const Variant values[] = {Variant(0),           Variant(-128),       Variant(127),   Variant(-129),
                              Variant(40000),       Variant(qint64(1) << 40), Variant(2.5), Variant(true),
                              Variant(false),       Variant(TDateTime(1.25)), Variant(QStringLiteral("Привет")),
                              Variant(),            Variant(Currency::FromScaled(12345)), Variant(1.5f)};
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TWriter w(&buffer);
    for (const Variant& v : values)
        w.WriteVariant(v);
    w.WriteFloat(-3.0e-300L);
    buffer.seek(0);
    TReader r(&buffer);
    for (const Variant& v : values) {
        const Variant back = r.ReadVariant();
        EXPECT_TRUE(VarSameValue(back, v) || (v.IsEmpty() && back.IsEmpty())) << v.ToString().toStdString();
    }
    EXPECT_EQ(r.ReadFloat(), -3.0e-300L);
    EXPECT_THROW(r.ReadValue(), EReadError);

    const QByteArray sizes[] = {QByteArray("\x02\x7f", 2), QByteArray("\x03\x80\x00", 3),
                                QByteArray("\x04\x40\x9c\x00\x00", 5)};
    const int expected[] = {127, 128, 40000};
    for (int i = 0; i < 3; ++i) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        TWriter(&out).WriteInteger(expected[i]);
        EXPECT_EQ(out.data(), sizes[i]);
    }
}

}  // namespace
