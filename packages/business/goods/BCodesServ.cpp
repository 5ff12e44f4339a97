#include "BCodesServ.h"

#include "DataObjs.h"
#include "SysClasses.h"
#include "SysDump.h"

QString TfxBCPrefixPr::ValidateMask(const QString& prefix, const QString& mask, int codeLength, bool withQuantity)
{
    QString result = mask;
    if (!result.contains(u'#'))
        result += u'#';
    const int rest = codeLength - int(prefix.length());
    if (rest < 0)
        return prefix.left(codeLength);
    if (result.length() < rest) {
        if (withQuantity && !result.contains(u'X')) {
            const int quantityDigits = std::min(rest - int(result.length()) - 1, 5);
            if (quantityDigits > 0)
                result.prepend(QString(quantityDigits, u'X'));
        }
        if (result.length() < rest)
            result.prepend(QString(rest - result.length(), u'0'));
    } else if (result.length() > rest) {
        result = result.right(rest);
    }
    return prefix + result;
}

bool TfxBarCodePr::CheckEAN13(const QString& code, QString& corrected)
{
    QString d = code.left(13);
    if (d.length() < 13)
        d += QString(13 - d.length(), u'0');
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        if (d[i] < u'0' || d[i] > u'9')
            d[i] = u'0';
        const int digit = d[i].unicode() - u'0';
        // Positions 2, 4, ... 12 (1-based) weigh three.
        sum += (i % 2 == 1) ? 3 * digit : digit;
    }
    d[12] = QChar(u'0' + (10 - sum % 10) % 10);
    corrected = d;
    return code == d;
}

QString TfxBarCodePr::EnumCheck(const QString& list)
{
    QString result;
    for (const QString& piece : list.split(u';', Qt::SkipEmptyParts)) {
        QString rest = piece;
        rest.remove(u'0');
        if (rest.trimmed().isEmpty())
            continue;
        result += piece + u';';
    }
    result.chop(1);
    return result;
}

QString TfxBarCodePr::GenBarCode(IfxEntityWorkSet* workSet, IDump* params)
{
    IPtr<IDump> bag = params ? IPtr<IDump>(params) : GetDumpIntf();
    bag->set_ByName(QStringLiteral("def$bc_auto"), Variant(true));
    IPtr<IDataBase> db = workSet->get_DB();
    ExecDataHandler(db.get(), QStringLiteral("GOOD.GENBCODE"), bag.get());
    return VarToStr(bag->get_ByName(QStringLiteral("BARCODE")));
}

QString TfxBarCodePr::GenerateCode(IDataBase*, int)
{
    return QString();
}
