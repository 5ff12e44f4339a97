#pragma once
// Actions every program offers: moving to the next list control of the form, the about box and the date choice of
// the common dialogs library.
#include "ActnList.h"
#include "DateTime.h"
#include "pkg_core_global.h"

// Moves the focus, on the focused control's form, to the next control in tab order whose class matches a mask.
class PKG_CORE_EXPORT TNextListCtrlAction : public TAction {
    Q_OBJECT
    Q_PROPERTY(QString ClassesMask READ ClassesMask WRITE SetClassesMask)
public:
    explicit TNextListCtrlAction(QObject* AOwner = nullptr);
    QString ClassesMask() const { return classesMask_; }
    void SetClassesMask(const QString& value) { classesMask_ = value; }
    // ClassesMask is stored only when it differs from "*grid;*tree".
    bool IsPropStored(const QString& name) const override;
    // A window without a parent.
    bool HandlesTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;

private:
    QString classesMask_;
};

// The common dialogs library, loaded for each call and released after it.
PKG_CORE_EXPORT extern QString CommonDialogsLibName;
// Entries of the library.
using TShowAboutDlgEntry = void (*)();
using TShowDateDlgEntry = bool (*)(const QString* caption, TDateTime* date);

namespace AppActns {
// Shows the about box; true.
PKG_CORE_EXPORT bool ShowAboutDlg();
// True when the user chose a date, which is then in date.
PKG_CORE_EXPORT bool ShowDateDlg(const QString& caption, TDateTime& date);
}  // namespace AppActns
