#include "Components.h"

#include "FormResource.h"

#include <QApplication>

// ---------------------------------------------------------------------------------------------------------------------
bool ControlVisible(const QWidget* w)
{
    if (w->isWindow())
        return w->isVisible();
    return !w->isHidden() || !w->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

void SetControlVisible(QWidget* w, bool visible)
{
    if (ControlVisible(w) == visible && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
        return;
    w->setVisible(visible);
    if (QWidget* parent = w->parentWidget())
        if (ControlAlign(w) != alNone)
            AlignControls(parent);
}

bool ControlEnabled(const QWidget* w)
{
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

TAlign ControlAlign(const QWidget* w)
{
    return TAlign(w->property("_fx_align").toInt());
}

void SetControlAlign(QWidget* w, TAlign align)
{
    w->setProperty("_fx_align", int(align));
    if (QWidget* parent = w->parentWidget())
        AlignControls(parent);
}

QRect ControlClientRect(const QWidget* w)
{
    QRect r = w->rect();
    if (auto* hooks = dynamic_cast<TComponentHooks*>(const_cast<QWidget*>(w)))
        hooks->AdjustClientRect(r);
    return r;
}

void AlignControls(QWidget* parent)
{
    AlignControls(parent, ControlClientRect(parent));
}

void AlignControls(QWidget* parent, QRect r)
{
    if (IsLoading(parent))
        return;
    const TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign a : order)
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow() || ControlAlign(w) != a || !ControlVisible(w))
                continue;
            switch (a) {
            case alTop:
                w->setGeometry(r.left(), r.top(), r.width(), w->height());
                r.setTop(r.top() + w->height());
                break;
            case alBottom:
                w->setGeometry(r.left(), r.bottom() + 1 - w->height(), r.width(), w->height());
                r.setBottom(r.bottom() - w->height());
                break;
            case alLeft:
                w->setGeometry(r.left(), r.top(), w->width(), r.height());
                r.setLeft(r.left() + w->width());
                break;
            case alRight:
                w->setGeometry(r.right() + 1 - w->width(), r.top(), w->width(), r.height());
                r.setRight(r.right() - w->width());
                break;
            default:
                w->setGeometry(r);
                break;
            }
        }
}

int FontHeight(const QFont& font)
{
    if (font.pixelSize() > 0)
        return -font.pixelSize();
    return -qRound(font.pointSizeF() * 96.0 / 72.0);
}

void SetFontHeight(QFont& font, int height)
{
    font.setPixelSize(qMax(1, qAbs(height)));
}

QString DefFontName()
{
    return QApplication::font().family();
}

