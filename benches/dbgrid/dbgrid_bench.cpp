// The data grid and the list combo box against plain Qt peers in one run. The grid (TfxDBGrid) and a QTableView over
// TDataSetModel show the same 100,000-row, 8-column in-memory data set in widgets of the same size: a full repaint of
// the viewport at the top, the middle and the end, and 100 page-down steps each followed by a repaint. The list combo
// box is built from a 10,000-row query on an embedded database against a QComboBox filled with text and key from a
// client query on the same SQL.
#include "ClientQuery.h"
#include "DBClasses.h"
#include "DBListCombo.h"
#include "DataSetModel.h"
#include "IBClient.h"
#include "MemData.h"
#include "fxDBGrid.h"

#include "RatioReporter.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

namespace {
constexpr int Rows = 100000;
constexpr int ListRows = 10000;
const QSize ViewSize(800, 600);
const char* const ListSQL = "select ID, NAME from REF_LIST order by ID";

TMemTable* table;
TDataSource* source;
TfxDBGrid* grid;
QTableView* view;
TDataSetModel* model;
IPtr<IDataBase> db;

void setUpData()
{
    table = new TMemTable;
    table->FieldDefs().Add("ID", ftInteger);
    table->FieldDefs().Add("NAME", ftString, 40);
    table->FieldDefs().Add("QTY", ftInteger);
    table->FieldDefs().Add("PRICE", ftFloat);
    table->FieldDefs().Add("DT", ftDateTime);
    table->FieldDefs().Add("NOTE", ftString, 40);
    table->FieldDefs().Add("GROUP_ID", ftInteger);
    table->FieldDefs().Add("CODE", ftString, 10);
    table->CreateDataSet();
    table->DisableControls();
    for (int i = 1; i <= Rows; ++i)
        table->AppendRecord({i, QStringLiteral("Товар %1").arg(i), i % 97, i * 0.25, 45000.0 + i % 1000,
                             QStringLiteral("Примечание %1").arg(i), i % 10, QStringLiteral("K%1").arg(i)});
    table->EnableControls();
    table->First();
    source = new TDataSource(table);
    grid = new TfxDBGrid(nullptr);
    grid->resize(ViewSize);
    grid->SetDataSource(source);
    grid->show();
    model = new TDataSetModel;
    model->SetDataSource(source);
    view = new QTableView;
    view->setModel(model);
    view->verticalHeader()->setDefaultSectionSize(grid->DefaultRowHeight());
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->resize(ViewSize);
    view->show();
    QApplication::processEvents();
}

void setUpDatabase(const QString& path)
{
    RegisterClientDriver();
    DBSession()->CreateDatabaseEx(path, "SYSDBA", "");
    db = DBSession()->ConnectEx("NQ", path, "SYSDBA", "", true);
    db->ExecSQL("create table REF_LIST (ID integer not null primary key, NAME varchar(40))", nullptr);
    db->ExecSQL(QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                               "insert into REF_LIST values (:i, 'Элемент ' || :i); i = i + 1; end end")
                    .arg(ListRows),
                nullptr);
}

void paint(QWidget* viewport)
{
    static QImage image(ViewSize, QImage::Format_ARGB32_Premultiplied);
    viewport->render(&image);
}

// The record at the top of the window: 0, the middle or the end.
int topOf(int where) { return where == 0 ? 0 : where == 1 ? Rows / 2 : Rows - 30; }

void BM_GridPaint(benchmark::State& state)
{
    table->SetRecNo(topOf(int(state.range(0))) + 1);
    grid->SetTopRow(topOf(int(state.range(0))) + grid->TitleOffset());
    for (auto _ : state)
        paint(grid->viewport());
}

void BM_ViewPaint(benchmark::State& state)
{
    view->setCurrentIndex(model->index(topOf(int(state.range(0))), 0));
    view->verticalScrollBar()->setValue(topOf(int(state.range(0))));
    for (auto _ : state)
        paint(view->viewport());
}

void pageDowns(QWidget* target, QWidget* viewport)
{
    for (int i = 0; i < 100; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        paint(viewport);
    }
}

void BM_GridScroll(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        table->First();
        state.ResumeTiming();
        pageDowns(grid, grid->viewport());
    }
}

void BM_ViewScroll(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        view->setCurrentIndex(model->index(0, 0));
        view->scrollToTop();
        state.ResumeTiming();
        pageDowns(view, view->viewport());
    }
}

void BM_ListComboBuild(benchmark::State& state)
{
    TDBListCombo box;
    box.SetListSQL({ListSQL});
    for (auto _ : state) {
        box.Close();
        box.Open();
        benchmark::DoNotOptimize(box.count());
    }
}

void BM_QComboBoxBuild(benchmark::State& state)
{
    QComboBox box;
    for (auto _ : state) {
        box.clear();
        std::unique_ptr<TClientQuery> q(CreateClientQuery(db.get(), ListSQL, nullptr, true));
        TField* id = q->FieldByName("ID");
        TField* name = q->FieldByName("NAME");
        for (q->First(); !q->Eof(); q->Next())
            box.addItem(name->AsString(), id->Value().ToQVariant());
        benchmark::DoNotOptimize(box.count());
    }
}

BENCHMARK(BM_GridPaint)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewPaint)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListComboBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QComboBoxBuild)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    setUpData();
    setUpDatabase(dir.filePath("dbgrid_bench.fdb"));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto sum = [&](const char* name) {
        double total = 0;
        for (int i = 0; i < 3; ++i)
            total += reporter.Time(std::string(name) + "/" + std::to_string(i));
        return total;
    };
    RatioReporter::PrintRatio("dbgrid_paint", sum("BM_GridPaint"), sum("BM_ViewPaint"));
    reporter.PrintRatio("dbgrid_scroll", "BM_GridScroll", "BM_ViewScroll");
    reporter.PrintRatio("listcombo_build", "BM_ListComboBuild", "BM_QComboBoxBuild");
    delete grid;
    delete view;
    delete model;
    delete source;
    delete table;
    db.reset();
    return 0;
}
