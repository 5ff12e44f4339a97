#include "XDoc.h"

#include "Format.h"
#include "SysClasses.h"
#include "SysServ.h"
#include "XBlock_p.h"
#include "XMLPr.h"
#include "XMLUtils.h"
#include "XText_p.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QVarLengthArray>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

using xdoc_detail::XBlock;

EXMLError::~EXMLError() = default;

TXFixProc XFixProc = nullptr;

namespace {
enum : uint8_t { DocRoot = 16 };

char* dupBytes(const char* p, qsizetype len)
{
    char* d = static_cast<char*>(std::malloc(size_t(len) + 1));
    if (!d)
        throw std::bad_alloc();
    if (len)
        std::memcpy(d, p, size_t(len));
    d[len] = 0;
    return d;
}

bool isWrappedCDATA(const QString& s)
{
    return s.size() >= 12 && s.startsWith(QLatin1String("<![CDATA["), Qt::CaseInsensitive)
           && s.endsWith(QLatin1String("]]>"), Qt::CaseInsensitive);
}

QString decodedAttr(QByteArrayView value)
{
    if (!value.contains('&'))
        return xtext::toQString(value.data(), value.size());
    QByteArray out;
    TfxXMLPr::DecodeBytes(value, out);
    return xtext::toQString(out);
}
}  // namespace

namespace xdoc_detail {
namespace {
const QString SAttrFormatError = QStringLiteral("Ошибка в формате строки атрибутов \"%s\"");
}

void attrFormatError(QByteArrayView text)
{
    DIE(SAttrFormatError, {xtext::toQString(text.data(), text.size())});
}

namespace {
// Bytes that may stand in an attribute name.
constexpr std::array<bool, 256> attrNameChars = [] {
    std::array<bool, 256> ok{};
    for (int c = 33; c < 256; ++c)
        ok[size_t(c)] = true;
    for (char c : std::string_view("\"'<>&=/"))
        ok[static_cast<unsigned char>(c)] = false;
    return ok;
}();

inline bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}
}  // namespace

bool isAttrName(QByteArrayView name)
{
    if (name.isEmpty())
        return false;
    for (char c : name)
        if (!attrNameChars[static_cast<unsigned char>(c)])
            return false;
    return true;
}

AttrScan scanAttr(QByteArrayView text, qsizetype& pos, QByteArrayView& name, QByteArrayView& value, qsizetype& start,
                  qsizetype& length, const char* prefix)
{
    const qsizetype n = text.size();
    const char* s = text.data();
    while (pos < n && isBlank(s[pos]))
        ++pos;
    if (pos >= n)
        return AttrScan::Done;
    start = pos;
    if (prefix) {
        const qsizetype plen = qsizetype(std::strlen(prefix));
        if (n - pos < plen || std::memcmp(s + pos, prefix, size_t(plen)) != 0)
            return AttrScan::Bad;
        pos += plen;
    }
    const qsizetype nameStart = pos;
    while (pos < n && attrNameChars[static_cast<unsigned char>(s[pos])])
        ++pos;
    if (pos == nameStart)
        return AttrScan::Bad;
    name = QByteArrayView(s + nameStart, pos - nameStart);
    while (pos < n && isBlank(s[pos]))
        ++pos;
    if (pos >= n || s[pos] != '=')
        return AttrScan::Bad;
    ++pos;
    while (pos < n && isBlank(s[pos]))
        ++pos;
    const char quote = pos < n ? s[pos] : 0;
    if (quote != '"' && (prefix || quote != '\''))
        return AttrScan::Bad;
    const qsizetype valueStart = pos + 1;
    const void* q = std::memchr(s + valueStart, quote, size_t(n - valueStart));
    if (!q)
        return AttrScan::Bad;
    pos = static_cast<const char*>(q) - s;
    value = QByteArrayView(s + valueStart, pos - valueStart);
    ++pos;
    length = pos - start;
    return AttrScan::Found;
}

bool extractAttr(QByteArrayView text, qsizetype& pos, QByteArrayView& name, QByteArrayView& value, qsizetype& start,
                 qsizetype& length, const char* prefix)
{
    const AttrScan r = scanAttr(text, pos, name, value, start, length, prefix);
    if (r == AttrScan::Bad)
        attrFormatError(text);
    return r == AttrScan::Found;
}

