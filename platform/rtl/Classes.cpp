#include "Classes.h"

#include "Exceptions.h"

#include <algorithm>

TStrings::~TStrings() = default;

void TStrings::Put(int index, const QString& s)
{
    TObject* obj = GetObject(index);
    Delete(index);
    Insert(index, s);
    PutObject(index, obj);
}

TObject* TStrings::GetObject(int) const
{
    return nullptr;
}

void TStrings::PutObject(int, TObject*) {}

int TStrings::Add(const QString& s)
{
    const int index = GetCount();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const QString& s, TObject* obj)
{
    const int index = Add(s);
    PutObject(index, obj);
    return index;
}

bool TStrings::CompareStrings(const QString& a, const QString& b) const
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int TStrings::IndexOf(const QString& s) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (CompareStrings(Get(i), s))
            return i;
    return -1;
}

void TStrings::Assign(const TStrings& source)
{
    if (&source == this)
        return;
    BeginUpdate();
    Clear();
    for (int i = 0; i < source.GetCount(); ++i)
        AddObject(source.Get(i), source.GetObject(i));
    EndUpdate();
}

QString TStrings::GetTextStr() const
{
    QString text;
    for (int i = 0; i < GetCount(); ++i)
        text += Get(i) + LineBreak;
    return text;
}

void TStrings::SetTextStr(const QString& text)
{
    BeginUpdate();
    Clear();
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        Add(text.mid(start, end - start));
        if (end < n && text[end] == u'\r')
            ++end;
        if (end < n && text[end] == u'\n')
            ++end;
        start = end;
    }
    EndUpdate();
}

void TStrings::AddStrings(const TStrings& other)
{
    BeginUpdate();
    for (int i = 0; i < other.GetCount(); ++i)
        AddObject(other.Get(i), other.GetObject(i));
    EndUpdate();
}

void TStrings::AddStrings(const QStringList& lines)
{
    BeginUpdate();
    for (const QString& line : lines)
        Add(line);
    EndUpdate();
}

QStringList TStrings::ToStringList() const
{
    QStringList list;
    list.reserve(GetCount());
    for (int i = 0; i < GetCount(); ++i)
        list << Get(i);
    return list;
}

QString TStrings::Names(int index) const
{
    const QString s = Get(index);
    const qsizetype p = s.indexOf(NameValueSeparator);
    return p > 0 ? s.left(p) : QString();
}

QString TStrings::ValueFromIndex(int index) const
{
    const QString s = Get(index);
    const qsizetype p = s.indexOf(NameValueSeparator);
    return p > 0 ? s.mid(p + 1) : QString();
}

int TStrings::IndexOfName(const QString& name) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const QString s = Get(i);
        const qsizetype p = s.indexOf(NameValueSeparator);
        if (p > 0 && CompareStrings(s.left(p), name))
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject* obj) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetObject(i) == obj)
            return i;
    return -1;
}

QString TStrings::Values(const QString& name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? QString() : ValueFromIndex(i);
}

void TStrings::SetValue(const QString& name, const QString& value)
{
    const int i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
    } else if (i < 0) {
        Add(name + NameValueSeparator + value);
    } else {
        Put(i, name + NameValueSeparator + value);
    }
}

QString TStrings::DelimitedText() const
{
    QString out;
    for (int i = 0; i < GetCount(); ++i) {
        QString s = Get(i);
        bool quote = s.isEmpty() && GetCount() > 1;
        for (QChar c : s)
            if (c == QuoteChar || c == Delimiter || (!StrictDelimiter && c.unicode() <= 32))
                quote = true;
        if (quote)
            s = QuoteChar + s.replace(QuoteChar, QString(QuoteChar) + QuoteChar) + QuoteChar;
        if (i)
            out += Delimiter;
        out += s;
    }
    return out;
}

void TStrings::SetDelimitedText(const QString& text)
{
    BeginUpdate();
    Clear();
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        if (!StrictDelimiter)
            while (i < n && text[i].unicode() > 0 && text[i].unicode() <= 32)
                ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text[i] == QuoteChar) {
            ++i;
            while (i < n) {
                if (text[i] == QuoteChar) {
                    if (i + 1 < n && text[i + 1] == QuoteChar) {
                        item += QuoteChar;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && text[i] != Delimiter && (StrictDelimiter || text[i].unicode() > 32))
                item += text[i++];
        }
        Add(item);
        skipBlanks();
        if (i < n && text[i] == Delimiter) {
            ++i;
            skipBlanks();
            if (i >= n)
                Add(QString());
        }
    }
    EndUpdate();
}

QString TStrings::CommaText() const
{
    TStringList copy;
    copy.AddStrings(*this);
    copy.Delimiter = u',';
    copy.QuoteChar = u'"';
    return copy.DelimitedText();
}

