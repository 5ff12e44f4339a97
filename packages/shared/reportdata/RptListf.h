#pragma once
// The frames with the templates offered for one report key (report templates, or data-analysis templates in
// TfrMdsList), with actions to set the list up, attach and detach a file, show a file's properties and open a
// template in design mode; and the set-up dialog that shows every template of the key as a folder tree.
#include "ActnList.h"
#include "Controls.h"
#include "Menus.h"
#include "RptIntf.h"
#include "TreeView.h"
#include "fxExtCtrls.h"

#include <functional>

class TButton;

// The file an attach action takes (the open dialog by default); empty when the user cancelled. Tests replace it.
using TRptOpenFileProc = std::function<QString(QWidget* parent, const QString& caption, const QString& dir,
                                               const QString& filter)>;
PKG_REPORTDATA_EXPORT extern TRptOpenFileProc FRptOpenFileProc;

class PKG_REPORTDATA_EXPORT TfrRptList : public TFrame {
    Q_OBJECT
public:
    explicit TfrRptList(QObject* AOwner = nullptr);

    void InitByKey(const QString& key);
    // A single file; one that is no usable template raises.
    void InitByFileName(const QString& fileName);
    // Saves the list as the key's list when it needs saving.
    void Post();
    bool IsEmpty() const;
    // The focused template; without one false, or the error when must.
    bool GetFocusedRpt(bool must, TfxRptFileInfo& info) const;
    QTreeWidgetItem* AddItem(const QString& fileName);
    QTreeWidgetItem* FindItem(const QString& fileName) const;
    void LoadList(IfxRptList* list);
    IPtr<IfxRptList> GetList() const;
    void UpdateLayout();
    void DoUpdateActions();
    void SetNeedPost(bool value);
    bool NeedPost() const { return needPost_; }
    QString Key() const { return key_; }

    // Called whenever the list finished an update (the print dialog recomputes its OK state).
    std::function<void()> OnListUpdate;

    TButton* btnBlanks;
    TfxMsgPanel* panMsg;
    QTreeWidget* trvData;
    TPopupMenu* mnuData;
    TActionList* alList;
    TAction* actBlanks;
    TAction* actAttach;
    TAction* actUnattach;
    TAction* actProperties;
    TAction* actDesign;

protected:
    // The texts and catalogue that differ for data-analysis templates.
    struct Texts {
        QString Blanks, Attach, Unattach, Properties, NoFocused, EmptyList, Duplicate, Unsupported, NotCertified,
            OpenFilter;
    };
    TfrRptList(QObject* AOwner, bool dataAnalysis);
    virtual IPtr<IfxRptFiles> Files() const { return RptFiles(); }

    bool dataAnalysis_;
    Texts texts_;

private:
    void build();
    void doAttach();
    void doUnattach();
    void doProperties();
    void doBlanks();
    void listChanged();

    QString key_;
    bool needPost_ = false;
    QString lastDir_;
};

class PKG_REPORTDATA_EXPORT TfrMdsList : public TfrRptList {
    Q_OBJECT
public:
    explicit TfrMdsList(QObject* AOwner = nullptr);

protected:
    IPtr<IfxRptFiles> Files() const override { return MdsFiles(); }
};

// The node's template description (file name, title, keys, comments).
PKG_REPORTDATA_EXPORT TfxRptFileInfo RptNodeInfo(const QTreeWidgetItem* node);

class PKG_REPORTDATA_EXPORT TfmRptBlanks : public TForm {
    Q_OBJECT
public:
    explicit TfmRptBlanks(QObject* AOwner = nullptr);
    // Fills the tree; raises when the key has no template at all.
    void Init(const QString& key, IfxRptList* list, IfxRptFiles* files);
    // Adds the checked files to the list and removes the unchecked ones.
    void Apply(IfxRptList* list);
    void SortBy(int column);

    QLabel* lblInfo;
    QTreeWidget* trvData;
    QPlainTextEdit* memComments;
    TButton* btnOk;
    TButton* btnCancel;

private:
    QTreeWidgetItem* folderNode(const QString& folder);
    void addFile(const TfxRptFileInfo& info, bool checked);
    int sortColumn_ = 0;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QString rptDir_;
};

// The set-up dialog over the owner form; true after OK, the list then updated.
PKG_REPORTDATA_EXPORT bool ShowRptBlanksDlg(QWidget* owner, const QString& key, IfxRptList* list, IfxRptFiles* files);
