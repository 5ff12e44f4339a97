#include "AboutDlg.h"

#include "CommonDlgs_p.h"
#include "LcLib.h"

#include <QApplication>
#include <QFontInfo>

TfmAboutDlg::TfmAboutDlg(QObject* AOwner) : TfxForm(AOwner)
{
    SetComponentName(this, QStringLiteral("fmAboutDlg"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    const QString title =
        QApplication::applicationDisplayName().isEmpty() ? QApplication::applicationName() : QApplication::applicationDisplayName();
    SetCaption(_("О программе"));
    labTitle = NewCtrl<TLabel>(this, QStringLiteral("labTitle"), QRect(16, 16, 288, 24));
    QFont f = labTitle->font();
    f.setBold(true);
    f.setPixelSize(QFontInfo(f).pixelSize() + 3);
    labTitle->setFont(f);
    labTitle->setText(title);
    labVersion = NewCtrl<TLabel>(this, QStringLiteral("labVersion"), QRect(16, 46, 288, 20));
    labVersion->setText(_("Версия %1").arg(QApplication::applicationVersion()));
    btnOk = NewButton(this, QStringLiteral("btnOk"), QStringLiteral("OK"), QRect(120, 80, 80, 25), mrOk);
    btnOk->SetDefault(true);
    btnOk->Cancel = true;
    SetClientWidth(320);
    SetClientHeight(115);
    InitForm();
}

void ExecAboutDlg()
{
    std::unique_ptr<TfmAboutDlg> dlg(new TfmAboutDlg(qApp));
    dlg->ShowModal();
}