void TStrings::SetCommaText(const QString& text)
{
    const QChar d = Delimiter, q = QuoteChar;
    const bool strict = StrictDelimiter;
    Delimiter = u',';
    QuoteChar = u'"';
    StrictDelimiter = false;
    SetDelimitedText(text);
    Delimiter = d;
    QuoteChar = q;
    StrictDelimiter = strict;
}

bool TStrings::Equals(const TStrings& other) const
{
    if (GetCount() != other.GetCount())
        return false;
    for (int i = 0; i < GetCount(); ++i)
        if (Get(i) != other.Get(i))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------

TStringList::TStringList(const QStringList& lines)
{
    AddStrings(lines);
}

TStringList::~TStringList()
{
    OnChange = nullptr;
    OnChanging = nullptr;
    Clear();
}

void TStringList::checkIndex(int index) const
{
    if (index < 0 || size_t(index) >= items_.size())
        ListIndexError(index);
}

void TStringList::changed()
{
    if (updateCount_ == 0 && OnChange)
        OnChange(this);
}

void TStringList::changing()
{
    if (updateCount_ == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::EndUpdate()
{
    TStrings::EndUpdate();
    changed();
}

QString TStringList::Get(int index) const
{
    checkIndex(index);
    return items_[size_t(index)].S;
}

int TStringList::GetCount() const
{
    return int(items_.size());
}

void TStringList::Put(int index, const QString& s)
{
    if (sorted_)
        throw EListError(QStringLiteral("Operation not allowed on sorted list"));
    checkIndex(index);
    changing();
    items_[size_t(index)].S = s;
    changed();
}

TObject* TStringList::GetObject(int index) const
{
    checkIndex(index);
    return items_[size_t(index)].Obj;
}

void TStringList::PutObject(int index, TObject* obj)
{
    checkIndex(index);
    changing();
    items_[size_t(index)].Obj = obj;
    changed();
}

void TStringList::Insert(int index, const QString& s)
{
    InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(int index, const QString& s, TObject* obj)
{
    if (sorted_)
        throw EListError(QStringLiteral("Operation not allowed on sorted list"));
    if (index < 0 || size_t(index) > items_.size())
        ListIndexError(index);
    changing();
    items_.insert(items_.begin() + index, Item{s, obj});
    changed();
}

void TStringList::Delete(int index)
{
    checkIndex(index);
    changing();
    TObject* obj = items_[size_t(index)].Obj;
    items_.erase(items_.begin() + index);
    if (OwnsObjects)
        delete obj;
    changed();
}

void TStringList::Clear()
{
    if (items_.empty())
        return;
    changing();
    std::vector<Item> old;
    old.swap(items_);
    if (OwnsObjects)
        for (const Item& item : old)
            delete item.Obj;
    changed();
}

int TStringList::Add(const QString& s)
{
    return AddObject(s, nullptr);
}

int TStringList::AddObject(const QString& s, TObject* obj)
{
    int index = int(items_.size());
    if (sorted_) {
        if (Find(s, index)) {
            switch (Duplicates) {
            case TDuplicates::dupIgnore:
                return index;
            case TDuplicates::dupError:
                throw EListError(QStringLiteral("String list does not allow duplicates"));
            case TDuplicates::dupAccept:
                break;
            }
        }
    }
    changing();
    items_.insert(items_.begin() + index, Item{s, obj});
    changed();
    return index;
}

bool TStringList::CompareStrings(const QString& a, const QString& b) const
{
    return compareItems(a, b) == 0;
}

int TStringList::compareItems(const QString& a, const QString& b) const
{
    return QString::compare(a, b, caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

int TStringList::IndexOf(const QString& s) const
{
    if (!sorted_)
        return TStrings::IndexOf(s);
    int index = -1;
    return Find(s, index) ? index : -1;
}

bool TStringList::Find(const QString& s, int& index) const
{
    int lo = 0, hi = int(items_.size()) - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = compareItems(items_[size_t(mid)].S, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (Duplicates != TDuplicates::dupAccept)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

void TStringList::Sort()
{
    CustomSort([](const TStringList& list, int a, int b) {
        return list.compareItems(list.items_[size_t(a)].S, list.items_[size_t(b)].S);
    });
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare)
{
    if (items_.size() < 2)
        return;
    changing();
    // Sort positions, then apply: the comparison sees the list as it was.
    std::vector<int> order(items_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Item> sortedItems;
    sortedItems.reserve(items_.size());
    for (int i : order)
        sortedItems.push_back(items_[size_t(i)]);
    items_.swap(sortedItems);
    changed();
}

void TStringList::Exchange(int a, int b)
{
    checkIndex(a);
    checkIndex(b);
    changing();
    std::swap(items_[size_t(a)], items_[size_t(b)]);
    changed();
}

void TStringList::SetSorted(bool value)
{
    if (value && !sorted_)
        Sort();
    sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value)
{
    if (value == caseSensitive_)
        return;
    caseSensitive_ = value;
    if (sorted_)
        Sort();
}
