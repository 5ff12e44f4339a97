// Password keys and rules, the scrambler and checksum, and the database's system data on a real database.
#include "CryptServ.h"
#include "DBSysData.h"
#include "DBTestUtils.h"
#include "DeploySettings.h"
#include "SQLParams.h"

#include <gmock/gmock.h>

using namespace CryptServ;

namespace {

struct Keys {
    qint32 k1 = 0, k2 = 0, k3 = 0;
};

Keys StoredKeys(IDataBase* db, const QString& name)
{
    IPtr<IQuery> q = CreateQuery(db, "select KEY1, KEY2, KEY3 from SYS$USERS where NAME = :N", PutParam("N", name));
    EXPECT_FALSE(q->Eof()) << "no row for " << name.toStdString();
    if (q->Eof())
        return {};
    return {q->get_FieldValue(0).ToInt(), q->get_FieldValue(1).ToInt(), q->get_FieldValue(2).ToInt()};
}

void AddUser(IDataBase* db, const QString& name)
{
    RunSQL(db, "update or insert into SYS$USERS (NAME) values (:N) matching (NAME)", PutParam("N", name));
}

// Each test starts from a database without a SYS$INFO row and with SYS$DATABASE as created.
class SysDataDB : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = ConnectTestDB("sysdata");
        RunSQL(db.get(), "delete from SYS$INFO");
        RunSQL(db.get(), "delete from SYS$USERS");
        RunSQL(db.get(), "update SYS$DATABASE set VERSION = 1, DT_BACKUP = null, DT_DEFRAG = null, DT_SYSNEWS = null");
    }
    IPtr<IDataBase> db;
};

}  // namespace

TEST(CryptServ, ScramblingBackGivesTheBytesAndTheChecksumDependsOnKeyAndText)
{
    const QByteArray block("Pa55w0rd\0\x01\xff", 11);
    for (quint32 key : {0u, 1u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
        const QByteArray enc = ScrambleBytes(block, TCryptDirection::Encode, key);
        EXPECT_NE(enc, block);
        EXPECT_EQ(ScrambleBytes(enc, TCryptDirection::Decode, key), block) << key;
    }
    EXPECT_EQ(ScrambleStr(ScrambleStr("Пароль-1", TCryptDirection::Encode, 77), TCryptDirection::Decode, 77),
              "Пароль-1");
    // Only the low byte rotates.
    EXPECT_EQ(RotByte(0x12300081u, TCryptDirection::Encode) & ~0xFFu, 0x12300000u);
    EXPECT_EQ(RotByte(RotByte(0x1C5u, TCryptDirection::Encode), TCryptDirection::Decode), 0x1C5u);
    EXPECT_NE(CheckSumStr("password", 1), CheckSumStr("password", 2));
    EXPECT_NE(CheckSumStr("password", 1), CheckSumStr("passwore", 1));
    EXPECT_EQ(CheckSumStr("password", 1), CheckSumStr("password", 1));
}

TEST(CryptServ, CheckNibbleGuardsTheLower28Bits)
{
    for (quint32 v : {0u, 1u, 0x0ABCDEFu, 0x0FFFFFFFu, 0xF1234567u}) {
        quint32 withNibble = AddCheckNibble(v);
        EXPECT_EQ(withNibble & 0x0FFFFFFFu, v & 0x0FFFFFFFu);
        EXPECT_TRUE(TestCheckNibble(withNibble));
        // Any single changed bit of the value is noticed unless it happens to keep the nibble: flip each and count.
        int caught = 0;
        for (int bit = 0; bit < 28; ++bit)
            caught += TestCheckNibble(withNibble ^ (1u << bit)) ? 0 : 1;
        EXPECT_GE(caught, 24) << v;
        EXPECT_TRUE(StripCheckNibble(withNibble));
        EXPECT_EQ(withNibble, v & 0x0FFFFFFFu);
    }
    quint32 bad = AddCheckNibble(0x123456) ^ 0x10000000u;
    EXPECT_FALSE(StripCheckNibble(bad));
    EXPECT_EQ(bad, AddCheckNibble(0x123456) ^ 0x10000000u);  // left as it was
}

TEST(PasswordKeys, OnlyTheFirstEightCharactersCountAndBlankIsEightBlanks)
{
    Keys a, b;
    PasswordToKeys("Secret#2024", a.k1, a.k2);
    PasswordToKeys("Secret#2099 and more", b.k1, b.k2);
    EXPECT_EQ(a.k1, b.k1);
    EXPECT_EQ(a.k2, b.k2);
    EXPECT_TRUE(CheckPassword("Secret#2xyz", a.k1, a.k2));
    EXPECT_FALSE(CheckPassword("Secret#1", a.k1, a.k2));
    EXPECT_EQ(KeysToPassword(a.k1, a.k2), "Secret#2");

    for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral("        ")}) {
        Keys k;
        PasswordToKeys(blank, k.k1, k.k2);
        EXPECT_TRUE(IsBlankPassword(k.k1, k.k2));
        EXPECT_EQ(KeysToPassword(k.k1, k.k2), "        ");
    }
    // A short password is padded with NUL and reads back without it; Cyrillic survives the single-byte block.
    Keys c;
    PasswordToKeys("Ёж1!", c.k1, c.k2);
    EXPECT_FALSE(IsBlankPassword(c.k1, c.k2));
    EXPECT_EQ(KeysToPassword(c.k1, c.k2), "Ёж1!");
    EXPECT_TRUE(CheckKey3("Ёж1!", PasswordKey3(KeysToPassword(c.k1, c.k2), 0x123450), 0x123450));
    // The flag bits of the tag do not change the checksum, the other bits do.
    EXPECT_EQ(PasswordKey3("abc", 0x123400), PasswordKey3("abc", 0x123400 | TagFlagAdminPassword));
    EXPECT_NE(PasswordKey3("abc", 0x123400), PasswordKey3("abc", 0x123500));
}

