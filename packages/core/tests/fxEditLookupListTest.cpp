#include "Exceptions.h"
#include "Forms.h"
#include "SysClasses.h"
#include "fxEditLookupList.h"
#include "fxEdits.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {
IPtr<IfxEditLookupListData> stringsData(const QStringList& lines)
{
    return IPtr<IfxEditLookupListData>(make_intf<TfxStringsLookupData, IfxEditLookupListData>(new TStringList(lines)));
}

QStringList numbered(int count, const QString& prefix = QStringLiteral("Товар "))
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << prefix + QString::number(i);
    return lines;
}

// A shown form with an edit whose handler offers the items that start with the typed text, and a second edit.
struct LookupForm {
    TForm form;
    TfxEdit* edit = new TfxEdit(&form);
    TfxEdit* next = new TfxEdit(&form);
    QStringList items{"Мука", "Молоко", "Морковь", "Масло", "Мёд"};
    QStringList filters;  // one per request
    QElapsedTimer sinceLastKey;
    qint64 requestAfterMs = -1;

    explicit LookupForm(QPoint pos = {100, 100})
    {
        form.setGeometry(pos.x(), pos.y(), 300, 200);
        edit->move(10, 40);
        next->move(10, 140);
        edit->OnLookupListGetData = [this](QObject* sender, const QString& filter,
                                           IPtr<IfxEditLookupListData>& data) {
            EXPECT_EQ(sender, edit);
            filters << filter;
            requestAfterMs = sinceLastKey.elapsed();
            QStringList found;
            for (const QString& s : items)
                if (s.startsWith(filter, Qt::CaseInsensitive))
                    found << s;
            data = stringsData(found);
        };
        form.show();
        form.activateWindow();
        edit->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    void type(const QString& keys)
    {
        // One press and release per character, Cyrillic ones included.
        for (QChar c : keys)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), {});
        sinceLastKey.start();
    }
    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    TfxEditLookupList* list() const { return edit->LookupList(); }
    // Types and waits for the list to open.
    void open(const QString& keys)
    {
        type(keys);
        QTRY_VERIFY_WITH_TIMEOUT(edit->GetLookupListVisible(), 2000);
    }
};

// The mouse moved over a widget with no button down.
void moveMouse(QWidget* w, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(w, &move);
}

// The form and its open list (a window of its own) in one picture.
void saveScreenshot(QWidget* form, QWidget* list, const QString& name)
{
    QImage shot(form->frameGeometry().united(list->geometry()).size(), QImage::Format_RGB32);
    shot.fill(Qt::darkGray);
    const QPoint origin = form->frameGeometry().united(list->geometry()).topLeft();
    QPainter p(&shot);
    p.drawPixmap(form->geometry().topLeft() - origin, form->grab());
    p.drawPixmap(list->geometry().topLeft() - origin, list->grab());
    p.end();
    QDir().mkpath(FX_SCREENSHOT_DIR);
    shot.save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
}
}  // namespace

TEST(fxEditLookupList, StringsDataAnswersFromItsList)
{
    auto* objects = new TStringList(true);
    auto* marker = new TStringList;
    objects->AddObject("Первый", nullptr);
    objects->AddObject("Второй", marker);
    IPtr<IfxStringsLookupData> data(make_intf<TfxStringsLookupData, IfxStringsLookupData>(objects));
    EXPECT_EQ(data->GetCount(), 2);
    EXPECT_EQ(data->GetText(1), "Второй");
    EXPECT_EQ(data->GetKey(1).ToInt(), 1);
    EXPECT_EQ(data->GetObject(1), marker);
    IPtr<IDump> rec = data->GetRec(0);
    EXPECT_EQ(rec->get_Count(), 1);
    EXPECT_EQ(VarToStr(rec->get_ByName("TEXT")), "Первый");
    // The list and its owned objects go with the last reference (the leak check sees to it).
    IPtr<IfxEditLookupListData> base;
    EXPECT_TRUE(Supports(data, base));
}

