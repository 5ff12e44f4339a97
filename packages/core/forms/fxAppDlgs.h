#pragma once
// The system's questions beyond a plain message box: confirmation and error boxes that end the operation with the
// silent abort, and the small message form for a choice among options or a question with a check box.
#include "Forms.h"
#include "FxForms.h"

#include <QStringList>

class TfxLayoutGrid;
class TfxLayoutPanel;
class TfxMsgPanel;
class TCheckBox;

// A dialog built in code: a layout grid (border 8) filling the form with three panels, the message panel, the option
// area (rows, grouped) and the button row (columns).
class PKG_CORE_EXPORT TfxMsgForm : public TfxForm {
    Q_OBJECT
public:
    explicit TfxMsgForm(QObject* AOwner = nullptr);

    TfxLayoutGrid* Grid() const { return grid_; }
    TfxMsgPanel* MsgPanel() const { return msgPanel_; }
    TfxLayoutPanel* OptionArea() const { return options_; }
    TfxLayoutPanel* ButtonRow() const { return buttons_; }
    // A check box in the option area.
    TCheckBox* AddCheck(const QString& caption, bool checked);
    // A button of the button row (85 wide) closing the form with the result.
    TButton* AddButton(const QString& caption, int modalResult, bool isDefault, bool isCancel);
    // Runs InitForm, fits the form to its content and shows it modally.
    int ShowModal();

private:
    TfxLayoutGrid* grid_;
    TfxMsgPanel* msgPanel_;
    TfxLayoutPanel* options_;
    TfxLayoutPanel* buttons_;
    bool fitting_ = false;
};

class PKG_CORE_EXPORT TfxDlg {
public:
    // The application's message box with the application title as caption; the code of the pressed button.
    static int MsgBox(const QString& text, int flags);
    static int MsgBox(const QString& format, const QList<FormatArg>& args, int flags);
    // Yes/No (with Cancel on request); Cancel ends the operation with the silent abort. True for Yes.
    static bool Confirm(const QString& text, bool withCancel);
    static bool Confirm(const QString& format, const QList<FormatArg>& args, bool withCancel);
    // An error box; then the silent abort when asked.
    static void Error(const QString& text, bool doAbort);
    static void Error(const QString& format, const QList<FormatArg>& args, bool doAbort);
    // The position of the option checked when the user pressed OK; -1 when none was or on Cancel.
    static int AskOpt(const QString& text, const QStringList& options, int defaultIndex);
    // The options are the non-empty lines of the text.
    static int AskOpt(const QString& text, const QString& optionsText, int defaultIndex);
    // True on OK, with the box's state in checked; false on Cancel, checked unchanged.
    static bool AskWithChk(const QString& text, const QString& checkText, bool& checked);
};
