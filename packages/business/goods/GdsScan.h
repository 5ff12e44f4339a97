#pragma once
// Finding a goods item by a typed or scanned text through the data object "GOOD" and its action "SCAN" (the handler
// belongs to the client programs), the search flags of the goods columns, and the recording of searches in GOODSSTAT.
#include "DBIntf.h"
#include "SysIntf.h"
#include "pkg_business_global.h"

// "FLAGS" bits of the scan bag.
constexpr int GoodScanFlagCheck = 0x100;
constexpr int GoodScanFlagStat = 0x400;

// Runs "SCAN" on a copy of the bag and copies the result back; true when it succeeded with an "ID" above 0. An error
// of the handler leaves the bag as it was.
PKG_BUSINESS_EXPORT bool GoodScan(IDataBase* db, IDump* params);
PKG_BUSINESS_EXPORT bool GoodScan(IDataBase* db, IDump* params, int& goodID, int& seriesID);
// A check request: false only when the handler fails and leaves a non-zero "ID".
PKG_BUSINESS_EXPORT bool GoodScanCheck(IDataBase* db, IDump* params);
// 1 "NAME", 2 "CODE", 3 "BARCODE".
PKG_BUSINESS_EXPORT QString ScanFieldName(int mode);
// The search flag word of a goods column (bits: 1 leading "*", 2 trailing "*", 4 ignore case, 8 unified).
PKG_BUSINESS_EXPORT int GOOD_DefSrchMode(IDataBase* db, const QString& column);
// Whether and how a search is recorded: type 3 barcode, 2 code, 1 name, -1 not recorded (text empty).
PKG_BUSINESS_EXPORT void Good_StatParams(IDataBase* db, IDump* params, int& statType, QString& statText);
PKG_BUSINESS_EXPORT void Good_StatParams(IDataBase* db, const QString& name, const QString& code,
                                         const QString& barcode, int& statType, QString& statText);
PKG_BUSINESS_EXPORT void Good_StatLog(IDataBase* db, const QString& text, int goodID, bool inStock, int statType);
