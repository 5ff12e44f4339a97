#pragma once
// The page area of a pager: a page control whose pages each host one view in a view site of their own, created from
// the "item" elements of a pager description and shown lazily, the pages the user switched off remembered per user,
// and the dialog that lets the user choose the visible pages.
#include "AppIntf.h"
#include "FxForms.h"
#include "PageControl.h"
#include "ViewIntf.h"
#include "client_host_global.h"

#include <QPointer>

#include <functional>

struct IDataBase;
class TfxPageControl;
class TfxVirtualTree;
class TDetailsPage;
class TCardDetailsPage;
class TfrDetailsWizard;
class TfrCardsDetailsWizard;

using TDetailsPageEvent = std::function<void(TDetailsPage* page)>;
using TDetailsWizardEvent = std::function<void(TfrDetailsWizard* wizard)>;
using TDetailsWizardVisibleEvent = std::function<void(TfrDetailsWizard* wizard, bool visible)>;

// A page of the details page control. The key is the page's identity, given at construction.
class CLIENT_HOST_EXPORT TDetailsPage : public TTabSheet {
    Q_OBJECT
public:
    // Stores the database and key, clears the flags; the caller then runs Load (see Init).
    TDetailsPage(IDataBase* database, const Variant& key, QObject* AOwner);
    ~TDetailsPage() override;
    // The construction's second step: Load with the key (virtual calls do not reach a derived class from the
    // constructor).
    void Init();

    virtual void SetID(int id);
    // Answers about the page's own data handling; the plain page answers false to each.
    virtual bool IsModified() const { return false; }
    virtual bool CanClose() const { return false; }
    virtual bool HasData() const { return false; }
    virtual void GetKey(Variant& key) const { key = key_; }
    virtual void Refresh();
    virtual void Load(const Variant& key);
    // Clears the valid flag: the next showing refreshes the page.
    void Invalidate() { valid_ = false; }

    bool Loaded() const { return loaded_; }
    bool Valid() const { return valid_; }
    int ID() const { return id_; }
    Variant Key() const { return key_; }
    IDataBase* DataBase() const;
    TDetailsPageEvent OnShowPage;

protected:
    void showEvent(QShowEvent* e) override;

    bool loaded_ = false;
    int id_ = 0;
    Variant key_;
    bool valid_ = false;
    IPtr<IUnknown> database_;
};

// A page holding one view: the view is created in Load, opened and shown at the first Refresh.
class CLIENT_HOST_EXPORT TCardDetailsPage : public TDetailsPage {
    Q_OBJECT
public:
    TCardDetailsPage(IDataBase* database, const Variant& key, QObject* AOwner);
    ~TCardDetailsPage() override;

    void SetID(int id) override;
    // The "ID" attribute of the key's XML item.
    void GetKey(Variant& key) const override;
    void Refresh() override;
    // The key must hold an XML item ("Ошибка структуры конфигурационного файла" otherwise).
    void Load(const Variant& key) override;

    IfxViewSite* Site() const { return site_.get(); }
    IfxViewInstance* View() const { return view_.get(); }
    quint32 State = 0;
    // Closes the site and drops the view.
    void CloseSite();

private:
    IPtr<IfxViewSite> site_;
    IPtr<IfxViewInstance> view_;
};

// The frame holding the page control. Derived frames decide which items become pages.
class CLIENT_HOST_EXPORT TfrDetailsWizard : public TFrame {
    Q_OBJECT
public:
    explicit TfrDetailsWizard(QObject* AOwner = nullptr);
    ~TfrDetailsWizard() override;

    virtual void AssignCaption(QWidget* control, IXItem* item);
    // Shows or hides each page's tab; true when some page is visible.
    virtual bool UpdateVisibility();
    virtual bool IsItemVisible(IXItem* item) = 0;
    virtual TDetailsPage* FindPage(IXItem* item) = 0;
    virtual void BuildPages();
    virtual TDetailsPage* CreatePage(TPageControl* pageControl, IXItem* item) = 0;
    // Without items the wizard hides itself.
    virtual void Open(IDataBase* database, IXItem* items);

