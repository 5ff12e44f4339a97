#pragma once
// A described layout: the non-visual component a form or frame owns that builds components from an XML description
// (widget items resolved through the type and style libraries), places the controls into the cells of layout grids,
// and moves values between all described components and a parameter bag.
#include "ComponentModel.h"
#include "XUTypInfo.h"

#include <QObject>
#include <QPointer>

class TfxLayoutGrid;
class TfxLayoutPanel;
class TXULayout;

// The layout's record of one described component: its type info and data, its handler and the component itself.
class PKG_XFORMS_EXPORT TXUWidget : public QObject, public TComponentHooks {
    Q_OBJECT
public:
    TXUWidget(TXULayout* layout, IXItem* typeInfo, IXItem* typeData, bool load);
    // Lets the handler apply the description, once.
    void Load();
    TXULayout* get_Layout() const;
    IPtr<IXItem> get_TypeInfo() const { return typeInfo_; }
    IPtr<IXItem> get_TypeData() const { return typeData_; }
    IPtr<IXUType> get_Handler() const { return handler_; }
    QString get_Name() const;
    // nullptr once the component has been destroyed.
    QObject* get_Instance() const { return instance_; }
    bool get_Created() const { return created_; }
    bool get_Loaded() const { return loaded_; }

private:
    friend class TXULayout;
    IPtr<IXItem> typeInfo_, typeData_;
    IPtr<IXUType> handler_;
    QPointer<QObject> instance_;
    bool created_ = false;
    bool loaded_ = false;
};

// Keeps widgets from pointing at destroyed components.
class PKG_XFORMS_EXPORT TXUFreeHook : public QObject {
    Q_OBJECT
public:
    explicit TXUFreeHook(TXULayout* layout) : layout_(layout) {}
    void Add(QObject* component);

private:
    TXULayout* layout_;
};

class PKG_XFORMS_EXPORT TXULayout : public QObject, public TComponentHooks {
    Q_OBJECT
public:
    explicit TXULayout(QObject* AOwner = nullptr);
    ~TXULayout() override;

    QObject* get_Owner() const { return Owner(this); }
    void Load(IXItem* item, bool scale);
    void Clear();
    bool FindWidget(const QString& type, const QString& name, TXUWidget*& widget) const;
    TXUWidget* FindWidget(const QString& type, const QString& name, bool must) const;
    TXUWidget* GetWidget(IXItem* item);
    QObject* GetInstance(const QString& name, bool must) const;
    void GetData(IDump* values);
    void SetData(IDump* values);
    int get_WidgetCount() const;
    TXUWidget* get_Widgets(int index) const;
    IPtr<IXItem> get_RCStyles() const { return rcStyles_; }
    void LoadRCStyles(IXItem* item);
    static bool IsWidget(QObject* component, TXUWidget*& widget);
    void OnRemoveInstance(QObject* component);
    bool get_Loaded() const { return loaded_; }
    bool get_Scale() const { return scale_; }
    TXUFreeHook* get_FreeHook() const { return freeHook_; }

    // Type data: the item's type resolved with its styles, cut to what the type declares.
    void GetXUTypeData(const QString& typeName, const QString& styleName, IPtr<IXItem>& typeInfo,
                       IPtr<IXItem>& typeData);
    void GetXUTypeData(IXItem* item, IPtr<IXItem>& typeInfo, IPtr<IXItem>& typeData);
    void CutXUTypeData(IXItem* source, IXItem* schema, IXItem* dest);

private:
    friend class TXUReader;
    QList<TXUWidget*> widgets() const;
    void applyStyle(bool global, const QString& id, IXItem* typeInfo, IXItem* typeData, const QString& typeName,
                    int depth);

    TXUFreeHook* freeHook_;
    IPtr<IXItem> rcStyles_;
    bool loaded_ = false;
    bool scale_ = false;
};

// Walks a description once, building widgets, blocks and cells; the grids it fills stay in update mode meanwhile.
class PKG_XFORMS_EXPORT TXUReader {
public:
    explicit TXUReader(TXULayout* layout) : layout_(layout) {}
    ~TXUReader();
    TXUReader(const TXUReader&) = delete;
    TXUReader& operator=(const TXUReader&) = delete;
    void ReadData(IXItem* item);
    // parent: the owner, a windowed control or a layout panel.
    void ReadItem(QObject* parent, IXItem* item);
    TfxLayoutPanel* GetParentBlock(QObject* parent);
    TfxLayoutPanel* CreateBlock(QObject* parent, IXItem* typeData, IXItem* item);
    TfxLayoutPanel* CreateCell(QObject* parent, IXItem* typeData);
    void DoAfter();

private:
    TXULayout* layout_;
    QList<QPointer<TfxLayoutGrid>> grids_;
};

// The first layout the component owns directly, or a new one.
PKG_XFORMS_EXPORT TXULayout* GetXULayout(QObject* component);
