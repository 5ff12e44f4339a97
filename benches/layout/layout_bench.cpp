// A form of 400 edits in 20 captioned groups of two columns each: the layout grid's run after a width change against
// the same widgets in nested QBoxLayouts and QGroupBoxes activated for the same change.
#include "FxLayouts.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include "RatioReporter.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {
constexpr int kGroups = 20, kColumns = 2, kRows = 10;

TfxLayoutGrid* makeGrid()
{
    auto* grid = new TfxLayoutGrid(nullptr);
    grid->BeginUpdate();
    for (int g = 0; g < kGroups; ++g) {
        TfxLayoutPanel* group = grid->Panels()->Add();
        group->SetCaption(QStringLiteral("Group %1").arg(g));
        group->SetGrouping(true);
        group->SetBlockMode(xbmCols);
        for (int c = 0; c < kColumns; ++c) {
            TfxLayoutPanel* column = group->Panels()->Add();
            column->SetBlockMode(xbmRows);
            column->SetAutoWidth(true);
            for (int r = 0; r < kRows; ++r) {
                auto* edit = new TEdit(grid);
                edit->resize(100, 21);
                TfxLayoutPanel* p = column->Panels()->Add();
                p->SetControl(edit);
                p->SetAutoWidth(true);
            }
        }
    }
    grid->EndUpdate();
    grid->resize(800, 600);
    grid->show();
    QApplication::processEvents();
    return grid;
}

QWidget* makeBoxes()
{
    auto* top = new QWidget;
    auto* outer = new QVBoxLayout(top);
    for (int g = 0; g < kGroups; ++g) {
        auto* group = new QGroupBox(QStringLiteral("Group %1").arg(g));
        auto* columns = new QHBoxLayout(group);
        for (int c = 0; c < kColumns; ++c) {
            auto* column = new QVBoxLayout;
            for (int r = 0; r < kRows; ++r)
                column->addWidget(new TEdit(nullptr));
            columns->addLayout(column);
        }
        outer->addWidget(group);
    }
    top->resize(800, 600);
    top->show();
    QApplication::processEvents();
    return top;
}

void BM_LayoutGrid(benchmark::State& state)
{
    TfxLayoutGrid* grid = makeGrid();
    int w = 800;
    for (auto _ : state) {
        w = w == 800 ? 900 : 800;
        grid->resize(w, 600);  // the grid lays out on its resize
        benchmark::DoNotOptimize(grid->NaturalWidth());
    }
    delete grid;
}
BENCHMARK(BM_LayoutGrid);

void BM_BoxLayouts(benchmark::State& state)
{
    QWidget* top = makeBoxes();
    int w = 800;
    for (auto _ : state) {
        w = w == 800 ? 900 : 800;
        top->resize(w, 600);
        top->layout()->activate();
        benchmark::DoNotOptimize(top->layout()->geometry());
    }
    delete top;
}
BENCHMARK(BM_BoxLayouts);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio("layout_run", "BM_LayoutGrid", "BM_BoxLayouts");
    return 0;
}
