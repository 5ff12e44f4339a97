#pragma once
// Value types of the component model: enumerations and sets that are read and written by their identifiers, colours
// with the system-colour constants, rectangles with exclusive right/bottom edges, and event properties that are bound
// either to a method of a target object by name (form resources) or to a callable (code).
#include "platform_classes_global.h"

#include <QColor>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QKeyEvent>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>

// ---------------------------------------------------------------------------------------------------------------------
// Enumerations by identifier. FX_ENUM(TAlign, alNone, alTop, ...) declares a plain enumeration and records the names
// of its values, so that properties of that type are read and written as identifiers.
struct CLASSES_EXPORT TEnumInfo {
    QByteArray TypeName;
    QStringList Names;
    QList<int> Values;

    bool ValueOf(const QString& ident, int& value) const;  // case-insensitive
    QString NameOf(int value) const;                        // empty when the value has no name
    int MinValue() const;
    int MaxValue() const;
};
CLASSES_EXPORT void RegisterEnumInfo(const QMetaType& type, const char* names);
CLASSES_EXPORT void RegisterEnumInfo(const QMetaType& type, const QStringList& names, const QList<int>& values);
CLASSES_EXPORT const TEnumInfo* FindEnumInfo(const QMetaType& type);
CLASSES_EXPORT const TEnumInfo* FindEnumInfo(const QByteArray& typeName);

#define FX_ENUM(Name, ...)                                                                                              \
    enum Name : int { __VA_ARGS__ };                                                                                    \
    inline const bool fx_enum_registered_##Name = (RegisterEnumInfo(QMetaType::fromType<Name>(), #__VA_ARGS__), true);

// ---------------------------------------------------------------------------------------------------------------------
// Sets of an enumeration: bit (1 << ordinal) per element, written as "[a, b]".
struct TSetBase {
    quint32 Bits = 0;
};

template <class E>
struct TSet : TSetBase {
    TSet() = default;
    TSet(std::initializer_list<E> elements)
    {
        for (E e : elements)
            Bits |= bit(e);
    }
    static TSet FromBits(quint32 bits)
    {
        TSet s;
        s.Bits = bits;
        return s;
    }
    bool Contains(E e) const { return Bits & bit(e); }
    bool IsEmpty() const { return Bits == 0; }
    TSet& Include(E e) { Bits |= bit(e); return *this; }
    TSet& Exclude(E e) { Bits &= ~bit(e); return *this; }
    TSet operator+(TSet other) const { return FromBits(Bits | other.Bits); }
    TSet operator-(TSet other) const { return FromBits(Bits & ~other.Bits); }
    TSet operator*(TSet other) const { return FromBits(Bits & other.Bits); }
    friend bool operator==(TSet a, TSet b) { return a.Bits == b.Bits; }

private:
    static quint32 bit(E e) { return quint32(1) << int(e); }
};

CLASSES_EXPORT void RegisterSetInfo(const QMetaType& setType, const QMetaType& elementType);
// The element enumeration of a registered set type, or nullptr.
CLASSES_EXPORT const TEnumInfo* FindSetElementInfo(const QMetaType& setType);

#define FX_SET(Name, Element)                                                                                           \
    using Name = TSet<Element>;                                                                                         \
    inline const bool fx_set_registered_##Name =                                                                        \
        (RegisterSetInfo(QMetaType::fromType<Name>(), QMetaType::fromType<Element>()), true);

