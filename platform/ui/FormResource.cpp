#include "FormResource.h"

#include "Controls.h"
#include "Format.h"
#include "Menus.h"

#include <QFile>
#include <QHash>
#include <QSet>


// ---------------------------------------------------------------------------------------------------------------------
// Parser
namespace {
class Parser {
public:
    explicit Parser(const QString& text) : s_(text) {}

    QList<TResObject> parseAll()
    {
        QList<TResObject> result;
        skipBlanks();
        while (!atEnd()) {
            result.append(parseObject());
            skipBlanks();
        }
        return result;
    }

private:
    [[noreturn]] void error(const QString& what) const { throw EReadError(Format("Line %d: %s", {line_, what})); }

    bool atEnd() const { return pos_ >= s_.size(); }
    QChar peek() const { return atEnd() ? QChar() : s_[pos_]; }
    void skipBlanks()
    {
        while (!atEnd() && (s_[pos_].isSpace() || s_[pos_] == QChar(0xFEFF))) {
            if (s_[pos_] == u'\n')
                ++line_;
            ++pos_;
        }
    }
    static bool identStart(QChar c) { return c.isLetter() || c == u'_'; }
    static bool identChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

    QString ident(bool dotted = false)
    {
        skipBlanks();
        if (!identStart(peek()))
            error(Format("Identifier expected but \"%s\" found", {tokenText()}));
        const qsizetype start = pos_;
        while (!atEnd() && (identChar(s_[pos_]) || (dotted && s_[pos_] == u'.' && pos_ + 1 < s_.size() &&
                                                    identStart(s_[pos_ + 1]))))
            ++pos_;
        return s_.mid(start, pos_ - start);
    }
    QString tokenText() const
    {
        if (atEnd())
            return QStringLiteral("end of text");
        qsizetype end = pos_;
        while (end < s_.size() && !s_[end].isSpace() && end - pos_ < 20)
            ++end;
        return s_.mid(pos_, qMax<qsizetype>(1, end - pos_));
    }
    void expect(QChar c)
    {
        skipBlanks();
        if (peek() != c)
            error(Format("\"%s\" expected but \"%s\" found", {QString(c), tokenText()}));
        ++pos_;
    }
    bool keywordAhead(const char* kw)
    {
        skipBlanks();
        const QString k = QString::fromLatin1(kw);
        if (s_.mid(pos_, k.size()).compare(k, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype after = pos_ + k.size();
        return after >= s_.size() || !identChar(s_[after]);
    }

    TResObject parseObject()
    {
        TResObject obj;
        skipBlanks();
        obj.Line = line_;
        if (keywordAhead("object"))
            pos_ += 6;
        else if (keywordAhead("inherited")) {
            pos_ += 9;
            obj.Inherited = true;
        } else if (keywordAhead("inline")) {
            pos_ += 6;
            obj.Inline = true;
        } else
            error(Format("\"object\" expected but \"%s\" found", {tokenText()}));
        const QString first = ident();
        skipBlanks();
        if (peek() == u':') {
            ++pos_;
            obj.Name = first;
            obj.ClassName = ident();
        } else {
            obj.ClassName = first;
        }
        skipBlanks();
        if (peek() == u'[') {  // position among the ancestor's children: not needed here
            ++pos_;
            integerToken();
            expect(u']');
        }
        for (;;) {
            skipBlanks();
            if (atEnd())
                error(QStringLiteral("\"end\" expected but end of text found"));
            if (keywordAhead("end")) {
                pos_ += 3;
                return obj;
            }
            if (keywordAhead("object") || keywordAhead("inherited") || keywordAhead("inline"))
                obj.Children.append(parseObject());
            else
                obj.Properties.append(parseProperty());
        }
    }

    TResProperty parseProperty()
    {
        TResProperty p;
        skipBlanks();
        p.Line = line_;
        p.Name = ident(true);
        expect(u'=');
        p.Value = parseValue();
        return p;
    }

    qint64 integerToken()
    {
        skipBlanks();
        const qsizetype start = pos_;
        if (peek() == u'-' || peek() == u'+')
            ++pos_;
        bool ok = false;
        qint64 v = 0;
        if (peek() == u'$') {
            ++pos_;
            const qsizetype hs = pos_;
            while (!atEnd() && isxdigit(s_[pos_].toLatin1()))
                ++pos_;
            v = s_.mid(hs, pos_ - hs).toULongLong(&ok, 16);
            if (s_[start] == u'-')
                v = -v;
        } else {
            while (!atEnd() && s_[pos_].isDigit())
                ++pos_;
            v = s_.mid(start, pos_ - start).toLongLong(&ok);
        }
        if (!ok)
            error(Format("Number expected but \"%s\" found", {s_.mid(start, 10)}));
        return v;
    }

    TResValue parseValue()
    {
        skipBlanks();
        TResValue v;
        v.Line = line_;
        const QChar c = peek();
        if (c == u'\'' || c == u'#') {
            v.Kind = TResValue::vaString;
            v.Str = stringValue();
        } else if (c == u'[') {
            ++pos_;
            v.Kind = TResValue::vaSet;
            skipBlanks();
            while (peek() != u']') {
                v.Idents << ident();
                skipBlanks();
                if (peek() == u',')
                    ++pos_;
                else if (peek() != u']')
                    error(Format("\"]\" expected but \"%s\" found", {tokenText()}));
                skipBlanks();
            }
            ++pos_;
        } else if (c == u'(') {
            ++pos_;
            v.Kind = TResValue::vaList;
            skipBlanks();
            while (peek() != u')') {
                if (atEnd())
                    error(QStringLiteral("\")\" expected but end of text found"));
                v.List.append(parseValue());
                skipBlanks();
            }
            ++pos_;
        } else if (c == u'{') {
            ++pos_;
            v.Kind = TResValue::vaBinary;
            QByteArray hex;
            skipBlanks();
            while (peek() != u'}') {
                if (atEnd() || !isxdigit(peek().toLatin1()))
                    error(Format("Hexadecimal digit expected but \"%s\" found", {tokenText()}));
                hex.append(peek().toLatin1());
                ++pos_;
                skipBlanks();
            }
            ++pos_;
            v.Binary = QByteArray::fromHex(hex);
        } else if (c == u'<') {
            ++pos_;
            v.Kind = TResValue::vaCollection;
            for (;;) {
                skipBlanks();
                if (peek() == u'>') {
                    ++pos_;
                    break;
                }
                if (!keywordAhead("item"))
                    error(Format("\"item\" expected but \"%s\" found", {tokenText()}));
                TResItem item;
                item.Line = line_;
                pos_ += 4;
                for (;;) {
                    skipBlanks();
                    if (atEnd())
                        error(QStringLiteral("\"end\" expected but end of text found"));
                    if (keywordAhead("end")) {
                        pos_ += 3;
                        break;
                    }
                    item.Properties.append(parseProperty());
                }
                v.Items.append(item);
            }
        } else if (c.isDigit() || c == u'-' || c == u'+' || c == u'$') {
            const qsizetype start = pos_;
            if (c == u'-' || c == u'+')
                ++pos_;
            if (peek() == u'$') {
                pos_ = start;
                v.Kind = TResValue::vaInt;
                v.Int = integerToken();
            } else {
                while (!atEnd() && (s_[pos_].isDigit() || s_[pos_] == u'.' || s_[pos_] == u'e' ||
                                    s_[pos_] == u'E' ||
                                    ((s_[pos_] == u'-' || s_[pos_] == u'+') &&
                                     (s_[pos_ - 1] == u'e' || s_[pos_ - 1] == u'E'))))
                    ++pos_;
                const QString num = s_.mid(start, pos_ - start);
                bool ok = false;
                if (num.contains(u'.') || num.contains(u'e') || num.contains(u'E')) {
                    v.Kind = TResValue::vaFloat;
                    v.Float = num.toDouble(&ok);
                    if (!atEnd() && QStringLiteral("sdcSDC").contains(s_[pos_]))  // single, date, currency marks
                        ++pos_;
                } else {
                    v.Kind = TResValue::vaInt;
                    v.Int = num.toLongLong(&ok);
                }
                if (!ok)
                    error(Format("Invalid number \"%s\"", {num}));
            }
        } else if (identStart(c)) {
            v.Kind = TResValue::vaIdent;
            v.Str = ident(true);
        } else {
            error(Format("Property value expected but \"%s\" found", {tokenText()}));
        }
        return v;
    }

    // 'text'#13#10'more' + (next line) 'rest'
    QString stringValue()
    {
        QString out;
        skipBlanks();
        for (;;) {
            // Pieces join when they touch ('a'#13'b') or across a "+"; blanks alone end the string.
            const qsizetype save = pos_;
            const int saveLine = line_;
            skipBlanks();
            if (peek() == u'+') {
                ++pos_;
                skipBlanks();
            } else {
                pos_ = save;
                line_ = saveLine;
            }
            if (peek() == u'\'') {
                ++pos_;
                for (;;) {
                    if (atEnd() || s_[pos_] == u'\n')
                        error(QStringLiteral("Unterminated string"));
                    if (s_[pos_] == u'\'') {
                        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == u'\'') {
                            out += u'\'';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    out += s_[pos_++];
                }
            } else if (peek() == u'#') {
                ++pos_;
                const qint64 code = integerToken();
                if (code < 0 || code > 0xFFFF)
                    error(Format("Invalid character code %d", {code}));
                out += QChar(char16_t(code));
            } else {
                return out;
            }
        }
    }

    const QString& s_;
    qsizetype pos_ = 0;
    int line_ = 1;
};
}  // namespace

QVariant TResValue::ToVariant() const
{
    switch (Kind) {
    case vaInt:
        return Int >= INT_MIN && Int <= INT_MAX ? QVariant(int(Int)) : QVariant(Int);
    case vaFloat:
        return QVariant(Float);
    case vaString:
    case vaIdent:
        return QVariant(Str);
    case vaSet:
        return QVariant(Idents.join(u','));
    case vaList: {
        QStringList list;
        for (const TResValue& v : List)
            list << v.ToVariant().toString();
        return QVariant(list);
    }
    case vaBinary:
        return QVariant(Binary);
    case vaCollection:
        return {};
    }
    return {};
}

TFiler::~TFiler() = default;
TDefinedProperties::~TDefinedProperties() = default;

QList<TResObject> ParseFormResource(const QString& text)
{
    return Parser(text).parseAll();
}

// ---------------------------------------------------------------------------------------------------------------------
// Reader
namespace {
class Reader {
public:
    explicit Reader(QObject* root) : root_(root) {}

    // Applies the object to the component (the root or one of its components).
    void apply(QObject* component, const TResObject& obj)
    {
        touch(component);
        for (const TResProperty& p : obj.Properties)
            setProperty(component, p.Name, p.Value, p.Line, component);
        // The children of an inline frame are the frame's own components.
        if (obj.Inline)
            lookup_.append(component);
        try {
            for (const TResObject& child : obj.Children)
                readChild(component, child);
        } catch (...) {
            if (obj.Inline)
                lookup_.removeLast();
            throw;
        }
        if (obj.Inline)
            lookup_.removeLast();
    }

    QObject* lookupOwner() const { return lookup_.isEmpty() ? root_ : lookup_.last(); }

    QObject* readChild(QObject* parent, const TResObject& obj)
    {
        QObject* owner = lookupOwner();
        if (!obj.Name.isEmpty()) {
            const QString key = QString::number(quintptr(owner)) + u':' + obj.Name.toLower();
            if (seen_.contains(key))
                fail(obj.Name, QString(), obj.Line, Format("A component named %s already exists", {obj.Name}));
            seen_.insert(key);
        }
        QObject* c = FindComponent(owner, obj.Name);
        if (c && !InheritsFrom(c->metaObject(), obj.ClassName) && FindClass(obj.ClassName))
            fail(obj.Name, QString(), obj.Line,
                 Format("%s is a %s, not a %s",
                        {obj.Name, QString::fromLatin1(c->metaObject()->className()), obj.ClassName}));
        if (!c) {
            if (obj.Inherited)
                fail(obj.Name, QString(), obj.Line, Format("Ancestor component %s not found", {obj.Name}));
            try {
                // The class's own construction: a frame reads its resource first.
                c = CreateComponent(obj.ClassName, owner);
            } catch (const Exception& e) {
                fail(obj.Name, QString(), obj.Line, e.Message());
            }
            created_.append(c);
            try {
                SetComponentName(c, obj.Name);
            } catch (const Exception& e) {
                fail(obj.Name, QString(), obj.Line, e.Message());
            }
            placeInParent(c, parent);
            if (owner == root_)
                bindField(c, obj.Line);
        }
        apply(c, obj);
        return c;
    }

    void finish()
    {
        for (const Fixup& f : fixups_) {
            if (!f.Object)
                continue;
            QObject* target = resolve(f.Value);
            if (!target)
                fail(nameOf(f.Owner), f.Path, f.Line, Format("Unknown component reference %s", {f.Value}));
            set(f.Object, f.Info, QVariant::fromValue(target), f.Owner, f.Path, f.Line);
        }
        for (const QPointer<QObject>& c : touched_)
            if (c)
                SetLoading(c, false);
        fixupTabOrders();
        for (const QPointer<QObject>& c : touched_)
            if (c)
                if (auto* hooks = dynamic_cast<TComponentHooks*>(c.data()))
                    hooks->Loaded();
        for (const QPointer<QObject>& c : touched_)
            if (auto* w = qobject_cast<QWidget*>(c.data()))
                AlignControls(w);
    }

    void rollback()
    {
        for (const QPointer<QObject>& c : touched_)
            if (c)
                SetLoading(c, false);
        fixupTabOrders();
        for (auto it = undoSteps_.rbegin(); it != undoSteps_.rend(); ++it)
            try {
                (*it)();
            } catch (...) {
            }
        for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
            if (it->Object)
                try {
                    SetPropValue(it->Object, it->Info, it->Old);
                } catch (...) {
                }
        for (auto it = created_.rbegin(); it != created_.rend(); ++it)
            delete it->data();
    }

private:
    // The tab orders read wait until every control of a parent exists.
    void fixupTabOrders()
    {
        QList<QWidget*> parents;
        for (const QPointer<QObject>& c : touched_)
            if (auto* w = qobject_cast<QWidget*>(c.data()); w && w->parentWidget() && !parents.contains(w->parentWidget()))
                parents.append(w->parentWidget());
        for (QWidget* p : parents)
            FixupTabOrder(p);
    }

    struct Undo {
        QPointer<QObject> Object;
        TPropInfo Info;
        QVariant Old;
    };
    struct Fixup {
        QPointer<QObject> Object;
        TPropInfo Info;
        QString Value;
        QObject* Owner;
        QString Path;
        int Line;
    };

    [[noreturn]] void fail(const QString& component, const QString& prop, int line, const QString& problem)
    {
        QString where = component.isEmpty() ? QStringLiteral("<unnamed>") : component;
        if (!prop.isEmpty())
            where += u'.' + prop;
        throw EReadError(Format("Line %d: %s: %s", {line, where, problem}));
    }

    QString nameOf(const QObject* c) const
    {
        if (!c)
            return {};
        return c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className()) : c->objectName();
    }

    void touch(QObject* c)
    {
        for (const QPointer<QObject>& t : touched_)
            if (t == c)
                return;
        touched_.append(c);
        SetLoading(c, true);
    }

    void placeInParent(QObject* c, QObject* parent)
    {
        if (auto* hooks = dynamic_cast<TComponentHooks*>(c))
            if (hooks->SetParentComponent(parent))
                return;
        auto* w = qobject_cast<QWidget*>(c);
        auto* pw = qobject_cast<QWidget*>(parent);
        if (w && pw && w->parentWidget() != pw) {
            w->setParent(pw);
            w->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
        }
    }

    // The root's published field of that name points at the new component.
    void bindField(QObject* c, int line)
    {
        if (c == root_)
            return;
        // Fields are any object property of the root named like the component, published or not.
        TPropInfo info;
        const QMetaObject* mo = root_->metaObject();
        bool found = false;
        for (int i = mo->propertyCount() - 1; i >= 0 && !found; --i) {
            const QMetaProperty p = mo->property(i);
            if (QString::fromLatin1(p.name()).compare(c->objectName(), Qt::CaseInsensitive) == 0 &&
                (p.metaType().flags() & QMetaType::PointerToQObject) && p.isWritable()) {
                info.Name = QString::fromLatin1(p.name());
                info.Prop = p;
                info.Type = p.metaType();
                info.Kind = TPropKind::Class;
                info.Writable = true;
                found = true;
            }
        }
        if (!found)
            return;
        if (info.ClassType() && !c->metaObject()->inherits(info.ClassType()))
            fail(c->objectName(), QString(), line,
                 Format("the field %s of %s is a %s", {info.Name, nameOf(root_),
                                                       QString::fromLatin1(info.ClassType()->className())}));
        set(root_, info, QVariant::fromValue(c), root_, info.Name, line);
    }

    QObject* resolve(const QString& name) const
    {
        if (name.compare(root_->objectName(), Qt::CaseInsensitive) == 0)
            return root_;
        QObject* current = root_;
        QStringList parts = name.split(u'.');
        if (parts.size() > 1 && parts[0].compare(root_->objectName(), Qt::CaseInsensitive) == 0)
            parts.removeFirst();
        for (const QString& part : parts) {
            current = FindComponent(current, part);
            if (!current)
                return nullptr;
        }
        return current;
    }

    void set(QObject* obj, const TPropInfo& info, const QVariant& value, QObject* owner, const QString& path,
             int line)
    {
        const QVariant old = GetPropValue(obj, info);
        try {
            SetPropValue(obj, info, value);
        } catch (const Exception& e) {
            QString msg = e.Message();
            const int colon = msg.indexOf(QStringLiteral(": "));
            if (colon >= 0 && dynamic_cast<const EPropertyError*>(&e))
                msg = msg.mid(colon + 2);
            fail(nameOf(owner), path, line, msg);
        }
        undo_.append({obj, info, old});
    }

    // A value that the object (or the sub-object the dotted path leads to) defines itself.
    class ReadFiler : public TFiler {
    public:
        ReadFiler(Reader& reader, const QString& name, const TResValue& value, QObject* owner, const QString& path)
            : reader_(reader), name_(name), value_(value), owner_(owner), path_(path) {}
        bool Matched = false;
        bool Writing() const override { return false; }
        void DefineProperty(const QString& name, const TReadProc& read, const TWriteProc&, bool) override
        {
            if (Matched || name.compare(name_, Qt::CaseInsensitive) != 0)
                return;
            Matched = true;
            if (read)
                read(value_);
        }
        void ReadCollection(TCollection* collection, const TResValue& value) override
        {
            if (value.Kind != TResValue::vaCollection)
                reader_.fail(reader_.nameOf(owner_), path_, value.Line, QStringLiteral("not a collection"));
            reader_.readCollection(collection, value, owner_, path_);
        }
        TResValue WriteCollection(TCollection*) override { return {}; }
        void AddUndo(std::function<void()> undo) override { reader_.undoSteps_.append(std::move(undo)); }

    private:
        Reader& reader_;
        QString name_;
        const TResValue& value_;
        QObject* owner_;
        QString path_;
    };

    bool readDefined(QObject* obj, const QString& path, const TResValue& value, int line, QObject* owner)
    {
        const QStringList parts = path.split(u'.');
        QObject* target = obj;
        for (int i = 0; i + 1 < parts.size(); ++i) {
            TPropInfo sub;
            if (!FindPropInfo(target, parts[i], sub) || sub.Kind != TPropKind::Class)
                return false;
            target = GetPropValue(target, sub).value<QObject*>();
            if (!target)
                return false;
        }
        auto* defined = dynamic_cast<TDefinedProperties*>(target);
        if (!defined)
            return false;
        ReadFiler filer(*this, parts.last(), value, owner, path);
        try {
            defined->DefineProperties(filer);
        } catch (const EReadError&) {
            throw;
        } catch (const Exception& e) {
            fail(nameOf(owner), path, line, e.Message());
        }
        return filer.Matched;
    }

    void setProperty(QObject* obj, const QString& path, const TResValue& value, int line, QObject* owner)
    {
        if (readDefined(obj, path, value, line, owner))
            return;
        // "Title.Caption": the sub-object of Title, unless the class answers the dotted name itself (Font.Height).
        TPropInfo info;
        QObject* target = obj;
        QString name = path;
        // "Lines.Strings = (...)": the items of a string list.
        if (path.endsWith(QLatin1String(".Strings"), Qt::CaseInsensitive) &&
            FindPropInfo(obj, path.chopped(8), info) && info.Kind == TPropKind::StringList) {
            if (value.Kind != TResValue::vaList)
                fail(nameOf(owner), path, line, QStringLiteral("a list of strings expected"));
            set(obj, info, value.ToVariant(), owner, path, line);
            return;
        }
        if (!FindPropInfo(obj, path, info)) {
            const QStringList parts = path.split(u'.');
            for (int i = 0; i + 1 < parts.size(); ++i) {
                TPropInfo sub;
                if (!FindPropInfo(target, parts[i], sub) || sub.Kind != TPropKind::Class)
                    fail(nameOf(owner), path, line,
                         Format("Property %s does not exist in %s",
                                {parts[i], QString::fromLatin1(target->metaObject()->className())}));
                QObject* next = GetPropValue(target, sub).value<QObject*>();
                if (!next)
                    fail(nameOf(owner), path, line, Format("%s is nil", {parts[i]}));
                target = next;
            }
            name = parts.last();
            if (!FindPropInfo(target, name, info))
                fail(nameOf(owner), path, line,
                     Format("Property %s does not exist in %s",
                            {name, QString::fromLatin1(target->metaObject()->className())}));
        }
        switch (info.Kind) {
        case TPropKind::Method: {
            if (value.Kind != TResValue::vaIdent)
                fail(nameOf(owner), path, line, QStringLiteral("a method name expected"));
            if (value.Str.compare(u"nil", Qt::CaseInsensitive) == 0) {
                set(target, info, MakeMethodVariant(info.Type, TMethod()), owner, path, line);
                return;
            }
            TMethod m;
            if (!m.Bind(root_, value.Str, FindEventTypeInfo(info.Type)->ParamTypes))
                fail(nameOf(owner), path, line,
                     Format("Method %s(%s) not found in %s",
                            {value.Str, QString::fromLatin1(FindEventTypeInfo(info.Type)->ParamTypes.join(", ")),
                             QString::fromLatin1(root_->metaObject()->className())}));
            set(target, info, MakeMethodVariant(info.Type, m), owner, path, line);
            return;
        }
        case TPropKind::Class: {
            QObject* sub = GetPropValue(target, info).value<QObject*>();
            if (value.Kind == TResValue::vaCollection) {
                auto* coll = qobject_cast<TCollection*>(sub);
                if (!coll)
                    fail(nameOf(owner), path, line, QStringLiteral("not a collection"));
                readCollection(coll, value, owner, path);
                return;
            }
            if (value.Kind == TResValue::vaIdent) {
                if (value.Str.compare(u"nil", Qt::CaseInsensitive) == 0)
                    set(target, info, QVariant::fromValue<QObject*>(nullptr), owner, path, line);
                else
                    fixups_.append({target, info, value.Str, owner, path, line});
                return;
            }
            fail(nameOf(owner), path, line, QStringLiteral("a component name expected"));
        }
        default:
            break;
        }
        if (value.Kind == TResValue::vaCollection)
            fail(nameOf(owner), path, line, QStringLiteral("not a collection"));
        set(target, info, value.ToVariant(), owner, path, line);
    }

    void readCollection(TCollection* coll, const TResValue& value, QObject* owner, const QString& path)
    {
        coll->BeginUpdate();
        try {
            coll->Clear();
            for (const TResItem& item : value.Items) {
                TCollectionItem* ci = coll->Add();
                touch(ci);
                for (const TResProperty& p : item.Properties)
                    setProperty(ci, p.Name, p.Value, p.Line, owner);
            }
        } catch (...) {
            coll->EndUpdate();
            throw;
        }
        coll->EndUpdate();
    }

    QObject* root_;
    QList<QPointer<QObject>> created_;
    QList<QPointer<QObject>> touched_;
    QList<Undo> undo_;
    QList<std::function<void()>> undoSteps_;
    QList<Fixup> fixups_;
    QSet<QString> seen_;
    QList<QObject*> lookup_;
};

void runRead(QObject* root, const std::function<void(Reader&)>& body)
{
    Reader reader(root);
    try {
        body(reader);
        reader.finish();
    } catch (...) {
        reader.rollback();
        throw;
    }
}
}  // namespace

void ReadComponentRes(QObject* root, const QString& text)
{
    const QList<TResObject> objects = ParseFormResource(text);
    if (objects.size() != 1)
        throw EReadError(Format("Line 1: one object expected, %d found", {int(objects.size())}));
    runRead(root, [&](Reader& r) {
        if (root->objectName().isEmpty() && !objects[0].Name.isEmpty())
            SetComponentName(root, objects[0].Name);
        r.apply(root, objects[0]);
    });
}

void ReadComponentsFromText(QObject* root, const QString& text)
{
    const QList<TResObject> objects = ParseFormResource(text);
    runRead(root, [&](Reader& r) {
        for (const TResObject& obj : objects) {
            if (!obj.Name.isEmpty() && obj.Name.compare(root->objectName(), Qt::CaseInsensitive) == 0)
                r.apply(root, obj);
            else
                r.readChild(root, obj);
        }
    });
}

void ReadComponentInstance(QObject* root, QObject* component, const QString& text)
{
    const QList<TResObject> objects = ParseFormResource(text);
    if (objects.size() != 1)
        throw EReadError(Format("Line 1: one object expected, %d found", {int(objects.size())}));
    runRead(root, [&](Reader& r) { r.apply(component, objects[0]); });
}

// ---------------------------------------------------------------------------------------------------------------------
// Writer
namespace {
QString quoteString(const QString& s)
{
    if (s.isEmpty())
        return QStringLiteral("''");
    QString out;
    bool inQuote = false;
    for (QChar c : s) {
        if (c.unicode() < 32) {
            if (inQuote) {
                out += u'\'';
                inQuote = false;
            }
            out += u'#' + QString::number(c.unicode());
        } else {
            if (!inQuote) {
                out += u'\'';
                inQuote = true;
            }
            out += c == u'\'' ? QStringLiteral("''") : QString(c);
        }
    }
    if (inQuote)
        out += u'\'';
    return out;
}

QString formatValue(const TResValue& v, const QString& indent)
{
    switch (v.Kind) {
    case TResValue::vaInt:
        return QString::number(v.Int);
    case TResValue::vaFloat: {
        QString s = QString::number(v.Float, 'g', 17);
        if (!s.contains(u'.') && !s.contains(u'e'))
            s += QStringLiteral(".0");
        return s;
    }
    case TResValue::vaString:
        return quoteString(v.Str);
    case TResValue::vaIdent:
        return v.Str;
    case TResValue::vaSet:
        return u'[' + v.Idents.join(QStringLiteral(", ")) + u']';
    case TResValue::vaList: {
        QString out = QStringLiteral("(");
        for (const TResValue& item : v.List)
            out += u'\n' + indent + QStringLiteral("  ") + formatValue(item, indent + QStringLiteral("  "));
        return out + u')';
    }
    case TResValue::vaBinary:
        return u'{' + QString::fromLatin1(v.Binary.toHex().toUpper()) + u'}';
    case TResValue::vaCollection: {
        QString out = QStringLiteral("<");
        for (const TResItem& item : v.Items) {
            out += u'\n' + indent + QStringLiteral("  item");
            for (const TResProperty& p : item.Properties)
                out += u'\n' + indent + QStringLiteral("    ") + p.Name + QStringLiteral(" = ") +
                       formatValue(p.Value, indent + QStringLiteral("    "));
            out += u'\n' + indent + QStringLiteral("  end");
        }
        return out + u'>';
    }
    }
    return {};
}

void formatObject(const TResObject& obj, const QString& indent, QString& out)
{
    out += indent + (obj.Inherited ? QStringLiteral("inherited ") : obj.Inline ? QStringLiteral("inline ")
                                                                                 : QStringLiteral("object "));
    out += obj.Name.isEmpty() ? obj.ClassName : obj.Name + QStringLiteral(": ") + obj.ClassName;
    out += u'\n';
    for (const TResProperty& p : obj.Properties)
        out += indent + QStringLiteral("  ") + p.Name + QStringLiteral(" = ") +
               formatValue(p.Value, indent + QStringLiteral("  ")) + u'\n';
    for (const TResObject& child : obj.Children)
        formatObject(child, indent + QStringLiteral("  "), out);
    out += indent + QStringLiteral("end\n");
}

// A fresh object of the class, for comparing with the defaults; widgets get a hidden parent so that Visible means
// what it means for a child control.
class DefaultsCache {
public:
    ~DefaultsCache()
    {
        delete parent_;
    }
    QObject* of(const QObject* obj)
    {
        const QString cls = QString::fromLatin1(obj->metaObject()->className());
        auto it = cache_.find(cls);
        if (it != cache_.end())
            return it->data();
        QObject* fresh = nullptr;
        try {
            fresh = CreateComponentNew(cls, nullptr);
        } catch (...) {
            fresh = nullptr;
        }
        if (auto* w = qobject_cast<QWidget*>(fresh); w && !qobject_cast<const QWidget*>(obj)->isWindow()) {
            if (!parent_)
                parent_ = new QWidget;
            w->setParent(parent_);
        }
        cache_.insert(cls, fresh);
        return fresh;
    }
    void clear()
    {
        for (const QPointer<QObject>& p : cache_)
            delete p.data();
        cache_.clear();
    }

private:
    QHash<QString, QPointer<QObject>> cache_;
    QWidget* parent_ = nullptr;
};

class Writer {
public:
    explicit Writer(QObject* root) : root_(root) {}
    ~Writer() { defaults_.clear(); }