qsizetype checkAttrList(QByteArrayView text, QString& detail, QByteArray& scratch)
{
    static constexpr qsizetype MaxShown = 200;
    qsizetype pos = 0, start = 0, length = 0;
    QByteArrayView name, value;
    // names compared pairwise while they are few, through a set of case-folded names past that
    QVarLengthArray<QByteArrayView, 32> names;
    std::unordered_set<std::string> seen;
    const unsigned char* fold = xtext::cp1251().fold;
    auto folded = [fold](QByteArrayView v) {
        std::string f(size_t(v.size()), '\0');
        for (qsizetype i = 0; i < v.size(); ++i)
            f[size_t(i)] = char(fold[static_cast<unsigned char>(v[i])]);
        return f;
    };
    for (;;) {
        const AttrScan r = scanAttr(text, pos, name, value, start, length);
        if (r == AttrScan::Done)
            return -1;
        if (r == AttrScan::Bad) {
            const QString shown = xtext::toQString(text.data(), qMin(text.size(), MaxShown))
                                  + (text.size() > MaxShown ? QStringLiteral("...") : QString());
            detail = Format(SAttrFormatError, {shown});
            return pos;
        }
        for (const char* p = value.data(); const char* amp = static_cast<const char*>(std::memchr(
                                               p, '&', size_t(value.data() + value.size() - p)));) {
            scratch.clear();
            p = decodeRef(amp, value.data() + value.size(), scratch);
            if (!p) {
                detail = badRefText(amp, value.data() + value.size());
                return amp - text.data();
            }
        }
        bool twice = false;
        if (seen.empty() && names.size() < 32) {
            for (QByteArrayView m : names)
                twice = twice || xtext::sameBytes(m.data(), m.size(), name.data(), name.size());
            names.append(name);
            if (names.size() == 32)
                for (QByteArrayView m : names)
                    seen.insert(folded(m));
        } else {
            twice = !seen.insert(folded(name)).second;
        }
        if (twice) {
            detail = Format(QStringLiteral("Атрибут \"%s\" указан повторно"),
                            {xtext::toQString(name.data(), name.size())});
            return start;
        }
    }
}
}  // namespace xdoc_detail

// ---------------------------------------------------------------------------------------------------------------
// TXItem

TXItem::TXItem() : text_(nullptr) {}

TXItem::TXItem(IUnknown* controller) : text_(nullptr)
{
    intf_ = new TXItemIntf(this, controller);
    own_ |= DocRoot;
}

TXItem::~TXItem()
{
    Clear();
    detachFromParent();
    if (TXItemIntf* intf = std::exchange(intf_, nullptr))
        intf->DoRelease();
    destroyFields();
    if (!(own_ & InBlock))
        releaseBlock();
}

void TXItem::Free(TXItem* item)
{
    if (!item)
        return;
    if (item->own_ & InBlock) {
        XBlock* block = item->block_;
        item->~TXItem();
        block->release();
    } else {
        delete item;
    }
}

void TXItem::releaseBlock()
{
    if (XBlock* b = std::exchange(block_, nullptr))
        b->release();
}

void TXItem::destroyFields()
{
    if (own_ & OwnName)
        std::free(const_cast<char*>(name_));
    if (own_ & OwnAttrs)
        std::free(const_cast<char*>(attrs_));
    clearValue();
    if (cap_ > 0)
        std::free(children_);
    children_ = nullptr;
    cap_ = count_ = 0;
    name_ = attrs_ = "";
    nameLen_ = attrsLen_ = 0;
    own_ &= uint8_t(~(OwnName | OwnAttrs));
}

void TXItem::clearValue()
{
    if (valKind_ == ValVariant)
        delete variant_;
    else if (valKind_ == ValText && (own_ & OwnValue))
        std::free(const_cast<char*>(text_));
    own_ &= uint8_t(~OwnValue);
    text_ = nullptr;
    valueLen_ = 0;
    valKind_ = ValNull;
}

