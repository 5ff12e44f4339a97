#include "FxDBCtrls.h"
#include "EditsTestDB.h"
#include "Forms.h"
#include "MemData.h"
#include "SQLParams.h"
#include "TestUtil.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Types the text as key presses that carry their characters (the test library's key clicks take ASCII only).
void typeText(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_unknown, Qt::NoModifier,
                        QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

void shot(QWidget* w, const QString& name)
{
    QDir().mkpath(QStringLiteral(FX_SCREENSHOT_DIR));
    w->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
}

QString PictureBytes(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return QString::fromLatin1(data);
}

// An input form over one in-memory record with every kind of bound control and a plain edit to move the focus to.
class InputForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = EditsDB().Get();
        t.FieldDefs().Add("ID", ftInteger);
        t.FieldDefs().Add("GOODS_ID", ftInteger);
        t.FieldDefs().Add("NAME", ftString, 20);
        t.FieldDefs().Add("FLAG", ftString, 10);
        t.FieldDefs().Add("BITS", ftInteger);
        t.FieldDefs().Add("KIND", ftString, 10);
        t.FieldDefs().Add("NOTE", ftMemo);
        t.FieldDefs().Add("DT", ftDateTime);
        t.FieldDefs().Add("PIC", ftBlob);
        t.CreateDataSet();
        t.AppendRecord({1, 2, QStringLiteral("Первая"), QStringLiteral("да"), 6, QStringLiteral("M"),
                        QStringLiteral("Примечание"), Null, PictureBytes(40, 30, Qt::darkGreen)});
        t.First();
        source.SetDataSet(&t);

        goods = new TfxDBEdit(&form);
        goods->setObjectName("edGoods");
        goods->SetLookupMode(true);
        goods->LookupKey = [this](QObject*, const QString& text, Variant& key, bool& ok) {
            ++keyLookups;
            const Variant v = RunSQL(db.get(), "select ID from REF_GOODS where NAME = :NAME",
                                     PutParam("NAME", text));
            ok = !v.IsEmpty();
            if (ok)
                key = v;
        };
        goods->LookupText = [this](QObject*, const Variant& key, QString& text, bool& ok) {
            ++textLookups;
            if (key.IsNull())
                return;
            text = VarToStr(RunSQL(db.get(), "select NAME from REF_GOODS where ID = :ID", PutParam("ID", key)));
            ok = true;
        };
        goods->Lab()->SetCaption("Товар");
        goods->Lab()->SetVisible(true);
        name = new TfxDBEdit(&form);
        name->setObjectName("edName");
        name->Lab()->SetCaption("Название");
        name->Lab()->SetVisible(true);
        flag = new TfxDBCheckBox(&form);
        flag->SetCaption("Признак");
        flag->SetValueChecked("да;Y;истина");
        flag->SetValueUnchecked("нет");
        bit = new TfxDBCheckBox(&form);
        bit->SetCaption("Бит 4");
        bit->SetValueBitMask(4);
        kindA = new TfxDBCheckBox(&form);
        kindA->SetCaption("Вид A");
        kindA->SetGroupIndex(1);
        kindA->SetValueChecked("A");
        kindM = new TfxDBCheckBox(&form);
        kindM->SetCaption("Вид M");
        kindM->SetGroupIndex(1);
        kindM->SetValueChecked("M");
        memo = new TfxDBMemo(&form);
        memo->setObjectName("mmNote");
        memo->Lab()->SetCaption("&Примечание");
        memo->Lab()->SetVisible(true);
        combo = new TfxDBComboBox(&form);
        combo->SetListOnly(true);
        combo->SetItems({"Метры", "Килограммы", "Штуки"});
        combo->SetValues({"M", "K"});
        date = new TfxDBDateEdit(&form);
        date->setObjectName("edDate");
        date->Lab()->SetCaption("Дата");
        date->Lab()->SetVisible(true);
        image = new TfxDBImage(&form);
        image->setObjectName("imPic");
        other = new QLineEdit(&form);
        int y = 24;
        for (QWidget* w : std::initializer_list<QWidget*>{goods, name, flag, bit, kindA, kindM, combo, date}) {
            w->setGeometry(10, y, 200, 22);
            y += w == flag || w == bit || w == kindA || w == kindM ? 26 : 46;
        }
        memo->setGeometry(230, 24, 200, 80);
        image->setGeometry(230, 130, 200, 120);
        other->setGeometry(230, 270, 200, 22);
        goods->SetDataField("GOODS_ID");
        name->SetDataField("NAME");
        flag->SetDataField("FLAG");
        bit->SetDataField("BITS");
        kindA->SetDataField("KIND");
        kindM->SetDataField("KIND");
        memo->SetDataField("NOTE");
        combo->SetDataField("KIND");
        date->SetDataField("DT");
        image->SetDataField("PIC");
        for (QObject* c : std::initializer_list<QObject*>{goods, name, flag, bit, kindA, kindM, memo, combo, date,
                                                          image})
            c->setProperty("DataSource", QVariant::fromValue(&source));
        form.resize(450, 420);
        form.show();
        QApplication::setActiveWindow(&form);
        FHandleExceptionProc = [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
    }
    void TearDown() override { FHandleExceptionProc = nullptr; }
    void typeInto(TfxCustomEdit* edit, const QString& text)
    {
        edit->setFocus();
        QApplication::processEvents();
        edit->InplaceEdit()->selectAll();
        typeText(edit->InplaceEdit(), text);
    }
    void leave()
    {
        other->setFocus();
        QApplication::processEvents();
    }

    IPtr<IDataBase> db;
    QWidget form;
    TMemTable t;
    TDataSource source;
    TfxDBEdit* goods;
    TfxDBEdit* name;
    TfxDBCheckBox *flag, *bit, *kindA, *kindM;
    TfxDBMemo* memo;
    TfxDBComboBox* combo;
    TfxDBDateEdit* date;
    TfxDBImage* image;
    QLineEdit* other;
    int keyLookups = 0, textLookups = 0;
    QStringList shown;
};
}  // namespace

