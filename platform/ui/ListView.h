#pragma once
// A list view in report style: items with a caption and sub-items in columns, optional check boxes, and a custom-draw
// event per item.
#include "Controls.h"
#include "Menus.h"

#include <QTreeWidget>

class TListView;

FX_ENUM(TDisplayCode, drBounds, drIcon, drLabel, drSelectBounds)

class UI_EXPORT TListItem : public QTreeWidgetItem {
public:
    TListItem();
    TListView* ListView() const;
    QString Caption() const { return text(0); }
    void SetCaption(const QString& value) { setText(0, value); }
    // The texts of the columns after the first.
    QStringList SubItems() const;
    void SetSubItems(const QStringList& values);
    bool Checked() const { return checkState(0) == Qt::Checked; }
    void SetChecked(bool value) { setCheckState(0, value ? Qt::Checked : Qt::Unchecked); }
    int Index() const;
    bool Selected() const { return isSelected(); }
    void SetSelected(bool value) { setSelected(value); }
    bool Focused() const;
    void SetFocused(bool value);
    // Parts of the item's row in the view's client co-ordinates: the row, the icon, the caption's cell, icon and
    // caption together.
    TRect DisplayRect(TDisplayCode code) const;
    int ImageIndex = -1;
    void* Data = nullptr;
};

struct TListColumn {
    QString Caption;
    int Width = 50;
    TAlignment Alignment = taLeftJustify;
};

class UI_EXPORT TListItems {
public:
    explicit TListItems(TListView* owner) : owner_(owner) {}
    int Count() const;
    TListItem* Item(int index) const;
    TListItem* Add();
    TListItem* Insert(int index);
    void Delete(int index);
    void Clear();

private:
    TListView* owner_;
};

FX_ENUM(TViewStyle, vsIcon, vsSmallIcon, vsList, vsReport)
FX_ENUM(TCustomDrawStateLV, cdsLVSelected, cdsLVGrayed, cdsLVDisabled, cdsLVChecked, cdsLVFocused)
FX_SET(TCustomDrawStateLVSet, TCustomDrawStateLV)
FX_EVENT(TLVCustomDrawItemEvent, QObject*, TListItem*, TCustomDrawStateLVSet, bool&)

class UI_EXPORT TListView : public QTreeWidget, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(bool Checkboxes READ Checkboxes WRITE SetCheckboxes)
    Q_PROPERTY(bool RowSelect READ RowSelect WRITE SetRowSelect)
    Q_PROPERTY(bool ReadOnly MEMBER ReadOnly)
    Q_PROPERTY(TViewStyle ViewStyle MEMBER ViewStyle)
    Q_PROPERTY(TLVCustomDrawItemEvent OnCustomDrawItem MEMBER OnCustomDrawItem)
public:
    explicit TListView(QObject* AOwner = nullptr);

    TListItems& Items() { return items_; }
    int ColumnCount() const { return int(columns_.size()); }
    const TListColumn& Column(int index) const { return columns_[index]; }
    void AddColumn(const QString& caption, int width, TAlignment alignment = taLeftJustify);
    bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool value);
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool value);
    TListItem* ItemFocused() const;
    void SetItemFocused(TListItem* item);
    TListItem* Selected() const;
    // True while the caption of an item is being edited.
    bool IsEditing() const { return state() == EditingState; }
    TCanvas* Canvas() const { return canvas_; }
    // The colour of the list's background.
    TColor Color() const { return color_; }

    bool ReadOnly = false;
    TViewStyle ViewStyle = vsReport;
    TLVCustomDrawItemEvent OnCustomDrawItem;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    friend class TListItems;
    TListItems items_;
    QList<TListColumn> columns_;
    mutable TCanvas* canvas_ = nullptr;
    TColor color_ = clWindow;
    bool checkboxes_ = false;
    bool rowSelect_ = false;
};
