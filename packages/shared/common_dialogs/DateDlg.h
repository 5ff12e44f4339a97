#pragma once
// The date choice: a calendar with OK and "Отмена".
#include "Calendarf.h"
#include "DateTime.h"
#include "FxForms.h"

class TfmDateDlg : public TfxForm {
    Q_OBJECT
public:
    explicit TfmDateDlg(QObject* AOwner = nullptr);
    TfrCalendar* frCalendar;
    TButton* btnOk;
    TButton* btnCancel;
};

// True when the user pressed OK; date then holds the chosen day. An empty caption shows the default one.
bool ExecDateDlg(const QString& caption, TDateTime& date);