TEST(fxEditLookupList, TypingAsksOnceHalfASecondAfterTheLastKey)
{
    LookupForm f;
    f.type("мол");
    QTest::qWait(350);
    EXPECT_TRUE(f.filters.isEmpty()) << "asked before the pause";
    QTRY_COMPARE_WITH_TIMEOUT(f.filters.size(), 1, 2000);
    EXPECT_EQ(f.filters.first(), "мол");
    EXPECT_GE(f.requestAfterMs, 450);
    QTest::qWait(600);
    EXPECT_EQ(f.filters.size(), 1);
    // One match: the list shows it under the edit and the typing goes on in the edit.
    ASSERT_TRUE(f.edit->GetLookupListVisible());
    EXPECT_EQ(f.list()->RootNodeCount(), 1);
    EXPECT_EQ(f.list()->geometry().topLeft(), f.edit->mapToGlobal(QPoint(0, f.edit->height())));
    EXPECT_EQ(f.list()->width(), f.edit->width());
    EXPECT_EQ(QApplication::focusWidget(), f.edit->InplaceEdit());
    EXPECT_EQ(QApplication::activeWindow(), &f.form);
    EXPECT_TRUE(f.edit->GetListVisible());
}

TEST(fxEditLookupList, KeysOfTheOpenList)
{
    struct Case {
        QList<Qt::Key> keys;
        QString text;  // the edit's text afterwards
        bool open;     // the list still open
        int focused;
    };
    const Case cases[] = {
        {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}, "м", true, 0},
        {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, "Молоко", false, 1},
        {{Qt::Key_Down, Qt::Key_Enter}, "Мука", false, 0},
        {{Qt::Key_PageDown}, "м", true, 4},
        {{Qt::Key_PageDown, Qt::Key_PageUp}, "м", true, 0},
        {{Qt::Key_Up}, "м", true, 0},
        {{Qt::Key_Down, Qt::Key_Escape}, "м", false, 0},
        {{Qt::Key_Return}, "м", false, -1},  // nothing chosen: nothing put in
    };
    for (const Case& c : cases) {
        LookupForm f;
        f.open("м");
        for (Qt::Key k : c.keys)
            f.key(k);
        int focused = -2;
        f.list()->GetFocusedIndex(focused);
        EXPECT_EQ(f.edit->GetText(), c.text) << c.keys.size() << " keys, last " << c.keys.last();
        EXPECT_EQ(f.edit->GetLookupListVisible(), c.open) << c.text.toStdString();
        EXPECT_EQ(focused, c.focused) << c.text.toStdString();
        EXPECT_EQ(QApplication::focusWidget(), f.edit->InplaceEdit());
    }
}

TEST(fxEditLookupList, ListKeysComeBeforeTheFormsShortcuts)
{
    LookupForm f;
    int cancels = 0;
    QAction cancel(&f.form);
    cancel.setShortcut(Qt::Key_Escape);
    f.form.addAction(&cancel);
    QObject::connect(&cancel, &QAction::triggered, [&] { ++cancels; });
    f.open("м");
    f.key(Qt::Key_Escape);
    EXPECT_FALSE(f.edit->GetLookupListVisible());
    EXPECT_EQ(cancels, 0);
    // With the list closed the key is the form's again.
    f.key(Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
}

TEST(fxEditLookupList, ChoosingAnItemOpensNoNewLookup)
{
    LookupForm f;
    f.open("мо");
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.edit->GetText(), "Морковь");
    QTest::qWait(700);
    EXPECT_EQ(f.filters, QStringList{"мо"});
    EXPECT_FALSE(f.edit->GetLookupListVisible());
    // The chosen text is selected: typing on replaces it and asks again.
    f.type("в");
    QTRY_VERIFY_WITH_TIMEOUT(f.filters.size() == 2, 2000);
    EXPECT_EQ(f.filters.last(), "в");
    EXPECT_FALSE(f.edit->GetLookupListVisible());  // no match
}

