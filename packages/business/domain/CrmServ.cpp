#include "CrmServ.h"

#include "DateTime.h"

namespace {

constexpr TColor clOverdue = TColor(0x0000FF);
constexpr TColor clAhead = TColor(0x008000);

}  // namespace

TColor GetApptColor(TDataSet* dataSet)
{
    TField* actived = dataSet->FindField(QStringLiteral("ACTIVED"));
    if (actived && !actived->IsNull() && actived->AsInteger() == 0)
        return clBtnFace;
    TField* planned = dataSet->FindField(QStringLiteral("PLANNED"));
    if (!planned || planned->IsNull() || planned->AsInteger() != 1)
        return clWindowText;
    TField* begin = dataSet->FindField(QStringLiteral("DT_BEGIN"));
    const bool passed = begin && !begin->IsNull() && begin->AsDateTime() < Now();
    return passed ? clOverdue : clAhead;
}

QString Crm_Contact_State_Str(int state)
{
    switch (state) {
    case 0: return QStringLiteral("не требует рассмотрения");
    case 1: return QStringLiteral("не выполнен");
    case 2: return QStringLiteral("частично выполнен");
    case 3: return QStringLiteral("выполнен полностью");
    default: return QString();
    }
}
