#include "fxActions.h"

#include "AppServ.h"
#include "fxDraw.h"

#include <QCoreApplication>
#include <QSet>

TfxActionImages::TfxActionImages() : images_(new TfxActions_ImageList(nullptr)) {}

TfxActionImages::~TfxActionImages()
{
    delete images_;
}

bool TfxActionImages::IndexOf(const QString& name, int& imageIndex)
{
    auto it = names_.constFind(name.toLower());
    imageIndex = it == names_.constEnd() ? -1 : *it;
    return it != names_.constEnd();
}

int TfxActionImages::LoadBitmap(const QString& name, HMODULE moduleInstance)
{
    QImage bitmap = LoadBitmapResource(name, moduleInstance);
    if (bitmap.isNull() && moduleInstance && moduleInstance != HResInstance)
        bitmap = LoadBitmapResource(name, HResInstance);
    return AddBitmap(name, bitmap);
}

int TfxActionImages::AddBitmap(const QString& name, const QImage& bitmap)
{
    const QString key = name.toLower();
    int index = names_.value(key, -1);
    if (!names_.contains(key))
        names_.insert(key, -1);
    if (!bitmap.isNull()) {
        if (index < 0) {
            QImage empty(images_->Width(), images_->Height(), QImage::Format_ARGB32);
            empty.fill(Qt::transparent);
            index = images_->Add(empty);
        }
        images_->Replace(index, bitmap, clFuchsia);
    }
    names_[key] = index;
    return index;
}

int TfxActionImages::GetImageIndex(const QString& name, HMODULE moduleInstance)
{
    int index = -1;
    if (IndexOf(name, index))
        return index;
    return LoadBitmap(name, moduleInstance);
}

namespace {
IPtr<IfxActionImages>* sharedImages = nullptr;
}

IPtr<IfxActionImages> ActionImages()
{
    if (!sharedImages) {
        sharedImages = new IPtr<IfxActionImages>(make_intf<TfxActionImages, IfxActionImages>());
        qAddPostRoutine([] {
            delete sharedImages;
            sharedImages = nullptr;
        });
    }
    return *sharedImages;
}

bool TfxActionsPr::SetVisible(const QList<QObject*>& actions, bool visible)
{
    for (QObject* a : actions) {
        TPropInfo info;
        if (a && FindPropInfo(a, QStringLiteral("Visible"), info) && info.Writable)
            SetPropValue(a, info, QVariant(visible));
    }
    return true;
}

bool TfxActionsPr::HideList(TActionList* list, const QString& category)
{
    for (int i = 0; i < list->ActionCount(); ++i)
        if (list->Actions(i)->Category().compare(category, Qt::CaseInsensitive) == 0)
            list->Actions(i)->setVisible(false);
    return true;
}

bool TfxActionsPr::FreeList(TActionList* list, const QString& category)
{
    for (int i = list->ActionCount() - 1; i >= 0; --i)
        if (list->Actions(i)->Category().compare(category, Qt::CaseInsensitive) == 0)
            delete list->Actions(i);
    return true;
}

bool TfxActionsPr::FindAct(TActionList* list, const QString& name, TContainedAction*& action)
{
    action = nullptr;
    for (int i = 0; list && i < list->ActionCount(); ++i)
        if (list->Actions(i)->objectName().compare(name, Qt::CaseInsensitive) == 0) {
            action = list->Actions(i);
            return true;
        }
    return false;
}

// Follows ">Name" categories to the root one; a cycle stops at the action already visited.
void TfxActionsPr::GetRootCatName(TContainedAction* action, QString& category)
{
    category = action->Category();
    QSet<TContainedAction*> visited{action};
    while (category.startsWith(u'>')) {
        TContainedAction* parent = nullptr;
        if (!FindAct(action->ActionList(), category.mid(1), parent) || visited.contains(parent))
            return;
        visited.insert(parent);
        category = parent->Category();
    }
}

namespace {
void copyState(TActionList* list, int mode, const QString& category, bool enabledFromVisible)
{
    for (int i = 0; list && i < list->ActionCount(); ++i) {
        TContainedAction* a = list->Actions(i);
        if (!category.isEmpty() && a->Category().compare(category, Qt::CaseInsensitive) != 0)
            continue;
        const bool source = enabledFromVisible ? a->isVisible() : a->isEnabled();
        if ((source && (mode & 1)) || (!source && (mode & 2))) {
            if (enabledFromVisible)
                a->setEnabled(source);
            else
                a->setVisible(source);
        }
    }
}
}  // namespace

void AL_SetEnabledByVisible(TActionList* list, int mode, const QString& category)
{
    copyState(list, mode, category, true);
}

void AL_SetVisibleByEnabled(TActionList* list, int mode, const QString& category)
{
    copyState(list, mode, category, false);
}
