#pragma once
// Available quantities of goods: the stored procedure QGET_ACCQNT for one goods item, the breakdown of
// qget_detail_accqnt, and the SQL fragments that let a goods list show quantities per row.
#include "DBIntf.h"
#include "SysIntf.h"
#include "pkg_business_global.h"

class PKG_BUSINESS_EXPORT TfxQuantsServ {
public:
    TfxQuantsServ() = delete;

    // Every output of QGET_ACCQNT. With xQntMode <> 0, params may give DTLO, DTHI and the lists DocIDENs, Face_IDs,
    // Self_IDs (an ID list or a plain value).
    static void GetQnts(IDataBase* db, int goodID, int seriesID, int stockID, int aqFlags, IPtr<IDump>& result,
                        int xQntMode = 0, IDump* params = nullptr);
    // ACCQNT, QNT, QRCP, QRES rounded to 8 decimals.
    static void GetCmnQnts(IDataBase* db, int goodID, int seriesID, int stockID, int aqFlags, IPtr<IDump>& result);
    static double GetAccQnt(IDataBase* db, int goodID, int seriesID, int stockID, int aqFlags);
    static double GetAccQnt(IDataBase* db, int goodID, int seriesID, int stockID, int aqFlags, double& stkAccQnt,
                            Variant& cmnAccQnt, bool& cmnAccFlag);
    // The breakdown by reserve key, over an open query the returned object owns.
    static IPtr<IDataSet> GetDetailAccQnt(IDataBase* db, int goodID, int seriesID, int stockID, int aqFlags);

    // "RND8(QNT-QRES-QRESA+QRCP+QRCPA)" with the terms of the flag bits 1, 2, 4, 8.
    static QString QntMacro(const QString& alias, int flags);
    // A sub-select of the available quantity; the arguments are SQL expressions.
    static QString Good_AccQntMacro(const QString& good, const QString& stock, const QString& series,
                                    const QString& aqFlags);
    static QString Good_AccQntMacro(const QString& good, const QString& stock, const QString& series, int aqFlags);
    // A sub-select of on-hand less reserved at a date.
    static QString Good_AccQntMacro(const QString& good, const QString& stock, TDateTime date);
    static QString GetQntColName(const QString& alias, const QString& column);
    static QString Stock_AccQnt(const QString& alias);
    static QString Stock_XAccQnt(const QString& alias);
    // "left join qget_accqnt(...) alias on (1=1)" with the optional values of params written as SQL literals.
    static QString Stock_AccQntJoinMacro(const QString& good, const QString& series, const QString& stock,
                                         const QString& aqFlags, const QString& alias, int xQntMode = 0,
                                         IDump* params = nullptr);
};