// ---------------------------------------------------------------------------------------------------------------------
// Colours: $00BBGGRR values, or a system colour (high bit set, low byte the index), or clNone/clDefault.
enum TColor : qint32 {
    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clOlive = 0x008080,
    clNavy = 0x800000,
    clPurple = 0x800080,
    clTeal = 0x808000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clYellow = 0x00FFFF,
    clBlue = 0xFF0000,
    clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00,
    clWhite = 0xFFFFFF,
    clMoneyGreen = 0xC0DCC0,
    clSkyBlue = 0xF0CAA6,
    clCream = 0xF0FBFF,
    clMedGray = 0xA4A0A0,
    clNone = 0x1FFFFFFF,
    clDefault = 0x20000000,
    clSystemColor = -0x7FFFFFFF - 1,
    clScrollBar = clSystemColor | 0,
    clBackground = clSystemColor | 1,
    clActiveCaption = clSystemColor | 2,
    clInactiveCaption = clSystemColor | 3,
    clMenu = clSystemColor | 4,
    clWindow = clSystemColor | 5,
    clWindowFrame = clSystemColor | 6,
    clMenuText = clSystemColor | 7,
    clWindowText = clSystemColor | 8,
    clCaptionText = clSystemColor | 9,
    clActiveBorder = clSystemColor | 10,
    clInactiveBorder = clSystemColor | 11,
    clAppWorkSpace = clSystemColor | 12,
    clHighlight = clSystemColor | 13,
    clHighlightText = clSystemColor | 14,
    clBtnFace = clSystemColor | 15,
    clBtnShadow = clSystemColor | 16,
    clGrayText = clSystemColor | 17,
    clBtnText = clSystemColor | 18,
    clInactiveCaptionText = clSystemColor | 19,
    clBtnHighlight = clSystemColor | 20,
    cl3DDkShadow = clSystemColor | 21,
    cl3DLight = clSystemColor | 22,
    clInfoText = clSystemColor | 23,
    clInfoBk = clSystemColor | 24,
    clHotLight = clSystemColor | 26,
    clGradientActiveCaption = clSystemColor | 27,
    clGradientInactiveCaption = clSystemColor | 28,
    clMenuHighlight = clSystemColor | 29,
    clMenuBar = clSystemColor | 30,
};