    void SetOnShowPage(const TDetailsWizardVisibleEvent& handler) { onVisible_ = handler; }
    // Sets the frame's visibility, then tells the handler.
    void SetVisible(bool visible);

    TfxPageControl* pcDetails = nullptr;
    IXItem* Items() const { return items_.get(); }
    IDataBase* DataBase() const;
    int VisibleCount() const { return visibleCount_; }
    int PageCount() const;
    TDetailsPage* Pages(int index) const;
    TDetailsPage* ActivePage() const;
    bool FrameVisible() const { return frameVisible_; }

protected:
    IPtr<IUnknown> database_;
    IPtr<IXItem> items_;
    int visibleCount_ = 0;
    TDetailsWizardVisibleEvent onVisible_;
    bool frameVisible_ = true;
};

// The pager's page area: card pages over the items that apply to the parameters.
class CLIENT_HOST_EXPORT TfrCardsDetailsWizard : public TfrDetailsWizard {
    Q_OBJECT
public:
    explicit TfrCardsDetailsWizard(QObject* AOwner = nullptr);
    ~TfrCardsDetailsWizard() override;

    bool IsItemVisible(IXItem* item) override;
    TDetailsPage* FindPage(IXItem* item) override;
    TDetailsPage* CreatePage(TPageControl* pageControl, IXItem* item) override;
    // Runs the page configuration dialog; after OK the visibility is updated and the change handler told.
    virtual bool Configure();

    void RefreshActivePage();
    void InvalidatePages();
    void SetOnChange(const TDetailsWizardEvent& handler) { onChange_ = handler; }
    void SetMasterView(IfxViewInstance* view);
    void SetOnPageShown(const TDetailsPageEvent& handler) { onPageShown_ = handler; }
    void SetStoragePrefix(const QString& prefix) { prefix_ = prefix; }
    void SetStorageKey(const QString& key);
    void ApplyDetailParams(IDump* params);
    void SelectByKey(const Variant& key);
    void CloseAll();
    // Null without an active page.
    Variant GetActiveKey() const;
    IPersistStg* GetConfigStorage();
    IPtr<IfxViewSite> GetActivePageSite() const;
    void HideAllViews();

    IDump* Params() const { return params_.get(); }
    IfxViewInstance* MasterView() const { return master_.get(); }
    TCardDetailsPage* CardPage(int index) const;
    // The storage path and name of the page configuration (the key rule applied).
    QString ConfigPath() const;
    QString ConfigName() const;

private:
    IPtr<IDump> params_;
    IPtr<IPersistStg> configStg_;
    QString prefix_;
    QString storageKey_;
    TDetailsWizardEvent onChange_;
    TDetailsPageEvent onPageShown_;
    IPtr<IfxViewInstance> master_;
};

// A text made into a storage key: every "-", "{" and "}" removed, at most 31 characters.
CLIENT_HOST_EXPORT QString PagerStorageKey(const QString& text);

// "Настройка вкладок": the pages to show, one check box each.
class CLIENT_HOST_EXPORT TfmConfig : public TfxForm {
    Q_OBJECT
public:
    explicit TfmConfig(QObject* AOwner = nullptr);
    // Fills the list from the items (Skip not true) and the storage.
    void Prepare(IXItem* items, IPersistStg* storage);
    // After OK every listed item's ID gets its checked state.
    void StoreChecks();
    // Runs the dialog modally; true after OK.
    static bool Execute(IXItem* items, IPersistStg* storage);

    TfxVirtualTree* vtPagesList = nullptr;
    TButton* btnOk = nullptr;
    TButton* btnCancel = nullptr;
    int NodeCount() const;
    QString NodeText(int index) const;
    bool NodeChecked(int index) const;
    void SetNodeChecked(int index, bool checked);

private:
    QList<IPtr<IXItem>> entries_;
    IPtr<IPersistStg> storage_;
};