    TResObject object(QObject* c)
    {
        TResObject obj;
        obj.Name = c->objectName();
        obj.ClassName = QString::fromLatin1(c->metaObject()->className());
        properties(c, defaults_.of(c), QString(), obj.Properties);
        for (QObject* child : Components(root_))
            if (child != c && parentOf(child) == c)
                obj.Children.append(object(child));
        return obj;
    }

private:
    QObject* parentOf(QObject* c) const
    {
        if (auto* hooks = dynamic_cast<TComponentHooks*>(c))
            if (QObject* p = hooks->GetParentComponent())
                return p;
        if (auto* w = qobject_cast<QWidget*>(c)) {
            for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
                if (p == root_ || Owner(p) == root_)
                    return p;
        }
        return root_;
    }

    bool sameValue(const TPropInfo& info, const QVariant& a, const QVariant& b) const
    {
        if (info.Kind == TPropKind::Set)
            return SetBitsOf(a) == SetBitsOf(b);
        if (info.Kind == TPropKind::Method)
            return MethodOf(a).MethodName() == MethodOf(b).MethodName();
        return a == b;
    }

    void properties(QObject* c, QObject* fresh, const QString& prefix, QList<TResProperty>& out)
    {
        auto* hooks = dynamic_cast<TComponentHooks*>(c);
        for (const TPropInfo& info : GetPropList(c)) {
            if (!info.Stored || (hooks && !hooks->IsPropStored(info.Name)))
                continue;
            // A control that takes its parent's font stores none of its own.
            if (info.Adaptor && info.Name.startsWith(QLatin1String("Font.")))
                if (auto* w = qobject_cast<QWidget*>(c); w && !w->testAttribute(Qt::WA_SetFont))
                    continue;
            const QVariant v = GetPropValue(c, info);
            const QString name = prefix + info.Name;
            if (info.Kind == TPropKind::Class) {
                QObject* o = v.value<QObject*>();
                if (auto* coll = qobject_cast<TCollection*>(o)) {
                    if (coll->Count() > 0)
                        out.append({name, collection(coll), 0});
                    continue;
                }
                if (!o)
                    continue;
                if (Owner(o) || o == root_) {
                    if (Owner(o) == root_ && o->objectName().compare(info.Name, Qt::CaseInsensitive) == 0)
                        continue;  // a field of the root that the reader binds by name
                    if (info.Writable && (!fresh || GetPropValue(fresh, info).value<QObject*>() != o))
                        out.append({name, ident(referenceName(o)), 0});
                    continue;
                }
                QObject* freshSub = fresh ? GetPropValue(fresh, info).value<QObject*>() : nullptr;
                properties(o, freshSub, name + u'.', out);
                continue;
            }
            if (!info.Writable)
                continue;
            if (fresh && sameValue(info, v, GetPropValue(fresh, info)))
                continue;
            TResValue rv;
            if (!toResValue(info, v, rv))
                continue;
            out.append({info.Kind == TPropKind::StringList ? name + QStringLiteral(".Strings") : name, rv, 0});
        }
        if (auto* defined = dynamic_cast<TDefinedProperties*>(c)) {
            WriteFiler filer(*this, prefix, out);
            defined->DefineProperties(filer);
        }
    }

