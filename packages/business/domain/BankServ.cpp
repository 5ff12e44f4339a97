#include "BankServ.h"

#include "BankConst.h"
#include "BankIntf.h"
#include "SQLParams.h"
#include "SysIntf.h"

namespace {

void AddPart(QString& text, const QString& part)
{
    if (part.isEmpty())
        return;
    if (!text.isEmpty())
        text += u' ';
    text += part;
}

QString FieldText(TDataSet* dataSet, const char* name)
{
    TField* field = dataSet->FindField(QString::fromLatin1(name));
    return field ? field->DisplayText() : QString();
}

}  // namespace

bool BankInfo_Used(IDataBase* db, int face_ID, int bankInfo_ID)
{
    const Variant found = RunSQL(db,
                                 QStringLiteral("SELECT ID FROM DOCS WHERE (SELF_ID = :FACE_ID AND SELFBANK_ID = :ID) OR"
                                                "(FACE_ID = :FACE_ID AND FACEBANK_ID = :ID) OR"
                                                "(FRCV_ID = :FACE_ID AND FRCVBANK_ID = :ID)"),
                                 PutParam(QStringLiteral("FACE_ID"), face_ID, PutParam(QStringLiteral("ID"), bankInfo_ID)));
    return !found.IsEmpty();
}

int Face_DefBank_ID(IDataBase* db, int face_ID)
{
    const Variant id = RunSQL(db,
                              QStringLiteral("SELECT B.ID FROM FACESBANKINFOATTACH A LEFT JOIN BANKINFO B ON (B.ID = A.BI_ID)"
                                             "WHERE A.FACE_ID = :FACE_ID ORDER BY B.NAME"),
                              PutParam(QStringLiteral("FACE_ID"), face_ID));
    return id.IsEmptyOrNull() ? 0 : id.ToInt();
}

QString Bank_InfoStr(const QString& name, const QString& city, const QString& code)
{
    QString text = name;
    if (!city.isEmpty())
        AddPart(text, SBankPfxCity + city);
    if (!code.isEmpty())
        AddPart(text, SBankPfxCode + code);
    return text;
}

QString Bank_InfoStr_N(const QString& name, const QString& city, const QString& code)
{
    return Bank_InfoStr(name, city, code);
}

QString Bank_InfoStr(IBank* bank)
{
    QString city;
    IPtr<IDump> address;
    if (bank->GetAddressData(address) && address && address->IndexOf(QStringLiteral("City")) >= 0)
        city = VarToStr(address->get_ByName(QStringLiteral("City")));
    return Bank_InfoStr(bank->get_Name(), city, bank->get_Code());
}

QString Bank_InfoStr_N(IBank* bank)
{
    return Bank_InfoStr(bank);
}

QString BankInfoToStr(TDataSet* dataSet)
{
    QString text;
    const QString account = FieldText(dataSet, "PC");
    if (!account.isEmpty())
        AddPart(text, SBankPfxAccount + account);
    AddPart(text, Bank_InfoStr(FieldText(dataSet, "Bank"), FieldText(dataSet, "City"), FieldText(dataSet, "BIK")));
    const QString corr = FieldText(dataSet, "KC");
    if (!corr.isEmpty())
        AddPart(text, SBankPfxCorrAccount + corr);
    AddPart(text, FieldText(dataSet, "BankAdd"));
    return text;
}

QString BankAccount_InfoStr(IBankAccount* account)
{
    QString text;
    const QString number = account->get_Number();
    if (!number.isEmpty())
        AddPart(text, SBankPfxAccount + number);
    IPtr<IBank> bank;
    if (account->GetBank(bank) && bank)
        AddPart(text, Bank_InfoStr(bank.get()));
    const QString corr = account->get_CorrAccount();
    if (!corr.isEmpty())
        AddPart(text, SBankPfxCorrAccount + corr);
    AddPart(text, account->get_AddInfo());
    return text;
}
