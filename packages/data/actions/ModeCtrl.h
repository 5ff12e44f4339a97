#pragma once
// Modes of a journal: the same query shown through several named SQL texts. The mode control switches its query from
// one mode's SQL to another's (closing, replacing the SQL, reopening and coming back to the row that was current),
// offers the modes as radio items of a menu, and drives a dependent mode control whose admissible modes follow the
// current mode of this one.
#include "DB.h"
#include "FormResource.h"
#include "Menus.h"
#include "ObjServ.h"
#include "pkg_data_global.h"

#include <QPointer>

#include <memory>
#include <vector>

class TModeControl;

class PKG_DATA_EXPORT EModeControl : public Exception {
public:
    using Exception::Exception;
    ~EModeControl() override;
};

// One mode. It joins its control's list when made and leaves it when destroyed.
class PKG_DATA_EXPORT TMode {
public:
    explicit TMode(TModeControl* control);
    ~TMode();
    TMode(const TMode&) = delete;
    TMode& operator=(const TMode&) = delete;

    TModeControl* Control() const { return control_; }
    int ID = 0;
    QString Caption;
    int Tag = 0;
    int ItemMode_ID = 0;
    Variant SavedKey;

    QString SQLName() const { return sqlName_; }
    // A new name for a mode that has SQL: the text moves to a note of the new name, or is copied when another mode
    // still uses the old one.
    void SetSQLName(const QString& value);
    // The note named SQLName (made when absent); "Name SQL is empty" without a name.
    QString SQL() const;
    void SetSQL(const QString& text);

    QString ItemModes() const { return itemModes_; }
    void SetItemModes(const QString& value);
    TMode* GetItem(int index) const { return items_.at(size_t(index)); }
    int GetItemCount() const { return int(items_.size()); }
    bool FindItem(int id, TMode*& mode) const;
    // Stores the identifier only when one of the items has it.
    bool SetItemMode_ID(int id);
    // The dependent control's modes named by ItemModes.
    void UpdateItems();

private:
    friend class TModeControl;
    TModeControl* control_;
    QString sqlName_;
    QString itemModes_;
    std::vector<TMode*> items_;
};

// (Sender, Mode)
FX_EVENT(TModeControlEvent, QObject*, TMode*)

// A menu item of one mode.
class PKG_DATA_EXPORT TModeMenuItem : public TMenuItem {
    Q_OBJECT
public:
    explicit TModeMenuItem(QObject* AOwner = nullptr) : TMenuItem(AOwner) {}
    int ModeID = 0;
};

class PKG_DATA_EXPORT TModeControl : public QObject, public TComponentHooks, public TDefinedProperties {
    Q_OBJECT
    Q_PROPERTY(QStringList SQL READ SQLLines WRITE SetSQLLines)
    Q_PROPERTY(TDataSet* Query READ Query WRITE SetQuery)
    Q_PROPERTY(int Mode_ID READ Mode_ID WRITE SetMode_ID)
    Q_PROPERTY(TMenuItem* MenuItem READ MenuItem WRITE SetMenuItem)
    Q_PROPERTY(TModeControl* ItemMode READ ItemMode WRITE SetItemMode)
    Q_PROPERTY(bool KeyPosRestore MEMBER KeyPosRestore)
    Q_PROPERTY(TModeControlEvent OnPrepareOpen MEMBER OnPrepareOpen)
    Q_PROPERTY(TModeControlEvent OnMenuItemClick MEMBER OnMenuItemClick)
    Q_PROPERTY(TNotifyEvent OnBeforeOpen MEMBER OnBeforeOpen)
    Q_PROPERTY(TNotifyEvent OnAfterOpen MEMBER OnAfterOpen)
    Q_PROPERTY(TNotifyEvent OnBeforeClose MEMBER OnBeforeClose)
public:
    explicit TModeControl(QObject* AOwner = nullptr);
    ~TModeControl() override;

    TNoteList& SQL() { return sql_; }
    QStringList SQLLines() const;
    void SetSQLLines(const QStringList& lines);
    TDataSet* Query() const { return query_; }
    void SetQuery(TDataSet* value) { query_ = value; }
    int Mode_ID() const { return modeID_; }
    void SetMode_ID(int id);
    TMenuItem* MenuItem() const { return menuItem_; }
    void SetMenuItem(TMenuItem* value);
    TModeControl* ItemMode() const { return itemMode_; }
    void SetItemMode(TModeControl* value);
    TModeControl* Master() const { return master_; }
    bool KeyPosRestore = false;
    TModeControlEvent OnPrepareOpen, OnMenuItemClick;
    TNotifyEvent OnBeforeOpen, OnAfterOpen, OnBeforeClose;

    bool Active() const { return active_; }
    void SetActive(bool on);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    // A non-empty key becomes the mode's row to come back to.
    void SetMode(int id, const Variant& key);
    bool FindMode(int id, TMode*& mode) const;
    TMode* ModeByID(int id) const;
    TMode* GetCurMode() const { return ModeByID(modeID_); }
    TMode* GetMode(int index) const { return modes_.at(size_t(index)); }
    int GetModeCount() const { return int(modes_.size()); }
    TMode* AddMode(int id, const QString& caption, const QString& sqlName, const QString& sql = QString());
    void Clear();
    void UpdateItems();
    void DisableControls();
    void EnableControls(bool deep);
    void UpdateMenuItem();
    void MenuItemClick(QObject* sender);

    void Loaded() override;
    void DefineProperties(TFiler& filer) override;

protected:
    virtual void DoPrepareOpen(TMode* mode);
    virtual void DoBeforeOpen();
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    void InternalOpen(int id);
    void InternalClose();

private:
    friend class TMode;
    TResValue writeModes() const;
    TResValue writeItems() const;
    void readModes(const TResValue& value);
    void readItems(const TResValue& value);
    bool closeMode(TMode*& mode) const;

    TNoteList sql_;
    QPointer<TDataSet> query_;
    int modeID_ = -1;
    QPointer<TMenuItem> menuItem_;
    QPointer<TModeControl> itemMode_;
    QPointer<TModeControl> master_;
    std::vector<TMode*> modes_;
    bool active_ = false;
    int disabled_ = 0;
};
