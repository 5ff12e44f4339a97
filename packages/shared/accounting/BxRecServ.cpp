#include "BxRecServ.h"

#include "AppServ.h"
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
