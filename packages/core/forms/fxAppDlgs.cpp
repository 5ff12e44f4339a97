#include "fxAppDlgs.h"

#include "AppServ.h"
#include "Exceptions.h"
#include "Forms.h"
#include "FxLayouts.h"
#include "LcLib.h"
#include "fxExtCtrls.h"

#include <QButtonGroup>
#include <QRegularExpression>

TfxMsgForm::TfxMsgForm(QObject* AOwner) : TfxForm(AOwner)
{
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    setLayoutDirection(QGuiApplication::layoutDirection());
    grid_ = new TfxLayoutGrid(this);
    grid_->setObjectName(QStringLiteral("Layout"));
    grid_->SetBorderWidth(8);
    SetControlAlign(grid_, alClient);
    grid_->BeginUpdate();
    TfxLayoutPanel* message = grid_->Panels()->Add();
    msgPanel_ = new TfxMsgPanel(this);
    msgPanel_->setParent(grid_);
    msgPanel_->SetBorderWidth(4);
    msgPanel_->resize(460, msgPanel_->height());
    msgPanel_->SetImageID(iidAppIcon);
    message->SetControl(msgPanel_);
    message->SetAutoWidth(true);
    options_ = grid_->Panels()->Add();
    options_->SetBlockMode(xbmRows);
    options_->SetGrouping(true);
    buttons_ = grid_->Panels()->Add();
    buttons_->SetBlockMode(xbmCols);
    buttons_->SetGrouping(false);
    grid_->EndUpdate();
}

TCheckBox* TfxMsgForm::AddCheck(const QString& caption, bool checked)
{
    auto* box = new TCheckBox(this);
    box->setParent(grid_);
    box->setText(caption);
    box->setChecked(checked);
    options_->Panels()->Add()->SetControl(box);
    return box;
}

TButton* TfxMsgForm::AddButton(const QString& caption, int modalResult, bool isDefault, bool isCancel)
{
    auto* button = new TButton(this);
    button->setParent(grid_);
    button->setText(caption);
    button->ModalResult = modalResult;
    button->SetDefault(isDefault);
    button->Cancel = isCancel;
    button->resize(85, button->height());
    TfxLayoutPanel* p = buttons_->Panels()->Add();
    p->SetControl(button);
    return button;
}

int TfxMsgForm::ShowModal()
{
    InitForm();
    // The controls settle their heights in the form's font once shown: the form follows its content, smaller
    // as well as larger.
    auto fit = [this] {
        if (fitting_)
            return;
        fitting_ = true;
        resize(grid_->NaturalWidth() + 1, grid_->NaturalHeight() + 1);
        fitting_ = false;
    };
    grid_->OnLayoutChanged = [fit](QObject*) { fit(); };
    grid_->EnsureLayout();
    fit();
    return TForm::ShowModal();
}

// ---------------------------------------------------------------------------------------------------------------------
int TfxDlg::MsgBox(const QString& text, int flags)
{
    return ApplicationMessageBox(text, QGuiApplication::applicationDisplayName(), flags);
}

int TfxDlg::MsgBox(const QString& format, const QList<FormatArg>& args, int flags)
{
    return MsgBox(Format(format, args), flags);
}

bool TfxDlg::Confirm(const QString& text, bool withCancel)
{
    const int code = MsgBox(text, MB_ICONQUESTION | (withCancel ? MB_YESNOCANCEL : MB_YESNO));
    if (code == IDCANCEL)
        throw EAbort();
    return code == IDYES || code == IDOK;
}

bool TfxDlg::Confirm(const QString& format, const QList<FormatArg>& args, bool withCancel)
{
    return Confirm(Format(format, args), withCancel);
}

void TfxDlg::Error(const QString& text, bool doAbort)
{
    MsgBox(text, MB_ICONERROR | MB_OK);
    if (doAbort)
        throw EAbort();
}

void TfxDlg::Error(const QString& format, const QList<FormatArg>& args, bool doAbort)
{
    Error(Format(format, args), doAbort);
}

namespace {

// The message form with the text, the picture and the OK and Cancel buttons.
std::unique_ptr<TfxMsgForm> newMsgForm(const QString& text, TfxMsgImageID picture)
{
    auto form = std::make_unique<TfxMsgForm>(nullptr);
    form->SetCaption(QGuiApplication::applicationDisplayName());
    form->MsgPanel()->SetCaption(text);
    form->MsgPanel()->SetImageID(picture);
    return form;
}

// Named as the form's Ctrl+Enter and Escape expect them.
void addOkCancel(TfxMsgForm* form)
{
    SetComponentName(form->AddButton(QStringLiteral("OK"), mrOk, true, false), QStringLiteral("btnOk"));
    SetComponentName(form->AddButton(_("Отмена"), mrCancel, false, true), QStringLiteral("btnCancel"));
}

}  // namespace

int TfxDlg::AskOpt(const QString& text, const QStringList& options, int defaultIndex)
{
    auto form = newMsgForm(text, iidQuest);
    auto* group = new QButtonGroup(form.get());
    group->setExclusive(true);
    QList<TCheckBox*> boxes;
    for (int i = 0; i < options.size(); ++i) {
        TCheckBox* box = form->AddCheck(options[i], i == defaultIndex);
        group->addButton(box, i);
        boxes.append(box);
    }
    addOkCancel(form.get());
    if (form->ShowModal() != mrOk)
        return -1;
    for (int i = 0; i < boxes.size(); ++i)
        if (boxes[i]->isChecked())
            return i;
    return -1;
}

int TfxDlg::AskOpt(const QString& text, const QString& optionsText, int defaultIndex)
{
    return AskOpt(text, optionsText.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts),
                  defaultIndex);
}

bool TfxDlg::AskWithChk(const QString& text, const QString& checkText, bool& checked)
{
    auto form = newMsgForm(text, iidInformation);
    TCheckBox* box = form->AddCheck(checkText, checked);
    addOkCancel(form.get());
    if (form->ShowModal() != mrOk)
        return false;
    checked = box->isChecked();
    return true;
}
