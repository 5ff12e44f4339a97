#pragma once
// The page of the desk's settings dialog: the application style (font, scaling, main-menu short-cuts). It checks its
// values when the dialog asks (an error in the dialog's error list) and applies them when the dialog stores its data.
#include "Controls.h"
#include "ViewIntf.h"
#include "client_host_global.h"

class TfxFontComboBox;

class CLIENT_HOST_EXPORT TfrAppStyleOptions : public TFrame, public IfxViewNotify {
    Q_OBJECT
public:
    explicit TfrAppStyleOptions(QObject* AOwner = nullptr);

    // A component freed by its owner or its view: no reference count.
    HRESULT QueryInterface(const GUID& iid, void** obj) override;
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }
    // 3 reads the application style; 102 checks the scaling; 103 applies the values.
    void Notify(int kind, IfxViewInstance* view, IDump* params) override;

    TfxFontComboBox* cmbFont = nullptr;
    TEdit* edtScaling = nullptr;
    TCheckBox* chkShortCuts = nullptr;

    // The scaling typed, or 0 when it is not a whole number from 50 to 300.
    int Scaling() const;
    void ReadStyle();
};
