#pragma once
// Showing, hiding, freeing and finding actions of action lists, and the shared registry of action images by name.
#include "ActnList.h"
#include "Interfaces.h"
#include "pkg_core_global.h"

#include <QMap>

struct IfxActionImages : IUnknown {
    FX_INTERFACE(IUnknown, "{2E9850CF-586A-44D7-A266-CF0F2EE884AA}")
    virtual TCustomImageList* GetImages() = 0;
    // True when the name is registered; the index is -1 otherwise.
    virtual bool IndexOf(const QString& name, int& imageIndex) = 0;
    // Loads the picture of that name (the module's, else the picture module's) and registers it.
    virtual int LoadBitmap(const QString& name, HMODULE moduleInstance) = 0;
    virtual int AddBitmap(const QString& name, const QImage& bitmap) = 0;
    virtual int GetImageIndex(const QString& name, HMODULE moduleInstance) = 0;
};

// An image list whose changes tell no linked control.
class PKG_CORE_EXPORT TfxActions_ImageList : public TCustomImageList {
    Q_OBJECT
public:
    explicit TfxActions_ImageList(QObject* AOwner = nullptr) : TCustomImageList(AOwner) {}

protected:
    void Change() override {}
};

class PKG_CORE_EXPORT TfxActionImages : public Implements<TInterfacedObject, IfxActionImages> {
public:
    TfxActionImages();
    ~TfxActionImages() override;
    TCustomImageList* GetImages() override { return images_; }
    bool IndexOf(const QString& name, int& imageIndex) override;
    int LoadBitmap(const QString& name, HMODULE moduleInstance) override;
    int AddBitmap(const QString& name, const QImage& bitmap) override;
    int GetImageIndex(const QString& name, HMODULE moduleInstance) override;

private:
    TfxActions_ImageList* images_;
    QMap<QString, int> names_;  // lower-cased name -> image index
};

// The one shared registry, created on first use.
PKG_CORE_EXPORT IPtr<IfxActionImages> ActionImages();

class PKG_CORE_EXPORT TfxActionsPr {
public:
    static bool SetVisible(const QList<QObject*>& actions, bool visible);
    static bool HideList(TActionList* list, const QString& category);
    static bool FreeList(TActionList* list, const QString& category);
    static bool FindAct(TActionList* list, const QString& name, TContainedAction*& action);
    static void GetRootCatName(TContainedAction* action, QString& category);
};

// mode bit 1: copy a true value, bit 2: copy a false value; an empty category means every action.
PKG_CORE_EXPORT void AL_SetEnabledByVisible(TActionList* list, int mode, const QString& category);
PKG_CORE_EXPORT void AL_SetVisibleByEnabled(TActionList* list, int mode, const QString& category);
