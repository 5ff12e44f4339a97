#pragma once
// A tree view of nodes with texts, pictures and state pictures (a check box, say) left of the picture.
#include "Controls.h"
#include "Menus.h"

#include <QTreeWidget>

class TCustomTreeView;

class UI_EXPORT TTreeNode : public QTreeWidgetItem {
public:
    explicit TTreeNode(const QString& text);
    QString Text() const { return text(0); }
    void SetText(const QString& value) { setText(0, value); }
    // The state picture: image StateIndex of the state images; below 1 none.
    int StateIndex() const { return stateIndex_; }
    void SetStateIndex(int value);
    int ImageIndex = -1;
    int SelectedIndex = -1;
    void* Data = nullptr;

    TCustomTreeView* TreeView() const;
    TTreeNode* Parent() const { return static_cast<TTreeNode*>(parent()); }
    int Count() const { return childCount(); }
    TTreeNode* Item(int index) const { return static_cast<TTreeNode*>(child(index)); }
    bool HasChildren() const { return childCount() > 0; }
    int Index() const;
    int Level() const;
    TTreeNode* getFirstChild() const { return Item(0); }
    TTreeNode* getNextSibling() const;
    TTreeNode* getPrevSibling() const;
    // The next node in tree order (first child, else next sibling, else an ancestor's next sibling).
    TTreeNode* GetNext() const;
    bool Expanded() const { return isExpanded(); }
    void SetExpanded(bool value) { setExpanded(value); }
    bool Selected() const { return isSelected(); }
    // The node's row, or only its text, in the tree's client co-ordinates.
    TRect DisplayRect(bool textOnly) const;
    void Delete() { delete this; }

private:
    friend class TTreeNodeDelegate;
    int stateIndex_ = -1;
    int textWidth_ = -1;  // as last painted, in the font the painting used
};

// The nodes of a tree view.
class UI_EXPORT TTreeNodes {
public:
    explicit TTreeNodes(TCustomTreeView* owner) : owner_(owner) {}
    int Count() const;
    TTreeNode* GetFirstNode() const;
    // The node at that place in tree order.
    TTreeNode* Item(int index) const;
    // A node after the last sibling of the given node (a root when nullptr).
    TTreeNode* Add(TTreeNode* sibling, const QString& text);
    TTreeNode* AddFirst(TTreeNode* sibling, const QString& text);
    TTreeNode* AddChild(TTreeNode* parent, const QString& text);
    TTreeNode* AddChildFirst(TTreeNode* parent, const QString& text);
    // A node before the given one.
    TTreeNode* Insert(TTreeNode* sibling, const QString& text);
    void Delete(TTreeNode* node) { delete node; }
    void Clear();
    void BeginUpdate();
    void EndUpdate();

private:
    TTreeNode* insert(TTreeNode* parent, int index, const QString& text);
    TCustomTreeView* owner_;
};

FX_ENUM(TCustomDrawStage, cdPrePaint, cdPostPaint, cdPreErase, cdPostErase)
FX_ENUM(TCustomDrawStateItem, cdsSelected, cdsGrayed, cdsDisabled, cdsChecked, cdsFocused, cdsDefault, cdsHot,
        cdsMarked, cdsIndeterminate)
FX_SET(TCustomDrawState, TCustomDrawStateItem)
FX_EVENT(TTVChangedEvent, QObject*, TTreeNode*)
FX_EVENT(TTVExpandingEvent, QObject*, TTreeNode*, bool&)
FX_EVENT(TTVAdvancedCustomDrawItemEvent, QObject*, TTreeNode*, TCustomDrawState, TCustomDrawStage, bool&, bool&)

class UI_EXPORT TCustomTreeView : public QTreeWidget, public TComponentHooks {
    Q_OBJECT
public:
    explicit TCustomTreeView(QObject* AOwner = nullptr);
    ~TCustomTreeView() override;

    TTreeNodes& Items() { return nodes_; }
    TTreeNode* Selected() const;
    void SetSelected(TTreeNode* node);
    TTreeNode* GetNodeAt(int x, int y) const;
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* value);
    TCustomImageList* StateImages() const { return stateImages_; }
    void SetStateImages(TCustomImageList* value);
    bool RightClickSelect() const { return rightClickSelect_; }
    void SetRightClickSelect(bool value) { rightClickSelect_ = value; }
    // The canvas while a node is painted (nullptr otherwise).
    TCanvas* Canvas() const { return canvas_; }
    // The picture and state-picture widths that the rows reserve left of their texts.
    int ImagesWidth() const;
    int StateImagesWidth() const;
    void Refresh() { viewport()->update(); }
    void FullExpand() { expandAll(); }
    void FullCollapse() { collapseAll(); }

    TNotifyEvent OnClick, OnDblClick;
    TTVChangedEvent OnChange;
    TTVExpandingEvent OnExpanding, OnCollapsing;
    TTVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;
    TKeyPressEvent OnKeyPress;
    TMouseEvent OnMouseDown;

protected:
    friend class TTreeNodes;
    friend class TTreeNodeDelegate;
    // A node was added through Items.
    virtual void Added(TTreeNode* node) {}
    virtual bool CanExpand(TTreeNode* node);
    virtual bool CanCollapse(TTreeNode* node);
    virtual void Expand(TTreeNode* node) {}
    virtual void Collapse(TTreeNode* node) {}
    // A typed character, after the view's own key handling; clearing it consumes it.
    virtual void KeyPress(QChar& key);
    // A mouse button went down; the default selects through the view and fires OnMouseDown.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    // The selection changed: fires OnChange.
    virtual void Change(TTreeNode* node);
    // The view's own handling of the press that MouseDown is running for.
    void InheritedMouseDown();

    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    TTreeNodes nodes_;
    QPointer<TCustomImageList> images_;
    QPointer<TCustomImageList> stateImages_;
    TCanvas* canvas_ = nullptr;
    QMouseEvent* mouseEvent_ = nullptr;
    bool rightClickSelect_ = false;
    bool reverting_ = false;
};
