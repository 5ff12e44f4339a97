#pragma once
// The small forms of the session: the splash window, the password dialog and the logout dialog.
#include "FxForms.h"
#include "client_host_global.h"
#include "fxStdCtrls.h"

class TEdit;

// The splash: no caption bar, the application title and version, the picture named by the version value
// "LOGO.IMAGE" ("library;bitmap", the program itself when the library is empty), else the application icon.
class CLIENT_HOST_EXPORT TfmLogo : public TfxForm {
    Q_OBJECT
    Q_PROPERTY(TLabel* Image MEMBER Image)
public:
    explicit TfmLogo(QObject* AOwner = nullptr);
    TLabel* Image = nullptr;
    bool HasBitmap() const { return hasBitmap_; }

private:
    bool hasBitmap_ = false;
};

class CLIENT_HOST_EXPORT TfmPassword : public TfxForm {
    Q_OBJECT
    Q_PROPERTY(TEdit* edtPwd MEMBER edtPwd)
    Q_PROPERTY(TEdit* edtPwdCfrm MEMBER edtPwdCfrm)
    Q_PROPERTY(TButton* btnOk MEMBER btnOk)
    Q_PROPERTY(TButton* btnCancel MEMBER btnCancel)
public:
    explicit TfmPassword(QObject* AOwner = nullptr);
    TEdit* edtPwd = nullptr;
    TEdit* edtPwdCfrm = nullptr;
    TButton* btnOk = nullptr;
    TButton* btnCancel = nullptr;
    bool RefuseEmpty = false;
    bool CheckRules = false;

protected:
    bool CloseQuery() override;
};

// True when closed with OK; the typed password in password.
CLIENT_HOST_EXPORT bool AskPassword(const QString& caption, const QString& title, const QString& info, bool checkRules,
                                    bool refuseEmpty, bool confirm, QString& password);

class CLIENT_HOST_EXPORT TfmLogoutDlg : public TfxForm {
    Q_OBJECT
    Q_PROPERTY(TfxComboBox* cmbExit MEMBER cmbExit)
    Q_PROPERTY(TButton* btnOk MEMBER btnOk)
    Q_PROPERTY(TButton* btnCancel MEMBER btnCancel)
    Q_PROPERTY(TButton* btnDetails MEMBER btnDetails)
    Q_PROPERTY(TLabel* labBackupInfo MEMBER labBackupInfo)
    Q_PROPERTY(TLabel* labDefragInfo MEMBER labDefragInfo)
public:
    explicit TfmLogoutDlg(QObject* AOwner = nullptr);
    ~TfmLogoutDlg() override;
    TLabel* imgMsg = nullptr;
    TfxComboBox* cmbExit = nullptr;
    TLabel* imgBackup = nullptr;
    TLabel* imgDefrag = nullptr;
    TLabel* labBackup = nullptr;
    TLabel* labBackupInfo = nullptr;
    TLabel* labDefrag = nullptr;
    TLabel* labDefragInfo = nullptr;
    TButton* btnOk = nullptr;
    TButton* btnCancel = nullptr;
    TButton* btnDetails = nullptr;

    bool DetailsShown() const { return details_; }
    void SetDetailsShown(bool value);
    // The dates of the last backup and defragmentation (null: never); reading them failed: "?" in both labels.
    void SetMaintenanceDates(const Variant& backup, const Variant& defrag, bool failed);
    QString RegPath() const;

private:
    bool details_ = false;
};

// "сегодня", "вчера" or "N дн. назад" for a date relative to today.
CLIENT_HOST_EXPORT QString RelativeDayText(const QDate& date, const QDate& today);
// The maintenance tool: the developer path when set and present, else db_admin beside the program, else in the
// "Common" folder beside the program's folder.
CLIENT_HOST_EXPORT QString MaintenanceToolPath();
// The developer machine's path of the maintenance tool (empty on installations).
CLIENT_HOST_EXPORT extern QString MaintenanceToolDevPath;
// True after OK (the chosen action started); installed as the framework's logout procedure.
CLIENT_HOST_EXPORT bool ShowLogoutDlg();
CLIENT_HOST_EXPORT void LogoutUnit_Startup();
CLIENT_HOST_EXPORT void LogoutUnit_Shutdown();
