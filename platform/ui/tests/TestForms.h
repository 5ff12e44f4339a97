#pragma once
// Small classes that exercise the component model the way form classes of the system do.
#include "Controls.h"
#include "Menus.h"

FX_ENUM(TTestKind, tkFirst, tkSecond, tkThird)
FX_SET(TTestKinds, TTestKind)

class TTestItem : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(int Size MEMBER Size)
public:
    using TCollectionItem::TCollectionItem;
    QString Name;
    int Size = 0;
};

class TTestItems : public TCollection {
    Q_OBJECT
public:
    explicit TTestItems(QObject* owner)
        : TCollection(owner, [](TCollection* c) { return new TTestItem(c); })
    {
    }
    int Updates = 0;

protected:
    void Update(TCollectionItem*) override { ++Updates; }
};

class TTestComponent : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(int Number MEMBER Number)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(QString Text MEMBER Text)
    Q_PROPERTY(bool Flag MEMBER Flag)
    Q_PROPERTY(TTestKind Kind MEMBER Kind)
    Q_PROPERTY(TTestKinds Kinds MEMBER Kinds)
    Q_PROPERTY(TColor Color MEMBER Color)
    Q_PROPERTY(QStringList Lines MEMBER Lines)
    Q_PROPERTY(QObject* Link READ Link WRITE SetLink)
    Q_PROPERTY(TTestItems* Items READ Items)
    Q_PROPERTY(TNotifyEvent OnChange MEMBER OnChange)
    Q_PROPERTY(TKeyPressEvent OnKey MEMBER OnKey)
    Q_PROPERTY(int hidden MEMBER hidden)
public:
    explicit TTestComponent(QObject* AOwner = nullptr) : QObject(AOwner), items_(new TTestItems(this))
    {
        InitComponent(this, AOwner);
    }
    QObject* Link() const { return link_; }
    void SetLink(QObject* v) { link_ = v; }
    TTestItems* Items() const { return items_; }
    void Loaded() override { ++LoadedCount; }

    int Number = 0;
    double Ratio = 0;
    QString Text;
    bool Flag = false;
    TTestKind Kind = tkFirst;
    TTestKinds Kinds;
    TColor Color = clWindow;
    QStringList Lines;
    TNotifyEvent OnChange;
    TKeyPressEvent OnKey;
    int hidden = 0;
    int LoadedCount = 0;

private:
    QPointer<QObject> link_;
    TTestItems* items_;
};

// A form class as a Part's form is written: fields bound by name, handlers as slots.
class TTestForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(TButton* btnOk MEMBER btnOk)
    Q_PROPERTY(TEdit* Edit1 MEMBER Edit1)
public:
    explicit TTestForm(QObject* AOwner = nullptr) : TForm(AOwner) { ++Alive; }
    ~TTestForm() override { --Alive; }
    TButton* btnOk = nullptr;
    TEdit* Edit1 = nullptr;
    QStringList Calls;
    static inline int Alive = 0;
    static inline QStringList Destroyed;

public slots:
    void btnOkClick(QObject* Sender) { Calls << "btnOkClick:" + Sender->objectName(); }
    void FormCreate(QObject* Sender) { Calls << "FormCreate"; }
    void FormDestroy(QObject* Sender) { Destroyed << Sender->objectName() + ":" + Calls.join(","); }
    void EditKey(QObject* Sender, QChar& Key) { Calls << QString("EditKey:") + Key; Key = u'X'; }
};
