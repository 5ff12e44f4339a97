#pragma once
// The base form of step-by-step wizards: the pages of a page control are the steps, walked with "Назад" and "Далее";
// the last step closes the form with OK. A page's Tag holds its place in the order: 0 first, 1 middle, 11 last.
#include "FxForms.h"

class TTabSheet;
class TfxPageControl;
class TfxPanel;
Q_MOC_INCLUDE("fxComCtrls.h")
Q_MOC_INCLUDE("fxStdCtrls.h")

class PKG_CORE_EXPORT TfmWizard : public TfxForm {
    Q_OBJECT
    Q_PROPERTY(TfxPageControl* PageControl MEMBER PageControl)
    Q_PROPERTY(TfxPanel* panBottom MEMBER panBottom)
    Q_PROPERTY(TButton* btnPrev MEMBER btnPrev)
    Q_PROPERTY(TButton* btnNext MEMBER btnNext)
    Q_PROPERTY(TButton* btnCancel MEMBER btnCancel)
public:
    explicit TfmWizard(QObject* AOwner = nullptr);

    TfxPageControl* PageControl = nullptr;
    TfxPanel* panBottom = nullptr;
    TButton* btnPrev = nullptr;
    TButton* btnNext = nullptr;
    TButton* btnCancel = nullptr;

    // Pages whose tab shows become the enabled steps; the tabs are hidden and the form loses their height.
    void InitPages();
    void SetPageOrder();
    // The next enabled page in that direction, wrapping as the page control does; nullptr when none.
    TTabSheet* FindNextPage(TTabSheet* page, bool forward) const;
    TTabSheet* GetActivePage() const;
    void SetActivePage(TTabSheet* page);
    int GetActiveIndex() const;
    bool GoForward(TTabSheet* page) const;
    void UpdateLayout();
    virtual bool CanChange();
    virtual void Change();

public slots:
    void btnPrevNextClick(QObject* Sender);

protected:
    void DoShow() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void placeButtons();
    bool pagesInitialized_ = false;
    int prevLeft_ = 0;
};

// A page's place in the wizard's order.
PKG_CORE_EXPORT int WizardPageTag(const QWidget* page);
PKG_CORE_EXPORT void SetWizardPageTag(QWidget* page, int tag);
