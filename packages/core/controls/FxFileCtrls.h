#pragma once
// File-name and folder-name edits, the folder-browsing component and the routines of the standard open, save,
// folder and file-properties dialogs. The dialogs are the toolkit's own file dialogs; the browsing roots are the
// desktop's standard folders.
#include "fxEdits.h"

class TStringList;

FX_ENUM(TfxBrowseForFolderOption, bifBrowseForComputer, bifBrowseForPrinter, bifBrowseIncludeFiles,
        bifBrowseIncludeURLS, bifDontGoBelowDomain, bifEditBox, bifNewDialogStyle, bifNoNewFolderButton,
        bifNoTranslateTargets, bifReturnFSAncestors, bifReturnOnlyFSDirs, bifShareable, bffStatusText, bifUAHint,
        bifUseNewUI, bifValidate)
FX_SET(TfxBrowseForFolderOptions, TfxBrowseForFolderOption)

FX_ENUM(TfxBrowseForFolderRootID, idDesktop, idInternet, idPrograms, idControlPanel, idPrinters, idPersonal,
        idFavorites, idStartup, idRecent, idSendTo, idRecycleBin, idStartMenu, idDesktopDirectory, idDrives, idNetwork,
        idNetHood, idFonts, idTemplates, idCommonStartMenu, idCommonPrograms, idCommonStartup,
        idCommonDesktopDirectory, idAppData, idPrintHood)

// The folder a browsing root stands for on this desktop ("/" for the computer; the home folder for roots that the
// desktop does not have).
PKG_CORE_EXPORT QString BrowseRootFolder(TfxBrowseForFolderRootID root);

class PKG_CORE_EXPORT TfxBrowseForFolder : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(TfxBrowseForFolderOptions BrowseOptions READ BrowseOptions WRITE SetBrowseOptions)
    Q_PROPERTY(QString Prompt MEMBER Prompt)
    Q_PROPERTY(QString RootDir MEMBER RootDir)
    Q_PROPERTY(TfxBrowseForFolderRootID RootID MEMBER RootID)
public:
    explicit TfxBrowseForFolder(QObject* AOwner = nullptr);
    TfxBrowseForFolderOptions BrowseOptions() const { return options_; }
    // URLs bring files and the new interface with them; shareable brings the new dialog style.
    void SetBrowseOptions(TfxBrowseForFolderOptions value);
    // The folder dialog, starting at Folder (else the root); true with the chosen folder in Folder.
    bool Execute();

    QString Prompt;
    QString RootDir;
    TfxBrowseForFolderRootID RootID = idDesktop;
    QString Folder;

private:
    TfxBrowseForFolderOptions options_{bifNewDialogStyle, bifNoNewFolderButton};
};

class PKG_CORE_EXPORT TfxFileEdit : public TfxCustomEdit {
    Q_OBJECT
    Q_PROPERTY(QString InitialDir MEMBER InitialDir)
    Q_PROPERTY(QString FileName READ Get_FileName WRITE Set_FileName)
    Q_PROPERTY(QString Filter MEMBER Filter)
    Q_PROPERTY(TfxPublishedEditButton* Button READ Button WRITE SetButton)
    Q_PROPERTY(TfxBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TfxEditLabel* Lab READ Lab WRITE SetLab)
    Q_PROPERTY(int MaxLength READ GetMaxLength WRITE SetMaxLength)
    Q_PROPERTY(bool Editing READ Editing WRITE SetEditing)
    Q_PROPERTY(TNotifyEvent OnButtonClick MEMBER OnButtonClick)
    Q_PROPERTY(TNotifyEvent OnChange MEMBER OnChange)
    Q_PROPERTY(TNotifyEvent OnEnter MEMBER OnEnter)
    Q_PROPERTY(TNotifyEvent OnExit MEMBER OnExit)
public:
    explicit TfxFileEdit(QObject* AOwner = nullptr);
    QString Get_FileName() const { return GetText(); }
    void Set_FileName(const QString& value) { SetText(value); }
    bool FileExists() const;
    // The folder part with its trailing delimiter.
    QString FilePath() const;
    bool IsPropStored(const QString& name) const override;

    QString InitialDir;
    QString Filter;

protected:
    void ButtonClick() override;
};

class PKG_CORE_EXPORT TfxFolderEdit : public TfxCustomEdit {
    Q_OBJECT
    Q_PROPERTY(QString Folder READ Get_Folder WRITE Set_Folder)
    Q_PROPERTY(QString Prompt MEMBER Prompt)
    Q_PROPERTY(TfxPublishedEditButton* Button READ Button WRITE SetButton)
    Q_PROPERTY(TfxBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TfxEditLabel* Lab READ Lab WRITE SetLab)
    Q_PROPERTY(int MaxLength READ GetMaxLength WRITE SetMaxLength)
    Q_PROPERTY(bool Editing READ Editing WRITE SetEditing)
    Q_PROPERTY(TNotifyEvent OnButtonClick MEMBER OnButtonClick)
    Q_PROPERTY(TNotifyEvent OnChange MEMBER OnChange)
    Q_PROPERTY(TNotifyEvent OnEnter MEMBER OnEnter)
    Q_PROPERTY(TNotifyEvent OnExit MEMBER OnExit)
public:
    explicit TfxFolderEdit(QObject* AOwner = nullptr);
    QString Get_Folder() const { return GetText(); }
    void Set_Folder(const QString& value) { SetText(value); }
    bool FolderExists() const;
    bool IsPropStored(const QString& name) const override;

    QString Prompt;

protected:
    void ButtonClick() override;
};

// The directory test; a trailing delimiter does not count.
PKG_CORE_EXPORT bool FolderExists(const QString& path);
PKG_CORE_EXPORT bool SelectFolder(const QString& prompt, TfxBrowseForFolderRootID rootID,
                                  TfxBrowseForFolderOptions options, QString& folder);
PKG_CORE_EXPORT bool SelectFolder(const QString& prompt, QString& folder);
// Several chosen files come joined with ";".
PKG_CORE_EXPORT bool OpenFileDlg(const QString& initialDir, const QString& filter, QString& fileName, bool multiSelect);
// Existing files of any kind, each added to the list with its full path.
PKG_CORE_EXPORT bool OpenFileDlgExp(TStringList* list, bool multiSelect);
PKG_CORE_EXPORT bool OpenFileDlgExp(QString& fileName);
// No question when the chosen file exists.
PKG_CORE_EXPORT bool SaveFileDlg(const QString& initialDir, const QString& filter, const QString& defaultExt,
                                 QString& fileName);
// A small dialog with the file's name, folder, size, dates and access; false when there is no such file.
PKG_CORE_EXPORT bool ShowFilePropertiesDialog(const QString& fileName);
