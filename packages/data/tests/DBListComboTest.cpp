#include "DBListCombo.h"
#include "DBGrids.h"
#include "Messages.h"
#include "ControlsTestDB.h"
#include "Forms.h"
#include "MemData.h"
#include "Menus.h"
#include "SQLParams.h"
#include "TestUtil.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
std::function<void(QWidget*)> typeAndEnter(const QString& text)
{
    return [text](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>("Edit");
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

class ListCombo : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = ControlsDB().Get();
        db->ExecSQL(QStringLiteral("delete from REF_STORE"), nullptr);
        db->ExecSQL(QStringLiteral("set generator REF_STORE_ID to 10"), nullptr);
        for (auto [id, code, name] : {std::tuple{1, 12, "Склад"}, {2, 14, "Магазин"}, {3, 16, "Цех"}})
            RunSQL(db.get(), QStringLiteral("insert into REF_STORE values (:ID, :CODE, :NAME)"),
                   PutParam("ID", id, PutParam("CODE", code, PutParam("NAME", QString(name)))));
        box = new TDBListCombo(&form);
        box->setObjectName("cbStore");
        box->SetListSQL({"select ID, CODE, NAME from REF_STORE order by ID"});
        box->OnChanged = [this](QObject*) { ++changes; };
        form.resize(300, 200);
        box->setGeometry(10, 10, 200, 24);
        form.show();
    }
    // The handler the form gives the box: writes the list edits to the reference table.
    void EnableEditing()
    {
        box->OnExecSQL = [this](QObject*, Variant key, QString name, TUpdateKind kind, Variant& focus) {
            if (kind == ukInsert) {
                const int id = RunSQL(db.get(), "select gen_id(REF_STORE_ID, 1) from RDB$DATABASE").ToInt();
                RunSQL(db.get(), "insert into REF_STORE (ID, NAME) values (:ID, :NAME)",
                       PutParam("ID", id, PutParam("NAME", name)));
                focus = id;
            } else if (kind == ukModify) {
                RunSQL(db.get(), "update REF_STORE set NAME = :NAME where ID = :ID",
                       PutParam("ID", key, PutParam("NAME", name)));
            } else {
                RunSQL(db.get(), "delete from REF_STORE where ID = :ID", PutParam("ID", key));
            }
        };
        box->SetEditing(true);
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    void shot(QWidget* w, const QString& name)
    {
        QDir().mkpath(QStringLiteral(FX_SCREENSHOT_DIR));
        w->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
    }

    IPtr<IDataBase> db;
    QWidget form;
    TDBListCombo* box = nullptr;
    int changes = 0;
};

TEST_F(ListCombo, ReadsItemsFromSqlAndPicksByKey)
{
    EXPECT_EQ(box->GetKeyAsInt(), 0);
    box->SetKeyValue(2);  // a closed box only remembers the key
    EXPECT_EQ(box->GetKeyAsInt(), 2);
    EXPECT_EQ(box->count(), 0);
    box->Open();
    EXPECT_EQ(Texts(), (QStringList{"Склад", "Магазин", "Цех"}));
    EXPECT_EQ(box->currentText(), "Магазин");
    const int before = changes;
    box->SetKeyValue(2);
    box->SetKeyValue(Variant());
    EXPECT_EQ(changes, before);
    box->SetKeyValue(3);
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(messageOf([&] { box->SetKeyValue(99); }), "Cписок cbStore\r\rЗначение с кодом (99) не найдено");
    EXPECT_EQ(messageOf([&] { box->SetData(99, 1); }), "Cписок cbStore\r\rЗначение с кодом (99) не найдено");
    EXPECT_EQ(box->GetKeyAsInt(), 3);
}

TEST_F(ListCombo, AutoKeyNullItemAndJoinedNames)
{
    box->Open();
    EXPECT_EQ(box->GetKeyAsInt(), 1);  // the first item, chosen on opening
    box->Close();
    box->SetKeyValue(Null);
    box->SetDirectInput(false);
    box->SetNullValueText("(нет)");
    box->SetKeyNameField("CODE;NAME");
    box->AutoKey = false;
    box->Open();
    EXPECT_EQ(Texts(), (QStringList{"(нет)", "12 Склад", "14 Магазин", "16 Цех"}));
    EXPECT_TRUE(box->HasNullKey());
    box->SetKeyValue(1);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);  // the user picks the null item
    EXPECT_EQ(box->currentText(), "(нет)");
    EXPECT_EQ(box->GetKeyAsInt(), 0);
}

TEST_F(ListCombo, ListQueryHandlerCanRefuseAndTypingClearsTheKey)
{
    box->OnCreateListQuery = [](QObject*, QStringList&, TParams&, bool& create) { create = false; };
    box->Open();
    EXPECT_EQ(box->count(), 0);
    box->OnCreateListQuery = {};
    box->RebuildItems();
    ASSERT_EQ(box->count(), 3);
    box->setFocus();
    QTest::keyClicks(box->lineEdit(), "x");
    EXPECT_EQ(box->GetKeyAsInt(), 0);
}