    class WriteFiler : public TFiler {
    public:
        WriteFiler(Writer& writer, const QString& prefix, QList<TResProperty>& out)
            : writer_(writer), prefix_(prefix), out_(out) {}
        bool Writing() const override { return true; }
        void DefineProperty(const QString& name, const TReadProc&, const TWriteProc& write, bool hasData) override
        {
            if (hasData && write)
                out_.append({prefix_ + name, write(), 0});
        }
        void ReadCollection(TCollection*, const TResValue&) override {}
        TResValue WriteCollection(TCollection* collection) override { return writer_.collection(collection); }
        void AddUndo(std::function<void()>) override {}

    private:
        Writer& writer_;
        QString prefix_;
        QList<TResProperty>& out_;
    };

    QString referenceName(QObject* o) const
    {
        if (o == root_ || Owner(o) == root_)
            return o->objectName();
        return Owner(o) ? Owner(o)->objectName() + u'.' + o->objectName() : o->objectName();
    }

    static TResValue ident(const QString& s)
    {
        TResValue v;
        v.Kind = TResValue::vaIdent;
        v.Str = s;
        return v;
    }

    bool toResValue(const TPropInfo& info, const QVariant& v, TResValue& rv)
    {
        switch (info.Kind) {
        case TPropKind::Integer:
        case TPropKind::Int64:
            rv.Kind = TResValue::vaInt;
            rv.Int = v.toLongLong();
            return true;
        case TPropKind::Float:
            rv.Kind = TResValue::vaFloat;
            rv.Float = v.toDouble();
            return true;
        case TPropKind::String:
            rv.Kind = TResValue::vaString;
            rv.Str = v.toString();
            return true;
        case TPropKind::Boolean:
            rv = ident(v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
            return true;
        case TPropKind::Enum:
        case TPropKind::Color: {
            const int n = (info.Type.flags() & QMetaType::IsEnumeration) ? *static_cast<const int*>(v.constData())
                                                                         : v.toInt();
            const TEnumInfo* e = info.EnumInfo();
            if (e && !e->NameOf(n).isEmpty()) {
                rv = ident(e->NameOf(n));
            } else {
                rv.Kind = TResValue::vaInt;
                rv.Int = n;
            }
            return true;
        }
        case TPropKind::Set: {
            rv.Kind = TResValue::vaSet;
            const QString text = SetToString(info, SetBitsOf(v), false);
            rv.Idents = text.isEmpty() ? QStringList() : text.split(QStringLiteral(", "));
            return true;
        }
        case TPropKind::StringList:
            rv.Kind = TResValue::vaList;
            for (const QString& s : v.toStringList()) {
                TResValue item;
                item.Kind = TResValue::vaString;
                item.Str = s;
                rv.List.append(item);
            }
            return true;
        case TPropKind::Bytes:
            rv.Kind = TResValue::vaBinary;
            rv.Binary = v.toByteArray();
            return true;
        case TPropKind::Method: {
            const TMethod m = MethodOf(v);
            if (m.Target() != root_ || m.MethodName().isEmpty())
                return false;
            rv = ident(m.MethodName());
            return true;
        }
        default:
            return false;
        }
    }

    TResValue collection(TCollection* coll)
    {
        TResValue v;
        v.Kind = TResValue::vaCollection;
        for (int i = 0; i < coll->Count(); ++i) {
            TResItem item;
            properties(coll->Items(i), nullptr, QString(), item.Properties);
            v.Items.append(item);
        }
        return v;
    }

    QObject* root_;
    DefaultsCache defaults_;
};
}  // namespace

QString FormatFormResource(const TResObject& object)
{
    QString out;
    formatObject(object, QString(), out);
    return out;
}

TResObject ComponentToResObject(QObject* root, QObject* component)
{
    return Writer(root).object(component);
}

QString WriteComponentRes(QObject* root)
{
    return FormatFormResource(ComponentToResObject(root, root));
}

// ---------------------------------------------------------------------------------------------------------------------
namespace {
QHash<QString, QString>& formResources()
{
    static QHash<QString, QString> map;
    return map;
}
}  // namespace

void RegisterFormResource(const QString& className, const QString& text)
{
    formResources().insert(className.toLower(), text);
}

QString FindFormResource(const QString& className)
{
    auto it = formResources().constFind(className.toLower());
    if (it != formResources().constEnd())
        return *it;
    QFile file(QStringLiteral(":/forms/%1.fxform").arg(className));
    if (file.open(QIODevice::ReadOnly))
        return QString::fromUtf8(file.readAll());
    return {};
}

bool InitInheritedComponent(QObject* root, const QMetaObject* stopAt)
{
    QList<const QMetaObject*> chain;
    for (const QMetaObject* mo = root->metaObject(); mo && mo != stopAt; mo = mo->superClass())
        chain.prepend(mo);
    bool any = false;
    for (const QMetaObject* mo : chain) {
        const QString text = FindFormResource(QString::fromLatin1(mo->className()));
        if (text.isEmpty())
            continue;
        ReadComponentRes(root, text);
        any = true;
    }
    return any;
}
