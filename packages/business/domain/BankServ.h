#pragma once
// Texts of bank details and whether a counterparty's bank details are used by documents.
#include "DBIntf.h"
#include "pkg_business_global.h"

struct IBank;
struct IBankAccount;

// Whether a document uses the bank details as those of the counterparty (as own firm, counterparty or consignee).
PKG_BUSINESS_EXPORT bool BankInfo_Used(IDataBase* db, int face_ID, int bankInfo_ID);
// The counterparty's attached bank details first by name; 0 when there are none.
PKG_BUSINESS_EXPORT int Face_DefBank_ID(IDataBase* db, int face_ID);
// "name г.city код/БИК code", the city and code parts only when not empty.
PKG_BUSINESS_EXPORT QString Bank_InfoStr(const QString& name, const QString& city, const QString& code);
PKG_BUSINESS_EXPORT QString Bank_InfoStr_N(const QString& name, const QString& city, const QString& code);
PKG_BUSINESS_EXPORT QString Bank_InfoStr(IBank* bank);
PKG_BUSINESS_EXPORT QString Bank_InfoStr_N(IBank* bank);
// "р/с PC bank-text к/с KC BankAdd" from the fields PC, Bank, City, BIK, KC, BankAdd of the current record.
PKG_BUSINESS_EXPORT QString BankInfoToStr(TDataSet* dataSet);
PKG_BUSINESS_EXPORT QString BankAccount_InfoStr(IBankAccount* account);
