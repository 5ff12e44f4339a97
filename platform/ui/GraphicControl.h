#pragma once
// A control that only paints: it takes no focus and holds no other controls.
#include "Controls.h"

class UI_EXPORT TGraphicControl : public TCustomControl {
    Q_OBJECT
public:
    explicit TGraphicControl(QObject* AOwner = nullptr) : TCustomControl(AOwner) { setFocusPolicy(Qt::NoFocus); }
};