struct RuleCase {
    const char* password;
    bool ok;
};

class PasswordRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(PasswordRules, Check)
{
    EXPECT_EQ(CheckPasswordRules(QString::fromUtf8(GetParam().password)), GetParam().ok) << GetParam().password;
}

INSTANTIATE_TEST_SUITE_P(Cases, PasswordRules,
                         ::testing::Values(RuleCase{"abcdefg1!", true},   // nine: letters, a digit, a sign
                                           RuleCase{"abcdefg12", false},  // no sign
                                           RuleCase{"abcdefgh!", false},  // no digit
                                           RuleCase{"abc efg1!", false},  // a blank
                                           RuleCase{"abcde1!", false},    // seven
                                           RuleCase{"abcdef1!", true},    // eight
                                           RuleCase{"Пароль1{}", true},   // Russian letters
                                           RuleCase{"ёЁёЁ12_-", true},
                                           RuleCase{"abcdef1.", false},   // a full stop is no sign here
                                           RuleCase{"12345678!", false},  // no letter
                                           RuleCase{"ïïïïïï1!", false},   // not a Russian or Latin letter
                                           RuleCase{"", false}));

TEST_F(SysDataDB, FirstReadCreatesTheInfoRowOnceWithAValidTagAndStamp)
{
    SetSysDataNowProc([] { return QDateTime(QDate(2026, 12, 18), QTime(9, 30, 44)); });
    IPtr<IDBSysData> first = GetDBSysDataIntf(db.get());
    first->Refresh();
    EXPECT_TRUE(first->get_Created());
    const quint32 tag = first->GetTag();
    EXPECT_EQ(tag & DeploySettings().TagFlagMask, 0u);
    EXPECT_EQ(first->GetStamp(), PackStamp(QDateTime(QDate(2026, 12, 18), QTime(9, 30, 44))));
    EXPECT_EQ(first->GetStamp(), (18u + 12 * 32 + 6 * 512) << 16 | (22 + 30 * 32 + 9 * 2048));

    IPtr<IDBSysData> second = GetDBSysDataIntf(db.get());
    EXPECT_EQ(second->GetTag(), tag);
    EXPECT_FALSE(second->get_Created());
    EXPECT_EQ(SelectValue(db.get(), "select count(*) from SYS$INFO").ToInt(), 1);

    // A zero stamp is made once from the clock and then kept.
    RunSQL(db.get(), "update SYS$INFO set IP = 0");
    second->Refresh();
    SetSysDataNowProc([] { return QDateTime(QDate(2027, 1, 2), QTime(3, 4, 6)); });
    const quint32 stamp = second->GetStamp();
    EXPECT_EQ(stamp, PackStamp(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 6))));
    SetSysDataNowProc([] { return QDateTime(QDate(2028, 5, 5), QTime(5, 5, 5)); });
    EXPECT_EQ(GetDBSysDataIntf(db.get())->GetStamp(), stamp);
    SetSysDataNowProc({});

    second->SetPlace(-17);
    EXPECT_EQ(GetDBSysDataIntf(db.get())->GetPlace(), -17);
    second->SetTag(0x0ABCDE0);
    EXPECT_EQ(GetDBSysDataIntf(db.get())->GetTag(), 0x0ABCDE0u);
}