TEST_F(InputForm, EveryControlShowsItsField)
{
    EXPECT_EQ(goods->GetText(), "Молоко");
    EXPECT_EQ(goods->GetKeyAsInt(), 2);
    EXPECT_EQ(name->GetText(), "Первая");
    EXPECT_TRUE(flag->Checked());
    EXPECT_TRUE(bit->Checked());  // 6 holds the bit 4
    EXPECT_FALSE(kindA->Checked());
    EXPECT_TRUE(kindM->Checked());
    EXPECT_EQ(memo->toPlainText(), "Примечание");
    EXPECT_EQ(combo->ComboText(), "Метры");
    EXPECT_TRUE(date->IsEmpty());
    EXPECT_TRUE(image->HasPicture());
    EXPECT_EQ(image->Picture().Graphic.size(), QSize(40, 30));
    TDataLink* link = nullptr;
    EXPECT_TRUE(QueryDataLink(goods, link));
    EXPECT_EQ(link, goods->DataLink());
    EXPECT_TRUE(QueryDataLink(image, link));
    EXPECT_EQ(link, image->DataLink());
    EXPECT_FALSE(QueryDataLink(other, link));
    EXPECT_EQ(link, nullptr);
    shot(&form, "dbedits_input_form");
}

TEST_F(InputForm, LookupEditTypedLeftClearedAndEscaped)
{
    typeInto(goods, "Сыр");
    EXPECT_TRUE(goods->KeyPending());
    EXPECT_EQ(t.State(), dsEdit);
    keyLookups = 0;
    leave();
    EXPECT_EQ(keyLookups, 1);  // looked up once on leaving
    EXPECT_EQ(t.FieldByName("GOODS_ID")->AsInteger(), 3);
    EXPECT_EQ(goods->GetKeyAsInt(), 3);
    EXPECT_EQ(goods->GetText(), "Сыр");
    // A text nobody knows gives Null; the typed text stays for the user to mend.
    typeInto(goods, "Нет такого");
    leave();
    EXPECT_TRUE(t.FieldByName("GOODS_ID")->IsNull());
    EXPECT_TRUE(goods->GetKeyValue().IsNull());
    EXPECT_EQ(goods->GetText(), "Нет такого");
    // Escape gives back the field's text and the key.
    t.Cancel();
    EXPECT_EQ(goods->GetText(), "Молоко");
    typeInto(goods, "Хл");
    QTest::keyClick(goods->InplaceEdit(), Qt::Key_Escape);
    EXPECT_EQ(goods->GetText(), "Молоко");
    EXPECT_EQ(goods->GetKeyAsInt(), 2);
    // Clearing sets the key to Null through the field.
    goods->Clear();
    EXPECT_TRUE(t.FieldByName("GOODS_ID")->IsNull());
    EXPECT_EQ(goods->GetText(), "");
    EXPECT_TRUE(shown.isEmpty()) << shown.join("\n").toStdString();
}