void TXItem::setNameBytes(const char* p, qsizetype len, bool copy)
{
    const char* old = name_;
    const bool owned = own_ & OwnName;
    name_ = copy ? dupBytes(p, len) : p;
    nameLen_ = uint32_t(len);
    if (owned)
        std::free(const_cast<char*>(old));
    own_ = copy ? (own_ | OwnName) : (own_ & uint8_t(~OwnName));
}

void TXItem::setAttrBytes(const char* p, qsizetype len, bool copy)
{
    const char* old = attrs_;
    const bool owned = own_ & OwnAttrs;
    attrs_ = copy ? dupBytes(p, len) : p;
    attrsLen_ = uint32_t(len);
    if (owned)
        std::free(const_cast<char*>(old));
    own_ = copy ? (own_ | OwnAttrs) : (own_ & uint8_t(~OwnAttrs));
}

void TXItem::setValueBytes(const char* p, qsizetype len, bool copy)
{
    const char* fresh = copy ? dupBytes(p, len) : p;
    clearValue();
    text_ = fresh;
    valueLen_ = uint32_t(len);
    valKind_ = ValText;
    if (copy)
        own_ |= OwnValue;
}

void TXItem::setValueVariant(const Variant& value)
{
    auto* fresh = new Variant(value);
    clearValue();
    variant_ = fresh;
    valKind_ = ValVariant;
}

void TXItem::ensureOwnChildren(uint32_t need)
{
    if (cap_ >= need && cap_ > 0)
        return;
    const uint32_t newCap = qMax<uint32_t>(qMax<uint32_t>(need, cap_ * 2), 4);
    auto** arr = static_cast<TXItem**>(std::malloc(newCap * sizeof(TXItem*)));
    if (!arr)
        throw std::bad_alloc();
    if (count_)
        std::memcpy(arr, children_, count_ * sizeof(TXItem*));
    if (cap_ > 0)
        std::free(children_);
    children_ = arr;
    cap_ = newCap;
}

void TXItem::detachFromParent()
{
    TXItem* p = parent_;
    if (!p)
        return;
    for (uint32_t i = p->count_; i-- > 0;)
        if (p->children_[i] == this) {
            std::memmove(p->children_ + i, p->children_ + i + 1, (p->count_ - i - 1) * sizeof(TXItem*));
            --p->count_;
            break;
        }
    parent_ = nullptr;
}

void TXItem::Clear()
{
    if (count_ == 0) {
        if (cap_ > 0)
            std::free(children_);
        children_ = nullptr;
        cap_ = 0;
        return;
    }
    // Freed without recursion, so that no depth of tree can exhaust the stack.
    std::vector<TXItem*> work(children_, children_ + count_);
    count_ = 0;
    if (cap_ > 0)
        std::free(children_);
    children_ = nullptr;
    cap_ = 0;
    while (!work.empty()) {
        TXItem* c = work.back();
        work.pop_back();
        work.insert(work.end(), c->children_, c->children_ + c->count_);
        c->count_ = 0;
        c->parent_ = nullptr;
        Free(c);
    }
}

void TXItem::Assign(const TXItem* source)
{
    if (source == this)
        return;
    for (const TXItem* a = source; a; a = a->parent_)
        if (a == this) {
            // the source lives below this item: copy it out before the children go
            TXItem copy;
            copy.Assign(source);
            Assign(&copy);
            return;
        }
    Clear();
    if (!source)
        return;
    setNameBytes(source->name_, source->nameLen_, true);
    setAttrBytes(source->attrs_, source->attrsLen_, true);
    if (source->valKind_ == ValText)
        setValueBytes(source->text_, source->valueLen_, true);
    else if (source->valKind_ == ValVariant)
        setValueVariant(*source->variant_);
    else
        clearValue();
    cdata_ = source->cdata_;
    for (uint32_t i = 0; i < source->count_; ++i)
        Add()->Assign(source->children_[i]);
}

