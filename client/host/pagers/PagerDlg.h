#pragma once
// The host's pager parameters (IfxPagerDump behind AppIntf's GetPagerDumpIntf and GetPagerDump) and the modal dialog
// that shows the pager frame. A single view description runs as a one-page pager in select mode.
#include "Pager.h"

class TfxPanel;

class CLIENT_HOST_EXPORT TfxPagerDump : public Implements<TInterfacedObject, IfxPagerDump> {
public:
    TfxPagerDump(IXItem* description, IDump* params);
    // The last result, else the parameters, else Null.
    void GetValue(const QString& name, Variant& value) override;
    // Into both bags.
    void SetValue(const QString& name, const Variant& value) override;
    void GetXItem(IPtr<IXItem>& item) override { item = description_; }
    void GetDump(IPtr<IDump>& dump) override { dump = result_; }
    // Runs the dialog (modally when show); true after OK, the result then holds the parameters and the values.
    bool Execute(bool show, IDump* params) override;

private:
    IPtr<IXItem> description_;
    IPtr<IDump> params_;
    IPtr<IDump> result_;
};

// A "view" description (any case) becomes a one-page pager in select mode; anything else is returned as it is.
CLIENT_HOST_EXPORT IPtr<IXItem> PagerFromDescription(IXItem* description);

class CLIENT_HOST_EXPORT TfmPagerDlg : public TfxForm {
    Q_OBJECT
public:
    explicit TfmPagerDlg(QObject* AOwner = nullptr);
    ~TfmPagerDlg() override;

    // Storage (the bag's, else the pager's page storage put into the parameters as "__stg__"), the pager opened,
    // the caption, the buttons by "dlg_btns_mode" and the dialog's own saved state.
    void Prepare(IXItem* description, IDump* params, bool refresh, bool openAll);
    // Modally: true when closed with OK; otherwise the closing step runs without the check and the result is true.
    bool Run(bool showModal, IPtr<IDump>& result);

    TfxPanel* panButtons = nullptr;
    TfxPanel* panBorder = nullptr;
    TfrPager* frPager = nullptr;
    TButton* btnOk = nullptr;
    TButton* btnCancel = nullptr;
    IPersistStg* Storage() const { return storage_.get(); }

protected:
    bool CloseQuery() override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void closingStep(bool check);
    void layoutParts();

    IPtr<IPersistStg> storage_;
    IPtr<IDump> result_;
};

// Fills (empties) the core's pager hook.
CLIENT_HOST_EXPORT void PagerUnit_Startup();
CLIENT_HOST_EXPORT void PagerUnit_Shutdown();