inline TColor RGB(int r, int g, int b)
{
    return TColor((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline int GetRValue(qint32 c) { return c & 0xFF; }
inline int GetGValue(qint32 c) { return (c >> 8) & 0xFF; }
inline int GetBValue(qint32 c) { return (c >> 16) & 0xFF; }
// The RGB value of a colour; system colours take the fixed values of the system palette below.
CLASSES_EXPORT TColor ColorToRGB(TColor color);
CLASSES_EXPORT QColor ToQColor(TColor color);
CLASSES_EXPORT TColor FromQColor(const QColor& color);
// The system palette that system colours resolve to (a theme may change an entry).
CLASSES_EXPORT void SetSysColor(int index, TColor rgb);
CLASSES_EXPORT TColor GetSysColor(int index);

// ---------------------------------------------------------------------------------------------------------------------
// A rectangle as the drawing routines count it: Right and Bottom are outside.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;

    constexpr TRect() = default;
    constexpr TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
    TRect(const QRect& r) : Left(r.left()), Top(r.top()), Right(r.left() + r.width()), Bottom(r.top() + r.height()) {}
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    TRect& Inflate(int dx, int dy) { Left -= dx; Right += dx; Top -= dy; Bottom += dy; return *this; }
    TRect& Offset(int dx, int dy) { Left += dx; Right += dx; Top += dy; Bottom += dy; return *this; }
    friend constexpr bool operator==(const TRect& a, const TRect& b) = default;
};
CLASSES_EXPORT QDebug operator<<(QDebug d, const TRect& r);
inline TRect Rect(int l, int t, int r, int b) { return TRect(l, t, r, b); }
inline TRect Bounds(int l, int t, int w, int h) { return TRect(l, t, l + w, t + h); }
inline void InflateRect(TRect& r, int dx, int dy) { r.Inflate(dx, dy); }
inline void OffsetRect(TRect& r, int dx, int dy) { r.Offset(dx, dy); }

// ---------------------------------------------------------------------------------------------------------------------
// Event properties. A TMethod points at a method of a target object (found by name through the meta-object system;
// the method's parameters must match the event type's) or holds a callable set in code.
class CLASSES_EXPORT TMethod {
public:
    bool Assigned() const;
    explicit operator bool() const { return Assigned(); }
    QObject* Target() const { return target_; }
    QString MethodName() const;  // the bound method's name; empty for a callable or when unassigned
    void Clear();
    // Binds to the target's method of that name with exactly these normalised parameter types; false when the target
    // has no such method.
    bool Bind(QObject* target, const QString& methodName, const QList<QByteArray>& paramTypes);
    friend CLASSES_EXPORT bool operator==(const TMethod& a, const TMethod& b);

protected:
    void invoke(void** argv) const;

    QPointer<QObject> target_;
    int methodIndex_ = -1;
    bool hasTarget_ = false;
    std::shared_ptr<std::function<void(void**)>> callable_;
};

template <class... Args>
class TEventOf : public TMethod {
public:
    TEventOf() = default;
    template <class F>
        requires(std::is_invocable_v<F, Args...> && !std::is_base_of_v<TMethod, std::decay_t<F>>)
    TEventOf(F f)
    {
        callable_ = std::make_shared<std::function<void(void**)>>(
            [f = std::move(f)](void** argv) mutable { call(f, argv, std::index_sequence_for<Args...>{}); });
    }
    void operator()(Args... args) const
    {
        void* argv[] = {nullptr, const_cast<void*>(static_cast<const void*>(std::addressof(args)))...};
        invoke(argv);
    }

private:
    template <class F, std::size_t... I>
    static void call(F& f, void** argv, std::index_sequence<I...>)
    {
        f(static_cast<Args>(*static_cast<std::remove_reference_t<Args>*>(argv[I + 1]))...);
    }
};

struct TEventTypeInfo {
    QByteArray TypeName;
    QList<QByteArray> ParamTypes;  // normalised, as the meta-object system writes them
};
CLASSES_EXPORT void RegisterEventType(const QMetaType& type, const char* params);
CLASSES_EXPORT const TEventTypeInfo* FindEventTypeInfo(const QMetaType& type);

// The three macros also work inside a namespace (a module's own types).
// FX_EVENT(TKeyPressEvent, QObject*, QChar&): an event type; handlers are methods (slots or Q_INVOKABLE) with exactly
// these parameters, a reference parameter being one the handler may change.
#define FX_EVENT(Name, ...)                                                                                             \
    struct Name : TEventOf<__VA_ARGS__> {                                                                               \
        using TEventOf<__VA_ARGS__>::TEventOf;                                                                          \
    };                                                                                                                  \
    inline const bool fx_event_registered_##Name = (RegisterEventType(QMetaType::fromType<Name>(), #__VA_ARGS__), true);

// The shift state of keyboard and mouse events.
FX_ENUM(TShiftStateElement, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble)
FX_SET(TShiftState, TShiftStateElement)
FX_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
FX_SET(TFontStyles, TFontStyle)
FX_ENUM(TFontCharset, ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, RUSSIAN_CHARSET = 204,
        EASTEUROPE_CHARSET = 238, OEM_CHARSET = 255)
// The alignment of text in a control or a field.
FX_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)
// A shortcut: a key code with its modifiers as Qt combines them (Qt::CTRL | Qt::Key_S).
using TShortCut = int;

FX_EVENT(TNotifyEvent, QObject*)
FX_EVENT(TKeyEvent, QObject*, int&, TShiftState)
FX_EVENT(TKeyPressEvent, QObject*, QChar&)
FX_EVENT(TCloseQueryEvent, QObject*, bool&)
FX_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)
FX_EVENT(TCloseEvent, QObject*, TCloseAction&)
FX_EVENT(TShortCutEvent, QKeyEvent*, bool&)
FX_EVENT(TActionEvent, QObject*, bool&)

Q_DECLARE_METATYPE(TRect)