void TXItem::InsertItem(int index, TXItem* item)
{
    if (index < 0 || index > int(count_))
        ListIndexError(index);
    if (!item || (item->own_ & DocRoot))
        BUG(QStringLiteral("TXItem.InsertItem: invalid item"));
    for (const TXItem* a = this; a; a = a->parent_)
        if (a == item)
            BUG(QStringLiteral("TXItem.InsertItem: invalid item"));
    if (item->parent_) {
        if (item->parent_ == this && item->get_Index() < index)
            --index;
        item->detachFromParent();
    }
    ensureOwnChildren(count_ + 1);
    std::memmove(children_ + index + 1, children_ + index, (count_ - uint32_t(index)) * sizeof(TXItem*));
    children_[index] = item;
    ++count_;
    item->parent_ = this;
}

void TXItem::AddItem(TXItem* item)
{
    InsertItem(int(count_), item);
}

TXItem* TXItem::Insert(int index)
{
    if (index < 0 || index > int(count_))
        ListIndexError(index);
    auto* item = new TXItem;
    InsertItem(index, item);
    return item;
}

TXItem* TXItem::Add()
{
    return Insert(int(count_));
}

void TXItem::RemoveItem(TXItem* item)
{
    if (!item || item->parent_ != this)
        BUG(QStringLiteral("TXItem.RemoveItem: invalid item"));
    item->detachFromParent();
}

int TXItem::IndexOf(const QString& name) const
{
    const QByteArray key = xtext::toBytes(name);
    for (uint32_t i = 0; i < count_; ++i) {
        const TXItem* c = children_[i];
        if (xtext::sameBytes(c->name_, c->nameLen_, key.constData(), key.size()))
            return int(i);
    }
    return -1;
}

bool TXItem::FindItem(const QString& name, TXItem*& item) const
{
    const int i = IndexOf(name);
    item = i >= 0 ? children_[i] : nullptr;
    return item != nullptr;
}

int TXItem::get_Index() const
{
    if (!parent_)
        return -1;
    for (uint32_t i = 0; i < parent_->count_; ++i)
        if (parent_->children_[i] == this)
            return int(i);
    return -1;
}

TXItem* TXItem::get_Items(int index) const
{
    if (index < 0 || index >= int(count_))
        ListIndexError(index);
    return children_[index];
}

TXItem* TXItem::Root()
{
    TXItem* r = this;
    while (r->parent_)
        r = r->parent_;
    return r;
}

QString TXItem::get_Name() const
{
    return xtext::toQString(name_, nameLen_);
}

void TXItem::set_Name(const QString& name)
{
    const QByteArray b = xtext::toBytes(name);
    setNameBytes(b.constData(), b.size(), true);
}

bool TXItem::NameIs(const QString& name) const
{
    const QByteArray b = xtext::toBytes(name);
    return xtext::sameBytes(name_, nameLen_, b.constData(), b.size());
}

Variant TXItem::get_Value() const
{
    switch (valKind_) {
    case ValText: return Variant(xtext::toQString(text_, valueLen_));
    case ValVariant: return *variant_;
    default: return Variant(Null);
    }
}

bool TXItem::ValueBytes(QByteArrayView& bytes) const
{
    if (valKind_ != ValText)
        return false;
    bytes = QByteArrayView(text_, valueLen_);
    return true;
}

void TXItem::set_Value(const Variant& value)
{
    cdata_ = false;
    if (value.IsNull()) {
        clearValue();
        return;
    }
    if (value.IsStr()) {
        const QString s = value.ToString();
        if (isWrappedCDATA(s)) {
            setValueVariant(Variant(s.mid(9, s.size() - 12)));
            cdata_ = true;
            return;
        }
    }
    setValueVariant(value);
}

QString TXItem::get_CDATA() const
{
    if (!cdata_)
        DIE(QStringLiteral("Значение узла не является симвлольными данными"));
    return VarToStr(get_Value());
}

void TXItem::set_CDATA(const QString& text)
{
    setValueVariant(Variant(isWrappedCDATA(text) ? text.mid(9, text.size() - 12) : text));
    cdata_ = true;
}

bool TXItem::get_IsText() const
{
    return nameLen_ == 5 && std::memcmp(name_, "#text", 5) == 0;
}

QString TXItem::AttrText() const
{
    return xtext::toQString(attrs_, attrsLen_);
}

