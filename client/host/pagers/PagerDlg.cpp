#include "PagerDlg.h"

#include "Exceptions.h"
#include "FormBuild_p.h"
#include "LcLib.h"
#include "SysClasses.h"
#include "SysDump.h"
#include "XData.h"
#include "fxStdCtrls.h"

#include <QShowEvent>

namespace {

IPtr<IDump> copyOf(IDump* source)
{
    IPtr<IDump> bag = GetDumpIntf();
    if (source)
        Dump_Assign(bag.get(), source, QString());
    return bag;
}

void providePagerDump(IXItem* item, IDump* params, IPtr<IfxPagerDump>& dump)
{
    dump = make_intf<TfxPagerDump, IfxPagerDump>(item, params);
}

}  // namespace

IPtr<IXItem> PagerFromDescription(IXItem* description)
{
    if (!description || description->get_Name().compare(QStringLiteral("view"), Qt::CaseInsensitive) != 0)
        return IPtr<IXItem>(description);
    IPtr<IXItem> pager;
    GetXItemIntf(pager);
    pager->set_Name(QStringLiteral("pager"));
    pager->set_Attr(QStringLiteral("id"), description->get_Attr(QStringLiteral("id")));
    IPtr<IXItem> caption;
    if (description->FindItem(QStringLiteral("caption"), caption) && caption)
        pager->Add(QStringLiteral("caption"))->set_Value(caption->get_Value());
    IPtr<IXItem> options = pager->Add(QStringLiteral("options"));
    options->set_Attr(QStringLiteral("selector"), Variant(QStringLiteral("False")));
    options->set_Attr(QStringLiteral("titlebar"), Variant(QStringLiteral("False")));
    options->set_Attr(QStringLiteral("select_mode"), Variant(QStringLiteral("True")));
    IPtr<IXItem> items = pager->Add(QStringLiteral("items"));
    IPtr<IXItem> item = items->Add(QStringLiteral("item"));
    XAssign(item.get(), description);
    item->set_Name(QStringLiteral("item"));
    return pager;
}

// ---------------------------------------------------------------------------------------------------------------------
TfxPagerDump::TfxPagerDump(IXItem* description, IDump* params)
    : description_(PagerFromDescription(description)), params_(copyOf(params)), result_(GetDumpIntf())
{
}

void TfxPagerDump::GetValue(const QString& name, Variant& value)
{
    if (result_->IndexOf(name) >= 0)
        value = result_->get_ByName(name);
    else if (params_->IndexOf(name) >= 0)
        value = params_->get_ByName(name);
    else
        value = Variant(Null);
}

void TfxPagerDump::SetValue(const QString& name, const Variant& value)
{
    params_->set_ByName(name, value);
    result_->set_ByName(name, value);
}

bool TfxPagerDump::Execute(bool show, IDump* params)
{
    IPtr<IDump> merged = copyOf(params_.get());
    if (params)
        Dump_Assign(merged.get(), params, QString());
    auto* dlg = new TfmPagerDlg(nullptr);
    bool done = false;
    try {
        dlg->Prepare(description_.get(), merged.get(), true, show);
        IPtr<IDump> runResult;
        done = dlg->Run(show && dlg->ModalResult() == mrNone, runResult);
        if (done) {
            IPtr<IDump> result = copyOf(params_.get());
            if (runResult)
                Dump_Assign(result.get(), runResult.get(), QString());
            result_ = result;
        }
    } catch (...) {
        delete dlg;
        throw;
    }
    delete dlg;
    return done;
}

// ---------------------------------------------------------------------------------------------------------------------
TfmPagerDlg::TfmPagerDlg(QObject* AOwner) : TfxForm(AOwner)
{
    SetComponentName(this, QStringLiteral("fmPagerDlg"));
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    setWindowTitle(_("Параметры"));
    panButtons = NewCtrl<TfxPanel>(this, QStringLiteral("panButtons"), QRect(0, 0, 480, 40));
    static_cast<TPanel*>(panButtons)->BevelOuter = bvNone;
    NewOkCancel(this, QPoint(0, 0), _("Отмена"), btnOk, btnCancel);
    btnOk->setParent(panButtons);
    btnCancel->setParent(panButtons);
    btnOk->show();
    btnCancel->show();
    panBorder = NewCtrl<TfxPanel>(this, QStringLiteral("panBorder"), QRect(0, 0, 480, 320));
    static_cast<TPanel*>(panBorder)->BevelOuter = bvNone;
    panBorder->SetBorderWidth(4);
    frPager = new TfrPager(this);
    SetComponentName(frPager, QStringLiteral("frPager"));
    frPager->setParent(panBorder);
    frPager->show();
    SetClientWidth(520);
    SetClientHeight(380);
    InitForm();
    layoutParts();
}

