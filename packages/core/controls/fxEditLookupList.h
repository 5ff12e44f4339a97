#pragma once
// The drop-down list of choices that an edit offers while the user types: the data it shows (any source behind one
// interface, a ready one over a string list) and the list window, which never takes the focus from its edit.
#include "Classes.h"
#include "SysIntf.h"
#include "UiTypes.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <vector>

class TfxCustomEdit;

// The choices for one filter text: counted, each with a key, a shown text and a record.
struct IfxEditLookupListData : IUnknown {
    FX_INTERFACE(IUnknown, "{98AE69D1-4732-4C78-95CD-59BADBFAB141}")
    virtual int GetCount() = 0;
    virtual Variant GetKey(int index) = 0;
    // The text shown and, unless a handler says otherwise, put into the edit.
    virtual QString GetText(int index) = 0;
    virtual IPtr<IDump> GetRec(int index) = 0;
};

struct IfxStringsLookupData : IfxEditLookupListData {
    FX_INTERFACE(IfxEditLookupListData, "{BA90925B-BD60-4F2A-A66E-13DEE5CA219E}")
    virtual TObject* GetObject(int index) = 0;
};

// Choices over a string list, which the data object owns and frees with itself.
class PKG_CORE_EXPORT TfxStringsLookupData final : public Implements<TInterfacedObject, IfxStringsLookupData> {
public:
    explicit TfxStringsLookupData(TStrings* strings);
    ~TfxStringsLookupData() override;
    int GetCount() override;
    Variant GetKey(int index) override;
    QString GetText(int index) override;
    IPtr<IDump> GetRec(int index) override;
    TObject* GetObject(int index) override;

private:
    TStrings* strings_;
};

FX_EVENT(TfxEditLookupListGetDataEvent, QObject*, const QString&, IPtr<IfxEditLookupListData>&)
FX_EVENT(TfxEditLookupListSelectItemEvent, QObject*, IfxEditLookupListData*, int)

// The list window: a frameless top-level tool window owned by its edit, showing one row per item of the data. Rows
// take their text from the data when first painted; the mouse over a row selects it and a click accepts it.
class PKG_CORE_EXPORT TfxEditLookupList : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TfxEditLookupList(TfxCustomEdit* edit);
    ~TfxEditLookupList() override;

    void SetData(IfxEditLookupListData* data);
    IfxEditLookupListData* Data() const { return data_.get(); }
    // Shows the list when the data has an item, else hides it.
    void RefreshList();
    // Sizes and places the list at its edit and shows it without taking the activation.
    void ShowList();
    bool GetFocusedIndex(int& index) const;
    TfxCustomEdit* GetOwnerEdit() const { return edit_; }
    int GetIndex(int node) const { return node; }
    int RootNodeCount() const { return int(nodes_.size()); }
    int DefaultNodeHeight() const;
    // The row under a point of the viewport, or -1.
    int GetNodeAt(int y) const;
    // Moves the focused row as a key of the list does: Up, Down, Page Up, Page Down.
    void MoveFocus(int key);
    void SetFocusedNode(int node);
    int FocusedNode() const { return focused_; }
    // The edges of the window a press at the point (window co-ordinates) resizes: 10x10 at the bottom-right corner,
    // 4 pixels along the right and the bottom edge.
    Qt::Edges HitTestEdges(QPoint p) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Node {
        QString text;
        int index = -1;
        bool initialized = false;
    };
    const Node& node(int i) const;
    void updateScrollRange();
    void scrollToNode(int node);
    void doHotChange(int node);
    void startResize(Qt::Edges edges, QPointF global);

    TfxCustomEdit* edit_;
    IPtr<IfxEditLookupListData> data_;
    mutable std::vector<Node> nodes_;
    int focused_ = -1;
    int hot_ = -1;
    Qt::Edges resizing_;
    QPointF resizeFrom_;
    QRect resizeStart_;
};