void TXItem::SetAttrText(const QString& text)
{
    const QByteArray b = xtext::toBytes(text);
    QString detail;
    QByteArray scratch;
    if (xdoc_detail::checkAttrList(b, detail, scratch) >= 0)
        DIE(detail);
    setAttrBytes(b.constData(), b.size(), true);
}

bool TXItem::findAttrBytes(QByteArrayView name, qsizetype& start, qsizetype& length, QByteArrayView& value) const
{
    const QByteArrayView text(attrs_, attrsLen_);
    qsizetype pos = 0;
    QByteArrayView n;
    while (xdoc_detail::extractAttr(text, pos, n, value, start, length))
        if (xtext::sameBytes(n.data(), n.size(), name.data(), name.size()))
            return true;
    return false;
}

Variant TXItem::get_Attr(const QString& name) const
{
    if (attrsLen_ == 0)
        return Variant(Null);
    const QByteArray key = xtext::toBytes(name);
    qsizetype start, length;
    QByteArrayView value;
    if (!findAttrBytes(key, start, length, value))
        return Variant(Null);
    return Variant(decodedAttr(value));
}

QByteArray TXItem::encodedAttr(const Variant& value) const
{
    return xtext::toBytes(Var2XML(value, true));
}

void TXItem::set_Attr(const QString& name, const Variant& value)
{
    QByteArray fresh;
    if (!value.IsNull()) {
        fresh = xtext::toBytes(name);
        if (!xdoc_detail::isAttrName(fresh))
            DIE(QStringLiteral("Недопустимое имя атрибута \"%s\""), {name});
        fresh += "=\"";
        fresh += encodedAttr(value);
        fresh += '"';
    }
    const QByteArray key = xtext::toBytes(name);
    qsizetype start, length;
    QByteArrayView old;
    QByteArray text(attrs_, attrsLen_);
    if (findAttrBytes(key, start, length, old)) {
        text.replace(start, length, fresh);
    } else {
        if (value.IsNull())
            return;
        text += ' ';
        text += fresh;
    }
    setAttrBytes(text.constData(), text.size(), true);
}

bool TXItem::GetAttrList(IPtr<IDump>& attrs) const
{
    // names are unique: the reader, set_Attr and SetAttrText never let one in twice
    auto* dump = new TfxDump;
    attrs = IPtr<IDump>(static_cast<IDump*>(dump));
    const QByteArrayView text(attrs_, attrsLen_);
    qsizetype pos = 0, start, length;
    QByteArrayView name, value;
    bool any = false;
    while (xdoc_detail::extractAttr(text, pos, name, value, start, length)) {
        dump->Append(xtext::toQString(name.data(), name.size()), Variant(decodedAttr(value)));
        any = true;
    }
    return any;
}

bool TXItem::ExtractAttr(qsizetype& position, QString& name, QString& value, qsizetype& start, qsizetype& length,
                         const char* prefix) const
{
    QByteArrayView n, v;
    if (!xdoc_detail::extractAttr(QByteArrayView(attrs_, attrsLen_), position, n, v, start, length, prefix))
        return false;
    name = xtext::toQString(n.data(), n.size());
    value = xtext::toQString(v.data(), v.size());
    return true;
}

bool TXItem::FindAttr(const QString& name, QString& value, qsizetype& length, qsizetype& start) const
{
    QByteArrayView v;
    if (!findAttrBytes(xtext::toBytes(name), start, length, v))
        return false;
    value = xtext::toQString(v.data(), v.size());
    return true;
}

void TXItem::BuildIdx(const QString& attrName, bool recursive, QStringList& strings, QList<TXItem*>& objects) const
{
    for (uint32_t i = 0; i < count_; ++i) {
        TXItem* c = children_[i];
        const QString v = VarToStr(c->get_Attr(attrName));
        if (!v.isEmpty()) {
            strings.append(v);
            objects.append(c);
        }
        if (recursive)
            c->BuildIdx(attrName, true, strings, objects);
    }
}

QString TXItem::TagXML() const
{
    const QString attrs = AttrText().trimmed();
    return u'<' + get_Name() + (attrs.isEmpty() ? QString() : u' ' + attrs) + u'>';
}