TEST_F(SysDataDB, DamagedOrZeroTagIsRefused)
{
    IPtr<IDBSysData> sys = GetDBSysDataIntf(db.get());
    sys->Refresh();
    // A tag written by hand without its check nibble (stored in the clear, or one bit changed).
    for (const char* sql : {"update SYS$INFO set TAG = 1234567", "update SYS$INFO set TAG = bin_xor(TAG, 256)"}) {
        RunSQL(db.get(), sql);
        sys->Refresh();
        try {
            sys->GetTag();
            ADD_FAILURE() << sql;
        } catch (const EDBAccessError& e) {
            EXPECT_EQ(e.Message(), "Система защиты данных: нет доступа.\r\rНарушена контрольная сумма.");
            EXPECT_EQ(e.Reason(), SDamagedTag);
        }
        // Writing keys reads the tag first, so nothing is written.
        AddUser(db.get(), "IVAN");
        EXPECT_THROW(SetUserPassword(db.get(), "ivan", "Pass-1234", false, sys.get()), EDBAccessError);
        EXPECT_EQ(StoredKeys(db.get(), "IVAN").k1, 0);
        sys->SetTag(0x55);
    }
    RunSQL(db.get(), "update SYS$INFO set TAG = 0");
    sys->Refresh();
    EXPECT_THAT(messageOf([&] { sys->GetTag(); }).toStdString(), ::testing::HasSubstr("BUG"));
}

TEST_F(SysDataDB, VersionsAndDatesOfTheDatabaseRow)
{
    struct {
        int stored;
        quint32 major, minor;
    } cases[] = {{7123, 7, 123}, {310, 3, 10}, {500, 0, 500}, {1, 0, 1}, {499, 4, 99}};
    for (const auto& c : cases) {
        RunSQL(db.get(), "update SYS$DATABASE set VERSION = :V", PutParam("V", c.stored));
        EXPECT_EQ(GetDBSysDataIntf(db.get())->GetVersion(), c.major << 16 | c.minor) << c.stored;
    }
    IPtr<IDBSysData> sys = GetDBSysDataIntf(db.get());
    EXPECT_EQ(sys->GetUDFVersion(), 2u << 16 | 2u);
    EXPECT_TRUE(sys->GetDTBackup().IsNull());
    EXPECT_TRUE(sys->GetDTDefrag().IsNull());
    EXPECT_EQ(sys->GetDTSysNews(), TDateTime());
    const TDateTime when = EncodeDate(2026, 3, 4) + EncodeTime(5, 6, 7, 0).Value;
    sys->SetDTBackup(when);
    sys->SetDTSysNews(when);
    EXPECT_EQ(sys->GetDTBackup().ToDateTime(), when);  // a write drops the cached row
    EXPECT_EQ(sys->GetDTSysNews(), EncodeDate(2026, 3, 4));
    sys->SetDTBackup(Variant(Null));
    EXPECT_TRUE(GetDBSysDataIntf(db.get())->GetDTBackup().IsNull());
}

