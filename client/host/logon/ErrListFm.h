#pragma once
// The host's error list: checks collect every error and warning of a form into it, and its monitor window shows them
// next to the form, each message linked to the control at fault. Beside it the application's message box and a wait
// that watches a status indicator.
#include "AppIntf.h"
#include "FxForms.h"
#include "TreeView.h"
#include "client_host_global.h"

#include <QList>
#include <QPointer>

class TfmErrList;

struct TErrItem {
    int Kind = 0;
    QString Text;
    IPtr<IfxErrLink> Link;
};

class CLIENT_HOST_EXPORT TfxErrList : public Implements<TInterfacedObject, IfxErrList> {
public:
    TfxErrList(QObject* owner, const QString& caption);
    ~TfxErrList() override;

    QObject* GetOwner() override { return owner_; }
    // mode != 0: the monitor may confirm warnings with OK.
    void Show(int mode) override;
    void Hide() override;
    void Clear() override { items_.clear(); }
    // A group heading: its text titles the messages after it.
    void Add(const QString& text) override { AddMsg(0, text, nullptr); }
    void AddMsg(int kind, const QString& text, IfxErrLink* link) override;
    void AddMsgFmt(int kind, const QString& fmt, IfxErrLink* link, FormatArgs args) override;
    bool CheckText(QObject* control, int kind) override;
    int Count(int kindMask) override;

    QString Caption() const { return caption_; }
    const QList<TErrItem>& Items() const { return items_; }
    TfmErrList* Monitor() const { return monitor_; }
    // The live list of that owner, or nullptr.
    static TfxErrList* Find(QObject* owner);

private:
    friend class TfmErrList;
    QPointer<QObject> owner_;
    QString caption_;
    QList<TErrItem> items_;
    QPointer<TfmErrList> monitor_;
};

// The monitor ("Монитор ошибок"): a tree of the messages by group, OK/Cancel/Check while a modal owner asks for a
// confirmation, Close otherwise. It frees itself when closed.
class CLIENT_HOST_EXPORT TfmErrList : public TfxForm {
    Q_OBJECT
    Q_PROPERTY(TCustomTreeView* trvData MEMBER trvData)
    Q_PROPERTY(TButton* btnClose MEMBER btnClose)
    Q_PROPERTY(TButton* btnOk MEMBER btnOk)
    Q_PROPERTY(TButton* btnCancel MEMBER btnCancel)
    Q_PROPERTY(TButton* btnCheck MEMBER btnCheck)
public:
    explicit TfmErrList(QObject* AOwner = nullptr);
    ~TfmErrList() override;

    TCustomTreeView* trvData = nullptr;
    TButton* btnClose = nullptr;
    TButton* btnOk = nullptr;
    TButton* btnCancel = nullptr;
    TButton* btnCheck = nullptr;

    void SetErrList(TfxErrList* list);
    // Returns when the checked operation may go on; otherwise shows the messages and ends it with the silent abort.
    void Check(bool confirm);
    bool Confirmed() const { return confirmed_; }

public slots:
    void btnOkClick(QObject* Sender);
    void btnCheckClick(QObject* Sender);
    void btnCloseClick(QObject* Sender);

private:
    friend class TfxErrList;
    void fill();
    void placeOnScreen();
    void activateItem(QTreeWidgetItem* node);
    IPtr<IfxErrList> list_;
    TfxErrList* impl_ = nullptr;
    bool confirmed_ = false;
};

// A message box with the application's title; the icon bits of the flags only choose the sound.
CLIENT_HOST_EXPORT int AppMessageBox(const QString& text, int flags);
// Shows the text on the indicator and waits, processing events; false as soon as the indicator is cancelled.
CLIENT_HOST_EXPORT bool ProgressWait(int milliseconds, IStatus* status, const QString& text);

// Fills (empties) the core's error-list hook.
CLIENT_HOST_EXPORT void ErrListUnit_Startup();
CLIENT_HOST_EXPORT void ErrListUnit_Shutdown();
