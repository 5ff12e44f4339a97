#pragma once
// Around the chart of accounts: checks that plans and accounts exist, the attachment of organisations to plans, the
// texts of balance modes and unit kinds, the part-of-balance column and the icons of accounts trees.
#include "AcntsIntf.h"
#include "DBIntf.h"
#include "pkg_accounting_global.h"

class TDataSet;

PKG_ACCOUNTING_EXPORT QString GetTypeStrBxUnit(int kind);
// Stops with the matching error when no plan exists, no organisation or this one is attached to none.
PKG_ACCOUNTING_EXPORT void SelfPlanAttach_Check(IDataBase* db, int self_ID);
PKG_ACCOUNTING_EXPORT bool BaseAcnt_Exist(IDataBase* db, int id);
PKG_ACCOUNTING_EXPORT bool Acnt_Exist(IDataBase* db, int id);
PKG_ACCOUNTING_EXPORT bool Acnt_Exist(IDataBase* db, int plan_ID, const QString& name);
PKG_ACCOUNTING_EXPORT bool Acnt_Exist(IDataBase* db, const QString& code, int parent_ID);
PKG_ACCOUNTING_EXPORT bool Plan_Exist(IDataBase* db, int id);
// By display name, ignoring case.
PKG_ACCOUNTING_EXPORT bool Plan_Exist(IDataBase* db, const QString& name);
PKG_ACCOUNTING_EXPORT bool Acnt_HasChild(IDataBase* db, int parent_ID, int id);
PKG_ACCOUNTING_EXPORT QString Acnt_LoadModeToStr(int mode);
// PARTOFBALANCE of the current row (for the calculated-fields event): empty for off-balance accounts, else the
// balance-mode text of LOADMODE; nothing without both fields.
PKG_ACCOUNTING_EXPORT void Acnt_CalcPartOfBalance(TDataSet* dataSet);
// 3 for a plan; else 0 without children, 2 expanded, 1 collapsed.
PKG_ACCOUNTING_EXPORT int Acnts_GetImageIndex(int type_ID, bool hasChildren, bool expanded);

// The session's cached data set of all accounts ("bxacnts"), and dropping it so that the next request reloads it.
PKG_ACCOUNTING_EXPORT TDataSet* Acnts_GetDS();
PKG_ACCOUNTING_EXPORT void Acnts_ResetDS();
// The account selection ("ACNT.SELECT") and search ("ACNT.SEARCH") of the data object; true and the chosen ID, or
// false and -1.
PKG_ACCOUNTING_EXPORT bool Acnt_Select(IDataBase* db, int id, int parent_ID, int balancedMode, int rootType_ID,
                                       int disParent_ID, bool supportVisible, int& result_ID);
// The same, then the chosen row as an object: a chart object for a plan, an account object otherwise.
PKG_ACCOUNTING_EXPORT bool Acnt_Select(IDataBase* db, int id, int parent_ID, int balancedMode, int rootType_ID,
                                       int disParent_ID, bool supportVisible, IPtr<IBaseAcnt>& acnt);
PKG_ACCOUNTING_EXPORT bool Acnt_Search(IDataBase* db, int plan_ID, int offBalanced, bool alwaysShowAcntsRef,
                                       const QString& scanStr, int disParent_ID, int& result_ID);