TEST_F(ListCombo, ItemsFromADataSetAndBoundToAField)
{
    TMemTable list;
    list.FieldDefs().Add("ID", ftInteger);
    list.FieldDefs().Add("NAME", ftString, 20);
    list.CreateDataSet();
    list.AppendRecord({5, "Касса"});
    list.AppendRecord({6, "Сейф"});
    TMemTable doc;
    doc.FieldDefs().Add("STORE_ID", ftInteger);
    doc.CreateDataSet();
    doc.AppendRecord({6});
    TDataSource docSource(&doc);
    box->SetListDataSet(&list);
    box->SetDataSource(&docSource);
    box->SetDataField("STORE_ID");
    box->Open();
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), "Сейф");
    box->SetKeyValue(5);
    EXPECT_EQ(doc.State(), dsEdit);
    EXPECT_EQ(doc.FieldByName("STORE_ID")->AsInteger(), 5);
    doc.Post();
    doc.Edit();
    doc.FieldByName("STORE_ID")->SetAsInteger(6);  // a change from outside moves the box
    EXPECT_EQ(box->currentText(), "Сейф");
    EXPECT_EQ(box->GetKeyAsInt(), 6);
    doc.Cancel();
    EXPECT_EQ(SendMessage(box, CM_GETDATALINK), qintptr(static_cast<TDataLink*>(box->FieldLink())));
}

TEST_F(ListCombo, EntriesAreCreatedRenamedAndDeletedWithTheirQuestions)
{
    EnableEditing();
    box->SetDirectInput(false);
    box->Open();
    EXPECT_EQ(box->itemText(box->count() - 1), "<Создать...>");
    box->setFocus();
    // Choosing the create item asks for the name and selects the new entry.
    answerNext(typeAndEnter("Киоск"));
    QTest::keyClick(box, Qt::Key_End);
    EXPECT_EQ(box->currentText(), "Киоск");
    EXPECT_EQ(box->GetKeyAsInt(), 11);
    // Cancelling the box keeps the previous choice and fires nothing.
    const int before = changes;
    answerNext([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QTest::keyClick(box, Qt::Key_End);
    EXPECT_EQ(box->currentText(), "Киоск");
    EXPECT_EQ(changes, before);
    // F2 renames the current entry.
    answerNext(typeAndEnter("Ларёк"));
    QTest::keyClick(box, Qt::Key_F2);
    EXPECT_EQ(box->currentText(), "Ларёк");
    EXPECT_EQ(RunSQL(db.get(), "select NAME from REF_STORE where ID = 11").ToString(), "Ларёк");
    // A duplicate or empty name is refused with its message and changes nothing.
    for (auto [typed, message] : {std::pair{"  цех ", "В списке уже есть элемент \"цех\""},
                                  std::pair{"   ", "Нет данных"}}) {
        QString seen;
        answerNext(typeAndEnter(typed));
        QTimer::singleShot(50, [&] { answerNext([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, &seen); });
        QTest::keyClick(box, Qt::Key_F2);
        EXPECT_EQ(seen, message);
        EXPECT_EQ(box->currentText(), "Ларёк");
    }
    // Ctrl+Delete asks and deletes; the first entry is then selected.
    QString question;
    answerNext([](QWidget* w) { QTest::keyClick(w, Qt::Key_Y); }, &question);
    QTest::keyClick(box, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(question, "Ларёк\r\rУдалить?");
    EXPECT_EQ(RunSQL(db.get(), "select count(*) from REF_STORE where ID = 11").ToInt(), 0);
    EXPECT_EQ(box->GetKeyAsInt(), 1);
    box->showPopup();
    shot(box->view()->window(), "dblistcombo_open");
    box->hidePopup();
}

TEST_F(ListCombo, EditsNeedAHandlerAndAKey)
{
    box->SetEditing(true);
    box->Open();
    EXPECT_EQ(messageOf([&] {
                  Variant focus;
                  box->ExecSQL(1, "x", ukModify, focus);
              }),
              "Список cbStore\r\rНет обработчика OnExecSQL");
    box->SetKeyValue(Null);
    QString seen;
    answerNext([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, &seen);
    EXPECT_THROW(box->ModifyItemEvent(nullptr), EAbort);
    EXPECT_EQ(seen, "Изменение или удаление этого элемента запрещено");
    box->DefaultMenu()->Items();
    box->UpdateMenuItems();
    EXPECT_FALSE(box->DefaultMenu()->Items()->Items(1)->Enabled());
    EXPECT_TRUE(box->DefaultMenu()->Items()->Items(0)->Enabled());
}
}  // namespace