TEST(fxEditLookupList, SelectHandlerTakesTheChoice)
{
    LookupForm f;
    int chosen = -1;
    f.edit->OnLookupListSelectItem = [&](QObject*, IfxEditLookupListData* data, int index) {
        chosen = index;
        f.edit->SetText(data->GetText(index).toUpper());
    };
    f.open("м");
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Return);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(f.edit->GetText(), "МОЛОКО");
    QTest::qWait(700);
    EXPECT_EQ(f.filters.size(), 1);
}

TEST(fxEditLookupList, NoDataCodeTextAndFocusLossCloseTheList)
{
    {
        // A handler with nothing to offer (nil or an empty list) keeps the list closed.
        LookupForm f;
        f.edit->OnLookupListGetData = [](QObject*, const QString& filter, IPtr<IfxEditLookupListData>& data) {
            if (filter == "б")
                data = stringsData({});
        };
        f.type("а");
        QTest::qWait(700);
        EXPECT_FALSE(f.edit->GetLookupListVisible());
        f.type("б");
        QTest::qWait(700);
        EXPECT_FALSE(f.edit->GetLookupListVisible());
    }
    {
        // Text set in code closes an open list and asks for nothing.
        LookupForm f;
        f.open("м");
        f.edit->SetText("Масло");
        EXPECT_FALSE(f.edit->GetLookupListVisible());
        QTest::qWait(700);
        EXPECT_EQ(f.filters.size(), 1);
    }
    {
        // Leaving the edit before the pause is over asks for nothing.
        LookupForm f;
        f.type("м");
        f.key(Qt::Key_Tab);
        QTest::qWait(700);
        EXPECT_TRUE(f.filters.isEmpty());
        EXPECT_FALSE(f.edit->GetLookupListVisible());
    }
    {
        // A press elsewhere on the form cancels the list; the edit keeps the focus and its text.
        LookupForm f;
        f.open("м");
        f.key(Qt::Key_Down);
        QTest::mouseClick(&f.form, Qt::LeftButton, {}, QPoint(250, 10));
        EXPECT_FALSE(f.edit->GetLookupListVisible());
        EXPECT_EQ(f.edit->GetText(), "м");
    }
    {
        // Deleting the text back to empty closes the list.
        LookupForm f;
        f.open("м");
        f.key(Qt::Key_Backspace);
        EXPECT_FALSE(f.edit->GetLookupListVisible());
    }
    {
        // Tab to another control closes it without choosing.
        LookupForm f;
        f.open("м");
        f.key(Qt::Key_Down);
        f.key(Qt::Key_Tab);
        EXPECT_FALSE(f.edit->GetLookupListVisible());
        EXPECT_EQ(f.edit->GetText(), "м");
        EXPECT_TRUE(f.next->Focused());
    }
}

TEST(fxEditLookupList, RowsFollowTheItemCount)
{
    struct Case {
        int items, rows;
        bool scrollBar;
    };
    for (const Case& c : {Case{1, 2, false}, Case{5, 6, false}, Case{11, 12, false}, Case{12, 12, false},
                          Case{40, 12, true}}) {
        LookupForm f;
        f.items = numbered(c.items);
        f.open("т");
        TfxEditLookupList* list = f.list();
        EXPECT_EQ(list->height(), c.rows * list->DefaultNodeHeight() + 2) << c.items;
        EXPECT_EQ(list->verticalScrollBar()->isVisible(), c.scrollBar) << c.items;
        EXPECT_EQ(list->RootNodeCount(), c.items);
    }
}

TEST(fxEditLookupList, PlacedAtTheScreenEdges)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        const char* where;
        QPoint formPos;
        bool above;
    };
    // The form's client area starts at its position; the edit sits 40 pixels down.
    const Case cases[] = {
        {"middle", {100, 100}, false},
        {"bottom", {100, screen.bottom() - 80}, true},
        {"right", {screen.right() - 100, 100}, false},
        {"bottom right", {screen.right() - 100, screen.bottom() - 80}, true},
    };
    for (const Case& c : cases) {
        LookupForm f(c.formPos);
        f.items = numbered(8, QStringLiteral("т"));
        f.open("т");
        const QRect edit(f.edit->mapToGlobal(QPoint(0, 0)), f.edit->size());
        const QRect list = f.list()->geometry();
        if (c.above)
            EXPECT_EQ(list.bottom(), edit.top() - 1) << c.where;
        else
            EXPECT_EQ(list.top(), edit.bottom() + 1) << c.where;
        EXPECT_EQ(list.left(), edit.left()) << c.where;
        EXPECT_EQ(list.right(), edit.right()) << c.where;
        if (std::string(c.where) == "bottom")
            saveScreenshot(&f.form, f.list(), "edit_lookup_list_above");
    }
}

