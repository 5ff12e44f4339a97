// A full repaint of the item views rendered into an image of the same size: the virtual tree with 1,000,000 flat
// nodes whose texts come from the text event, scrolled to the top, the middle and the end, against a QTreeView over
// a flat model giving the same texts; the string grid of 100,000 x 10 cells against a QTableView over a table model
// of the same strings.
#include "FxGrids.h"
#include "FxVTCtrls.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>
#include "RatioReporter.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

static_assert(sizeof(TVirtualNode) <= 64, "an uninitialised tree node takes at most 64 bytes");

namespace {
constexpr int kNodes = 1000000, kRows = 100000, kCols = 10;
constexpr int kWidth = 800, kHeight = 600;

QString nodeText(quint32 index) { return QStringLiteral("Node %1").arg(index); }

// Scroll positions of the tree cases: the top, the middle and the end.
enum Where { kTop, kMiddle, kEnd };
constexpr int kWhere[] = {kTop, kMiddle, kEnd};

class FlatModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kNodes; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return nodeText(quint32(index.row()));
    }
};

class StringsModel : public QAbstractTableModel {
public:
    explicit StringsModel(const std::vector<QStringList>& rows) : rows_(rows) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kCols; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return rows_[size_t(index.row())][index.column()];
    }

private:
    const std::vector<QStringList>& rows_;
};

const std::vector<QStringList>& gridStrings()
{
    static const std::vector<QStringList> rows = [] {
        std::vector<QStringList> r(kRows);
        for (int i = 0; i < kRows; ++i)
            for (int c = 0; c < kCols; ++c)
                r[size_t(i)] << QStringLiteral("R%1 C%2").arg(i).arg(c);
        return r;
    }();
    return rows;
}

void scrollTo(QScrollBar* bar, int where)
{
    bar->setValue(where == kTop ? 0 : where == kMiddle ? bar->maximum() / 2 : bar->maximum());
}

void renderLoop(benchmark::State& state, QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        widget.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_VirtualTree(benchmark::State& state)
{
    TfxVirtualTree tree;
    tree.resize(kWidth, kHeight);
    tree.OnGetText = [](TBaseVirtualTree*, PVirtualNode node, int, TVSTTextType, QString& text) {
        text = nodeText(node->Index);
    };
    tree.SetRootNodeCount(kNodes);
    tree.show();
    QApplication::processEvents();
    scrollTo(tree.verticalScrollBar(), int(state.range(0)));
    QApplication::processEvents();
    renderLoop(state, tree);
}
BENCHMARK(BM_VirtualTree)->DenseRange(kTop, kEnd);

void BM_TreeView(benchmark::State& state)
{
    FlatModel model;
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setRootIsDecorated(false);
    view.setHeaderHidden(true);
    view.setModel(&model);
    view.resize(kWidth, kHeight);
    view.show();
    QApplication::processEvents();
    scrollTo(view.verticalScrollBar(), int(state.range(0)));
    QApplication::processEvents();
    renderLoop(state, view);
}
BENCHMARK(BM_TreeView)->DenseRange(kTop, kEnd);

void BM_StringGrid(benchmark::State& state)
{
    const auto& rows = gridStrings();
    TfxStringGrid grid;
    grid.SetColCount(kCols);
    grid.SetRowCount(kRows);
    grid.SetFixedCols(0);
    grid.SetFixedRows(0);
    for (int r = 0; r < kRows; ++r)
        grid.SetRows(r, rows[size_t(r)]);
    grid.resize(kWidth, kHeight);
    grid.show();
    QApplication::processEvents();
    renderLoop(state, grid);
}
BENCHMARK(BM_StringGrid);

void BM_TableView(benchmark::State& state)
{
    StringsModel model(gridStrings());
    QTableView view;
    view.setModel(&model);
    // The same cells in view as the grid's: no header cells, the grid's pitch of cell plus line.
    view.horizontalHeader()->hide();
    view.verticalHeader()->hide();
    view.horizontalHeader()->setDefaultSectionSize(65);
    view.verticalHeader()->setDefaultSectionSize(25);
    view.resize(kWidth, kHeight);
    view.show();
    QApplication::processEvents();
    renderLoop(state, view);
}
BENCHMARK(BM_TableView);

// The summed time of a case at the top, middle and end of the list, 0 when one is missing.
double sumOfPlaces(const RatioReporter& reporter, const char* name)
{
    double total = 0;
    for (int where : kWhere) {
        const double t = reporter.Time(std::string(name) + "/" + std::to_string(where));
        if (t <= 0)
            return 0;
        total += t;
    }
    return total;
}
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
    RatioReporter::PrintRatio("vtree_paint", sumOfPlaces(reporter, "BM_VirtualTree"),
                              sumOfPlaces(reporter, "BM_TreeView"));
    reporter.PrintRatio("sgrid_paint", "BM_StringGrid", "BM_TableView");
    return 0;
}
