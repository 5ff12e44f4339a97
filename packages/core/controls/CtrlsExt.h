#pragma once
// A combo box of indented items with images whose edit part shows the selected item's path, and an image combo box
// that keeps its selection when its window is re-created.
#include "fxStdCtrls.h"

class TCustomImageList;
class TImageComboBox;
class TImageComboItems;

// One item of an image combo box: the object stored with its string. Its caption is the string.
class PKG_CORE_EXPORT TImageComboItem {
public:
    explicit TImageComboItem(TImageComboItems* owner);
    ~TImageComboItem();
    TImageComboItem(const TImageComboItem&) = delete;
    TImageComboItem& operator=(const TImageComboItem&) = delete;

    TImageComboItems* Owner() const { return owner_; }
    TImageComboBox* Combo() const;
    // The item's position among the box's strings; -1 when it has none.
    int Index() const;
    QString Caption() const;
    void SetCaption(const QString& value);

    void* Data = nullptr;
    int Indent = 0;
    int ImageIndex = -1;

private:
    TImageComboItems* owner_;
};

// The items of one image combo box; the box's strings hold them in their order.
class PKG_CORE_EXPORT TImageComboItems {
public:
    explicit TImageComboItems(TImageComboBox* combo);
    ~TImageComboItems();
    TImageComboItems(const TImageComboItems&) = delete;
    TImageComboItems& operator=(const TImageComboItems&) = delete;

    TImageComboBox* Combo() const { return combo_; }
    int Count() const;
    // The item stored with the string at Index (nil for a string added past the items).
    TImageComboItem* Items(int index) const;
    TImageComboItem* operator[](int index) const { return Items(index); }
    TImageComboItem* Add(const QString& caption) { return AddObject(caption, nullptr); }
    TImageComboItem* AddObject(const QString& caption, void* data) { return InsertObject(Count(), caption, data); }
    TImageComboItem* Insert(int index, const QString& caption) { return InsertObject(index, caption, nullptr); }
    TImageComboItem* InsertObject(int index, const QString& caption, void* data);
    void Delete(int index);
    int IndexOf(const TImageComboItem* item) const;
    void Clear();

private:
    friend class TImageComboItem;
    TImageComboBox* combo_;
    QList<TImageComboItem*> list_;  // every item, in the order created; owned
};

class PKG_CORE_EXPORT TImageComboBox : public TfxCustomComboBox {
    Q_OBJECT
    Q_PROPERTY(TfxBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TCustomImageList* Images READ Images WRITE SetImages)
    Q_PROPERTY(int DropDownCount READ maxVisibleItems WRITE setMaxVisibleItems)
    Q_PROPERTY(int DropDownWidth READ DropDownWidth WRITE SetDropDownWidth)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(TNotifyEvent OnChange MEMBER OnChange)
    Q_PROPERTY(TNotifyEvent OnChanged MEMBER OnChanged)
    Q_PROPERTY(TNotifyEvent OnClick MEMBER OnClick)
    Q_PROPERTY(TNotifyEvent OnCloseUp MEMBER OnCloseUp)
    Q_PROPERTY(TNotifyEvent OnDropDown MEMBER OnDropDown)
public:
    explicit TImageComboBox(QObject* AOwner = nullptr);
    ~TImageComboBox() override;

    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* value);
    TImageComboItems* ComboItems() const { return items_; }
    TImageComboItem* Selected() const;
    // The captions from the first item of indent 0 above the item down to the item, joined by "\".
    QString ItemPath(int index) const;
    // Paints the item at Index into the rectangle: indented and with its image in the list, as a path in the edit
    // part (odComboBoxEdit).
    virtual void DrawItem(TCanvas* canvas, int index, TRect rect, TOwnerDrawState state);

protected:
    void initStyleOption(QStyleOptionComboBox* option) const override;
    void paintEvent(QPaintEvent* e) override;

private:
    TImageComboItems* items_;
    TCustomImageList* images_ = nullptr;
};

FX_ENUM(TComboBoxExStyle, csExDropDown, csExSimple, csExDropDownList)

// A combo box whose items show images of an image list. Its window is re-created when its style changes; the
// selection survives that.
class PKG_CORE_EXPORT TxComboBoxEx : public QComboBox, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(TComboBoxExStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(TCustomImageList* Images READ Images WRITE SetImages)
    Q_PROPERTY(int DropDownCount READ maxVisibleItems WRITE setMaxVisibleItems)
public:
    explicit TxComboBoxEx(QObject* AOwner = nullptr);

    TComboBoxExStyle Style() const { return style_; }
    void SetStyle(TComboBoxExStyle value);
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* value);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int value) { setCurrentIndex(value); }
    // Appends an item showing the image at ImageIndex (-1: none).
    int AddItem(const QString& caption, int imageIndex = -1);
    int ItemImageIndex(int index) const;
    // Lets the window go and makes a new one.
    void RecreateWnd();

protected:
    virtual void CreateWnd();
    virtual void DestroyWnd();

private:
    void updateIcons();
    TComboBoxExStyle style_ = csExDropDown;
    TCustomImageList* images_ = nullptr;
    int savedIndex_ = -1;
};
