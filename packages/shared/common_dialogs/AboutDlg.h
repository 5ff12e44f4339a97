#pragma once
// The about box: the program's title and version.
#include "FxForms.h"

class TLabel;

class TfmAboutDlg : public TfxForm {
    Q_OBJECT
public:
    explicit TfmAboutDlg(QObject* AOwner = nullptr);
    TLabel* labTitle;
    TLabel* labVersion;
    TButton* btnOk;
};

void ExecAboutDlg();
