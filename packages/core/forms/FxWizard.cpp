#include "FxWizard.h"

#include "fxComCtrls.h"
#include "fxStdCtrls.h"

namespace {
const int kButtonGap = 8;

TButton* makeButton(TfxPanel* panel, const QString& name, const QString& caption)
{
    auto* b = new TButton(panel);
    SetComponentName(b, name);
    b->setText(caption);
    return b;
}
}  // namespace

int WizardPageTag(const QWidget* page)
{
    return page->property("_fx_tag").toInt();
}

void SetWizardPageTag(QWidget* page, int tag)
{
    page->setProperty("_fx_tag", tag);
}

TfmWizard::TfmWizard(QObject* AOwner) : TfxForm(AOwner)
{
    setObjectName(QStringLiteral("fmWizard"));
    SetBorderStyle(bsDialog);
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    Title()->SetVisible(true);
    InitForm({foSyncFontName, foSyncScale}, false);
    resize(420, 300);

    panBottom = new TfxPanel(this);
    SetComponentName(panBottom, QStringLiteral("panBottom"));
    panBottom->SetBevelEdges({xbeTop});
    panBottom->BevelOuter = bvNone;
    panBottom->resize(width(), 41);
    SetControlAlign(panBottom, alBottom);
    btnPrev = makeButton(panBottom, QStringLiteral("btnPrev"), QStringLiteral("<  Назад"));
    btnNext = makeButton(panBottom, QStringLiteral("btnNext"), QStringLiteral("Далее  >"));
    btnNext->SetDefault(true);
    btnCancel = makeButton(panBottom, QStringLiteral("btnCancel"), QStringLiteral("Отмена"));
    btnCancel->Cancel = true;
    btnCancel->ModalResult = mrCancel;
    btnPrev->OnClick = [this](QObject* s) { btnPrevNextClick(s); };
    btnNext->OnClick = [this](QObject* s) { btnPrevNextClick(s); };

    PageControl = new TfxPageControl(this);
    SetComponentName(PageControl, QStringLiteral("PageControl"));
    PageControl->setFocusPolicy(Qt::NoFocus);
    SetControlAlign(PageControl, alClient);
    placeButtons();
}

void TfmWizard::placeButtons()
{
    const int w = btnCancel->width();
    const int top = (panBottom->height() - btnCancel->height()) / 2;
    const int cancelLeft = panBottom->width() - kButtonGap - w;
    const int nextLeft = cancelLeft - kButtonGap - w;
    const int prevLeft = nextLeft - w;
    prevLeft_ = prevLeft;
    btnPrev->move(prevLeft, top);
    if (btnPrev->isVisibleTo(this) || !pagesInitialized_) {
        btnNext->move(nextLeft, top);
        btnCancel->move(cancelLeft, top);
    } else {
        // Without the back button, OK takes its place and Cancel moves left by the same distance.
        btnNext->move(prevLeft, top);
        btnCancel->move(cancelLeft - (nextLeft - prevLeft), top);
    }
}

void TfmWizard::resizeEvent(QResizeEvent* e)
{
    TfxForm::resizeEvent(e);
    placeButtons();
}

void TfmWizard::DoShow()
{
    if (!pagesInitialized_) {
        InitPages();
        SetPageOrder();
        pagesInitialized_ = true;
        SetActivePage(FindNextPage(nullptr, true));
        UpdateLayout();
    }
    TfxForm::DoShow();
}

void TfmWizard::InitPages()
{
    if (!PageControl->HasVisibleTabs())
        return;
    QRect before;
    PageControl->AdjustClientRect(before);
    for (int i = 0; i < PageControl->PageCount(); ++i) {
        TTabSheet* page = PageControl->Pages(i);
        page->setEnabled(page->TabVisible());
    }
    for (int i = 0; i < PageControl->PageCount(); ++i)
        PageControl->Pages(i)->SetTabVisible(false);
    QRect after;
    PageControl->AdjustClientRect(after);
    const int lost = after.height() - before.height();
    if (lost > 0)
        SetClientHeight(ClientHeight() - lost);
    if (BorderStyle() == bsDialog)
        FitSize();
}

void TfmWizard::SetPageOrder()
{
    TTabSheet* last = nullptr;
    for (int i = 0; i < PageControl->PageCount(); ++i) {
        TTabSheet* page = PageControl->Pages(i);
        if (!page->isEnabledTo(PageControl))
            continue;
        SetWizardPageTag(page, last ? 1 : 0);
        last = page;
    }
    if (last)
        SetWizardPageTag(last, 11);
}

TTabSheet* TfmWizard::FindNextPage(TTabSheet* page, bool forward) const
{
    const int count = PageControl->PageCount();
    if (count == 0)
        return nullptr;
    int start = page ? page->PageIndex() : (forward ? -1 : count);
    for (int step = 1; step <= count; ++step) {
        int i = start + (forward ? step : -step);
        i = ((i % count) + count) % count;
        TTabSheet* candidate = PageControl->Pages(i);
        if (candidate->isEnabledTo(PageControl) && (!page || candidate != page || step == count))
            return candidate;
    }
    return nullptr;
}

TTabSheet* TfmWizard::GetActivePage() const
{
    return PageControl->ActivePage();
}

void TfmWizard::SetActivePage(TTabSheet* page)
{
    PageControl->SetActivePage(page);
}

int TfmWizard::GetActiveIndex() const
{
    return PageControl->ActivePageIndex();
}

bool TfmWizard::GoForward(TTabSheet* page) const
{
    return page && GetActivePage() && page->PageIndex() > GetActivePage()->PageIndex();
}

void TfmWizard::UpdateLayout()
{
    TTabSheet* page = GetActivePage();
    if (!page) {
        Title()->SetCaption(QStringLiteral("No pages"));
        btnPrev->setEnabled(false);
        btnNext->setEnabled(false);
        return;
    }
    Title()->SetCaption(page->Caption());
    const QString digits = QStringLiteral("%1").arg(WizardPageTag(page), 8, 10, QLatin1Char('0'));
    btnPrev->setEnabled(digits[7] != QLatin1Char('0'));
    btnPrev->setText(QStringLiteral("< Назад"));
    btnPrev->setVisible(PageControl->PageCount() > 1);
    btnNext->setEnabled(true);
    if (digits[6] == QLatin1Char('0')) {
        btnNext->setText(QStringLiteral("Далее >"));
        btnNext->ModalResult = mrNone;
    } else {
        btnNext->setText(QStringLiteral("Готово"));
        btnNext->ModalResult = mrOk;
    }
    if (!btnPrev->isVisibleTo(this))
        btnNext->setText(QStringLiteral("OK"));
    placeButtons();
}

bool TfmWizard::CanChange()
{
    if (!PageControl->OnChanging)
        return true;
    bool allow = true;
    PageControl->OnChanging(PageControl, allow);
    return allow;
}

void TfmWizard::Change()
{
    UpdateLayout();
    if (PageControl->OnChange)
        PageControl->OnChange(PageControl);
}

void TfmWizard::btnPrevNextClick(QObject* Sender)
{
    auto* button = qobject_cast<TButton*>(Sender);
    if (!button || button->ModalResult != mrNone)
        return;
    TTabSheet* active = GetActivePage();
    TTabSheet* page = FindNextPage(active, button == btnNext);
    if (!page || page == active || !CanChange())
        return;
    SetActivePage(page);
    if (QWidget* first = FindFirstChild(page, true, true))
        first->setFocus();
    else if (QWidget* first = FindFirstChild(this, true, true))
        first->setFocus();
    Change();
}
