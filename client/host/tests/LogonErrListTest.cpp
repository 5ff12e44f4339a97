// The error list and its monitor under real clicks: repeated messages, the text check, warnings confirmed with OK,
// errors that stay, and the progress wait.
#include "ErrListFm.h"
#include "LogonTestUtil.h"

#include "Exceptions.h"
#include "FxForms.h"
#include "TestUtil.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// A modal form whose closing with OK runs its checks into the error list, as input forms do.
class TCheckedForm : public TfxForm {
public:
    explicit TCheckedForm(int kind) : kind_(kind)
    {
        SetCaption("Документ");
        edit = new TEdit(this);
        SetComponentName(edit, "edtName");
        edit->setGeometry(8, 8, 200, 22);
        ok = new TButton(this);
        SetComponentName(ok, "btnOk");
        ok->setText("OK");
        ok->ModalResult = mrOk;
        ok->setGeometry(8, 40, 80, 25);
        InitForm();
    }
    TEdit* edit;
    TButton* ok;
    int checks = 0;

protected:
    bool CloseQuery() override
    {
        if (ModalResult() != mrOk)
            return true;
        ++checks;
        IPtr<IfxErrList> list;
        GetErrListIntf(this, "Документ", list);
        list->Add("Шапка");
        list->CheckText(edit, kind_);
        list->Show(1);
        return true;
    }

private:
    int kind_;
};

struct ErrListFixture : ::testing::Test {
    void SetUp() override { ErrListUnit_Startup(); }
    void TearDown() override { ErrListUnit_Shutdown(); }
};

TfmErrList* openMonitor()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<TfmErrList*>(w); m && m->isVisible())
            return m;
    return nullptr;
}

}  // namespace

TEST_F(ErrListFixture, RepeatsAreStoredOnceAndTheTextCheckNamesTheField)
{
    IPtr<IfxErrList> list;
    QObject owner;
    GetErrListIntf(&owner, "Проверка", list);
    list->AddMsg(2, "Нет склада", nullptr);
    list->AddMsg(2, "Нет склада", nullptr);
    list->AddMsg(4, "Нет склада", nullptr);
    list->AddMsgFmt(8, "Строк: %d", nullptr, {3});
    EXPECT_EQ(list->Count(3), 1);
    EXPECT_EQ(list->Count(12), 2);
    EXPECT_EQ(list->Count(0xFF), 3);

    TEdit edit;
    SetComponentName(&edit, "edtStock");
    EXPECT_TRUE(list->CheckText(nullptr, 2));
    EXPECT_FALSE(list->CheckText(&edit, 2));
    edit.setText("  x ");
    EXPECT_TRUE(list->CheckText(&edit, 2));
    QObject plain;
    plain.setObjectName("plain");
    EXPECT_FALSE(list->CheckText(&plain, 4));
    auto* impl = static_cast<TfxErrList*>(list.get());
    ASSERT_EQ(impl->Items().size(), 5);
    EXPECT_EQ(impl->Items()[3].Text, "Нет данных в поле \"edtStock\"");
    EXPECT_EQ(impl->Items()[4].Text, "Свойство \"Text\" для компонента \"plain\" не определено.");
    EXPECT_EQ(impl->Items()[4].Kind, 1);

    // The same owner gets the same list back, emptied, with its first caption.
    IPtr<IfxErrList> again;
    GetErrListIntf(&owner, "Другое", again);
    EXPECT_EQ(again.get(), list.get());
    EXPECT_EQ(again->Count(0xFF), 0);
    EXPECT_EQ(impl->Caption(), "Проверка");

    // Nothing counted: Show returns at once and opens nothing.
    again->Add("Группа");
    EXPECT_NO_THROW(again->Show(1));
    EXPECT_EQ(impl->Monitor(), nullptr);
}

TEST_F(ErrListFixture, WarningsConfirmedWithOkLetTheFormClose)
{
    TCheckedForm form(4);
    ModalScript script;
    script.Steps << [&](QWidget* f) { QTest::mouseClick(child<TButton>(f, "btnOk"), Qt::LeftButton); };
    QTimer poll;
    bool clicked = false;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TfmErrList* monitor = openMonitor();
        if (!monitor || clicked)
            return;
        clicked = true;
        EXPECT_TRUE(monitor->btnOk->isVisible());
        EXPECT_FALSE(monitor->btnClose->isVisible());
        EXPECT_EQ(monitor->Caption(), "Журнал ошибок - Документ");
        ASSERT_EQ(monitor->trvData->topLevelItemCount(), 1);
        EXPECT_EQ(monitor->trvData->topLevelItem(0)->text(0), "Шапка");
        EXPECT_EQ(monitor->trvData->topLevelItem(0)->child(0)->text(0), "Нет данных в поле \"edtName\"");
        saveScreenshot(monitor, "ErrList_warnings");
        QTest::mouseClick(monitor->btnOk, Qt::LeftButton);
    });
    poll.start();
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.checks, 2);
    EXPECT_TRUE(script.Boxes.isEmpty());
}

TEST_F(ErrListFixture, ErrorsStayAfterOkWithTheMessage)
{
    TCheckedForm form(2);
    ModalScript script;
    script.Steps << [&](QWidget* f) { QTest::mouseClick(child<TButton>(f, "btnOk"), Qt::LeftButton); };
    QTimer poll;
    int stage = 0;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != &form)
            return;
        TfmErrList* monitor = openMonitor();
        if (!monitor)
            return;
        if (stage == 0) {
            stage = 1;
            saveScreenshot(monitor, "ErrList_errors");
            QTest::mouseClick(monitor->btnOk, Qt::LeftButton);
        } else if (stage == 1 && !script.Boxes.isEmpty()) {
            stage = 2;
            // The error stays: fill the field, then OK on the form passes.
            form.edit->setText("Склад 1");
            QTest::mouseClick(form.ok, Qt::LeftButton);
        }
    });
    poll.start();
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(script.Boxes, QStringList{"Необходимо исправить ошибки."});
    EXPECT_EQ(form.checks, 3);
    EXPECT_EQ(openMonitor(), nullptr);
}

namespace {

class TStatusDouble : public Implements<TInterfacedObject, IStatus> {
public:
    QString lab, txt;
    bool cancel = false;
    QString Get_Lab() override { return lab; }
    void Set_Lab(const QString& t) override { lab = t; }
    QString Get_Txt() override { return txt; }
    void Set_Txt(const QString& t) override { txt = t; }
    bool Get_Cancel() override { return cancel; }
    void Set_Cancel(bool v) override { cancel = v; }
    void Show(const QString&, int) override {}
    void Show(const QString&, const QString&) override {}
    void Hide() override {}
    void Pause() override {}
    void StepIt(const QString&) override {}
};

}  // namespace

TEST(LogonProgressWait, WaitsOrStopsOnCancel)
{
    IPtr<TStatusDouble> status(new TStatusDouble);
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(ProgressWait(60, status.get(), "Ожидание"));
    EXPECT_GE(t.elapsed(), 60);
    EXPECT_EQ(status->txt, "Ожидание");
    QTimer::singleShot(30, [&] { status->cancel = true; });
    t.restart();
    EXPECT_FALSE(ProgressWait(5000, status.get(), "Ожидание"));
    EXPECT_LT(t.elapsed(), 2000);
}
