#include "AppActns.h"

#include "FxForms.h"
#include "ModuleIntf.h"

#include <dlfcn.h>

namespace {

const QString defaultClassesMask = QStringLiteral("*grid;*tree");

// Releases the library when the call ends, also on an error.
struct LibraryHandle {
    void* handle = nullptr;
    ~LibraryHandle()
    {
        if (handle)
            dlclose(handle);
    }
};

}  // namespace

QString CommonDialogsLibName = QStringLiteral("common_dialogs");

TNextListCtrlAction::TNextListCtrlAction(QObject* AOwner) : TAction(AOwner), classesMask_(defaultClassesMask) {}

bool TNextListCtrlAction::IsPropStored(const QString& name) const
{
    if (name.compare(QLatin1String("ClassesMask"), Qt::CaseInsensitive) == 0)
        return classesMask_ != defaultClassesMask;
    return TAction::IsPropStored(name);
}

bool TNextListCtrlAction::HandlesTarget(QObject* target)
{
    auto* w = qobject_cast<QWidget*>(target);
    return w && w->isWindow() && !w->parentWidget();
}

void TNextListCtrlAction::ExecuteTarget(QObject* target)
{
    auto* form = qobject_cast<QWidget*>(target);
    QWidget* current = form ? form->focusWidget() : nullptr;
    if (!current)
        return;
    if (QWidget* next = FindNextCtrlMask(current->window(), current, classesMask_))
        next->setFocus(Qt::TabFocusReason);
}

namespace AppActns {

bool ShowAboutDlg()
{
    LibraryHandle lib;
    auto entry = reinterpret_cast<TShowAboutDlgEntry>(
        GetDLLProc(CommonDialogsLibName, QStringLiteral("ShowAboutDlg"), lib.handle));
    entry();
    return true;
}

bool ShowDateDlg(const QString& caption, TDateTime& date)
{
    LibraryHandle lib;
    auto entry = reinterpret_cast<TShowDateDlgEntry>(
        GetDLLProc(CommonDialogsLibName, QStringLiteral("ShowDateDlg"), lib.handle));
    return entry(&caption, &date);
}

}  // namespace AppActns
