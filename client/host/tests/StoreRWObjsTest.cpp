// Component state handlers: which handlers run for a class, and the state of real controls kept through the settings
// storage and given back to new controls.
#include "Components.h"
#include "Controls.h"
#include "DataSetHelpers.h"
#include "FxClientQuery.h"
#include "FxLayouts.h"
#include "RWObjs.h"
#include "RWStream.h"
#include "StgFile.h"
#include "StoreTestUtil.h"
#include "fxDateUtils.h"
#include "fxEdits.h"
#include "fxExtCtrls.h"
#include "fxStdCtrls.h"

#include <QBuffer>
#include <QComboBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TStoreNameEdit : public TfxEdit {
    Q_OBJECT
public:
    using TfxEdit::TfxEdit;
};

namespace {

QString callLog;
bool failA = false;

void readA(QObject*, TReader* r) { callLog += r ? u'A' : u'a'; }
bool writeA(QObject*, TWriter*) { callLog += u'A'; return !failA; }
void readB(QObject*, TReader* r) { callLog += r ? u'B' : u'b'; }
bool writeB(QObject*, TWriter*) { callLog += u'B'; return true; }
void readC(QObject*, TReader* r) { callLog += r ? u'C' : u'c'; }
bool writeC(QObject*, TWriter*) { callLog += u'C'; return true; }
void readD(QObject*, TReader* r) { callLog += r ? u'D' : u'd'; }
bool writeD(QObject*, TWriter*) { callLog += u'D'; return true; }

TEST(StoreRWObjs, TheNearestRegisteredClassRunsAfterItsAncestorChain)
{
    TRWObjs objs;
    objs.Register(&QWidget::staticMetaObject, readA, writeA, false);
    objs.Register(&TfxEdit::staticMetaObject, readC, writeC, true);
    objs.Register(&TfxCustomEdit::staticMetaObject, readB, writeB, true);  // registered later, still an ancestor
    objs.Register(&QCheckBox::staticMetaObject, readD, writeD, false);

    TfxEdit edit;
    TStoreNameEdit named;
    TfxDateEdit date;
    QCheckBox check;
    QObject plain;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TWriter writer(&buffer);
    TReader reader(&buffer);
    struct Case {
        QObject* obj;
        bool fail;
        bool result;
        const char* writes;
        const char* reads;
    };
    // The link of a record ends at its registered ancestor nearest the root, so TfxEdit skips TfxCustomEdit.
    const Case cases[] = {
        {&edit, false, true, "AC", "AC"},  {&named, false, true, "AC", "AC"}, {&date, false, true, "AB", "AB"},
        {&check, false, true, "D", "D"},   {&plain, false, false, "", ""},    {&edit, true, false, "A", "AC"},
    };
    for (const Case& c : cases) {
        failA = c.fail;
        callLog.clear();
        EXPECT_EQ(objs.Write(c.obj, &writer), c.result) << c.obj->metaObject()->className();
        EXPECT_EQ(callLog, QLatin1String(c.writes)) << c.obj->metaObject()->className();
        callLog.clear();
        EXPECT_EQ(objs.Read(c.obj, &reader), c.obj != &plain);
        EXPECT_EQ(callLog, QLatin1String(c.reads));
        callLog.clear();
        objs.Read(c.obj, nullptr);
        EXPECT_EQ(callLog, QString::fromLatin1(c.reads).toLower());
    }
    failA = false;
}

class StoreControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        TStoreTestEnv::Values.clear();
        TStoreTestEnv::Values[QStringLiteral("dsk_file")] = dir_.filePath(QStringLiteral("c.dsk"));
        TStoreTestEnv::Values[QStringLiteral("APP$UID")] = QStringLiteral("ANNA");
        TShownErrors::Messages.clear();
        RWObjs_Startup();
        StgFile_Startup();
    }
    void TearDown() override
    {
        StgFile_Shutdown();
        RWObjs_Shutdown();
    }

    // A form with one control of each handled kind, laid out so that the screenshot shows them.
    struct Form {
        TForm form;
        TfxEdit* name = new TfxEdit(&form);
        TStoreNameEdit* derived = new TStoreNameEdit(&form);
        TfxCheckBox* check = new TfxCheckBox(&form);
        QComboBox* combo = new QComboBox(&form);
        TfxDateEdit* date = new TfxDateEdit(&form);
        TfxDatePeriodEdit* month = new TfxDatePeriodEdit(&form);
        TfxDatePeriodEdit* custom = new TfxDatePeriodEdit(&form);
        TPanel* top = new TPanel(&form);

        Form()
        {
            form.setObjectName(QStringLiteral("fmSettings"));
            int y = 50;
            for (QWidget* w : std::initializer_list<QWidget*>{name, derived, check, combo, date, month, custom}) {
                w->setParent(&form);
                w->setGeometry(10, y, 200, 24);
                y += 30;
            }
            top->setParent(&form);
            SetControlAlign(top, alTop);
            top->resize(400, 40);
            name->setObjectName(QStringLiteral("edName"));
            derived->setObjectName(QStringLiteral("edDerived"));
            check->setObjectName(QStringLiteral("cbFlag"));
            check->SetCaption(QStringLiteral("Флаг"));
            combo->setObjectName(QStringLiteral("cmbKind"));
            combo->addItems({QStringLiteral("Один"), QStringLiteral("Два"), QStringLiteral("Три")});
            date->setObjectName(QStringLiteral("edDate"));
            month->setObjectName(QStringLiteral("edMonth"));
            custom->setObjectName(QStringLiteral("edCustom"));
            top->setObjectName(QStringLiteral("pnTop"));
            form.setGeometry(100, 120, 420, 300);
        }
        QList<QObject*> all() { return {&form, name, derived, check, combo, date, month, custom, top}; }
    };

    QTemporaryDir dir_;
    StoreHookGuard<TGetEnvIntfProc> env_{FGetEnvIntf, TStoreTestEnv::Get};
    StoreHookGuard<THandleExceptionProc> shown_{FHandleExceptionProc, TShownErrors::Show};
};

