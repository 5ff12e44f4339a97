// The calculated fields of a document's lines, as a journal or an input form shows them: 10,000 lines in two
// currencies with packings, every row's fields calculated while the rows are walked. DocCalcFields (finding every
// field by name) against a loop that reads the same fields, looked up once, and computes the same sums with
// DocCalcSumRec: doc_calc_fields.
#include "CrcServ.h"
#include "DBClasses.h"
#include "DataSetHelpers.h"
#include "DocEvnts.h"
#include "IBClient.h"
#include "MemData.h"
#include "RatioReporter.h"
#include "SQLParams.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int Lines = 10000;
constexpr int RUB = 1, USD = 2, JPY = 3;
IPtr<IDataBase> db;

void setUpDatabase(const QString& path)
{
    QFile::copy(QStringLiteral(FX_DB_TEMPLATE), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    RegisterClientDriver();
    db = DBSession()->ConnectEx(QStringLiteral("bench"), path, QStringLiteral("SYSDBA"), QString(), true);
    for (const char* sql :
         {"insert into CURRENCYREFERENCE (ID, TXTCODE, NAME, DECIMALS, DECIMRND, FORMAT, SYMBOL) values "
          "(1, 'RUB', 'Рубль', 2, 2, 3, 'р.')",
          "insert into CURRENCYREFERENCE (ID, TXTCODE, NAME, DECIMALS, DECIMRND, FORMAT, SYMBOL) values "
          "(2, 'USD', 'Доллар США', 2, 2, 0, '$')",
          "insert into CURRENCYREFERENCE (ID, TXTCODE, NAME, DECIMALS, DECIMRND, FORMAT, SYMBOL) values "
          "(3, 'JPY', 'Иена', 0, 0, 1, 'иен')",
          "insert into CURRENCYRATIOUS (CURRENCY_ID, DT, RATIO_N) values (2, '2024-01-01', 90)",
          "insert into CURRENCYRATIOUS (CURRENCY_ID, DT, RATIO_N) values (3, '2024-01-01', 0.6)"})
        RunSQL(db.get(), QString::fromUtf8(sql));
    Currency_N = RUB;
    Currency_ID = RUB;
}

// Lines of a document in dollars shown in yen: data fields in both currencies, the shown ones calculated.
void makeLines(TMemTable& t)
{
    TFieldDef(QStringLiteral("CURRENCY_ID"), ftInteger).CreateField(&t);
    for (const char* name : {"QUANT", "NDS", "NSP", "SUM0_I", "SUM0_N", "SUMNDS_I", "SUMNDS_N", "P0_I", "P0_N",
                             "PACKQUANT"})
        TFieldDef(QString::fromLatin1(name), ftFloat).CreateField(&t);
    for (const char* name : {"SUM0", "SUMNDS", "SUMWNDS", "SUM", "PRICE", "PRICE0", "PAKQNT"})
        Data_AddCalcField(&t, QString::fromLatin1(name), ftFloat);
    Data_AddCalcField(&t, QStringLiteral("CRCCODE"), ftString, 10);
    t.CreateDataSet();
    for (int i = 0; i < Lines; ++i) {
        const double quant = 1 + i % 7;
        const double price = 10 + (i % 100) * 0.37;
        const double sum0 = price * quant;
        const double nds = (i % 3) * 10;
        t.AppendRecord({Variant(i % 2 ? USD : JPY), Variant(quant), Variant(nds), Variant(0.0), Variant(sum0),
                        Variant(sum0 * 90), Variant(sum0 * nds / 100), Variant(sum0 * nds * 0.9), Variant(price),
                        Variant(price * 90), Variant(i % 5 ? 6.0 : 12.0)});
    }
}

double walk(TMemTable& t)
{
    double total = 0;
    TField* sum = t.FieldByName(QStringLiteral("SUM"));
    for (t.First(); !t.Eof(); t.Next())
        total += sum->AsFloat();
    return total;
}

const TDateTime Dt(45296);  // 2024-01-05

void BM_DocCalcFields(benchmark::State& state)
{
    TMemTable t;
    t.OnCalcFields = [](TDataSet* ds) { DocCalcFields(JPY, Dt, USD, true, 92, ds, true, false, true); };
    makeLines(t);
    for (auto _ : state)
        benchmark::DoNotOptimize(walk(t));
}

// The same values by hand: fields looked up once, the family from DocCalcSumRec.
void BM_ByHand(benchmark::State& state)
{
    TMemTable t;
    struct Fields {
        TField *crc, *quant, *nds, *sum0N, *packQuant;
        TField *sum0, *sumNds, *sumWnds, *sum, *price, *price0, *pakQnt, *crcCode;
    } f{};
    t.OnCalcFields = [&f](TDataSet*) {
        if (!f.sum0)
            return;  // the rows are still being made
        const Extended ratio = TfxCrcPr::GetRatio_N(JPY, Dt);
        const Extended net = CrcRound(JPY, f.sum0N->AsFloat() / ratio);
        TDocSumRec r;
        DocCalcSumRec(net, f.nds->AsFloat(), CrcDecimRnd(JPY), r);
        f.sum0->SetValue(Variant(double(r.Sum0)));
        f.sumNds->SetValue(Variant(double(r.SumNDS)));
        f.sumWnds->SetValue(Variant(double(r.SumWNDS)));
        f.sum->SetValue(Variant(double(r.Sum)));
        const Extended q = f.quant->AsFloat();
        f.price->SetValue(Variant(double(CrcRound(JPY, r.Sum / q))));
        f.price0->SetValue(Variant(double(CrcRound(JPY, r.Sum0 / q))));
        f.pakQnt->SetValue(Variant(double(rnd4(q / f.packQuant->AsFloat()))));
        f.crcCode->SetValue(Variant(CrcTxtCode(f.crc->AsInteger())));
    };
    makeLines(t);
    auto field = [&t](const char* name) { return t.FieldByName(QString::fromLatin1(name)); };
    f = {field("CURRENCY_ID"), field("QUANT"), field("NDS"),     field("SUM0_N"), field("PACKQUANT"),
         field("SUM0"),        field("SUMNDS"), field("SUMWNDS"), field("SUM"),    field("PRICE"),
         field("PRICE0"),      field("PAKQNT"), field("CRCCODE")};
    for (auto _ : state)
        benchmark::DoNotOptimize(walk(t));
}

}  // namespace

BENCHMARK(BM_ByHand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocCalcFields)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    setUpDatabase(dir.filePath(QStringLiteral("docsums.fdb")));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio("doc_calc_fields", "BM_DocCalcFields", "BM_ByHand");
    DefaultCrcParams_Reset();
    ClearCrcRatioCache();
    db = nullptr;
    return 0;
}
