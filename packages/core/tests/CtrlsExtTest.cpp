#include "CtrlsExt.h"

#include "Forms.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
void saveScreenshot(QWidget* w, const QString& name)
{
    QDir().mkpath(FX_SCREENSHOT_DIR);
    w->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
}

QImage solidImage(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

struct Node {
    QString caption;
    int indent;
    int image;
};

// A box of goods groups: each item's indent is its level.
struct ImageComboFixture {
    TForm form;
    TImageList* images = new TImageList(&form);
    TImageComboBox* combo = new TImageComboBox(&form);

    explicit ImageComboFixture(const QList<Node>& nodes)
    {
        images->SetWidth(12);
        images->SetHeight(12);
        images->Add(solidImage(12, 12, QColor(200, 0, 0)));
        images->Add(solidImage(12, 12, QColor(0, 150, 0)));
        form.resize(320, 120);
        combo->setGeometry(10, 10, 260, 24);
        combo->SetImages(images);
        for (const Node& n : nodes) {
            TImageComboItem* item = combo->ComboItems()->Add(n.caption);
            item->Indent = n.indent;
            item->ImageIndex = n.image;
        }
    }
};

const QList<Node> goods = {
    {"Товары", 0, 0},  {"Продукты", 1, 0}, {"Молоко", 2, 1}, {"Хлеб", 2, 1},
    {"Напитки", 1, 0}, {"Услуги", 0, 0},   {"Доставка", 1, -1},
};

// The first column where the row has a pixel of the colour, -1 when none.
int firstColumnOf(const QImage& image, int y, QColor color)
{
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == color)
            return x;
    return -1;
}
}  // namespace

TEST(CtrlsExt, ItemsLiveInTheBoxStrings)
{
    TForm form;
    auto* combo = new TImageComboBox(&form);
    TImageComboItems* items = combo->ComboItems();
    EXPECT_EQ(combo->Style(), csOwnerDrawFixed);
    EXPECT_EQ(combo->maxVisibleItems(), 8);
    EXPECT_EQ(combo->Selected(), nullptr);

    int payload = 7;
    TImageComboItem* b = items->Add("B");
    TImageComboItem* d = items->AddObject("D", &payload);
    TImageComboItem* a = items->Insert(0, "A");
    TImageComboItem* c = items->InsertObject(2, "C", &payload);
    EXPECT_EQ(combo->Items(), QStringList({"A", "B", "C", "D"}));
    EXPECT_EQ(items->Count(), 4);
    EXPECT_EQ(b->Data, nullptr);
    EXPECT_EQ(b->Indent, 0);
    EXPECT_EQ(b->ImageIndex, -1);
    EXPECT_EQ(d->Data, &payload);
    EXPECT_EQ(c->Combo(), combo);
    for (TImageComboItem* item : {a, b, c, d})
        EXPECT_EQ(items->Items(item->Index()), item);
    EXPECT_EQ(items->IndexOf(c), 2);
    EXPECT_EQ(items->IndexOf(nullptr), -1);
    EXPECT_THROW(items->Items(4), Exception);
    EXPECT_THROW(items->Insert(6, "X"), Exception);

    // The caption is the string; freeing an item takes its string along.
    c->SetCaption("C2");
    EXPECT_EQ(combo->itemText(2), "C2");
    combo->SetItemIndex(2);
    EXPECT_EQ(combo->Selected(), c);
    EXPECT_EQ(combo->Selected()->Caption(), "C2");
    delete b;
    EXPECT_EQ(combo->Items(), QStringList({"A", "C2", "D"}));
    EXPECT_EQ(c->Index(), 1);
    items->Delete(0);
    EXPECT_EQ(combo->Items(), QStringList({"C2", "D"}));

    // A string that came without an item is deleted as a string.
    combo->addItem("plain");
    EXPECT_EQ(items->Items(2), nullptr);
    items->Delete(2);
    EXPECT_EQ(items->Count(), 2);

    // Strings dropped behind the items' back leave items without a position, which still free cleanly.
    TImageComboItem* orphan = items->Add("E");
    combo->removeItem(orphan->Index());
    EXPECT_EQ(orphan->Index(), -1);
    EXPECT_EQ(orphan->Caption(), "");
    items->Clear();
    EXPECT_EQ(items->Count(), 0);
    EXPECT_EQ(combo->Selected(), nullptr);
}

