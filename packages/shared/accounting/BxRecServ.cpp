#include "BxRecServ.h"

#include "AppServ.h"
#include "CrcServ.h"
#include "DB.h"
#include "DBClasses.h"
#include "SQLParams.h"
#include "SysClasses.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

QString BxUnit_GetFieldName(int unit_ID)
{
    return u'U' + QString::number(unit_ID);
}

bool IsBxUnitField(const QString& name)
{
    return !name.isEmpty() && name.at(0).toUpper() == u'U';
}

QString BxUnit_GetSQLStr(IBxUnit* unit)
{
    return QStringLiteral(" S%1.Value_I AS %2 [@SUM L='%3' T='GetTextUnit' C+ V+ F+]")
        .arg(unit->get_ID())
        .arg(BxUnit_GetFieldName(unit->get_ID()), unit->get_Name());
}

QString BxUnitToStrID(IDataBase* /*db*/, int unit_ID, Extended value, bool allUnits)
{
    IPtr<IBxUnitList> list = allUnits ? BxAllUnitList() : BxLinkedUnitList();
    if (!list || list->IsEmpty())
        return {};
    IPtr<IBxUnit> unit;
    if (!list->FindBxUnit(QStringLiteral("ID"), unit_ID, unit, false) || !unit)
        return {};
    if (unit->IsMeasure())
        return FToStr(value, 0, 8, false);
    return CrcToStrID(unit->get_Crc_ID(), value, false);
}

void BxGetTextValue(IDataBase* db, int unit_ID, TField* field, QString& text, bool asUnit, bool allUnits)
{
    if (field->IsNull())
        text.clear();
    else if (asUnit)
        text = BxUnitToStrID(db, unit_ID, field->AsFloat(), allUnits);
    else
        text = field->AsString();
}

void RecItem_ReplaceUnitsMacro(IDataBase* db, QStringList& sql)
{
    sql = RecItem_ReplaceUnitsMacro(db, sql.join(u'\n')).split(u'\n');
}

QString RecItem_ReplaceUnitsMacro(IDataBase* /*db*/, const QString& sql)
{
    QStringList fields, tables;
    IPtr<IBxUnitList> list = BxLinkedUnitList();
    if (list && !list->IsEmpty()) {
        for (list->First(); !list->Eof(); list->Next()) {
            IPtr<IBxUnit> unit = list->get_BxUnit();
            if (!unit)
                continue;
            const int id = unit->get_ID();
            fields << BxUnit_GetSQLStr(unit.get());
            tables << QStringLiteral("LEFT JOIN BxRecItemSums S%1 ON (S%1.Item_ID = I.ID AND S%1.Unit_ID = %1)").arg(id);
        }
    }
    TParams macros;
    macros.CreateParam(ftString, QStringLiteral("UNITS_FIELDS"), ptInput).SetAsString(fields.join(u'\n'));
    macros.CreateParam(ftString, QStringLiteral("UNITS_TABLES"), ptInput).SetAsString(tables.join(u'\n'));
    return ReplaceSQLMacros(sql, macros);
}

void RecItem_GetTextUnit(IDataBase* db, TField* field, QString& text, bool displayText)
{
    bool ok = false;
    int unit_ID = field->FieldName.mid(1).toInt(&ok);
    if (!ok)
        unit_ID = -1;
    BxGetTextValue(db, unit_ID, field, text, displayText, false);
}

void Rec_ToPrepare(IDataBase* db, int rec_ID)
{
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(QStringLiteral("ID"), rec_ID);
    RunUnderMainTransaction(db, [&] {
        RunSQL(db,
               QStringLiteral("UPDATE BxRecs SET Flags = BIT_OR( BIT_AND( BIT_OR(Flags, 4), BIT_NOT( 8 * IFI(State, 0, 1) ) ), "
                              "8 * IFI(State, 1, 0)), State = 0 WHERE ID = :ID "),
               params.get());
        RunSQL(db, QStringLiteral("UPDATE BxRecItems SET State = 0 WHERE Rec_ID = :ID"), params.get());
        RunSQL(db, QStringLiteral("UPDATE BxRecItemSums SET State = 0 WHERE Rec_ID = :ID"), params.get());
    });
}

namespace {

// The progress window of a long run with a cancel button that only asks for a stop.
class TBxProgress : public QWidget {
public:
    TBxProgress(const QString& heading, int maximum) : QWidget(QApplication::activeWindow(), Qt::Dialog)
    {
        setObjectName(QStringLiteral("BxProgress"));
        setWindowTitle(heading);
        label = new QLabel(this);
        bar = new QProgressBar(this);
        bar->setRange(0, maximum);
        cancel = new QPushButton(QStringLiteral("Отмена"), this);
        QObject::connect(cancel, &QPushButton::clicked, this, [this] { cancelled = true; });
        auto* box = new QVBoxLayout(this);
        box->addWidget(label);
        box->addWidget(bar);
        box->addWidget(cancel, 0, Qt::AlignRight);
        resize(320, 110);
        show();
    }
    QLabel* label;
    QProgressBar* bar;
    QPushButton* cancel;
    bool cancelled = false;
};

}  // namespace

bool Recs_ToPrepare(IDataBase* db, IfxIDList* ids)
{
    const int count = ids ? ids->get_Count() : 0;
    if (count == 0)
        return true;
    TBxProgress progress(QStringLiteral("Обработка х.о."), count);
    for (int i = 0; i < count; ++i) {
        QApplication::processEvents();
        if (progress.cancelled) {
            if (ReqDlg(QStringLiteral("Прервать обработку ?"), true))
                return false;
            progress.cancelled = false;
        }
        progress.label->setText(QStringLiteral("%1/%2").arg(i + 1).arg(count));
        progress.bar->setValue(i + 1);
        Rec_ToPrepare(db, ids->get_ID(i));
    }
    return true;
}

IPtr<IBxPoints> BxPoints()
{
    return DBSession()->GetDefaultDataBase()->GetIntf<IBxPoints>(true);
}