TEST(fxEditLookupList, MouseSelectsTheHotRowAndAClickAccepts)
{
    LookupForm f;
    f.open("м");
    TfxEditLookupList* list = f.list();
    const int nh = list->DefaultNodeHeight();
    QWidget* vp = list->viewport();
    moveMouse(vp, QPoint(20, 2 * nh + nh / 2));
    int focused = -1;
    EXPECT_TRUE(list->GetFocusedIndex(focused));
    EXPECT_EQ(focused, 2);
    saveScreenshot(&f.form, list, "edit_lookup_list");
    // The selected row is painted in the highlight colour.
    EXPECT_EQ(vp->grab().toImage().pixelColor(vp->width() - 10, 2 * nh + nh / 2), ToQColor(clHighlight));
    EXPECT_EQ(vp->grab().toImage().pixelColor(vp->width() - 10, nh / 2), ToQColor(clWindow));
    moveMouse(vp, QPoint(20, nh + nh / 2));
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(20, nh + nh / 2));
    EXPECT_EQ(f.edit->GetText(), "Молоко");
    EXPECT_FALSE(f.edit->GetLookupListVisible());
    EXPECT_EQ(QApplication::focusWidget(), f.edit->InplaceEdit());
}

TEST(fxEditLookupList, EdgesResizeTheList)
{
    LookupForm f;
    f.open("м");
    TfxEditLookupList* list = f.list();
    const int w = list->width(), h = list->height();
    struct Case {
        QPoint at;
        Qt::Edges edges;
    };
    const Case cases[] = {
        {{w - 1, h - 1}, Qt::RightEdge | Qt::BottomEdge},
        {{w - 10, h - 10}, Qt::RightEdge | Qt::BottomEdge},
        {{w - 11, h - 2}, Qt::BottomEdge},
        {{w - 4, 5}, Qt::RightEdge},
        {{w - 5, 5}, {}},
        {{20, h - 4}, Qt::BottomEdge},
        {{20, h - 5}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list->HitTestEdges(c.at), c.edges) << c.at.x() << "," << c.at.y();
    // A drag from the corner grows the window.
    QWidget* vp = list->viewport();
    const QPoint corner = vp->mapFrom(list, QPoint(w - 3, h - 3));
    QTest::mousePress(vp, Qt::LeftButton, {}, corner);
    QTest::mouseMove(vp, corner + QPoint(30, 40));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, corner + QPoint(30, 40));
    EXPECT_EQ(list->size(), QSize(w + 30, h + 40));
    EXPECT_TRUE(f.edit->GetLookupListVisible());
}

TEST(fxEditLookupList, AFailingHandlerIsShownAndTheEditStaysUsable)
{
    QStringList shown;
    FHandleExceptionProc = [&](const std::exception& e) {
        const auto* ex = dynamic_cast<const Exception*>(&e);
        shown << (ex ? ex->Message() : QString());
    };
    LookupForm f;
    f.edit->OnLookupListGetData = [](QObject*, const QString& filter, IPtr<IfxEditLookupListData>& data) {
        if (filter == "x")
            throw Exception("Справочник недоступен");
        data = stringsData({"xy"});
    };
    f.type("x");
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 2000);
    FHandleExceptionProc = nullptr;
    EXPECT_EQ(shown.first(), "TfxEdit.RefreshLookupList\r\rСправочник недоступен");
    EXPECT_FALSE(f.edit->GetLookupListVisible());
    f.type("y");
    QTRY_VERIFY_WITH_TIMEOUT(f.edit->GetLookupListVisible(), 2000);
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.edit->GetText(), "xy");
}
