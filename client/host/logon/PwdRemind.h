#pragma once
// The reminder that the password must or should be changed, and the check that the workstation's clock agrees with
// the database server's.
#include "DBIntf.h"
#include "FxForms.h"
#include "client_host_global.h"

class CLIENT_HOST_EXPORT TfmPasswordRemind : public TfxForm {
    Q_OBJECT
    Q_PROPERTY(TLabel* panelInfo MEMBER panelInfo)
    Q_PROPERTY(TButton* btnOk MEMBER btnOk)
    Q_PROPERTY(TButton* btnContinue MEMBER btnContinue)
    Q_PROPERTY(TButton* btnCancel MEMBER btnCancel)
public:
    explicit TfmPasswordRemind(QObject* AOwner = nullptr);
    TLabel* panelInfo = nullptr;
    TButton* btnOk = nullptr;
    TButton* btnContinue = nullptr;
    TButton* btnCancel = nullptr;
    int Choice = 0;
};

// True when closed with "Изменить" (choice 1) or "Продолжить без изменения" (2); 3 for "Отмена", 0 otherwise.
CLIENT_HOST_EXPORT bool ShowPasswordRemind(const QString& caption, const QString& title, const QString& info,
                                           bool allowContinue, int& choice);

// Whether the clocks agree: the same day with tolerance <= 0, else at most tolerance whole minutes apart.
CLIENT_HOST_EXPORT bool ClocksAgree(const QDateTime& server, const QDateTime& station, int tolerance);
// True when the clocks agree or were made to agree (see the routine for ask, adjust and abort).
CLIENT_HOST_EXPORT bool CheckServerTime(IDataBase* db, int tolerance, bool ask, bool adjust, bool abort);
