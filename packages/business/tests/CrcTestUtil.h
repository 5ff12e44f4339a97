#pragma once
// The currency tests' world: one embedded database, connected as the session's default, with four currencies and
// their rates; the national currency is RUB (1). Each test starts with the default table read anew and an empty
// rate cache.
#include "../../data/tests/DataTestUtil.h"
#include "CrcServ.h"
#include "SQLParams.h"
#include "TestUtil.h"

namespace {

enum : int { RUB = 1, USD = 2, JPY = 3, XAU = 4 };

// The connection name of the including test file's database (each file has its own copy of the currencies).
QString CrcTestDbName();

inline TDateTime CrcTestDate(int year, int month, int day, int hour = 0, int minute = 0)
{
    return TDateTime(EncodeDate(year, month, day).Value + EncodeTime(hour, minute, 0, 0).Value);
}

inline void FillCurrencies(IDataBase* db)
{
    for (const char* sql : {
             "insert into CURRENCYREFERENCE (ID, TXTCODE, NUMCODE, CBRCODE, NAME, DECIMALS, DECIMRND, FORMAT, SYMBOL,"
             " FORMULA, FLAGS) values (1, 'RUB', 643, 'R0', 'Рубль', 2, 2, 3, 'р.', null, 0)",
             "insert into CURRENCYREFERENCE (ID, TXTCODE, NUMCODE, CBRCODE, NAME, DECIMALS, DECIMRND, FORMAT, SYMBOL,"
             " FORMULA, FLAGS) values (2, 'USD', 840, 'R01235', 'Доллар США', 2, 2, 0, '$', null, 0)",
             "insert into CURRENCYREFERENCE (ID, TXTCODE, NUMCODE, CBRCODE, NAME, DECIMALS, DECIMRND, FORMAT, SYMBOL,"
             " FORMULA, FLAGS) values (3, 'JPY', 392, 'R01820', 'Иена', 0, 0, 1, 'иен', null, 0)",
             "insert into CURRENCYREFERENCE (ID, TXTCODE, NUMCODE, CBRCODE, NAME, DECIMALS, DECIMRND, FORMAT, SYMBOL,"
             " FORMULA, FLAGS) values (4, 'XAU', 959, null, 'Золото', 3, 15, 2, 'Au', 'Курс(2)*70', 16)",
             "insert into CURRENCYRATIOUS (CURRENCY_ID, DT, RATIO_IN, RATIO_N) values (2, '2024-01-01', 90, 90)",
             "insert into CURRENCYRATIOUS (CURRENCY_ID, DT, RATIO_IN, RATIO_N) values (2, '2024-01-10 12:00', 91, 91)",
             "insert into CURRENCYRATIOUS (CURRENCY_ID, DT, RATIO_IN, RATIO_N) values (3, '2024-01-01', 0.6, 0.6)",
             "insert into CURRENCYRATIOUS (CURRENCY_ID, DT, RATIO_IN, RATIO_N) values (4, '2024-01-01', 6000, 6000)"})
        RunSQL(db, QString::fromUtf8(sql));
}

// The shared database, connected as the default one (the rate procedure runs there).
class CrcTestDatabase : public ::testing::Environment {
public:
    static IPtr<IDataBase> Get()
    {
        static CrcTestDatabase* env = [] {
            auto* made = new CrcTestDatabase;
            ::testing::AddGlobalTestEnvironment(made);
            return made;
        }();
        if (!env->db_) {
            IPtr<IDataBase> db =
                ConnectNewTestDatabase(CrcTestDbName(), CrcTestDbName().toLower() + QStringLiteral(".fdb"), true);
            FillCurrencies(db.get());
            env->db_ = db;
        }
        return env->db_;
    }
    void TearDown() override
    {
        DefaultCrcParams_Reset();
        ClearCrcRatioCache();
        db_ = nullptr;
    }

private:
    IPtr<IDataBase> db_;
};

class CrcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db_ = CrcTestDatabase::Get();
        Currency_N = RUB;
        Currency_ID = RUB;
        DefaultCrcParams_Reset();
        ClearCrcRatioCache();
    }
    void TearDown() override
    {
        FormatSettings = savedSettings_;
        Currency_ID = RUB;
        db_ = nullptr;
    }

    IPtr<IDataBase> db_;
    TFormatSettings savedSettings_ = FormatSettings;
};

}  // namespace