TEST(CtrlsExt, EditPartShowsThePathOfTheSelectedItem)
{
    ImageComboFixture f(goods);
    struct Case {
        int index;
        QString path;
    };
    const Case cases[] = {
        {0, "Товары"},
        {1, "Товары\\Продукты"},
        {2, "Товары\\Продукты\\Молоко"},
        {3, "Товары\\Продукты\\Хлеб"},     // a sibling is passed over
        {4, "Товары\\Напитки"},            // so are the children of a previous sibling
        {5, "Услуги"},                     // a root ends the path at once
        {6, "Услуги\\Доставка"},
        {-1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.combo->ItemPath(c.index), c.path) << c.index;

    // A level skipped on the way down: the path takes the nearest shallower item.
    ImageComboFixture jump({{"A", 0, -1}, {"B", 2, -1}, {"C", 1, -1}, {"D", 3, -1}});
    EXPECT_EQ(jump.combo->ItemPath(1), "A\\B");
    EXPECT_EQ(jump.combo->ItemPath(3), "A\\C\\D");
}

TEST(CtrlsExt, ListRowsAreIndentedWithTheirImagesAndEditPartIsNot)
{
    ImageComboFixture f(goods);
    const int h = 16;
    struct Case {
        int index;
        bool edit;
        int imageLeft;  // -1: no image drawn
        int textFrom;   // no text pixel left of this column
    };
    const Case cases[] = {
        {0, false, 2, 2 + 12 + 4},
        {2, false, 16 + 2, 16 + 2 + 12 + 4},
        {6, false, -1, 8 + 2 + 12 + 4},  // no image, but the text keeps to the image column
        {2, true, 2, 2 + 12 + 4},        // the edit part is not indented
    };
    for (const Case& c : cases) {
        QImage canvasImage(300, h, QImage::Format_ARGB32);
        canvasImage.fill(Qt::white);
        {
            TCanvas canvas(static_cast<QPaintDevice*>(&canvasImage));
            canvas.Font = f.combo->font();
            canvas.Brush.Color = clWhite;
            canvas.FontColor = clBlack;
            TOwnerDrawState state;
            state.Include(odSelected);
            if (c.edit)
                state.Include(odComboBoxEdit);
            f.combo->DrawItem(&canvas, c.index, TRect(0, 0, 300, h), state);
        }
        SCOPED_TRACE(c.index);
        const QColor image = c.index == 2 ? QColor(0, 150, 0) : QColor(200, 0, 0);
        // An image lower than the row sits on the row's bottom.
        EXPECT_EQ(firstColumnOf(canvasImage, h - 1, image), c.imageLeft);
        EXPECT_EQ(canvasImage.pixelColor(c.imageLeft < 0 ? 0 : c.imageLeft, h - 13) == image, false);
        // The highlight starts after the image and covers the text only.
        const QColor highlight = ToQColor(clHighlight);
        EXPECT_EQ(firstColumnOf(canvasImage, 1, highlight), c.textFrom);
        EXPECT_EQ(canvasImage.pixelColor(299, 1), QColor(Qt::white));
    }
    // Nothing selected: the edit part is only filled.
    QImage empty(100, h, QImage::Format_ARGB32);
    empty.fill(Qt::black);
    {
        TCanvas canvas(static_cast<QPaintDevice*>(&empty));
        canvas.Brush.Color = clWhite;
        TOwnerDrawState state;
        state.Include(odComboBoxEdit);
        f.combo->DrawItem(&canvas, -1, TRect(0, 0, 100, h), state);
    }
    EXPECT_EQ(empty.pixelColor(50, 8), QColor(Qt::white));
}

TEST(CtrlsExt, PickingWithMouseAndKeys)
{
    ImageComboFixture f(goods);
    int changed = 0;
    f.combo->OnChanged = [&](QObject*) { ++changed; };
    f.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.form));
    f.combo->SetItemIndex(2);
    saveScreenshot(&f.form, "imagecombo_closed");

    // The list drops down on a click; a click on a row picks it.
    QTest::mouseClick(f.combo, Qt::LeftButton, {}, QPoint(f.combo->width() - 8, f.combo->height() / 2));
    QTRY_VERIFY(f.combo->DroppedDown());
    QAbstractItemView* view = f.combo->view();
    QTRY_VERIFY(view->isVisible());
    QApplication::processEvents();
    saveScreenshot(view->window(), "imagecombo_open");
    const QRect row = view->visualRect(view->model()->index(4, 0));
    QTest::mouseMove(view->viewport(), row.center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
    QTRY_VERIFY(!f.combo->DroppedDown());
    EXPECT_EQ(f.combo->ItemIndex(), 4);
    EXPECT_EQ(f.combo->Selected()->Caption(), "Напитки");
    EXPECT_EQ(changed, 1);

    // Keys move through the rows, whatever their level.
    f.combo->setFocus();
    QTest::keyClick(f.combo, Qt::Key_Down);
    EXPECT_EQ(f.combo->ItemIndex(), 5);
    QTest::keyClick(f.combo, Qt::Key_End);
    EXPECT_EQ(f.combo->ItemIndex(), 6);
    EXPECT_EQ(f.combo->ItemPath(f.combo->ItemIndex()), "Услуги\\Доставка");
    EXPECT_EQ(changed, 3);
    saveScreenshot(&f.form, "imagecombo_path");
}

