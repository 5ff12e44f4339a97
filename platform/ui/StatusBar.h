#pragma once
// A status bar: a row of panels with texts and widths at the bottom of a form, or one simple text across it.
#include "Controls.h"
#include "Menus.h"

FX_ENUM(TStatusPanelStyle, psText, psOwnerDraw)

class UI_EXPORT TStatusPanel : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(TStatusPanelStyle Style MEMBER Style)
    Q_PROPERTY(TAlignment Alignment MEMBER Alignment)
public:
    explicit TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}
    QString Text() const { return text_; }
    void SetText(const QString& value);
    int Width() const { return width_; }
    void SetWidth(int value);
    TStatusPanelStyle Style = psText;
    TAlignment Alignment = taLeftJustify;

private:
    void changed();
    QString text_;
    int width_ = 50;
};

class UI_EXPORT TStatusPanels : public TCollection {
    Q_OBJECT
public:
    explicit TStatusPanels(QObject* owner);
    TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
    TStatusPanel* Items(int index) const { return static_cast<TStatusPanel*>(TCollection::Items(index)); }

protected:
    void Update(TCollectionItem* item) override;
};

class TStatusBar;
FX_EVENT(TDrawPanelEvent, TStatusBar*, TStatusPanel*, TRect)

class UI_EXPORT TStatusBar : public TCustomControl {
    Q_OBJECT
    Q_PROPERTY(TStatusPanels* Panels READ Panels)
    Q_PROPERTY(bool SimplePanel READ SimplePanel WRITE SetSimplePanel)
    Q_PROPERTY(QString SimpleText READ SimpleText WRITE SetSimpleText)
    Q_PROPERTY(bool SizeGrip MEMBER SizeGrip)
    Q_PROPERTY(TDrawPanelEvent OnDrawPanel MEMBER OnDrawPanel)
public:
    explicit TStatusBar(QObject* AOwner = nullptr);
    TStatusPanels* Panels() const { return panels_; }
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool value);
    QString SimpleText() const { return simpleText_; }
    void SetSimpleText(const QString& value);
    // The rectangle of the panel (the last one reaches the right edge).
    TRect PanelRect(int index) const;
    bool IsPropStored(const QString& name) const override;

    bool SizeGrip = true;
    TDrawPanelEvent OnDrawPanel;

protected:
    void Paint() override;

private:
    TStatusPanels* panels_;
    QString simpleText_;
    bool simplePanel_ = false;
};