TEST_F(SysDataDB, UserKeysAreWrittenCheckedAndTiedToTheTag)
{
    IPtr<IDBSysData> sys = GetDBSysDataIntf(db.get());
    const QString names[] = {"O'BRIEN", "ИВАНОВ", QString(60, u'Ж')};
    const QString passwords[] = {"it's; --drop", "Пароль-Ёж-1", QString(200, u'щ')};
    for (int i = 0; i < 3; ++i) {
        AddUser(db.get(), names[i]);
        SetUserPassword(db.get(), names[i].toLower(), passwords[i], i == 1, sys.get());
        const Keys k = StoredKeys(db.get(), names[i]);
        EXPECT_TRUE(CheckPassword(passwords[i], k.k1, k.k2)) << i;
        EXPECT_TRUE(CheckKey3(KeysToPassword(k.k1, k.k2), k.k3, sys->GetTag())) << i;
        EXPECT_EQ(SelectValue(db.get(), QStringLiteral("select PWD$MUST_CHANGE from SYS$USERS where NAME = '%1'")
                                            .arg(QString(names[i]).replace("'", "''")))
                      .ToInt(),
                  i == 1 ? 1 : 0);
    }
    EXPECT_EQ(SelectValue(db.get(), "select count(*) from SYS$USERS where PWD$DATE = CURRENT_DATE").ToInt(), 3);

    // Two passwords that differ after the eighth character pass the same check.
    AddUser(db.get(), "PETROV");
    SetUserPassword(db.get(), "PETROV", "Abcdefg1-first", false, sys.get());
    const Keys p = StoredKeys(db.get(), "PETROV");
    EXPECT_TRUE(CheckPassword("Abcdefg1-second", p.k1, p.k2));

    // A Key3 edited by hand no longer matches the decoded password; keys copied from a database with another tag
    // neither.
    RunSQL(db.get(), "update SYS$USERS set KEY3 = KEY3 + 1 where NAME = 'PETROV'");
    const Keys edited = StoredKeys(db.get(), "PETROV");
    EXPECT_FALSE(CheckKey3(KeysToPassword(edited.k1, edited.k2), edited.k3, sys->GetTag()));
    EXPECT_FALSE(CheckKey3(KeysToPassword(p.k1, p.k2), p.k3, sys->GetTag() ^ 0x100));

    // A user without a row: nothing is created.
    SetUserPassword(db.get(), "NOBODY", "x", false, sys.get());
    EXPECT_EQ(SelectValue(db.get(), "select count(*) from SYS$USERS where NAME = 'NOBODY'").ToInt(), 0);
}

TEST_F(SysDataDB, TheAdministratorsPasswordSetsTheTagFlagAndTheDefaultPasswordFits)
{
    // A fresh database: the new SYS$INFO row and the administrator's row with empty keys; the default password
    // stored for him is then found by the logon check.
    AddUser(db.get(), "SYSDBA");
    IPtr<IDBSysData> sys = GetDBSysDataIntf(db.get());
    const quint32 before = sys->GetTag();
    EXPECT_TRUE(sys->get_Created());
    EXPECT_EQ(before & TagFlagAdminPassword, 0u);
    SetUserPassword(db.get(), "sysdba", DeploySettings().DefaultAdminPassword, false, sys.get());
    const Keys k = StoredKeys(db.get(), "SYSDBA");
    EXPECT_TRUE(CheckPassword(DeploySettings().DefaultAdminPassword, k.k1, k.k2));
    const quint32 flagged = GetDBSysDataIntf(db.get())->GetTag();
    EXPECT_EQ(flagged, before | TagFlagAdminPassword);
    // Key3 still matches: the flag is not part of the checksum key.
    EXPECT_TRUE(CheckKey3(KeysToPassword(k.k1, k.k2), k.k3, flagged));

    SetUserPassword(db.get(), "SYSDBA", "  ", false);
    const Keys blank = StoredKeys(db.get(), "SYSDBA");
    EXPECT_TRUE(IsBlankPassword(blank.k1, blank.k2));
    EXPECT_EQ(GetDBSysDataIntf(db.get())->GetTag(), before);

    // Inside the caller's transaction the keys and the tag go back together.
    db->StartTransaction(1);
    SetUserPassword(db.get(), "SYSDBA", "Admin-123", false);
    db->Rollback(1);
    EXPECT_EQ(StoredKeys(db.get(), "SYSDBA").k1, blank.k1);
    EXPECT_EQ(GetDBSysDataIntf(db.get())->GetTag(), before);
}