TEST(CtrlsExt, FreedImageListLeavesTheBoxWithoutImages)
{
    ImageComboFixture f(goods);
    f.form.show();
    f.combo->SetItemIndex(2);
    int changes = 0;
    f.images->OnChange = [&](QObject*) { ++changes; };
    f.images->Add(solidImage(12, 12, Qt::blue));
    EXPECT_EQ(changes, 1);  // the list's own handler stays its owner's
    delete f.images;
    EXPECT_EQ(f.combo->Images(), nullptr);
    // Painting afterwards must not touch the freed list.
    f.combo->grab();
    f.combo->showPopup();
    f.combo->view()->viewport()->grab();
    f.combo->hidePopup();
    // A list set again and then replaced is no longer followed.
    TImageList second, third;
    f.combo->SetImages(&second);
    f.combo->SetImages(&third);
    EXPECT_EQ(f.combo->Images(), &third);
}

namespace {
// Drops items while its window is away, as a reload between two windows would.
class ShrinkingComboEx : public TxComboBoxEx {
public:
    using TxComboBoxEx::TxComboBoxEx;
    int keep = -1;

protected:
    void DestroyWnd() override
    {
        TxComboBoxEx::DestroyWnd();
        while (keep >= 0 && count() > keep)
            removeItem(count() - 1);
    }
};
}  // namespace

TEST(CtrlsExt, ExtendedBoxKeepsItsSelectionOverANewWindow)
{
    struct Case {
        const char* name;
        int items, selected, keep, expected;
    };
    const Case cases[] = {
        {"kept", 4, 2, -1, 2},
        {"none selected", 4, -1, -1, -1},
        {"no items", 0, -1, -1, -1},
        {"fewer items", 4, 3, 2, 1},  // lowered to the last item left
        {"all gone", 4, 3, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm form;
        TImageList images(&form);
        images.SetWidth(12);
        images.SetHeight(12);
        images.Add(solidImage(12, 12, Qt::red));
        auto* box = new ShrinkingComboEx(&form);
        box->SetImages(&images);
        for (int i = 0; i < c.items; ++i)
            box->AddItem(QStringLiteral("Пункт %1").arg(i), i % 2 ? 0 : -1);
        box->SetItemIndex(c.selected);
        box->keep = c.keep;
        form.show();
        box->SetStyle(csExDropDownList);
        EXPECT_FALSE(box->isEditable());
        EXPECT_EQ(box->ItemIndex(), c.expected);
        if (box->count() >= 2) {
            EXPECT_FALSE(box->itemIcon(1).isNull());
            EXPECT_TRUE(box->itemIcon(0).isNull());
        }
    }
}

TEST(CtrlsExt, ExtendedBoxSelectionSurvivesTheUsersStyleSwitch)
{
    TForm form;
    form.resize(240, 80);
    auto* box = new TxComboBoxEx(&form);
    box->setGeometry(10, 10, 200, 24);
    box->AddItem("Первый");
    box->AddItem("Второй");
    box->AddItem("Третий");
    form.show();
    box->setFocus();
    box->SetStyle(csExDropDownList);
    EXPECT_EQ(box->ItemIndex(), 0);  // the first item added became the selected one
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->ItemIndex(), 1);
    box->SetStyle(csExDropDown);
    EXPECT_TRUE(box->isEditable());
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(box->currentText(), "Второй");
    saveScreenshot(&form, "comboboxex");
}