TEST_F(InputForm, KeyValueRules)
{
    TfxDBEdit fresh(&form);
    fresh.SetLookupMode(true);
    EXPECT_EQ(fresh.GetKeyAsInt(), 0);
    EXPECT_TRUE(fresh.GetKeyValue().IsNull());
    // Unassigned does nothing; Null clears field and text.
    goods->SetKeyValue(Variant());
    EXPECT_EQ(t.FieldByName("GOODS_ID")->AsInteger(), 2);
    goods->SetKeyValue(1);
    EXPECT_EQ(t.FieldByName("GOODS_ID")->AsInteger(), 1);
    EXPECT_EQ(goods->GetText(), "Хлеб");
    goods->SetKeyValue(Null);
    EXPECT_TRUE(t.FieldByName("GOODS_ID")->IsNull());
    EXPECT_EQ(goods->GetText(), "");
    // A data change that brings the key already shown looks nothing up.
    goods->SetKeyValue(3);
    textLookups = 0;
    t.FieldByName("GOODS_ID")->SetValue(3);
    EXPECT_EQ(textLookups, 0);
    t.FieldByName("GOODS_ID")->SetValue(1);
    EXPECT_EQ(textLookups, 1);
    EXPECT_EQ(goods->GetText(), "Хлеб");
    // A refused change keeps the key; a failing one is undone by TrySetKeyValue.
    goods->OnKeyValueChanging = [](QObject*, const Variant& v, bool& allow) { allow = v.ToInt() != 2; };
    goods->SetKeyValue(2);
    EXPECT_EQ(goods->GetKeyAsInt(), 1);
    goods->LookupText = [](QObject*, const Variant&, QString&, bool&) { throw Exception("нет справочника"); };
    EXPECT_FALSE(goods->TrySetKeyValue(3, false));
    EXPECT_EQ(goods->GetKeyAsInt(), 1);
    EXPECT_EQ(messageOf([&] { goods->TrySetKeyValue(3, true); }), "нет справочника");
}

TEST_F(InputForm, LookupHandlerThatRaisesIsShownAndGivesNull)
{
    goods->LookupKey = [](QObject*, const QString&, Variant&, bool&) { throw Exception("справочник недоступен"); };
    typeInto(goods, "Сыр");
    leave();
    EXPECT_EQ(shown, QStringList{"справочник недоступен"});
    EXPECT_TRUE(t.FieldByName("GOODS_ID")->IsNull());
}

TEST_F(InputForm, PlainEditWritesTheText)
{
    typeInto(name, "Вторая");
    leave();
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "Вторая");
    EXPECT_EQ(name->GetMaxLength(), 20);
    typeInto(name, "Третья");
    QTest::keyClick(name->InplaceEdit(), Qt::Key_Escape);
    EXPECT_EQ(name->GetText(), "Вторая");
    t.Post();
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "Вторая");
}

TEST_F(InputForm, CheckBoxesAlternativesGroupsAndBitMasks)
{
    // Any of the three alternatives checks the box, case aside; the first is written.
    for (const char* text : {"да", "y", "ИСТИНА"}) {
        t.Edit();
        t.FieldByName("FLAG")->SetAsString(text);
        EXPECT_TRUE(flag->Checked()) << text;
        t.Cancel();
    }
    QTest::mouseClick(flag, Qt::LeftButton);
    EXPECT_FALSE(flag->Checked());
    EXPECT_EQ(t.FieldByName("FLAG")->AsString(), "нет");
    QTest::mouseClick(flag, Qt::LeftButton);
    EXPECT_EQ(t.FieldByName("FLAG")->AsString(), "да");
    // Checking the other box of the group writes its value; the unchecked one writes nothing.
    QTest::mouseClick(kindA, Qt::LeftButton);
    EXPECT_TRUE(kindA->Checked());
    EXPECT_FALSE(kindM->Checked());
    EXPECT_EQ(t.FieldByName("KIND")->AsString(), "A");
    EXPECT_EQ(combo->ComboText(), "");  // not among the items of a list-only box
    // The bit mask: 6 unchecked gives 2.
    QTest::mouseClick(bit, Qt::LeftButton);
    EXPECT_EQ(t.FieldByName("BITS")->AsInteger(), 2);
    QTest::mouseClick(bit, Qt::LeftButton);
    EXPECT_EQ(t.FieldByName("BITS")->AsInteger(), 6);
    t.Post();
    EXPECT_EQ(t.FieldByName("KIND")->AsString(), "A");
    // A read-only data set refuses: nothing changes.
    t.ReadOnly = true;
    QTest::mouseClick(flag, Qt::LeftButton);
    EXPECT_TRUE(flag->Checked());
    EXPECT_EQ(t.State(), dsBrowse);
}