TEST(VarData, RowsOfOneAndOfSeveralFields)
{
    IPtr<IVarData> one = GetVarDataIntf("A");
    EXPECT_EQ(one->get_Index(), -1);
    one->Append();
    one->SetValues("a", 5);
    EXPECT_EQ(one->GoTo(0).ToInt(), 5);

    IPtr<IVarData> v = GetVarDataIntf("ID;NAME;SUM");
    v->Append();
    v->SetValues("NAME;ID", Variant{"x", 1});
    v->Append();
    v->SetValues("SUM", 2.5);
    EXPECT_EQ(v->get_Count(), 2);
    EXPECT_EQ(v->get_Index(), 1);
    v->GoTo(0);
    const Variant both = v->GetValues("ID;NAME");
    EXPECT_EQ(both[0].ToInt(), 1);
    EXPECT_EQ(both[1].ToString(), "x");
    EXPECT_TRUE(v->GetValues("SUM").IsEmpty());
    EXPECT_EQ(v->GoTo(1)[2].ToDouble(), 2.5);
    EXPECT_EQ(messageOf([&] { v->GetValues("PRICE"); }), "Var \"PRICE\" not found");
    EXPECT_THROW(v->GoTo(2), Exception);
    v->Clear();
    EXPECT_EQ(v->get_Count(), 0);
    EXPECT_EQ(v->get_Index(), -1);
}

TEST_F(SysDataDB, AUserChangesOnlyHisOwnKeysAndReadsTheSystemTables)
{
    IPtr<IDBSysData> sys = GetDBSysDataIntf(db.get());
    AddUser(db.get(), "SYSDBA");
    AddUser(db.get(), "IVANOV");
    SetUserPassword(db.get(), "SYSDBA", "Admin-123", false, sys.get());
    const Keys admin = StoredKeys(db.get(), "SYSDBA");

    // The in-process engine takes any user name without a password and then applies that user's rights.
    IPtr<IDataBase> user = DBSession()->ConnectEx("sysdata_ivanov", TestDatabasePath(), "IVANOV", "", false);
    IPtr<IDBSysData> userSys = GetDBSysDataIntf(user.get());
    SetUserPassword(user.get(), "ivanov", "Ivanov-12", false, userSys.get());
    const Keys own = StoredKeys(user.get(), "IVANOV");
    EXPECT_TRUE(CheckPassword("Ivanov-12", own.k1, own.k2));

    EXPECT_THAT(messageOf([&] { SetUserPassword(user.get(), "SYSDBA", "Mine-1234", false, userSys.get()); })
                    .toStdString(),
                testing::HasSubstr("Изменить пароль другого пользователя может только администратор."));
    EXPECT_EQ(StoredKeys(db.get(), "SYSDBA").k1, admin.k1);
    EXPECT_THAT(messageOf([&] { RunSQL(user.get(), "update SYS$USERS set KEY1 = 0 where NAME = 'SYSDBA'"); })
                    .toStdString(),
                testing::HasSubstr("no permission"));
}
