#include "DeskOptions.h"

#include "FormBuild_p.h"
#include "FxForms.h"
#include "LcLib.h"
#include "SysDump.h"
#include "fxExtCtrls.h"

namespace {

constexpr int kMinScaling = 50;
constexpr int kMaxScaling = 300;

struct TDeskOptionsUnit {
    TDeskOptionsUnit() { RegisterClass<TfrAppStyleOptions>(); }
};
const TDeskOptionsUnit deskOptionsUnit;

}  // namespace

TfrAppStyleOptions::TfrAppStyleOptions(QObject* AOwner) : TFrame(AOwner)
{
    SetComponentName(this, QStringLiteral("frAppStyleOptions"));
    auto* labFont = NewCtrl<TLabel>(this, QStringLiteral("labFont"), QRect(8, 12, 120, 16));
    labFont->setText(_("&Шрифт:"));
    cmbFont = NewCtrl<TfxFontComboBox>(this, QStringLiteral("cmbFont"), QRect(136, 8, 220, 22));
    labFont->SetFocusControl(cmbFont);
    auto* labScaling = NewCtrl<TLabel>(this, QStringLiteral("labScaling"), QRect(8, 42, 120, 16));
    labScaling->setText(_("&Масштаб, %:"));
    edtScaling = NewCtrl<TEdit>(this, QStringLiteral("edtScaling"), QRect(136, 38, 60, 22));
    labScaling->SetFocusControl(edtScaling);
    chkShortCuts = NewCtrl<TCheckBox>(this, QStringLiteral("chkShortCuts"), QRect(136, 68, 260, 20));
    chkShortCuts->setText(_("Клавиши главного меню"));
    resize(400, 100);
    ReadStyle();
}

HRESULT TfrAppStyleOptions::QueryInterface(const GUID& iid, void** obj)
{
    if (!obj)
        return E_POINTER;
    if (iid == IUnknown::IID || iid == IfxViewNotify::IID) {
        *obj = static_cast<IfxViewNotify*>(this);
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

void TfrAppStyleOptions::ReadStyle()
{
    if (!AppStyle)
        return;
    cmbFont->SetFontName(AppStyle->FontName);
    edtScaling->setText(QString::number(AppStyle->Scaling));
    chkShortCuts->setChecked(AppStyle->MainMenuShortCuts);
}

int TfrAppStyleOptions::Scaling() const
{
    bool ok = false;
    const int value = edtScaling->text().trimmed().toInt(&ok);
    return ok && value >= kMinScaling && value <= kMaxScaling ? value : 0;
}

void TfrAppStyleOptions::Notify(int kind, IfxViewInstance*, IDump* params)
{
    switch (kind) {
    case vnOpen:
        ReadStyle();
        break;
    case 102:
        if (Scaling() == 0) {
            IPtr<IfxErrList> list;
            if (params && Dump_GetIntf(params, QStringLiteral("__errlist__"), list, false))
                list->AddMsg(2, _("Масштаб задается целым числом от 50 до 300"), ELCtrl(edtScaling).get());
        }
        break;
    case 103:
        if (AppStyle && Scaling() > 0) {
            AppStyle->setMainMenuShortCuts(chkShortCuts->isChecked());
            AppStyle->Update(cmbFont->FontName().trimmed().isEmpty() ? AppStyle->FontName : cmbFont->FontName(),
                             Scaling(), AppStyle->get_BorderStyle());
        }
        break;
    default:
        break;
    }
}
