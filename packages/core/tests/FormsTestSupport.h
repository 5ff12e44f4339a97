#pragma once
// Form classes for the form-unit tests.
#include "FxForms.h"

#include <QMap>

class TTestFxForm : public TfxForm {
    Q_OBJECT
    Q_PROPERTY(TButton* btnOk MEMBER btnOk)
    Q_PROPERTY(TButton* btnCancel MEMBER btnCancel)
public:
    explicit TTestFxForm(QObject* AOwner = nullptr) : TfxForm(AOwner) {}
    TButton* btnOk = nullptr;
    TButton* btnCancel = nullptr;
    int StyleMessages = 0;

protected:
    void WMAppStyleChanged() override
    {
        ++StyleMessages;
        TfxForm::WMAppStyleChanged();
    }
};

// A control that knows its preferred size: it answers the fit-size message with its growth.
class TFitControl : public TCustomControl {
    Q_OBJECT
public:
    explicit TFitControl(QObject* AOwner, int dx, int dy) : TCustomControl(AOwner), dx_(dx), dy_(dy) {}
    int Asked = 0;

protected:
    bool event(QEvent* e) override
    {
        if (int(e->type()) == CM_FITSIZE) {
            ++Asked;
            auto* m = static_cast<TMessageEvent*>(e);
            if (dx_ || dy_) {
                auto* pair = reinterpret_cast<TFitSizePair*>(m->LParam);
                pair->DX = dx_;
                pair->DY = dy_;
                m->Result = 1;
            }
            return true;
        }
        return TCustomControl::event(e);
    }

private:
    int dx_, dy_;
};
