#pragma once
// The currency table in memory: one TCrcInfo per row of CURRENCYREFERENCE, sorted by name, with the formatting of
// amounts in each currency and the current currency of the process. DefaultCrcParams is the table every routine of
// CrcServ works on; a form may keep a table of its own for another connection.
#include "ComponentModel.h"
#include "SysNum.h"
#include "pkg_business_global.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The window message a change of the current currency sends to the forms: wParam 0, lParam the TCrcParams.
inline constexpr int CM_CURRENCYCHANGED = 1125;

inline const QString SCrcIDNotFound = QStringLiteral("ID валюты не найден");
inline const QString SCrcIndexError = QStringLiteral("Индекс валюты !");
inline const QString SCrcCodeNotFound = QStringLiteral("Валюта с кодом \"%s\" не нейдена");

struct TCrcInfo {
    int ID = 0;
    int NumCODE = 0;
    QString TxtCODE;
    QString CBRCODE;
    QString NAME;
    int DECIMALS = 0;
    int DECIMRND = 0;
    int FORMAT = 0;
    QString SYMBOL;
    QString SYMBINTNAME;
    QString SYMBFRCNAME;
    QString FORMULA;
    int FLAGS = 0;
};

// What a currency combo box attached to a table offers it: whether it follows the table's current currency, and
// taking that currency.
class PKG_BUSINESS_EXPORT TCrcParamsLink {
public:
    virtual ~TCrcParamsLink();
    virtual bool AllowSync() const = 0;
    virtual void SyncCurrency(int crcID) = 0;
};

class PKG_BUSINESS_EXPORT TCrcParams : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(bool ModifySystemInfo MEMBER ModifySystemInfo)
    Q_PROPERTY(bool SendChangedMessage MEMBER SendChangedMessage)
    Q_PROPERTY(QString DataBaseName READ DataBaseName WRITE SetDataBaseName)
    Q_PROPERTY(QStringList SQL READ SQL WRITE SetSQL)
    Q_PROPERTY(int CurCurrency READ CurCurrency WRITE SetCurCurrency)
public:
    explicit TCrcParams(QObject* owner = nullptr);
    ~TCrcParams() override;

    bool ModifySystemInfo = true;
    bool SendChangedMessage = true;

    QString DataBaseName() const { return dataBaseName_; }
    void SetDataBaseName(const QString& name);
    QStringList SQL() const { return sql_; }
    void SetSQL(const QStringList& sql);
    int CurCurrency() const { return curCurrency_; }
    void SetCurCurrency(int id);

    // Reads the table again; the query is let go on every path.
    void Reload();
    void ClearInfo();
    int Count() const { return int(list_.size()); }

    // Positions in the list (sorted by NAME); -1 when absent.
    int Find(int id) const;
    int FindByCODE(const QString& code) const;  // case ignored
    int FindName(const QString& name) const;
    // "ID валюты не найден" for an unknown ID; "Индекс валюты !" for a position out of the list.
    const TCrcInfo& CrcInfo(int id) const;
    const TCrcInfo& CrcInfoAt(int index) const;
    QString CrcName(int id) const;
    // The amount with the currency's symbol and decimals, rounded to DECIMRND when useRnd (not at all otherwise).
    QString CrcAsStr(int id, Extended value, bool useRnd) const;
    QString CrcAsStr(int id, Extended value, int digits, bool approx) const;

    // Makes the current currency the process's one (when ModifySystemInfo); false when it is not in the table.
    bool SetupSystemParams();
    int GetCurIndex() const;
    void SetCurIndex(int index);  // a position outside the list is ignored

    // Combo boxes that show this table; not owned.
    void AttachLink(TCrcParamsLink* link);
    void DetachLink(TCrcParamsLink* link);

    void Loaded() override;

private:
    std::vector<std::unique_ptr<TCrcInfo>> list_;
    std::vector<TCrcParamsLink*> links_;
    QString dataBaseName_ = QStringLiteral("NQ");
    QStringList sql_;
    int curCurrency_ = 0;
};

// The process's currency table: made on first call from the session's default database, with the national currency
// current. A failure frees the half-made table and passes on; the next call tries again.
PKG_BUSINESS_EXPORT TCrcParams* DefaultCrcParams();
// Frees the default table (the next call reads it again).
PKG_BUSINESS_EXPORT void DefaultCrcParams_Reset();