IPtr<IXItem> TXItem::get_Intf()
{
    TXItem* root = Root();
    if (!root->intf_)
        throw Exception(QStringLiteral("TXItem.Intf: Controller = nil"));
    if (!intf_)
        intf_ = new TXItemIntf(this, static_cast<IXItem*>(root->intf_));
    else if (root != this && intf_->refCount_.load() == 0)
        intf_->controller_ = static_cast<IXItem*>(root->intf_);  // the item may have moved to another tree
    return IPtr<IXItem>(intf_);
}

// ---------------------------------------------------------------------------------------------------------------
// TXItemIntf

TXItemIntf::TXItemIntf(TXItem* item, IUnknown* controller) : controller_(controller), item_(item) {}

HRESULT TXItemIntf::QueryInterface(const GUID& iid, void** obj)
{
    if (!obj)
        return E_POINTER;
    if (iid == IXItem::IID || iid == IUnknown::IID) {
        *obj = static_cast<IXItem*>(this);
        _AddRef();
        return S_OK;
    }
    return controller_->QueryInterface(iid, obj);
}

int32_t TXItemIntf::_AddRef()
{
    const int32_t r = ++refCount_;
    controller_->_AddRef();
    return r;
}

int32_t TXItemIntf::_Release()
{
    IUnknown* controller = controller_;
    const int32_t r = --refCount_;
    if (r == 0 && !item_)
        delete this;
    controller->_Release();  // may free the tree, and this object with it
    return r;
}

void TXItemIntf::DoRelease()
{
    if (refCount_.load() == 0)
        delete this;
    else
        item_ = nullptr;
}

TXItem* TXItemIntf::item()
{
    if (!item_)
        DIE(QStringLiteral("Обращение к удаленному элементу"));
    return item_;
}

IPtr<IXDoc> TXItemIntf::get_Doc()
{
    item();
    void* out = nullptr;
    if (controller_->QueryInterface(IXDoc::IID, &out) == S_OK)
        return IPtr<IXDoc>::attach(static_cast<IXDoc*>(out));
    return {};
}

IPtr<IXItem> TXItemIntf::get_Parent()
{
    TXItem* p = item()->Parent();
    return p ? p->get_Intf() : IPtr<IXItem>();
}

int TXItemIntf::get_Index() { return item()->get_Index(); }
int TXItemIntf::get_Count() { return item()->get_Count(); }
IPtr<IXItem> TXItemIntf::get_Items(int index) { return item()->get_Items(index)->get_Intf(); }
QString TXItemIntf::get_Name() { return item()->get_Name(); }
void TXItemIntf::set_Name(const QString& name) { item()->set_Name(name); }
Variant TXItemIntf::get_Value() { return item()->get_Value(); }
void TXItemIntf::set_Value(const Variant& value) { item()->set_Value(value); }
bool TXItemIntf::get_IsCDATA() { return item()->get_IsCDATA(); }
QString TXItemIntf::get_CDATA() { return item()->get_CDATA(); }
void TXItemIntf::set_CDATA(const QString& text) { item()->set_CDATA(text); }
Variant TXItemIntf::get_Attr(const QString& name) { return item()->get_Attr(name); }
void TXItemIntf::set_Attr(const QString& name, const Variant& value) { item()->set_Attr(name, value); }

QString TXItemIntf::get_XML()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveXData(item(), false, &buffer);
    return xtext::toQString(buffer.data());
}

void TXItemIntf::set_XML(const QString& text)
{
    TXItem* it = item();
    it->Clear();
    TXReader reader(xtext::toBytes(text));
    reader.ReadItem(it);
}

void TXItemIntf::Clear() { item()->Clear(); }

void TXItemIntf::Delete(int index)
{
    TXItem::Free(item()->get_Items(index));
}

IPtr<IXItem> TXItemIntf::Insert(int index, const QString& name)
{
    TXItem* c = item()->Insert(index);
    c->set_Name(name);
    return c->get_Intf();
}

IPtr<IXItem> TXItemIntf::Add(const QString& name)
{
    return Insert(item()->get_Count(), name);
}

bool TXItemIntf::FindItem(const QString& name, IPtr<IXItem>& found)
{
    TXItem* c;
    found = item()->FindItem(name, c) ? c->get_Intf() : IPtr<IXItem>();
    return bool(found);
}