TfmPagerDlg::~TfmPagerDlg()
{
    try {
        frPager->SaveAndClose(storage_.get());
        if (storage_)
            PutPersistObjs(storage_.get(), {this});
    } catch (...) {
        // a failed save must not stop the dialog from going
    }
}

void TfmPagerDlg::layoutParts()
{
    const QRect client = rect();
    const int top = TitleVisible() ? TitleRect().Bottom : 0;
    int bottom = client.height();
    if (panButtons->isVisibleTo(this)) {
        panButtons->setGeometry(0, bottom - 40, client.width(), 40);
        bottom -= 40;
        const int x = client.width() - 8 - 80 - 86;
        btnOk->move(x, 8);
        // without "OK" the cancelling button takes its place
        btnCancel->move(btnOk->isVisibleTo(panButtons) ? x + 86 : x, 8);
    }
    panBorder->setGeometry(0, top, client.width(), qMax(0, bottom - top));
    const int b = panBorder->BorderWidth();
    frPager->setGeometry(b, b, qMax(0, panBorder->width() - 2 * b), qMax(0, panBorder->height() - 2 * b));
}

void TfmPagerDlg::resizeEvent(QResizeEvent* e)
{
    TfxForm::resizeEvent(e);
    layoutParts();
}

void TfmPagerDlg::Prepare(IXItem* description, IDump* params, bool refresh, bool openAll)
{
    if (params)
        Dump_GetIntf(params, storage_, false);
    if (!storage_) {
        TfrPager::GetPageStorage(QString::fromLatin1(metaObject()->className()), description, storage_);
        if (storage_)
            frPager->GetParams()->set_ByName(QStringLiteral("__stg__"), Variant(storage_));
    }
    const Variant id = description ? description->get_Attr(QStringLiteral("ID")) : Variant();
    frPager->SetStorageKey(id.IsEmptyOrNull() ? QString() : id.ToString());
    frPager->Open(description, params, storage_.get(), openAll);
    if (refresh)
        frPager->RefreshActivePage();
    setWindowTitle(frPager->GetCaption(windowTitle()));
    int mode = 1;
    if (params && !Dump_GetValue(params, QStringLiteral("dlg_btns_mode"), mode))
        mode = 1;
    if (mode == 0) {
        panButtons->setVisible(false);
    } else if (mode == 2) {
        btnOk->setVisible(false);
        btnCancel->setVisible(true);
        btnCancel->setText(_("Закрыть"));
        btnCancel->move(btnOk->pos());
    }
    if (storage_)
        GetPersistObjs(storage_.get(), {this});
    layoutParts();
    if (mode == 2)
        btnCancel->move(btnOk->pos());
}

bool TfmPagerDlg::Run(bool showModal, IPtr<IDump>& result)
{
    result_ = GetDumpIntf();
    bool done = false;
    try {
        if (showModal) {
            // a modal window has no minimize button; dropping it while the window is shown would hide it
            setWindowFlag(Qt::WindowMinimizeButtonHint, false);
            done = ShowModal() == mrOk;
        } else {
            SetModalResult(mrOk);
            closingStep(false);
            done = true;
        }
    } catch (...) {
        result_ = nullptr;
        throw;
    }
    result = result_;
    result_ = nullptr;
    return done;
}

void TfmPagerDlg::closingStep(bool check)
{
    IDump* bag = frPager->GetParams();
    const bool ok = ModalResult() == mrOk;
    bag->set_ByName(QStringLiteral("ok"), Variant(ok));
    bag->set_ByName(QStringLiteral("modalresult"), Variant(ModalResult()));
    if (!ok)
        return;
    if (check)
        frPager->Validate(nullptr);
    frPager->Apply(nullptr, result_.get());
}

bool TfmPagerDlg::CloseQuery()
{
    if (!TfxForm::CloseQuery())
        return false;
    // validation errors (the error monitor's silent abort) and page failures keep the dialog open
    closingStep(true);
    return true;
}

void TfmPagerDlg::showEvent(QShowEvent* e)
{
    TfxForm::showEvent(e);
    layoutParts();
    try {
        QWidget* search = FindControlByName(this, QStringLiteral("fxSearchEdit"), true);
        if (search && search->isVisible() && search->isEnabled() && search->focusPolicy() != Qt::NoFocus)
            search->setFocus();
    } catch (...) {
    }
}

void PagerUnit_Startup() { FGetPagerDumpIntf = providePagerDump; }

void PagerUnit_Shutdown()
{
    if (FGetPagerDumpIntf == providePagerDump)
        FGetPagerDumpIntf = nullptr;
}
