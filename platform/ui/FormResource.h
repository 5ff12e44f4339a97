#pragma once
// The textual form-resource format:
//   object Form1: TForm1
//     Caption = 'Title'#13#10'second line'
//     Font.Style = [fsBold]
//     Items.Strings = ('a' 'b')
//     Panels = <
//       item
//         Name = 'p1'
//       end>
//     OnClick = FormClick
//     object btnOk: TButton
//       ModalResult = 1
//     end
//   end
// It is parsed whole before anything is created; reading then creates or updates the components, binds event
// properties to the root's methods, fixes up references by name once all objects exist, and calls Loaded. Any error
// names the component, the property and the line, and undoes the read: created components are freed and changed
// properties get their former values.
#include "Components.h"

#include <functional>

struct TResObject;
struct TResItem;

struct UI_EXPORT TResValue {
    enum TKind { vaInt, vaFloat, vaString, vaIdent, vaSet, vaList, vaCollection, vaBinary };
    TKind Kind = vaIdent;
    qint64 Int = 0;
    double Float = 0;
    QString Str;          // string, identifier
    QStringList Idents;   // set
    QList<TResValue> List;
    QList<TResItem> Items;
    QByteArray Binary;
    int Line = 0;

    QVariant ToVariant() const;  // the plain value (not for collections)
};

struct UI_EXPORT TResProperty {
    QString Name;  // dotted path: "Font.Style"
    TResValue Value;
    int Line = 0;
};

struct UI_EXPORT TResItem {
    QList<TResProperty> Properties;
    int Line = 0;
};

struct UI_EXPORT TResObject {
    QString Name;
    QString ClassName;
    bool Inherited = false;
    bool Inline = false;
    QList<TResProperty> Properties;
    QList<TResObject> Children;
    int Line = 0;
};

// Extra named values that a class reads and writes itself, beside its published properties ("ver_sign", a layout
// root's "Panels"). The reader and the writer hand a filer to DefineProperties, which names each value with the code
// that reads it and the code that gives it; on a sub-object the names take the sub-object's prefix ("Layout.Panels").
class UI_EXPORT TFiler {
public:
    using TReadProc = std::function<void(const TResValue&)>;
    using TWriteProc = std::function<TResValue()>;
    virtual ~TFiler();
    virtual bool Writing() const = 0;
    // read gets the value when the resource holds the name; write gives the value, asked only when hasData.
    virtual void DefineProperty(const QString& name, const TReadProc& read, const TWriteProc& write, bool hasData) = 0;
    // Reading: fills the collection from a collection value the way a published collection property is read (its
    // references are fixed up once every object exists). Writing: the collection's items as a value.
    virtual void ReadCollection(TCollection* collection, const TResValue& value) = 0;
    virtual TResValue WriteCollection(TCollection* collection) = 0;
    // Reading: a step that takes back what a read procedure changed, run when the whole read fails.
    virtual void AddUndo(std::function<void()> undo) = 0;
};

class UI_EXPORT TDefinedProperties {
public:
    virtual ~TDefinedProperties();
    virtual void DefineProperties(TFiler& filer) = 0;
};

// Parses a sequence of objects; EReadError "Line N: ..." on malformed text.
UI_EXPORT QList<TResObject> ParseFormResource(const QString& text);
UI_EXPORT QString FormatFormResource(const TResObject& object);

// The whole resource of a root component: the first object describes the root itself.
UI_EXPORT void ReadComponentRes(QObject* root, const QString& text);
// A sequence of objects: each names the root itself or one of its components (created when missing).
UI_EXPORT void ReadComponentsFromText(QObject* root, const QString& text);
// The properties (and children) of the text's only object go to the given component; references resolve in root.
UI_EXPORT void ReadComponentInstance(QObject* root, QObject* component, const QString& text);
// The root with its components, written back as text.
UI_EXPORT QString WriteComponentRes(QObject* root);
UI_EXPORT TResObject ComponentToResObject(QObject* root, QObject* component);

// Form resources by class name: registered text, else the Qt resource ":/forms/<ClassName>.fxform".
UI_EXPORT void RegisterFormResource(const QString& className, const QString& text);
UI_EXPORT QString FindFormResource(const QString& className);
// Reads the resources of the root's class and its ancestors, the topmost ancestor first; false when none exists.
UI_EXPORT bool InitInheritedComponent(QObject* root, const QMetaObject* stopAt);
