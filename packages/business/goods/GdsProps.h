#pragma once
// Goods property values through the stored procedures, the value rows of GOODSGROUPS, the property data sets of the
// screens, and analytics properties copied from certificates. The entity forms are TfxGoodPr's (GdsServ.h). None of
// these starts a transaction.
#include "DB.h"
#include "DBIntf.h"
#include "pkg_business_global.h"

// GOOD_DEFINEPROPVALUE: the value of the ID or the name, made when missing; true when it was made.
PKG_BUSINESS_EXPORT bool DefinePropValue(IDataBase* db, int propID, const Variant& valueID, const QString& valueText,
                                         const Variant& valueTag, Variant& resultID, Variant& resultTag);
// Raises the database's error when the value is in use.
PKG_BUSINESS_EXPORT void Goods_CheckPropUsed(IDataBase* db, int valueID, int propID);
PKG_BUSINESS_EXPORT void GoodPropsForceDesc(IDataBase* db, int propID, const Variant& valueID);
PKG_BUSINESS_EXPORT void GoodGroupPropCtrl(IDataBase* db, TUpdateKind kind, int groupID, int propID, int nn,
                                           const Variant& valueID, const Variant& valueTag, bool valueChanged);
// The same for a goods item; its EDIT_TIME is then cleared.
PKG_BUSINESS_EXPORT void GoodPropCtrl(IDataBase* db, TUpdateKind kind, int goodID, int propID, int nn,
                                      const Variant& valueID, const Variant& valueTag, bool valueChanged);
PKG_BUSINESS_EXPORT void UpdateGoodsDsc(IDataBase* db, int goodID);

// Inserts, changes or deletes a value row of a property; an insert with an ID of 0 or less takes a new ID. Null
// after a delete, else the value's ID.
PKG_BUSINESS_EXPORT Variant Good_RunPropValueUpdateSQL(IDataBase* db, TUpdateKind kind, int propID,
                                                       const Variant& valueID, const QString& valueName);
// Writes the current row of a property data set in insert or edit state and posts it; Unassigned values are skipped.
PKG_BUSINESS_EXPORT void PostProp(TDataSet* dataSet, const QString& ownerColumn, int ownerID, int nn, int propID,
                                  const Variant& valueID, const Variant& valueName, const Variant& valueTag);
// Keeps the row of a system property in step with a value (a Null value removes it).
PKG_BUSINESS_EXPORT void PostSysProp(TDataSet* dataSet, const QString& ownerColumn, int ownerID, int propID,
                                     const Variant& value, const QString& valueColumn);
// Replaces the goods item's analytics properties listed in "GOOD.SYNC_CERT_PROPS_IDS" with the certificate's.
PKG_BUSINESS_EXPORT void Good_SyncPropsFromCert(IDataBase* db, int goodID, int certID);
