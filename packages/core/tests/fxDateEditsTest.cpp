// Date edits, the period edit, the calendar grid and the period and calendar frames, driven by real keys and clicks.
#include "Calendarf.h"
#include "DatePeriodf.h"
#include "Exceptions.h"
#include "Format.h"
#include "SysDates.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
void saveScreenshot(QWidget* w, const QString& name)
{
    QDir().mkpath(FX_SCREENSHOT_DIR);
    w->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
}

TDateTime D(int y, int m, int d)
{
    return EncodeDate(y, m, d);
}

std::string S(TDateTime d)
{
    return FormatDateTime("dd.mm.yyyy", d).toStdString();
}

// A double click as the user makes it: a click, then the second press arriving as a double click, and its release.
void doubleClick(QWidget* w, QPoint p)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, p);
    QTest::mouseDClick(w, Qt::LeftButton, {}, p);
    QTest::mouseRelease(w, Qt::LeftButton, {}, p);
}

void activate(QWidget* w)
{
    w->window()->activateWindow();
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

// A shown form with a date edit (focused), a period edit and a plain edit to move the focus to.
struct DateForm {
    TForm form;
    TfxDateEdit* edit = new TfxDateEdit(&form);
    TfxDatePeriodEdit* period = new TfxDatePeriodEdit(&form);
    TfxEdit* other = new TfxEdit(&form);

    DateForm()
    {
        SetComponentName(edit, "edtDate");
        SetComponentName(period, "edtPeriod");
        form.setGeometry(100, 100, 420, 320);
        edit->move(10, 20);
        period->move(120, 20);
        other->move(10, 260);
        form.show();
        activate(edit);
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    void type(const QString& keys) { QTest::keyClicks(focus(), keys); }
    // Runs the check once the popup's loop is running and its window is active.
    void whenOpen(std::function<void()> check)
    {
        QTimer::singleShot(0, &form, [check] {
            const QList<TfxPopupForm*> open = TfxPopupForm::OpenPopups();
            if (!open.isEmpty())
                QTest::qWaitFor([&] { return QApplication::activeWindow() == open.last(); }, 2000);
            check();
        });
    }
};

// The message GetDate raises, empty when it raises none.
QString dateError(const TfxCustomDateEdit* e)
{
    try {
        e->GetDate();
    } catch (const Exception& x) {
        return x.Message();
    }
    return {};
}

// The centre of the grid cell that shows the date.
QPoint cellOf(const TfxCalendarGrid* g, TDateTime d)
{
    for (int r = 1; r < g->RowCount(); ++r)
        for (int c = g->FixedCols(); c < g->ColCount(); ++c)
            if (g->GetCellDate(c, r) == d)
                return g->CellRect(c, r).ToQRect().center();
    ADD_FAILURE() << "no cell for " << S(d);
    return {};
}

// Installs a short date format for the test and restores the previous one.
struct LocaleFormat {
    QString saved = FormatSettings.ShortDateFormat;
    QChar sep = FormatSettings.DateSeparator;
    LocaleFormat(const QString& format, QChar separator)
    {
        FormatSettings.ShortDateFormat = format;
        FormatSettings.DateSeparator = separator;
    }
    ~LocaleFormat()
    {
        FormatSettings.ShortDateFormat = saved;
        FormatSettings.DateSeparator = sep;
    }
};
}  // namespace

// ---- date edit ------------------------------------------------------------------------------------------------------

TEST(fxDateEdit, FormatAndMaskFollowTheRegionalSettings)
{
    struct Case {
        QString locale;
        QChar sep;
        bool four;
        QString format, mask, shown;
    } cases[] = {
        {"dd/mm/yyyy", u'.', false, "dd/MM/yyyy", "!99/99/9999;1; ", "05.03.2024"},
        {"yyyy-MM-dd", u'-', false, "yyyy/MM/dd", "!9999/99/99;1; ", "2024-03-05"},
        {"m/d/yy", u'/', false, "MM/dd/yy", "!99/99/99;1; ", "03/05/24"},
        {"m/d/yy", u'/', true, "MM/dd/yyyy", "!99/99/9999;1; ", "03/05/2024"},
        {"yy.mm.dd", u'.', false, "yy/MM/dd", "!99/99/99;1; ", "24.03.05"},
        {"ee.mm.dd", u'.', true, "yyyy/MM/dd", "!9999/99/99;1; ", "2024.03.05"},
        {"abc", u'.', false, "dd/MM/yy", "!99/99/99;1; ", "05.03.24"},
    };
    for (const Case& c : cases) {
        LocaleFormat locale(c.locale, c.sep);
        TfxDateEdit edit;
        edit.SetFourDigitYear(c.four);
        EXPECT_EQ(edit.DateFormat(), c.format) << c.locale.toStdString();
        EXPECT_EQ(edit.GetEditMask(), c.mask) << c.locale.toStdString();
        edit.SetDate(D(2024, 3, 5));
        EXPECT_EQ(edit.GetText(), c.shown) << c.locale.toStdString();
        EXPECT_EQ(edit.GetDate(), D(2024, 3, 5)) << c.locale.toStdString();
    }
    // Switching to four digits shows the same date in the new format.
    TfxDateEdit edit;
    edit.SetDate(D(1999, 12, 31));
    EXPECT_EQ(edit.GetText(), "31.12.1999");
    LocaleFormat two("dd/mm/yy", u'.');
    edit.UpdateDateFormat();
    EXPECT_EQ(edit.GetText(), "31.12.99");
    edit.SetFourDigitYear(true);
    EXPECT_EQ(edit.GetText(), "31.12.1999");
}

TEST(fxDateEdit, NullDateEmptiesAndTheTimeOfDayIsKept)
{
    TfxDateEdit edit;
    EXPECT_TRUE(edit.IsEmpty()) << "made in code, the edit starts empty";
    EXPECT_EQ(dateError(&edit), "Дата неопределена");
    EXPECT_EQ(edit.DateDef(D(2000, 1, 1)), D(2000, 1, 1));
    EXPECT_EQ(edit.GetDisplayText(), "");

    edit.SetDate(D(2024, 5, 1) + 10.0 / 24);
    edit.SetDate(D(2024, 6, 2));
    EXPECT_DOUBLE_EQ(edit.GetDate().Value, (D(2024, 6, 2) + 10.0 / 24).Value);
    EXPECT_EQ(edit.GetDisplayText(), "02.06.2024");
    edit.SetDate(D(1800, 1, 1));  // before the epoch the time still counts from midnight
    EXPECT_EQ(DateOf(edit.GetDate()), D(1800, 1, 1));
    EXPECT_EQ(TimeOf(edit.GetDate()).ToQTime().hour(), 10);

    edit.SetDate(TDateTime(NullDate));
    EXPECT_TRUE(edit.IsEmpty());
    EXPECT_EQ(dateError(&edit), "Дата неопределена");
    edit.SetDate(D(2024, 6, 2));
    EXPECT_EQ(edit.GetDate(), D(2024, 6, 2)) << "the null date forgets the time";
    edit.Clear();
    EXPECT_TRUE(edit.IsEmpty());
}

TEST(fxDateEdit, LoadedEditShowsTodayWithoutAChange)
{
    TfxDateEdit edit;
    int changes = 0;
    edit.OnChange = [&](QObject*) { ++changes; };
    edit.Loaded();
    EXPECT_EQ(edit.GetDate(), ::Date());
    EXPECT_EQ(changes, 0);
    TfxDateEdit empty;
    empty.SetDefaultToday(false);
    empty.Loaded();
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(fxDateEdit, TypingKeypadStepsTodayAndPaste)
{
    DateForm f;
    f.type("01022024");
    EXPECT_EQ(f.edit->GetDate(), D(2024, 2, 1));
    QTest::keyClick(f.focus(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(f.edit->GetDate(), D(2024, 2, 2));
    QTest::keyClick(f.focus(), Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(f.focus(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(f.edit->GetDate(), D(2024, 1, 31));
    // The main keyboard's plus and minus are swallowed; they neither step nor reach the text.
    f.edit->InplaceEdit()->end(false);
    QTest::keyClick(f.focus(), '+');
    QTest::keyClick(f.focus(), '-');
    EXPECT_EQ(f.edit->GetText(), "31.01.2024");
    f.type("t");
    EXPECT_EQ(f.edit->GetDate(), ::Date());
    EXPECT_TRUE(f.edit->InplaceEdit()->hasSelectedText()) << "an applied date is selected whole";
    QApplication::clipboard()->setText("15.03.2023");
    QTest::keyClick(f.focus(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.edit->GetDate(), D(2023, 3, 15));

    // Keypad minus on an empty edit starts from today; a read-only edit takes no step.
    f.edit->SetDate(TDateTime(NullDate));
    QTest::keyClick(f.focus(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(f.edit->GetDate(), ::Date() - 1);
    f.edit->SetReadOnly(true);
    QTest::keyClick(f.focus(), Qt::Key_Plus, Qt::KeypadModifier);
    f.type("T");
    EXPECT_EQ(f.edit->GetDate(), ::Date() - 1);
}

TEST(fxDateEdit, BadInputGivesTheErrorNeverAHalfParsedDate)
{
    struct Case {
        const char* how;
        QString input;
        bool paste;
    } cases[] = {
        {"partial", "1203", false},        {"partial year", "120320", false}, {"impossible", "31022024", false},
        {"month 13", "01132024", false},   {"day 0", "00012024", false},      {"year 0050", "01010050", false},
        {"impossible pasted", "30.02.2024", true},
    };
    for (const Case& c : cases) {
        DateForm f;
        f.edit->SetDate(D(2020, 7, 7));
        f.edit->InplaceEdit()->selectAll();
        if (c.paste) {
            QApplication::clipboard()->setText(c.input);
            QTest::keyClick(f.focus(), Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClick(f.focus(), Qt::Key_Delete);
            f.edit->InplaceEdit()->home(false);
            f.type(c.input);
        }
        EXPECT_FALSE(f.edit->IsEmpty()) << c.how;
        EXPECT_EQ(dateError(f.edit), "Ошибка при вводе даты") << c.how << ": " << f.edit->GetEditText().toStdString();
        EXPECT_EQ(f.edit->DateDef(D(2000, 1, 1)), D(2000, 1, 1)) << c.how;
        EXPECT_THROW(f.edit->GetDate(), EConvertError) << c.how << ": the class of the error is kept";
    }
}

TEST(fxDateEdit, JunkPasteIsRefusedAndTheOldDateStays)
{
    for (const QString junk : {QString("abc"), QString("12.ab.2024"), QString("2024-03-05T10:00")}) {
        DateForm f;
        f.edit->SetDate(D(2020, 7, 7));
        f.edit->InplaceEdit()->selectAll();
        QApplication::clipboard()->setText(junk);
        QTest::keyClick(f.focus(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f.edit->GetDate(), D(2020, 7, 7)) << junk.toStdString();
    }
}

TEST(fxDateEdit, CalendarPopupFollowsClicksAndClosesByEnterEscapeAndClick)
{
    DateForm f;
    f.edit->SetDate(D(2024, 5, 15));
    TfrCalendar* calendar = nullptr;
    // F4 opens; a click on a day moves the edit along; Enter closes.
    f.whenOpen([&] {
        calendar = qobject_cast<TfrCalendar*>(f.edit->PopupEditor());
        ASSERT_TRUE(calendar);
        EXPECT_EQ(calendar->Date(), D(2024, 5, 15));
        QWidget* popup = calendar->window();
        EXPECT_NE(popup, &f.form);
        saveScreenshot(popup, "date_edit_popup");
        QTest::mouseClick(calendar->grdCalendar, Qt::LeftButton, {}, cellOf(calendar->grdCalendar, D(2024, 5, 22)));
        EXPECT_EQ(f.edit->GetDate(), D(2024, 5, 22)) << "the edit follows the calendar";
        QTest::keyClick(calendar->grdCalendar, Qt::Key_Right);
        EXPECT_EQ(f.edit->GetDate(), D(2024, 5, 23));
        QTest::keyClick(calendar->grdCalendar, Qt::Key_Return);
    });
    QTest::keyClick(f.focus(), Qt::Key_F4);
    EXPECT_FALSE(f.edit->GetDroppedDown());
    EXPECT_EQ(f.edit->GetDate(), D(2024, 5, 23));

    // Escape on an empty edit still applies the calendar's date.
    f.edit->SetDate(TDateTime(NullDate));
    f.whenOpen([&] {
        calendar->SetDate(D(2023, 1, 9));
        QTest::keyClick(calendar->grdCalendar, Qt::Key_Escape);
    });
    f.edit->DropDown();
    EXPECT_FALSE(f.edit->GetDroppedDown());
    EXPECT_EQ(f.edit->GetDate(), D(2023, 1, 9));

    // Without following, a click elsewhere closes and the edit takes the calendar's date on closing.
    f.edit->SyncPopupValue = false;
    f.whenOpen([&] {
        QTest::keyClick(calendar->grdCalendar, Qt::Key_Down);
        EXPECT_EQ(f.edit->GetDate(), D(2023, 1, 9));
        QTest::mouseClick(f.other, Qt::LeftButton, {}, QPoint(5, 5));
    });
    f.edit->DropDown();
    EXPECT_FALSE(f.edit->GetDroppedDown());
    EXPECT_EQ(f.edit->GetDate(), D(2023, 1, 16));

    // A double click on a day of the month shown closes with that day.
    f.edit->SyncPopupValue = true;
    f.whenOpen([&] {
        doubleClick(calendar->grdCalendar, cellOf(calendar->grdCalendar, D(2023, 1, 20)));
    });
    f.edit->DropDown();
    EXPECT_FALSE(f.edit->GetDroppedDown());
    EXPECT_EQ(f.edit->GetDate(), D(2023, 1, 20));
}

// ---- period edit ----------------------------------------------------------------------------------------------------

TEST(fxDatePeriodEdit, QuickStepsRaiseOneChangeAfterTheLast)
{
    DateForm f;
    f.period->SetPeriod(dtiMonth, D(2024, 1, 10), D(2024, 1, 10));
    EXPECT_EQ(f.period->GetDateLo(), D(2024, 1, 1));
    EXPECT_EQ(f.period->GetDateHi(), D(2024, 1, 31));
    int changes = 0;
    QElapsedTimer sinceLast;
    qint64 firedAfter = -1;
    f.period->OnChange = [&](QObject* sender) {
        EXPECT_EQ(sender, f.period);
        ++changes;
        firedAfter = sinceLast.elapsed();
    };
    const QPoint up = f.period->UpDown()->UpDnRect(true).ToQRect().center();
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(f.period, Qt::LeftButton, {}, up);
        sinceLast.start();
    }
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(f.period->GetDateLo(), D(2024, 5, 1));
    EXPECT_EQ(f.period->GetDateHi(), D(2024, 5, 31));
    for (int i = 0; i < 300 && changes == 0; ++i)
        QTest::qWait(10);
    QTest::qWait(500);
    EXPECT_EQ(changes, 1);
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(firedAfter, 380);

    // Setters of program code raise none.
    f.period->SetDateLo(D(2025, 3, 3));
    f.period->SetInterval(dtiYear);
    QTest::qWait(500);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(f.period->GetDateLo(), D(2025, 1, 1));
    EXPECT_EQ(f.period->GetDateHi(), D(2025, 12, 31));
    EXPECT_EQ(f.period->GetText(), DatePeriodInfoStr(dtiYear, D(2025, 1, 1), D(2025, 12, 31), true));
}

TEST(fxDatePeriodEdit, BoundsRules)
{
    TfxDatePeriodEdit edit;
    EXPECT_EQ(edit.Interval(), dtiMonth);
    edit.SetPeriod(dtiCustom, D(2024, 2, 1), D(2024, 2, 10));
    edit.GotoDate(D(2024, 1, 20));
    EXPECT_EQ(edit.GetDateLo(), D(2024, 1, 20));
    EXPECT_EQ(edit.GetDateHi(), D(2024, 2, 10));
    EXPECT_DOUBLE_EQ(edit.GetNextDateHi().Value, D(2024, 2, 11).Value);
    EXPECT_EQ(DateOf(edit.GetDateTimeHi()), D(2024, 2, 10));
    EXPECT_EQ(edit.GetDateTimeHi().ToQTime(), QTime(23, 59, 59, 999));
    edit.SetDateHi(D(2024, 3, 1));
    EXPECT_EQ(edit.GetDateLo(), D(2024, 1, 20));
    edit.SetInterval(dtiAll);
    EXPECT_TRUE(edit.GetAllMode());
    EXPECT_FALSE(edit.UpDown()->Enabled());
    edit.SetPeriod(dtiWeek, D(2024, 5, 15), D(2024, 5, 15));
    EXPECT_TRUE(edit.UpDown()->Enabled());
    EXPECT_EQ(edit.GetDateLo(), D(2024, 5, 13));
    EXPECT_EQ(edit.GetDateHi(), D(2024, 5, 19));
    edit.SetDateLo(D(2024, 6, 1));  // a fixed interval moves whole
    EXPECT_EQ(edit.GetDateLo(), D(2024, 5, 27));
    // A day period on today reads as today.
    edit.SetPeriod(dtiDay, ::Date(), ::Date());
    EXPECT_EQ(edit.GetDateLo(), ::Date());
    EXPECT_EQ(edit.GetDateHi(), ::Date());
    TfxDatePeriodEditPersistValues values;
    values.Period = true;
    edit.SetPersistValues(&values);
    EXPECT_TRUE(edit.PersistValues()->Period);
    EXPECT_NE(edit.PersistValues(), &values);
}

TEST(fxDatePeriodEdit, PopupAcceptsByEnterAndTheShortcutsAndIgnoresEscape)
{
    DateForm f;
    f.period->SetPeriod(dtiMonth, D(2024, 5, 10), D(2024, 5, 10));
    int changes = 0;
    f.period->OnChange = [&](QObject*) { ++changes; };
    activate(f.period);
    TfrDatePeriod* frame = nullptr;
    // A click on "Квартал", then Enter.
    f.whenOpen([&] {
        frame = qobject_cast<TfrDatePeriod*>(f.period->PopupControl());
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->Kind(), dtiMonth);
        EXPECT_TRUE(frame->chkInterval[dtiMonth]->Checked());
        saveScreenshot(frame->window(), "date_period_popup");
        QTest::mouseClick(frame->chkInterval[dtiQuarter], Qt::LeftButton, {}, QPoint(6, 6));
        EXPECT_EQ(frame->Kind(), dtiQuarter);
        QTest::keyClick(frame->chkInterval[dtiQuarter], Qt::Key_Return);
    });
    QTest::keyClick(f.period, Qt::Key_F4);
    EXPECT_FALSE(f.period->GetDroppedDown());
    EXPECT_EQ(f.period->Interval(), dtiQuarter);
    EXPECT_EQ(f.period->GetDateLo(), D(2024, 4, 1));
    EXPECT_EQ(f.period->GetDateHi(), D(2024, 6, 30));
    EXPECT_EQ(changes, 1);

    // Escape throws the choice away.
    f.whenOpen([&] {
        QTest::mouseClick(frame->chkInterval[dtiYear], Qt::LeftButton, {}, QPoint(6, 6));
        QTest::keyClick(frame->chkInterval[dtiYear], Qt::Key_Escape);
    });
    f.period->DropDown();
    EXPECT_FALSE(f.period->GetDroppedDown());
    EXPECT_EQ(f.period->Interval(), dtiQuarter);
    EXPECT_EQ(changes, 1);

    // "Все" accepts at once.
    f.whenOpen([&] { QTest::mouseClick(frame->btnAll, Qt::LeftButton); });
    f.period->DropDown();
    EXPECT_EQ(f.period->Interval(), dtiAll);
    EXPECT_EQ(changes, 2);
    // "Сегодня" too, and a double click on a kind.
    f.whenOpen([&] { QTest::mouseClick(frame->btnToday, Qt::LeftButton); });
    f.period->DropDown();
    EXPECT_EQ(f.period->Interval(), dtiDay);
    EXPECT_EQ(f.period->GetDateLo(), ::Date());
    f.whenOpen([&] { doubleClick(frame->chkInterval[dtiWeek], QPoint(6, 6)); });
    f.period->DropDown();
    EXPECT_FALSE(f.period->GetDroppedDown());
    EXPECT_EQ(f.period->Interval(), dtiWeek);
    EXPECT_EQ(changes, 4);
}

// ---- calendar grid --------------------------------------------------------------------------------------------------

TEST(fxCalendarGrid, KeysWalkTheDates)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        TDateTime expected;
    } cases[] = {
        // from Wednesday 15 May 2024
        {Qt::Key_PageUp, {}, D(2024, 4, 15)},
        {Qt::Key_PageDown, Qt::ControlModifier, D(2024, 6, 15)},
        {Qt::Key_Home, {}, D(2024, 5, 13)},
        {Qt::Key_Home, Qt::ControlModifier, D(2024, 5, 1)},
        {Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, D(2024, 1, 1)},
        {Qt::Key_End, {}, D(2024, 5, 19)},
        {Qt::Key_End, Qt::ControlModifier, D(2024, 5, 31)},
        {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, D(2024, 12, 31)},
        {Qt::Key_Left, {}, D(2024, 5, 14)},
        {Qt::Key_Left, Qt::ControlModifier, D(2024, 5, 13)},
        {Qt::Key_Right, {}, D(2024, 5, 16)},
        {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, D(2024, 5, 19)},
        {Qt::Key_Up, {}, D(2024, 5, 8)},
        {Qt::Key_Down, Qt::ControlModifier, D(2024, 5, 22)},
    };
    TForm form;
    auto* grid = new TfxCalendarGrid(&form);
    form.resize(300, 220);
    form.show();
    activate(grid);
    int changes = 0;
    grid->OnChange = [&](QObject*) { ++changes; };
    for (const Case& c : cases) {
        grid->SetDate(D(2024, 5, 15));
        changes = 0;
        QTest::keyClick(grid, c.key, c.mods);
        EXPECT_EQ(S(grid->Date()), S(c.expected)) << QKeySequence(c.key | c.mods).toString().toStdString();
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(grid->GetCellDate(grid->Col(), grid->Row()), c.expected) << "the cursor is on the date";
    }
    // The ends of the calendar hold.
    grid->SetDate(D(9999, 12, 28));
    QTest::keyClick(grid, Qt::Key_PageDown);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->Date(), D(9999, 12, 31));
    grid->NextYear();
    EXPECT_EQ(grid->Date(), D(9999, 12, 31));
    grid->SetDate(D(1, 1, 3));
    QTest::keyClick(grid, Qt::Key_PageUp);
    QTest::keyClick(grid, Qt::Key_Up);
    QTest::keyClick(grid, Qt::Key_Home);
    EXPECT_EQ(grid->Date(), D(1, 1, 1));
    grid->PrevYear();
    EXPECT_EQ(grid->Date(), D(1, 1, 1));
    grid->grab();  // painting the first and the last month leaves the cells beyond them blank
    grid->SetDate(D(9999, 12, 31));
    grid->grab();
}

TEST(fxCalendarGrid, MonthPlacementStepsAndHolidays)
{
    TfxCalendarGrid grid;
    grid.SetDate(D(2024, 4, 10));  // April 2024 starts on a Monday
    EXPECT_EQ(grid.GetCellDate(1, 1), D(2024, 3, 25)) << "the first row is the last week of March";
    EXPECT_EQ(grid.GetCellDate(1, 2), D(2024, 4, 1));
    EXPECT_EQ(grid.GetCellDate(7, 6), D(2024, 5, 5));
    grid.SetWeekRowCount(8);
    EXPECT_EQ(grid.RowCount(), 9);
    EXPECT_EQ(grid.GetCellDate(1, 1), D(2024, 3, 18)) << "one more week above";
    grid.SetWeekRowCount(6);
    grid.SetShowWeekNumbers(false);
    EXPECT_EQ(grid.ColCount(), 7);
    EXPECT_EQ(grid.GetCellDate(0, 2), D(2024, 4, 1));
    EXPECT_TRUE(grid.IsWeekend(5));
    EXPECT_FALSE(grid.IsWeekend(4));

    grid.SetDate(D(2024, 2, 29));
    grid.NextYear();
    EXPECT_EQ(grid.Date(), D(2025, 2, 28));
    grid.SetDate(D(2024, 1, 31));
    grid.NextMonth();
    EXPECT_EQ(grid.Date(), D(2024, 2, 29));
    grid.SetDateElement(2, 14);
    EXPECT_EQ(grid.Date(), D(2024, 12, 29));
    grid.SetDateElement(3, 0);
    EXPECT_EQ(grid.Date(), D(2024, 12, 29));
    EXPECT_EQ(grid.GetDateElement(4), -1);

    for (TDateTime d : {D(2024, 8, 10), D(2023, 5, 9), D(2024, 1, 2), D(2024, 6, 12)})
        EXPECT_TRUE(TfxCalendarGrid::IsHoliday(d)) << S(d);
    for (TDateTime d : {D(2024, 3, 7), D(2024, 1, 3), D(2024, 12, 31)})
        EXPECT_FALSE(TfxCalendarGrid::IsHoliday(d)) << S(d);
}

TEST(fxCalendarGrid, CellsShareTheSpaceAndClicksPickDays)
{
    TForm form;
    auto* grid = new TfxCalendarGrid(&form);
    grid->resize(263, 183);
    form.resize(300, 220);
    form.show();
    QApplication::processEvents();
    int heights = 0, widths = 0;
    for (int r = 0; r < grid->RowCount(); ++r)
        heights += grid->RowHeight(r);
    for (int c = 0; c < grid->ColCount(); ++c)
        widths += grid->ColWidth(c);
    EXPECT_EQ(heights + (grid->RowCount() - 1), 183);
    EXPECT_EQ(widths + (grid->ColCount() - 1), 263);
    EXPECT_EQ(grid->RowHeight(0), Font_tmHeight(grid->font()) + 6);
    EXPECT_GE(grid->RowHeight(1), grid->RowHeight(6)) << "rows are sized from the last: extra pixels go to the first";

    grid->SetDate(D(2024, 8, 20));
    int dbl = 0;
    grid->OnDblClick = [&](QObject*) { ++dbl; };
    QTest::mouseClick(grid, Qt::LeftButton, {}, cellOf(grid, D(2024, 8, 10)));
    EXPECT_EQ(grid->Date(), D(2024, 8, 10));
    // A double click on a day of the next month only moves there.
    doubleClick(grid, cellOf(grid, D(2024, 9, 1)));
    EXPECT_EQ(grid->Date(), D(2024, 9, 1));
    EXPECT_EQ(dbl, 0);
    doubleClick(grid, cellOf(grid, D(2024, 9, 12)));
    EXPECT_EQ(dbl, 1);
    // Clicks on the header and the week numbers pick nothing.
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(3, grid->CellRect(0, 3).ToQRect().center().y()));
    EXPECT_EQ(grid->Date(), D(2024, 9, 12));
}

TEST(fxCalendarGrid, HolidaysAreRedAndBold)
{
    TForm form;
    auto* grid = new TfxCalendarGrid(&form);
    grid->resize(300, 200);
    form.resize(320, 220);
    form.show();
    grid->SetDate(D(2024, 8, 20));
    const QImage img = grid->grab().toImage();
    // Red ink in the cell of 10 August (a Saturday) and of 9 May (a Thursday) in its month.
    const auto hasRed = [](const QImage& image, const QRect& r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                    return true;
            }
        return false;
    };
    const auto cellRect = [&](TDateTime d) {
        const QPoint p = cellOf(grid, d);
        int c, r;
        grid->MouseToCell(p.x(), p.y(), c, r);
        return grid->CellRect(c, r).ToQRect();
    };
    EXPECT_TRUE(hasRed(img, cellRect(D(2024, 8, 10))));
    EXPECT_FALSE(hasRed(img, cellRect(D(2024, 8, 8)))) << "an ordinary Thursday";
    grid->SetDate(D(2024, 5, 20));
    EXPECT_TRUE(hasRed(grid->grab().toImage(), cellRect(D(2024, 5, 9))));
}

// ---- frames ---------------------------------------------------------------------------------------------------------

TEST(TfrCalendar, SelectorsMenuAndScreenshot)
{
    TForm form;
    auto* frame = new TfrCalendar(&form);
    frame->setParent(&form);
    form.resize(frame->size());
    form.show();
    frame->SetDate(D(2024, 1, 31));
    EXPECT_EQ(frame->edtMonth->ItemIndex(), 0);
    EXPECT_EQ(frame->edtYear->GetAsInteger(), 2024);
    int changes = 0;
    frame->InitEditor([&](QObject* sender) {
        EXPECT_EQ(sender, frame);
        ++changes;
    });
    frame->Encode_DT(0, 2);
    EXPECT_EQ(frame->Date(), D(2024, 2, 29));
    EXPECT_EQ(frame->edtMonth->ItemIndex(), 1);
    EXPECT_EQ(changes, 1);
    frame->Encode_DT(2023, 0);
    EXPECT_EQ(frame->Date(), D(2023, 2, 28));
    // The year's spin buttons.
    QTest::mouseClick(frame->edtYear, Qt::LeftButton, {}, frame->edtYear->UpDown()->UpDnRect(true).ToQRect().center());
    EXPECT_EQ(frame->Date(), D(2024, 2, 28));
    frame->set_EditValue(Variant(D(2024, 8, 20)));
    EXPECT_EQ(frame->get_EditValue().ToDateTime(), D(2024, 8, 20));
    EXPECT_EQ(frame->edtMonth->Text(), FormatSettings.LongMonthNames[7]);

    QStringList captions;
    for (int i = 0; i < frame->mnuPopup->Items()->Count(); ++i)
        captions << frame->mnuPopup->Items()->Items(i)->Caption();
    EXPECT_EQ(captions, (QStringList{"&Следующий месяц", "&Предыдущий месяц", "-", "С&ледующий год", "П&редыдущий год",
                                     "-", "Перейти &на сегодня"}));
    frame->mnuPopup->Items()->Items(0)->Click();
    EXPECT_EQ(frame->Date(), D(2024, 9, 20));
    frame->mnuPopup->Items()->Items(4)->Click();
    EXPECT_EQ(frame->Date(), D(2023, 9, 20));
    QApplication::processEvents();
    saveScreenshot(&form, "calendar_frame");
    QTest::mouseClick(frame->btnToday, Qt::LeftButton);
    EXPECT_EQ(frame->Date(), ::Date());
}

TEST(TfrDatePeriod, KindsBoundsAndScreenshot)
{
    TForm form;
    auto* frame = new TfrDatePeriod(&form);
    frame->setParent(&form);
    form.resize(frame->size());
    form.show();
    QApplication::processEvents();

    frame->Init(12, D(2024, 2, 14), D(2024, 2, 14));
    EXPECT_EQ(frame->get_Interval(), dtiMonth);
    EXPECT_EQ(frame->get_DateLo(), D(2024, 2, 1));
    EXPECT_EQ(frame->get_DateHi(), D(2024, 2, 29));
    EXPECT_EQ(frame->edtInterval->GetText(), DatePeriodInfoStr(dtiMonth, D(2024, 2, 1), D(2024, 2, 29), false));
    QApplication::processEvents();
    saveScreenshot(&form, "date_period_frame");

    frame->Init(dtiWeek, D(2024, 2, 14), D(2024, 2, 14));
    frame->GotoDate(D(2024, 3, 6));
    EXPECT_EQ(frame->get_DateLo(), D(2024, 3, 4));
    EXPECT_EQ(frame->get_DateHi(), D(2024, 3, 10));
    frame->Init(dtiCustom, D(2024, 2, 1), D(2024, 2, 10));
    frame->GotoDate(D(2024, 2, 15));
    EXPECT_EQ(frame->get_DateHi(), D(2024, 2, 15));
    frame->GotoDate(D(2024, 2, 5));
    EXPECT_EQ(frame->get_DateLo(), D(2024, 2, 1));
    EXPECT_EQ(frame->get_DateHi(), D(2024, 2, 15));

    // The spin buttons of the period's name step it.
    frame->Init(dtiQuarter, D(2024, 5, 5), D(2024, 5, 5));
    QTest::mouseClick(frame->edtInterval, Qt::LeftButton, {},
                      frame->edtInterval->UpDown()->UpDnRect(false).ToQRect().center());
    EXPECT_EQ(frame->get_DateLo(), D(2024, 1, 1));
    EXPECT_EQ(frame->get_DateHi(), D(2024, 3, 31));

    // From all dates to a custom range: both bounds start today.
    frame->Init(dtiAll, MinDate(), MaxDate());
    EXPECT_EQ(frame->GetCheckedInterval(), dtiAll) << "no box is checked";
    EXPECT_FALSE(frame->edtDTLo->isEnabled());
    EXPECT_EQ(frame->edtDTLo->GetDisplayText(), "");
    QTest::mouseClick(frame->chkInterval[dtiCustom], Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(frame->get_Interval(), dtiCustom);
    EXPECT_EQ(frame->get_DateLo(), ::Date());
    EXPECT_EQ(frame->get_DateHi(), ::Date());
    EXPECT_TRUE(frame->edtDTLo->isEnabled());
    EXPECT_FALSE(frame->edtDTLo->ReadOnly());

    // "Все" checks no box, is bold, and needs a parent form to close.
    QTest::mouseClick(frame->btnAll, Qt::LeftButton);
    EXPECT_EQ(frame->get_Interval(), dtiAll);
    EXPECT_EQ(frame->GetCheckedInterval(), dtiAll);
    EXPECT_TRUE(frame->btnAll->font().bold());
    EXPECT_EQ(form.ModalResult(), mrOk);
    TfrDatePeriod loose;
    EXPECT_THROW(loose.DoOk(), Exception);
    frame->Init(dtiDateLo, D(2024, 1, 1), D(2024, 1, 1));
    EXPECT_FALSE(frame->edtDTHi->isEnabled());
    EXPECT_FALSE(frame->edtInterval->isEnabled());
    EXPECT_FALSE(frame->btnAll->font().bold());
}

TEST(TfrDatePeriod, TypedBoundsCountOnlyWhenComplete)
{
    TForm form;
    auto* frame = new TfrDatePeriod(&form);
    frame->setParent(&form);
    form.resize(frame->size());
    form.show();
    frame->Init(dtiCustom, D(2024, 2, 1), D(2024, 2, 10));
    const QString text = frame->edtInterval->GetText();
    activate(frame->edtDTHi);
    frame->edtDTHi->InplaceEdit()->selectAll();
    for (const QString& typed : {QString("3102"), QString("3102202"), QString("31022024")}) {
        frame->edtDTHi->InplaceEdit()->selectAll();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        frame->edtDTHi->InplaceEdit()->home(false);
        QTest::keyClicks(QApplication::focusWidget(), typed);
        EXPECT_EQ(frame->edtInterval->GetText(), text) << typed.toStdString() << ": the period stays";
        EXPECT_EQ(frame->get_Interval(), dtiCustom);
    }
    frame->edtDTHi->InplaceEdit()->selectAll();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    frame->edtDTHi->InplaceEdit()->home(false);
    QTest::keyClicks(QApplication::focusWidget(), "20022024");
    EXPECT_EQ(frame->get_DateHi(), D(2024, 2, 20));
    EXPECT_NE(frame->edtInterval->GetText(), text);
    // Program code setting a bound's date is not a user's change.
    frame->edtDTLo->SetDate(D(2024, 2, 5));
    EXPECT_EQ(frame->edtInterval->GetText(), DatePeriodInfoStr(dtiCustom, D(2024, 2, 1), D(2024, 2, 20), false));
}