TEST_F(InputForm, ComboWithFewerValuesThanItems)
{
    EXPECT_EQ(combo->TextToValue("Метры"), "M");
    EXPECT_EQ(combo->TextToValue("Штуки"), "Штуки");
    EXPECT_EQ(combo->ValueToText("K"), "Килограммы");
    t.Edit();
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    combo->UpdateRecord();
    EXPECT_EQ(t.FieldByName("KIND")->AsString(), "Штуки");
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    combo->UpdateRecord();
    EXPECT_EQ(t.FieldByName("KIND")->AsString(), "K");
    t.FieldByName("KIND")->SetAsString("M");
    EXPECT_EQ(combo->currentIndex(), 0);
}

TEST_F(InputForm, DateEditOnNullFieldAndWrongDate)
{
    EXPECT_EQ(date->GetEditText().trimmed().remove(u'.').remove(u' '), "");
    typeInto(date, "01022026");
    leave();
    EXPECT_EQ(t.FieldByName("DT")->AsDateTime().Value, EncodeDate(2026, 2, 1).Value);
    t.Post();
    // Clearing writes Null.
    t.Edit();
    date->Clear();
    date->UpdateRecord();
    EXPECT_TRUE(t.FieldByName("DT")->IsNull());
    t.Post();
    // A wrong date keeps the record unwritten with the edit's message and the focus in the edit.
    typeInto(date, "3113");
    leave();
    QApplication::processEvents();
    EXPECT_EQ(shown, QStringList{SDateInvalid});
    EXPECT_TRUE(t.FieldByName("DT")->IsNull());
    EXPECT_TRUE(date->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == date);
    t.Cancel();
}

TEST_F(InputForm, MemoCheckTextAndWriting)
{
    memo->setFocus();
    QApplication::processEvents();
    memo->moveCursor(QTextCursor::End);
    typeText(memo, " и ещё");
    EXPECT_EQ(memo->toPlainText(), "Примечание и ещё");
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_TRUE(memo->hasFocus());
    leave();
    EXPECT_TRUE(shown.isEmpty()) << shown.join("\n").toStdString();
    EXPECT_EQ(t.FieldByName("NOTE")->AsString(), "Примечание и ещё");
    t.FieldByName("NOTE")->SetAsString("  ");
    EXPECT_EQ(messageOf([&] { memo->CheckText(); }), "Нет данных в поле \"Примечание\"");
    memo->Lab()->SetCaption("");
    EXPECT_EQ(messageOf([&] { memo->CheckText(); }), "Нет данных в поле \"mmNote\"");
}

TEST_F(InputForm, ImageOfBytesThatAreNoPictureIsEmpty)
{
    for (const QString& bytes : {QStringLiteral("BM\x10\x00 truncated"), QStringLiteral("random bytes \x01\x02\x03")}) {
        t.Edit();
        t.FieldByName("PIC")->SetAsString(bytes);
        EXPECT_FALSE(image->HasPicture());
        t.Cancel();
    }
    EXPECT_TRUE(image->HasPicture());
    // The picture is written back through the loader and reads again as the same picture.
    t.Edit();
    image->Picture().Graphic = QImage(8, 6, QImage::Format_RGB32);
    image->Picture().Graphic.fill(Qt::red);
    image->DataLink()->Modified();
    image->DataLink()->UpdateRecord();
    t.Post();
    EXPECT_TRUE(image->HasPicture());
    EXPECT_EQ(image->Picture().Graphic.size(), QSize(8, 6));
    EXPECT_EQ(image->Picture().Graphic.pixelColor(2, 2), QColor(Qt::red));
    t.Edit();
    t.FieldByName("PIC")->Clear();
    EXPECT_FALSE(image->HasPicture());
    shot(image, "dbedits_image_empty");
    t.Cancel();
}

TEST(DBCtrlsRoutines, DataSourceOfDataSetAndQueryLookupData)
{
    IPtr<IDataBase> db = EditsDB().Get();
    TMemTable t;
    TDataSource* s = GetDataSourceByDataSet(&t);
    EXPECT_EQ(s->DataSet(), &t);
    EXPECT_EQ(GetDataSourceByDataSet(&t), s);
    EXPECT_EQ(GetDataBaseNameFromDataSource(nullptr), "");
    auto data = make_intf<TfxDBQueryLookupData, IfxEditLookupListData>(
        db.get(), "select ID, NAME from REF_GOODS order by ID", "ID", "NAME");
    EXPECT_EQ(data->GetCount(), 3);
    EXPECT_EQ(data->GetKey(0).ToInt(), 1);
    EXPECT_EQ(data->GetText(0), "Хлеб");
    EXPECT_EQ(VarToStr(data->GetRec(0)->get_ByName("NAME")), "Хлеб");
    EXPECT_EQ(data->GetText(2), "Сыр");
}