TEST_F(StoreControls, StateOfEachControlComesBackInTheNextRun)
{
    {
        Form f;
        f.form.show();
        f.name->SetText(QStringLiteral("Иванов"));
        f.derived->SetText(QStringLiteral("не сохраняется"));
        f.derived->resize(180, 24);
        f.check->SetChecked(true);
        f.combo->setCurrentIndex(2);
        f.date->SetDate(TDateTime(45000));
        f.month->SetPeriod(dtiMonth, TDateTime(44000), TDateTime(44030));
        f.custom->SetPeriod(dtiCustom, TDateTime(44000), TDateTime(44010));
        f.top->resize(400, 55);
        f.form.setWindowState(Qt::WindowMaximized);
        f.form.grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/StoreControls.png"));
        IPtr<IPersistStg> stg;
        ASSERT_TRUE(GetPersistStgIntf(0, QStringLiteral("TfmSettings"), stg));
        EXPECT_TRUE(PutPersistObjs(stg.get(), f.all()));
    }
    StgFile_Shutdown();
    StgFile_Startup();

    Form f;
    f.combo->removeItem(2);  // the saved index is beyond the items now
    f.combo->setCurrentIndex(1);
    IPtr<IPersistStg> stg;
    ASSERT_TRUE(GetPersistStgIntf(0, QStringLiteral("TfmSettings"), stg));
    EXPECT_TRUE(GetPersistObjs(stg.get(), f.all()));
    EXPECT_EQ(f.name->GetText(), QStringLiteral("Иванов"));
    EXPECT_EQ(f.derived->GetText(), QString());  // a descendant keeps only its size
    EXPECT_TRUE(f.check->Checked());
    EXPECT_EQ(f.combo->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(f.date->GetDate().Value, 45000);
    // A month without period persistence gets its kind only; a custom period its dates as well.
    EXPECT_EQ(f.month->Interval(), dtiMonth);
    EXPECT_NE(f.month->GetDateLo().Value, 44000);
    EXPECT_EQ(f.custom->Interval(), dtiCustom);
    EXPECT_DOUBLE_EQ(f.custom->GetDateLo().Value, 44000);
    EXPECT_DOUBLE_EQ(f.custom->GetDateHi().Value, 44010);
    // A top-aligned panel takes its height; a free control is left where its form put it.
    EXPECT_EQ(f.top->height(), 55);
    EXPECT_EQ(f.derived->width(), 200);
    // The main window comes back with its normal rectangle, then maximised.
    EXPECT_TRUE(f.form.windowState() & Qt::WindowMaximized);
    f.form.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(f.form.geometry().topLeft(), QPoint(100, 120));
    EXPECT_EQ(f.form.Position(), poDesigned);
    EXPECT_TRUE(TShownErrors::Messages.isEmpty()) << TShownErrors::Messages.join(u'\n').toStdString();
}

TEST_F(StoreControls, ADamagedStateIsShownAndTheControlIsReset)
{
    TfxCheckBox check;
    check.setObjectName(QStringLiteral("cbFlag"));
    {
        IPtr<IPersistStg> stg;
        ASSERT_TRUE(GetPersistStgIntf(0, QStringLiteral("TfmBroken"), stg));
        EXPECT_TRUE(stg->SaveComponent(&check, QStringLiteral("x")));
    }
    // The state is cut after the size: the check box's flag is missing.
    IPtr<IPersistStg> stg;
    ASSERT_TRUE(GetPersistStgIntf(0, QStringLiteral("TfmBroken"), stg));
    TfxEdit edit;
    edit.setObjectName(QStringLiteral("cbFlag"));
    EXPECT_FALSE(stg->LoadComponent(&edit, QStringLiteral("x")));  // the edit expects sizes, finds a Boolean
    EXPECT_EQ(TShownErrors::Messages.size(), 1);
    QObject none;
    EXPECT_FALSE(stg->LoadComponent(&none, QString()));  // no handler for the class
    EXPECT_THROW(stg->LoadComponent(nullptr, QString()), Exception);
}

TEST_F(StoreControls, QueriesKeepTheirOrderAndLayoutPanelsTheirResizableSides)
{
    const QString sql = QStringLiteral("select ID, NAME from GOODS order by ID");
    TfxLayoutGrid grid;
    grid.resize(400, 300);
    struct Panel {
        TfxLayoutResizeMode mode;
        bool autoWidth;
        QSize expected;
    };
    const Panel panels[] = {
        {xrmBoth, false, {150, 70}},
        {xrmHorizontal, false, {150, 20}},
        {xrmVertical, false, {100, 70}},
        {xrmNone, false, {100, 20}},
        {xrmBoth, true, {100, 70}},
    };
    QList<QWidget*> edits;
    for (int i = 0; i < 5; ++i) {
        auto* edit = new QWidget(&grid);
        edit->setObjectName(QStringLiteral("ed%1").arg(i));
        TfxLayoutPanel* panel = grid.Layout()->Panels()->Add();
        panel->SetControl(edit);
        panel->SetResizeMode(panels[i].mode);
        panel->SetAutoWidth(panels[i].autoWidth);
        edits << edit;
    }
    {
        TfxClientQuery query;
        query.setObjectName(QStringLiteral("qrGoods"));
        query.SetSQLText(sql);
        Data_SetOrderBy(&query, QStringLiteral("NAME desc"));
        IPtr<IPersistStg> stg;
        ASSERT_TRUE(GetPersistStgIntf(0, QStringLiteral("TfmGoods"), stg));
        EXPECT_TRUE(stg->SaveComponent(&query, QString()));
        for (QWidget* edit : edits) {
            edit->resize(150, 70);
            EXPECT_TRUE(stg->SaveComponent(edit, QString()));
        }
    }
    TfxClientQuery query;
    query.setObjectName(QStringLiteral("qrGoods"));
    query.SetSQLText(sql);
    IPtr<IPersistStg> stg;
    ASSERT_TRUE(GetPersistStgIntf(0, QStringLiteral("TfmGoods"), stg));
    EXPECT_TRUE(stg->LoadComponent(&query, QString()));
    EXPECT_EQ(Data_GetOrderBy(&query).trimmed(), QStringLiteral("NAME desc"));
    for (int i = 0; i < 5; ++i) {
        edits[i]->resize(100, 20);
        EXPECT_TRUE(stg->LoadComponent(edits[i], QString()));
        EXPECT_EQ(edits[i]->size(), panels[i].expected) << i;
    }
}

}  // namespace

#include "StoreRWObjsTest.moc"