namespace {
QFont fontOf(const QObject* o)
{
    return static_cast<const QWidget*>(o)->font();
}
void setFont(QObject* o, const std::function<void(QFont&)>& change)
{
    auto* w = static_cast<QWidget*>(o);
    QFont f = w->font();
    change(f);
    w->setFont(f);
}
QWidget* widget(QObject* o)
{
    return static_cast<QWidget*>(o);
}
const QWidget* widget(const QObject* o)
{
    return static_cast<const QWidget*>(o);
}

void registerStandardAdaptors()
{
    const QMetaObject* W = &QWidget::staticMetaObject;
    const QMetaType I = QMetaType::fromType<int>();
    RegisterPropAdaptor({"Left", W, I, [](const QObject* o) { return QVariant(widget(o)->x()); },
                         [](QObject* o, const QVariant& v) { widget(o)->move(v.toInt(), widget(o)->y()); }, true, true});
    RegisterPropAdaptor({"Top", W, I, [](const QObject* o) { return QVariant(widget(o)->y()); },
                         [](QObject* o, const QVariant& v) { widget(o)->move(widget(o)->x(), v.toInt()); }, true, true});
    RegisterPropAdaptor({"Width", W, I, [](const QObject* o) { return QVariant(widget(o)->width()); },
                         [](QObject* o, const QVariant& v) { widget(o)->resize(v.toInt(), widget(o)->height()); },
                         true, true});
    RegisterPropAdaptor({"Height", W, I, [](const QObject* o) { return QVariant(widget(o)->height()); },
                         [](QObject* o, const QVariant& v) { widget(o)->resize(widget(o)->width(), v.toInt()); },
                         true, true});
    RegisterPropAdaptor({"Align", W, QMetaType::fromType<TAlign>(),
                         [](const QObject* o) { return QVariant::fromValue(ControlAlign(widget(o))); },
                         [](QObject* o, const QVariant& v) { SetControlAlign(widget(o), v.value<TAlign>()); }});
    RegisterPropAdaptor({"Visible", W, QMetaType::fromType<bool>(),
                         [](const QObject* o) { return QVariant(ControlVisible(widget(o))); },
                         [](QObject* o, const QVariant& v) { SetControlVisible(widget(o), v.toBool()); }});
    RegisterPropAdaptor({"Enabled", W, QMetaType::fromType<bool>(),
                         [](const QObject* o) { return QVariant(ControlEnabled(widget(o))); },
                         [](QObject* o, const QVariant& v) { widget(o)->setEnabled(v.toBool()); }});
    RegisterPropAdaptor({"Hint", W, QMetaType::fromType<QString>(),
                         [](const QObject* o) { return QVariant(widget(o)->toolTip()); },
                         [](QObject* o, const QVariant& v) { widget(o)->setToolTip(v.toString()); }});
    RegisterPropAdaptor({"TabStop", W, QMetaType::fromType<bool>(),
                         [](const QObject* o) { return QVariant(bool(widget(o)->focusPolicy() & Qt::TabFocus)); },
                         [](QObject* o, const QVariant& v) {
                             widget(o)->setFocusPolicy(v.toBool() ? Qt::StrongFocus : Qt::ClickFocus);
                         },
                         false});
    RegisterPropAdaptor({"Tag", &QObject::staticMetaObject, I,
                         [](const QObject* o) { return QVariant(o->property("_fx_tag").toInt()); },
                         [](QObject* o, const QVariant& v) { o->setProperty("_fx_tag", v.toInt()); }});
    RegisterPropAdaptor({"Font.Name", W, QMetaType::fromType<QString>(),
                         [](const QObject* o) { return QVariant(fontOf(o).family()); },
                         [](QObject* o, const QVariant& v) {
                             setFont(o, [&](QFont& f) { f.setFamily(v.toString()); });
                         }});
    RegisterPropAdaptor({"Font.Height", W, I, [](const QObject* o) { return QVariant(FontHeight(fontOf(o))); },
                         [](QObject* o, const QVariant& v) {
                             setFont(o, [&](QFont& f) { SetFontHeight(f, v.toInt()); });
                         }});
    RegisterPropAdaptor({"Font.Size", W, I,
                         [](const QObject* o) { return QVariant(qRound(-FontHeight(fontOf(o)) * 72.0 / 96.0)); },
                         [](QObject* o, const QVariant& v) {
                             setFont(o, [&](QFont& f) { SetFontHeight(f, -qRound(v.toInt() * 96.0 / 72.0)); });
                         },
                         false});
    RegisterPropAdaptor({"Font.Style", W, QMetaType::fromType<TFontStyles>(),
                         [](const QObject* o) {
                             const QFont f = fontOf(o);
                             TFontStyles s;
                             if (f.bold()) s.Include(fsBold);
                             if (f.italic()) s.Include(fsItalic);
                             if (f.underline()) s.Include(fsUnderline);
                             if (f.strikeOut()) s.Include(fsStrikeOut);
                             return QVariant::fromValue(s);
                         },
                         [](QObject* o, const QVariant& v) {
                             const TFontStyles s = TFontStyles::FromBits(SetBitsOf(v));
                             setFont(o, [&](QFont& f) {
                                 f.setBold(s.Contains(fsBold));
                                 f.setItalic(s.Contains(fsItalic));
                                 f.setUnderline(s.Contains(fsUnderline));
                                 f.setStrikeOut(s.Contains(fsStrikeOut));
                             });
                         }});
    RegisterPropAdaptor({"Font.Color", W, QMetaType::fromType<TColor>(),
                         [](const QObject* o) {
                             return QVariant::fromValue(
                                 TColor(o->property("_fx_fontcolor").isValid() ? o->property("_fx_fontcolor").toInt()
                                                                              : int(clWindowText)));
                         },
                         [](QObject* o, const QVariant& v) {
                             const int c = *static_cast<const int*>(v.constData());
                             o->setProperty("_fx_fontcolor", c);
                             QPalette p = widget(o)->palette();
                             for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                                 p.setColor(role, ToQColor(TColor(c)));
                             widget(o)->setPalette(p);
                         }});
    RegisterPropAdaptor({"Font.Charset", W, QMetaType::fromType<TFontCharset>(),
                         [](const QObject* o) {
                             return QVariant::fromValue(TFontCharset(
                                 o->property("_fx_charset").isValid() ? o->property("_fx_charset").toInt() : 1));
                         },
                         [](QObject* o, const QVariant& v) {
                             o->setProperty("_fx_charset", *static_cast<const int*>(v.constData()));
                         },
                         false});
}
}  // namespace

// The widget adaptors belong to the model from the moment the widget library is loaded.
namespace {
const bool standardAdaptorsRegistered = (registerStandardAdaptors(), true);
}  // namespace

// ---------------------------------------------------------------------------------------------------------------------
TDataModule::TDataModule(QObject* AOwner)
{
    InitComponent(this, AOwner);
}

TDataModule::~TDataModule()
{
    if (!destroyed_)
        BeforeDestruction();
}

void TDataModule::CreateFromResource()
{
    InitInheritedComponent(this, &TDataModule::staticMetaObject);
    if (OnCreate)
        OnCreate(this);
}

void TDataModule::BeforeDestruction()
{
    if (std::exchange(destroyed_, true))
        return;
    if (OnDestroy)
        OnDestroy(this);
}
