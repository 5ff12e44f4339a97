#pragma once
// The logon dialog ("Вход в систему"): the database, user name and password, remembered per user in the registry
// (the password encrypted with the user's own key), handed to the caller's connect procedure; a database or logon
// error keeps the dialog open for another try. The keyboard indicator shows the input language and Caps Lock.
#include "DBIntf.h"
#include "Exceptions.h"
#include "FxForms.h"
#include "SysDump.h"
#include "client_host_global.h"
#include "fxStdCtrls.h"

#include <functional>

class TfxKbdLayout;

// A refusal of the logon that keeps the logon dialog open (as database errors do).
class CLIENT_HOST_EXPORT ELogonError : public Exception {
public:
    using Exception::Exception;
    ~ELogonError() override;
};

// Connects to the database name with the description (CONNECTSTR, UID, PWD and the alias values); raises on failure.
using TLogonConnectProc = std::function<void(const QString& dbName, IDump* params, void* userData)>;

// The configured default administrator password.
CLIENT_HOST_EXPORT QString DefaultAdminPassword();

class CLIENT_HOST_EXPORT TfrLogon : public TFrame {
    Q_OBJECT
    Q_PROPERTY(TfxComboBox* cmbDataBaseNames MEMBER cmbDataBaseNames)
    Q_PROPERTY(TLabel* labConnectInfo MEMBER labConnectInfo)
    Q_PROPERTY(TLabel* imgLogon MEMBER imgLogon)
    Q_PROPERTY(TEdit* edtUID MEMBER edtUID)
    Q_PROPERTY(TEdit* edtPWD MEMBER edtPWD)
    Q_PROPERTY(TCheckBox* chkSavePWD MEMBER chkSavePWD)
public:
    explicit TfrLogon(QObject* AOwner = nullptr);

    TfxComboBox* cmbDataBaseNames = nullptr;
    TLabel* labConnectInfo = nullptr;
    TLabel* imgLogon = nullptr;
    TEdit* edtUID = nullptr;
    TEdit* edtPWD = nullptr;
    TCheckBox* chkSavePWD = nullptr;

    // The configuration (else the session's) and registry path (else the program's, with "\Logon").
    void Init(IDBConfig* config, const QString& regPath);
    QString DataBaseName() const;
    QString UserName() const { return edtUID->text().trimmed(); }
    QString Password() const { return edtPWD->text(); }
    IPtr<IDump> ConnectParams();
    void SaveChoice();
    // The user name is required; a failure is shown on its edit and ends with the silent abort.
    void CheckEdits();
    bool SavePwdAllowed() const { return savePwd_; }
    QString RegPath() const { return regPath_; }

private:
    void refreshInfo();
    IPtr<IDBConfig> config_;
    QString regPath_;
    bool savePwd_ = true;
    bool showPath_ = true;
};

class CLIENT_HOST_EXPORT TfmLogonDlg : public TfxForm {
    Q_OBJECT
    Q_PROPERTY(TfrLogon* Logon MEMBER Logon)
    Q_PROPERTY(TButton* btnOk MEMBER btnOk)
    Q_PROPERTY(TButton* btnCancel MEMBER btnCancel)
    Q_PROPERTY(TPanel* panLang MEMBER panLang)
    Q_PROPERTY(TPanel* panCaps MEMBER panCaps)
public:
    explicit TfmLogonDlg(QObject* AOwner = nullptr);

    TfrLogon* Logon = nullptr;
    TButton* btnOk = nullptr;
    TButton* btnCancel = nullptr;
    TPanel* panLang = nullptr;
    TPanel* panCaps = nullptr;
    TfxKbdLayout* KbdLayout = nullptr;
    TLogonConnectProc ConnectProc;
    void* UserData = nullptr;

    void RefreshIndicators();

protected:
    bool CloseQuery() override;
};

// True when the dialog closed with OK after a successful connect.
CLIENT_HOST_EXPORT bool ShowLogonDlg(const QString& title, const TLogonConnectProc& connectProc, void* userData,
                                     IDBConfig* config = nullptr, const QString& regPath = QString());

// The keyboard: the input language (from the input method) and Caps Lock (from XKB where the window system has it,
// else followed from the Caps Lock key). Every instance hears changes through OnChange.
class CLIENT_HOST_EXPORT TfxKbdLayout : public QObject {
    Q_OBJECT
public:
    explicit TfxKbdLayout(QObject* AOwner = nullptr);
    ~TfxKbdLayout() override;
    // The language identity of the layout (QLocale::Language).
    int Layout() const { return layout_; }
    bool CapsLock() const;
    // "?" when unknown.
    QString LangName() const;
    QString LangISO() const;
    TNotifyEvent OnChange;

    // Re-reads the layout and fires OnChange when it differs (the input method tells of a change).
    void LayoutChanged();
    // Every instance's OnChange (Caps Lock went down).
    static void NotifyAll();

private:
    int layout_ = 0;
};
