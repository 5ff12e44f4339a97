// The catalogue reader on the start-up path: loading a ~20 MB Windows-1251 catalogue with Cyrillic text through the
// system's reader and through pugixml, with warm and with cold memory ("xml_load" is the warm figure); the memory the
// loaded document takes against the file size; and lookups by key in an indexed catalogue of growing size (they must
// not grow with it).
#include "XData.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include "RatioReporter.h"
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pugixml.hpp>

#include <cstdio>
#include <map>
#include <random>

namespace {

QString gFile;
qint64 gFileSize = 0;

QString itemText(int id, std::mt19937& rnd)
{
    static const char* const words[] = {"Молоко", "пастеризованное", "Хлеб", "ржаной", "Сыр", "твёрдый", "Масло",
                                        "сливочное", "Яблоки", "сезонные", "Чай", "чёрный", "Кофе", "молотый",
                                        "Сахар", "Соль", "поваренная", "Мука", "высший", "сорт"};
    auto word = [&] { return QString::fromUtf8(words[rnd() % 20]); };
    return QStringLiteral("  <item id=\"%1\" code=\"A-%1\" name=\"%2 %3 №%1\" unit=\"%4\" price=\"%5.%6\" vat=\"20\">\r\n"
                          "    <descr>%7 %8 &quot;%9&quot; — %2 %3</descr>\r\n"
                          "    <barcode>46%10</barcode>\r\n"
                          "  </item>\r\n")
        .arg(id)
        .arg(word(), word())
        .arg(QString::fromUtf8(rnd() % 2 ? "шт" : "кг"))
        .arg(rnd() % 1000)
        .arg(rnd() % 100, 2, 10, QChar(u'0'))
        .arg(word(), word(), word())
        .arg(qint64(10000000000LL + id), 11, 10, QChar(u'0'));
}

// A catalogue of the given number of items (about 200 bytes each) as Windows-1251 text.
QByteArray makeCatalogue(int items)
{
    std::mt19937 rnd(42);
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n<catalog name=\"Товары\">\r\n");
    for (int i = 1; i <= items; ++i)
        text += itemText(i, rnd);
    text += QStringLiteral("</catalog>\r\n");
    QStringEncoder enc("windows-1251");
    return enc(text);
}

size_t heapInUse()
{
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

// Loads of the catalogue file on both sides. Cold: the heap's free memory goes back to the system before each load
// (outside the timing), so the load pays for fresh pages. Warm: the memory freed by the last load is reused.
// Both sides parse every attribute: the system's reader checks each attribute list (names, quoting, references,
// repeated names) while reading, as the peer splits them into name and value.
template <class Load>
void timeLoads(benchmark::State& state, bool cold, Load load)
{
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            malloc_trim(0);
            state.ResumeTiming();
        }
        load(state);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * gFileSize);
}

void loadSystem(benchmark::State&)
{
    IPtr<IXDoc> doc;
    GetXDocIntf(gFile, doc);
    benchmark::DoNotOptimize(doc->get_Root()->get_Count());
}

void loadPugixml(benchmark::State& state)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result ok = doc.load_file(QFile::encodeName(gFile).constData());
    if (!ok)
        state.SkipWithError(ok.description());
    benchmark::DoNotOptimize(doc.first_child());
}

void BM_XmlLoad_System_Cold(benchmark::State& state) { timeLoads(state, true, loadSystem); }
void BM_XmlLoad_Pugixml_Cold(benchmark::State& state) { timeLoads(state, true, loadPugixml); }
void BM_XmlLoad_System_Warm(benchmark::State& state) { timeLoads(state, false, loadSystem); }
void BM_XmlLoad_Pugixml_Warm(benchmark::State& state) { timeLoads(state, false, loadPugixml); }
BENCHMARK(BM_XmlLoad_System_Cold)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_XmlLoad_Pugixml_Cold)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_XmlLoad_System_Warm)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(2.0);
BENCHMARK(BM_XmlLoad_Pugixml_Warm)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(2.0);

// Catalogues of each size, loaded and indexed by "id" once.
struct Indexed {
    IPtr<IXItem> root;
    IPtr<IXItemIndex> index;
};
Indexed& indexed(int items)
{
    static std::map<int, Indexed> cache;
    Indexed& c = cache[items];
    if (!c.index) {
        QBuffer buffer;
        buffer.setData(makeCatalogue(items));
        buffer.open(QIODevice::ReadOnly);
        IPtr<IXDoc> doc;
        GetXDocIntf(&buffer, doc);
        c.root = doc->get_Root();
        GetXItemIndexIntf(XMatchPatt(c.root.get(), "item").get(), "id", c.index);
    }
    return c;
}

void BM_IndexFind(benchmark::State& state)
{
    const int items = int(state.range(0));
    Indexed& c = indexed(items);
    std::mt19937 rnd(7);
    std::vector<Variant> keys;
    for (int i = 0; i < 1024; ++i)
        keys.emplace_back(QString::number(1 + int(rnd() % unsigned(items))));
    size_t k = 0;
    for (auto _ : state) {
        IPtr<IXItem> item;
        if (!c.index->Find(keys[k++ & 1023], item))
            state.SkipWithError("key not found");
        benchmark::DoNotOptimize(item.get());
    }
}
BENCHMARK(BM_IndexFind)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    gFile = dir.filePath("catalogue.xml");
    {
        QFile f(gFile);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(makeCatalogue(100000));
    }
    gFileSize = QFile(gFile).size();
    std::printf("catalogue: %.1f MB, 100000 items\n", double(gFileSize) / 1048576.0);

    // Memory of the loaded document: the heap it holds once loading is done, against the file size.
    double systemMemory = 0, pugiMemory = 0;
    {
        malloc_trim(0);
        const size_t before = heapInUse();
        IPtr<IXDoc> doc;
        GetXDocIntf(gFile, doc);
        systemMemory = double(heapInUse() - before);
    }
    {
        malloc_trim(0);
        const size_t before = heapInUse();
        pugi::xml_document doc;
        doc.load_file(QFile::encodeName(gFile).constData());
        pugiMemory = double(heapInUse() - before);
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("memory of the loaded document: system %.1f MB, pugixml %.1f MB, file %.1f MB\n",
                systemMemory / 1048576.0, pugiMemory / 1048576.0, double(gFileSize) / 1048576.0);
    reporter.PrintRatio("xml_load", "BM_XmlLoad_System_Warm", "BM_XmlLoad_Pugixml_Warm");
    reporter.PrintRatio("xml_load_cold", "BM_XmlLoad_System_Cold", "BM_XmlLoad_Pugixml_Cold");
    std::printf("ratio xml_memory %.3f\n", systemMemory / double(gFileSize));
    reporter.PrintRatio("xml_index_find_100k_vs_1k", "BM_IndexFind/100000", "BM_IndexFind/1000");
    return 0;
}