bool TXItemIntf::GetAttrList(IPtr<IDump>& attrs) { return item()->GetAttrList(attrs); }

void TXItemIntf::LoadFromStream(QIODevice* stream)
{
    LoadXData(item(), stream);
}

void TXItemIntf::SaveToStream(QIODevice* stream)
{
    SaveXData(item(), false, stream);
}

// ---------------------------------------------------------------------------------------------------------------
// TXDocIntf

TXDocIntf::TXDocIntf() : root_(new TXItem(static_cast<IXDoc*>(this))) {}

TXDocIntf::TXDocIntf(QIODevice* stream) : TXDocIntf()
{
    // the delegated constructor has run, so a failure here runs the destructor, which frees the root
    if (stream)
        LoadXData(root_, stream);
}

TXDocIntf::TXDocIntf(const QString& fileName, const QString& encoding) : TXDocIntf()
{
    fileName_ = fileName;
    if (fileName.isEmpty())
        return;
    set_Encoding(encoding.isEmpty() ? QStringLiteral("Windows-1251") : encoding);
    LoadXData(root_, fileName, encoding_, true);
}

TXDocIntf::~TXDocIntf()
{
    TXItem::Free(root_);
}

IPtr<IXItem> TXDocIntf::get_Root()
{
    return root_->get_Intf();
}

QString TXDocIntf::get_XML()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveXData(root_, true, &buffer, encoding_);
    return xtext::toQString(buffer.data());
}

void TXDocIntf::set_Encoding(const QString& name)
{
    CheckXEncoding(name);
    encoding_ = name;
}

void TXDocIntf::SaveToStream(QIODevice* stream, bool withHeader)
{
    SaveXData(root_, withHeader, stream, encoding_);
}

namespace {
// Writes a whole file through a temporary beside it, renamed over the target only when all was written.
void writeFileSafely(const QString& fileName, const QByteArray& data)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EOSError(0, Format(QStringLiteral("Cannot create file \"%s\". %s"), {fileName, file.errorString()}));
    if (file.write(data) != data.size() || !file.commit())
        throw EOSError(0, Format(QStringLiteral("Ошибка записи файла \"%s\". %s"), {fileName, file.errorString()}));
}
}  // namespace

void TXDocIntf::SaveToFile(const QString& fileName, bool withHeader)
{
    const QString target = fileName.isEmpty() ? fileName_ : fileName;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveXData(root_, withHeader, &buffer, encoding_);
    QByteArray data = buffer.data();
    if (encoding_.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        data = xtext::toQString(data).toUtf8();
    writeFileSafely(target, data);
}

// ---------------------------------------------------------------------------------------------------------------
// Routines

void CheckXEncoding(const QString& name)
{
    if (name.compare(QLatin1String("Windows-1251"), Qt::CaseInsensitive) != 0
        && name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
        DIE(QStringLiteral("Кодировка \"%s\" не поддерживается"), {name});
}

void LoadXData(TXItem* item, QIODevice* stream)
{
    TXReader reader(stream);
    reader.ReadRoot(item);
}

void LoadXData(TXItem* item, const QString& fileName, bool applyPatches)
{
    LoadXData(item, fileName, QStringLiteral("Windows-1251"), applyPatches);
}

void LoadXData(TXItem* item, const QString& fileName, const QString& encoding, bool applyPatches)
{
    int traceID = 0;
    const bool traced = TfxSysMonitor::Active();
    if (traced)
        TfxSysMonitor::TraceStart(QStringLiteral("file"), QStringLiteral("load"), fileName,
                                  QStringLiteral("LoadXData:") + QFileInfo(fileName).fileName(), traceID);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EOSError(0, Format(QStringLiteral("Cannot open file \"%s\". %s"), {fileName, file.errorString()}));
    // read to the exact size: the text stays in memory as the storage of the items
    QByteArray text(file.size(), Qt::Uninitialized);
    const qint64 got = file.read(text.data(), text.size());
    if (got < 0)
        throw EOSError(0, Format(QStringLiteral("Cannot read file \"%s\". %s"), {fileName, file.errorString()}));
    text.truncate(got);
    file.close();
    try {
        if (encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0) {
            QString decoded = QString::fromUtf8(text);
            if (decoded.startsWith(QChar(0xFEFF)))
                decoded.remove(0, 1);  // a byte-order mark is not part of the text
            text = xtext::toBytes(decoded);
        }
        TXReader reader(std::move(text));
        reader.ReadRoot(item);
    } catch (Exception& e) {
        e.SetMessage(QStringLiteral("Загрузка XML файла:\r") + fileName + QStringLiteral("\r\r") + e.Message());
        throw;
    }
    if (traced)
        TfxSysMonitor::TraceEnd(traceID, QString());
    if (applyPatches && XFixProc)
        XFixProc(item, fileName);
}

void SaveXData(TXItem* item, bool withHeader, QIODevice* stream, const QString& encoding)
{
    TXWriter writer(stream, encoding);
    if (withHeader)
        writer.WriteHeader();
    writer.WriteItem(item);
}

void SaveXData(TXItem* item, bool withHeader, QIODevice* stream)
{
    SaveXData(item, withHeader, stream, QStringLiteral("Windows-1251"));
}

void SaveXData(TXItem* item, bool withHeader, const QString& fileName)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveXData(item, withHeader, &buffer);
    writeFileSafely(fileName, buffer.data());
}

void GetXDocIntf(const QString& fileName, const QString& encoding, IPtr<IXDoc>& doc)
{
    doc = make_intf<TXDocIntf, IXDoc>(fileName, encoding);
}

void GetXDocIntf(QIODevice* stream, IPtr<IXDoc>& doc)
{
    doc = make_intf<TXDocIntf, IXDoc>(stream);
}

void GetXDocIntf(const QString& fileName, IPtr<IXDoc>& doc)
{
    GetXDocIntf(fileName, QStringLiteral("Windows-1251"), doc);
}

// ---------------------------------------------------------------------------------------------------------------
// Patches

QChar GetXFixMode(const TXItem* item, QChar defaultMode)
{
    const QString fix = VarToStr(item->get_Attr(QStringLiteral("fix")));
    return fix.isEmpty() ? defaultMode : fix.at(0).toLower();
}

namespace {
bool patchMatches(const TXItem* patch, const TXItem* item)
{
    if (!xtext::sameBytes(patch->NameBytes().data(), patch->NameBytes().size(), item->NameBytes().data(),
                          item->NameBytes().size()))
        return false;
    IPtr<IDump> attrs;
    patch->GetAttrList(attrs);
    for (int i = 0; i < attrs->get_Count(); ++i) {
        const QString name = attrs->get_Name(i);
        if (SameName(name, QStringLiteral("fix")))
            continue;
        if (xtext::compareVar(attrs->get_Value(i), item->get_Attr(name), true) != 0)
            return false;
    }
    return true;
}

void applyPatch(const TXItem* patch, TXItem* target)
{
    for (int i = 0; i < patch->get_Count(); ++i) {
        const TXItem* c = patch->get_Items(i);
        TXItem* m = nullptr;
        for (int k = 0; k < target->get_Count() && !m; ++k)
            if (patchMatches(c, target->get_Items(k)))
                m = target->get_Items(k);
        const QChar def = !m ? u'a' : c->get_Count() > 0 ? u'x' : u'u';
        switch (GetXFixMode(c, def).unicode()) {
        case u'x':
            if (m) {
                m->set_Value(Variant(Null));
                applyPatch(c, m);
            }
            break;
        case u'a':
            target->Add()->Assign(c);
            break;
        case u'd':
            TXItem::Free(m);
            break;
        case u'u':
            if (m)
                m->Assign(c);
            break;
        default:
            BUG(QStringLiteral("XFix: неизвестный режим \"%s\""), {VarToStr(c->get_Attr(QStringLiteral("fix")))});
        }
    }
}
}  // namespace

void XFix(TXItem* target, const TXItem* patch)
{
    if (!target || !patch)
        return;
    for (int i = 0; i < patch->get_Count(); ++i)
        if (patchMatches(patch->get_Items(i), target)) {
            applyPatch(patch->get_Items(i), target);
            return;
        }
}
