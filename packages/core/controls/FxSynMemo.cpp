#include "FxSynMemo.h"

#include "Forms.h"

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QDropEvent>
#include <QMimeData>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <algorithm>

namespace {

const char* const keywordLists[] = {
    "and,array,begin,case,const,div,do,downto,else,end,except,finally,for,function,if,in,is,mod,nil,not,of,or,"
    "procedure,program,repeat,shl,shr,string,then,to,try,until,uses,var,while,with,xor",
    "bool,break,case,char,continue,define,default,delete,do,double,else,except,finally,float,for,if,include,int,is,"
    "new,return,string,switch,try,variant,void,while",
    "break,case,continue,default,delete,do,else,except,finally,for,function,import,in,is,if,new,return,switch,try,var,"
    "while,with",
    "addressof,and,as,byref,byval,case,catch,delete,dim,do,else,elseif,end,endif,exit,finally,for,function,if,imports,"
    "is,loop,mod,new,next,not,or,rem,return,select,set,step,sub,then,to,try,wend,while,with,xor",
    "active,after,all,alter,and,any,as,asc,ascending,at,auto,base_name,before,begin,between,by,cache,cast,check,column,"
    "commit,committed,computed,conditional,constraint,containing,count,create,current,cursor,database,debug,declare,"
    "default,delete,desc,descending,distinct,do,domain,drop,else,end,entry_point,escape,exception,execute,exists,exit,"
    "external,extract,filter,for,foreign,from,full,function,generator,grant,group,having,if,in,inactive,index,inner,"
    "insert,into,is,isolation,join,key,left,level,like,merge,names,no,not,null,of,on,only,or,order,outer,parameter,"
    "password,plan,position,primary,privileges,procedure,protected,read,retain,returns,revoke,right,rollback,schema,"
    "select,set,shadow,shared,snapshot,some,suspend,table,then,to,transaction,trigger,uncommitted,union,unique,update,"
    "user,using,values,view,wait,when,where,while,with,work",
    "",
};

// The comment and string delimiters of a syntax type; a zero character means none.
struct Delimiters {
    char16_t LineComment, BlockOpen, BlockClose, Quote;
    bool Brace;
};
const Delimiters delimiters[] = {
    {u'/', u'(', u')', u'\'', true},  {u'/', u'/', u'/', u'"', false}, {u'/', u'/', u'/', u'"', false},
    {u'/', u'/', u'/', u'"', false}, {u'-', u'/', u'/', u'"', false}, {0, 0, 0, 0, false},
};

const QSet<QString>& keywords(TSyntaxType type)
{
    static const auto sets = [] {
        std::vector<QSet<QString>> all;
        for (const char* list : keywordLists) {
            QSet<QString> set;
            for (const QString& w : QString::fromLatin1(list).split(u',', Qt::SkipEmptyParts))
                set.insert(w);
            all.push_back(set);
        }
        return all;
    }();
    return sets[size_t(type)];
}

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isWordChar(QChar c) { return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_'; }
bool isTokenStart(QChar c)
{
    return isAsciiLetter(c) || c == u'_' || c == u'"' || c == u'\'' || c == u'(' || c == u'-' || c == u'/' ||
           c == u'{';
}

// The comment that is still open at a line's end: none, a brace comment or a block comment.
enum : quint8 { openNone = 0, openBrace = 1, openBlock = 2 };

// Classifies one line, starting inside the comment the previous line left open; returns the comment left open at its
// end. Control characters take the text attribute.
quint8 scanLine(const QString& s, quint8 state, TSyntaxType type, QByteArray& out)
{
    const int n = int(s.size());
    out.resize(n);
    char* a = out.data();
    const QChar* c = s.constData();
    const Delimiters& d = delimiters[type];
    auto fill = [&](int from, int to, TCharAttr attr) {
        for (int k = from; k < to; ++k)
            a[k] = char(c[k].unicode() > 31 ? attr : caText);
    };
    auto closeAt = [&](int from) -> int {  // the index after the comment's end, -1 while it stays open
        if (state == openBrace) {
            for (int k = from; k < n; ++k)
                if (c[k] == u'}')
                    return k + 1;
        } else {
            for (int k = from; k + 1 < n; ++k)
                if (c[k] == u'*' && c[k + 1] == d.BlockClose)
                    return k + 2;
        }
        return -1;
    };
    int i = 0;
    if (state != openNone) {
        const int end = closeAt(0);
        if (end < 0) {
            fill(0, n, caComment);
            return state;
        }
        fill(0, end, caComment);
        i = end;
        state = openNone;
    }
    while (i < n) {
        const QChar ch = c[i];
        if (ch.unicode() > 127 || !isTokenStart(ch)) {
            a[i++] = caText;
            continue;
        }
        const QChar next = i + 1 < n ? c[i + 1] : QChar();
        if (isAsciiLetter(ch) || ch == u'_') {
            int j = i + 1;
            while (j < n && c[j].unicode() < 128 && isWordChar(c[j]))
                ++j;
            const bool kw = keywords(type).contains(s.mid(i, j - i).toLower());
            fill(i, j, kw ? caKeyword : caText);
            i = j;
        } else if (d.LineComment && ch == d.LineComment && next == d.LineComment) {
            fill(i, n, caComment);
            break;
        } else if ((d.Brace && ch == u'{') || (d.BlockOpen && ch == d.BlockOpen && next == u'*')) {
            state = ch == u'{' ? openBrace : openBlock;
            const int end = closeAt(i + (state == openBrace ? 1 : 2));
            fill(i, end < 0 ? n : end, caComment);
            if (end < 0)
                return state;
            state = openNone;
            i = end;
        } else if (d.Quote && ch == d.Quote) {
            int j = i + 1;
            while (j < n && c[j] != d.Quote)
                ++j;
            j = qMin(n, j + 1);
            fill(i, j, caString);
            i = j;
        } else {
            a[i++] = caText;
        }
    }
    return state;
}

bool posLess(QPoint a, QPoint b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); }

QStringList splitLines(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

QString trimRight(const QString& s)
{
    int n = int(s.size());
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

bool isBlank(const QString& s) { return trimRight(s).isEmpty(); }

}  // namespace

TfxSyntaxMemo::TfxSyntaxMemo(QObject* AOwner) : TCustomControl(AOwner)
{
    std::fill(std::begin(bookmarks_), std::end(bookmarks_), -1);
    text_ = QStringList{QString()};
    lines_ = new TStringList;
    lines_->Add(QString());
    lines_->OnChange = [this](TStringList*) {
        if (!syncing_)
            takeExternalChange();
    };
    bar_ = new QScrollBar(Qt::Vertical, this);
    bar_->setFocusPolicy(Qt::NoFocus);
    bar_->hide();
    connect(bar_, &QScrollBar::valueChanged, this, [this](int v) { onBar(v); });
    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral("Cut"), this, [this] { SafeHandle([this] { CutToClipboard(); }); });
    menu_->addAction(QStringLiteral("Copy"), this, [this] { SafeHandle([this] { CopyToClipboard(); }); });
    menu_->addAction(QStringLiteral("Paste"), this, [this] { SafeHandle([this] { PasteFromClipboard(); }); });
    setCursor(Qt::IBeamCursor);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    SetColor(clWindow);
    QFont f(QStringLiteral("Courier New"), 10);
    f.setStyleHint(QFont::TypeWriter);
    setFont(f);
    fontChanged();
    map_.resize(1);
    resize(200, 200);
}

TfxSyntaxMemo::~TfxSyntaxMemo()
{
    lines_->OnChange = nullptr;
    delete lines_;
}

// ---------------------------------------------------------------------------------------------------------------------
// Text and map

const QString& TfxSyntaxMemo::line(int index) const
{
    static const QString empty;
    return index >= 0 && index < lineCount() ? text_[index] : empty;
}

TStrings* TfxSyntaxMemo::Lines()
{
    syncing_ = true;
    lines_->Clear();
    for (const QString& s : std::as_const(text_))
        lines_->Add(trimRight(s));
    syncing_ = false;
    return lines_;
}

void TfxSyntaxMemo::SetText(TStrings* value)
{
    syncing_ = true;
    lines_->Assign(*value);
    syncing_ = false;
    takeExternalChange();
}

QStringList TfxSyntaxMemo::LinesList() { return Lines()->ToStringList(); }

void TfxSyntaxMemo::SetLinesList(const QStringList& lines)
{
    TStringList list(lines);
    SetText(&list);
}

void TfxSyntaxMemo::takeExternalChange()
{
    QStringList lines;
    for (int i = 0; i < lines_->Count(); ++i)
        lines += splitLines(lines_->Get(i));
    if (lines.isEmpty())
        lines.append(QString());
    text_ = lines;
    undo_.clear();
    caret_ = prevCaret_ = QPoint(1, 1);
    topLine_ = leftCol_ = 0;
    ClearSel();
    UpdateSyntax();
    UpdateScrollBar();
}


void TfxSyntaxMemo::rescan(int from, int changedTo)
{
    quint8 state = from > 0 ? map_[size_t(from - 1)].EndState : openNone;
    for (int i = from; i < lineCount(); ++i) {
        LineMap& m = map_[size_t(i)];
        const quint8 before = m.EndState;
        state = m.EndState = scanLine(text_[i], state, syntaxType_, m.Attrs);
        if (i >= changedTo && state == before)
            break;  // the lines below start as they did
    }
}

void TfxSyntaxMemo::UpdateSyntax()
{
    buildingMap_ = true;
    map_.assign(size_t(lineCount()), LineMap{});
    rescan(0, lineCount() - 1);
    buildingMap_ = false;
    update();
}

void TfxSyntaxMemo::UpdateView()
{
    UpdateSyntax();
    Invalidate();
}

void TfxSyntaxMemo::SetSyntaxType(TSyntaxType value)
{
    syntaxType_ = value;
    UpdateSyntax();
}

void TfxSyntaxMemo::setAttrFont(int index, const QFont& f)
{
    attrFonts_[index] = f;
    UpdateSyntax();
}

void TfxSyntaxMemo::doChange()
{
    modified_ = true;
    OnChange(this);
}

QString TfxSyntaxMemo::LineAt(int index) { return trimRight(line(index)); }

int TfxSyntaxMemo::LineLength(int index) { return index < 0 ? 0 : int(LineAt(index).size()); }

int TfxSyntaxMemo::GetLineBegin(int index)
{
    const QString s = LineAt(index);
    if (s.isEmpty())
        return 1;
    int n = 0;
    while (s[n] == u' ')
        ++n;
    return n + 1;
}

int TfxSyntaxMemo::GetPlainTextPos(QPoint p)
{
    int index = p.x();
    for (int i = 0; i < p.y() - 1 && i < lineCount(); ++i)
        index += int(text_[i].size()) + 2;
    return index;
}

QPoint TfxSyntaxMemo::GetPosPlainText(int index)
{
    int k = index;
    for (int i = 0; i < lineCount(); ++i) {
        const int len = int(text_[i].size());
        if (k <= len + 1)
            return QPoint(k, i + 1);
        k -= len + 2;
        if (k < 1)
            return QPoint(1, i + 2);
    }
    return QPoint(k, lineCount());
}

bool TfxSyntaxMemo::inSel(QPoint p) const
{
    if (!hasSel())
        return false;
    const QPoint a = posLess(selStart_, selEnd_) ? selStart_ : selEnd_;
    const QPoint b = posLess(selStart_, selEnd_) ? selEnd_ : selStart_;
    return !posLess(p, a) && posLess(p, b);
}

TCharAttributes TfxSyntaxMemo::GetCharAttr(QPoint p)
{
    TCharAttributes result;
    const int li = p.y() - 1;
    TCharAttr attr = caText;
    if (li >= 0 && li < int(map_.size()) && p.x() >= 1 && p.x() <= map_[size_t(li)].Attrs.size())
        attr = TCharAttr(map_[size_t(li)].Attrs[p.x() - 1]);
    result.Include(attr);
    if (inSel(p))
        result.Include(caBlock);
    return result;
}

// ---------------------------------------------------------------------------------------------------------------------
// Geometry and caret

void TfxSyntaxMemo::fontChanged()
{
    for (int i = 0; i < 4; ++i) {
        QFont f = font();
        f.setBold(i == 1);
        f.setItalic(i == 0);
        attrFonts_[i] = f;
    }
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    lineHeight_ = qMax(1, fm.boundingRect(QStringLiteral("Wg")).height());
    lineHeight_ = qMax(lineHeight_, fm.height());
    charWidth_ = qMax(1, fm.horizontalAdvance(u'W'));
    // The whole run is drawn at once only when the font really has one width for all characters.
    fixedPitch_ = font().family().toUpper().contains(QStringLiteral("COURIER NEW")) && QFontInfo(font()).fixedPitch();
    recalcGeometry();
}

void TfxSyntaxMemo::recalcGeometry()
{
    const int barW = bar_->sizeHint().width();
    const int clientW = bar_->isVisible() ? width() - barW - 4 : width();
    visCols_ = qMax(0, (clientW - gutterWidth_) / charWidth_);
    visLines_ = qMax(0, (height() - footerHeight_) / lineHeight_);
    bar_->setGeometry(width() - barW - 4, 0, barW, qMax(0, height() - 4));
    UpdateScrollBar();
}

void TfxSyntaxMemo::UpdateScrollBar()
{
    updatingBar_ = true;
    const bool wasVisible = bar_->isVisible();
    bar_->setRange(0, qMax(0, lineCount() - visLines_));
    bar_->setSingleStep(1);
    bar_->setPageStep(qMax(1, visLines_));
    bar_->setVisible(lineCount() > visLines_ && visLines_ > 0);
    bar_->setValue(topLine_);
    updatingBar_ = false;
    if (wasVisible != bar_->isVisible())
        recalcGeometry();
}

void TfxSyntaxMemo::onBar(int value)
{
    if (updatingBar_)
        return;
    topLine_ = qBound(0, value, lineCount());
    update();
}

void TfxSyntaxMemo::resizeEvent(QResizeEvent* e)
{
    TCustomControl::resizeEvent(e);
    recalcGeometry();
}

void TfxSyntaxMemo::changeEvent(QEvent* e)
{
    TCustomControl::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        fontChanged();
}

void TfxSyntaxMemo::wheelEvent(QWheelEvent* e)
{
    const int notches = e->angleDelta().y() / 120;
    if (notches && bar_->isVisible())
        bar_->setValue(bar_->value() - notches * bar_->singleStep());
    e->accept();
}

void TfxSyntaxMemo::SetShowGutter(bool value)
{
    gutterWidth_ = value ? 35 : 0;
    recalcGeometry();
    update();
}

void TfxSyntaxMemo::SetShowFooter(bool value)
{
    footerHeight_ = value ? 20 : 0;
    recalcGeometry();
    update();
}

void TfxSyntaxMemo::set_ShowCaret(bool value)
{
    showCaret_ = value;
    update();
}

void TfxSyntaxMemo::ShowStatusMessage(const QString& text)
{
    statusMessage_ = text;
    update();
}

void TfxSyntaxMemo::ShowMessage(const QString& text)
{
    message_ = text;
    update();
}

void TfxSyntaxMemo::SetPos(int column, int line)
{
    message_.clear();
    caret_ = QPoint(qMax(1, qMin(column, MaxLineLength)), qMax(1, qMin(line, lineCount())));
    if (visCols_ > 0 && visLines_ > 0) {
        if (topLine_ > lineCount() - 1)
            topLine_ = lineCount() - 1;
        if (caret_.x() > leftCol_ + visCols_)
            leftCol_ = caret_.x() - visCols_;
        else if (caret_.x() <= leftCol_)
            leftCol_ = caret_.x() - 1;
        if (caret_.y() > topLine_ + visLines_)
            topLine_ = caret_.y() - visLines_;
        else if (caret_.y() <= topLine_)
            topLine_ = caret_.y() - 1;
        UpdateScrollBar();
    }
    update();
}

QPoint TfxSyntaxMemo::PosFromMousePos(int x, int y) const
{
    const int dx = x - gutterWidth_;
    int column = dx / charWidth_;
    if (dx % charWidth_ > charWidth_ / 2)
        ++column;
    return QPoint(column + leftCol_ + 1, y / lineHeight_ + topLine_ + 1);
}

void TfxSyntaxMemo::ClearSel()
{
    selStart_ = QPoint(0, 1);
    selEnd_ = QPoint(0, 1);
    update();
}

void TfxSyntaxMemo::AddSel()
{
    if (!hasSel())
        selStart_ = prevCaret_;
    selEnd_ = caret_;
    update();
}

void TfxSyntaxMemo::SelectAll()
{
    const int last = lineCount();
    selStart_ = QPoint(1, 1);
    SetPos(LineLength(last - 1) + 1, last);
    selEnd_ = caret_;
}

// ---------------------------------------------------------------------------------------------------------------------
// Editing

void TfxSyntaxMemo::selRange(QPoint& start, QPoint& end)
{
    if (!hasSel()) {
        start = end = caret_;
        return;
    }
    start = posLess(selStart_, selEnd_) ? selStart_ : selEnd_;
    end = posLess(selStart_, selEnd_) ? selEnd_ : selStart_;
    if (start.x() > line(start.y() - 1).size() + 1 && start.y() < lineCount())
        start = QPoint(1, start.y() + 1);
    end.setX(qMin(end.x(), int(line(end.y() - 1).size()) + 1));
    if (posLess(end, start))
        end = start;
}

QString TfxSyntaxMemo::GetSelText()
{
    if (!hasSel())
        return QString();
    QPoint a, b;
    selRange(a, b);
    if (a.y() == b.y())
        return line(a.y() - 1).mid(a.x() - 1, b.x() - a.x());
    QString result = line(a.y() - 1).mid(a.x() - 1);
    for (int i = a.y(); i < b.y() - 1; ++i)
        result += QStringLiteral("\r\n") + text_[i];
    return result + QStringLiteral("\r\n") + line(b.y() - 1).left(b.x() - 1);
}

void TfxSyntaxMemo::replaceRange(QPoint start, QPoint end, const QString& text)
{
    const int first = start.y() - 1, last = end.y() - 1;
    QString head = text_[first];
    if (head.size() < start.x() - 1)
        head += Pad(start.x() - 1 - int(head.size()));
    const QStringList parts = splitLines(text);
    QStringList joined = parts;
    joined.first().prepend(head.left(start.x() - 1));
    const int tailCol = int(joined.last().size());
    joined.last().append(text_[last].mid(end.x() - 1));
    text_.remove(first, last - first + 1);
    for (int i = 0; i < joined.size(); ++i)
        text_.insert(first + i, joined[i]);
    // The map is spliced like the lines; the last new line keeps the end state the lines below were scanned with.
    const quint8 oldEnd = map_[size_t(last)].EndState;
    map_.erase(map_.begin() + first, map_.begin() + last + 1);
    map_.insert(map_.begin() + first, size_t(joined.size()), LineMap{});
    const int changedTo = first + int(joined.size()) - 1;
    map_[size_t(changedTo)].EndState = oldEnd;
    rescan(first, changedTo);
    shiftBookmarks(first, int(joined.size()) - (last - first + 1));
    ClearSel();
    doChange();
    update();
    UpdateScrollBar();
    SetPos(tailCol + 1, first + int(joined.size()));
}

void TfxSyntaxMemo::shiftBookmarks(int afterLine, int delta)
{
    if (delta == 0)
        return;
    for (int& b : bookmarks_)
        if (b > afterLine)
            b = qMax(afterLine, b + delta);
}

void TfxSyntaxMemo::SetSelText(const QString& text)
{
    if (ReadOnly)
        return;
    AddUndo();
    QPoint a, b;
    selRange(a, b);
    replaceRange(a, b, text);
}

void TfxSyntaxMemo::AddUndo()
{
    undo_.push_back(Snapshot{caret_.x(), caret_.y(), text_});
    if (undo_.size() > size_t(MaxUndo))
        undo_.erase(undo_.begin());
}

void TfxSyntaxMemo::Undo()
{
    if (ReadOnly || undo_.empty())
        return;
    const Snapshot s = undo_.back();
    undo_.pop_back();
    text_ = s.Text;
    ClearSel();
    UpdateSyntax();
    UpdateScrollBar();
    SetPos(s.Column, s.Line);
    doChange();
}

void TfxSyntaxMemo::DoLeft() { SetPos(caret_.x() - 1, caret_.y()); }
void TfxSyntaxMemo::DoRight() { SetPos(caret_.x() + 1, caret_.y()); }
void TfxSyntaxMemo::DoUp() { SetPos(caret_.x(), caret_.y() - 1); }
void TfxSyntaxMemo::DoDown() { SetPos(caret_.x(), caret_.y() + 1); }

void TfxSyntaxMemo::DoHome(bool ctrl) { SetPos(1, ctrl ? 1 : caret_.y()); }

void TfxSyntaxMemo::DoEnd(bool ctrl)
{
    const int l = ctrl ? lineCount() : caret_.y();
    SetPos(LineLength(l - 1) + 1, l);
}

void TfxSyntaxMemo::DoPgUp()
{
    const int step = qMax(1, visLines_ - 1);
    if (topLine_ > visLines_) {
        topLine_ -= step;
        SetPos(caret_.x(), caret_.y() - step);
    } else if (topLine_ == 0) {
        SetPos(caret_.x(), 1);
    } else {
        const int by = topLine_;
        topLine_ = 0;
        SetPos(caret_.x(), caret_.y() - by);
    }
    UpdateScrollBar();
    update();
}

void TfxSyntaxMemo::DoPgDn()
{
    const int step = qMax(1, visLines_ - 1);
    if (topLine_ + visLines_ < lineCount()) {
        topLine_ = qMin(topLine_ + step, lineCount() - 1);
        SetPos(caret_.x(), caret_.y() + step);
    } else {
        SetPos(caret_.x(), lineCount());
    }
    UpdateScrollBar();
    update();
}

void TfxSyntaxMemo::DoCtrlL()
{
    const QString s = LineAt(caret_.y() - 1);
    int col = qMin(caret_.x(), int(s.size()) + 1);
    int k = col - 2;  // the character before the caret, from 0
    while (k >= 0 && !isWordChar(s[k]))
        --k;
    while (k >= 0 && isWordChar(s[k]))
        --k;
    SetPos(k + 2, caret_.y());
}

void TfxSyntaxMemo::DoCtrlR()
{
    int l = caret_.y();
    int k = caret_.x() - 1;
    if (k > LineLength(l - 1)) {
        if (l >= lineCount())
            return;
        ++l;
        k = 0;
    }
    const QString s = LineAt(l - 1);
    while (k < s.size() && isWordChar(s[k]))
        ++k;
    while (k < s.size() && !isWordChar(s[k]))
        ++k;
    SetPos(k + 1, l);
}

void TfxSyntaxMemo::DoReturn()
{
    if (ReadOnly)
        return;
    QPoint a, b;
    selRange(a, b);
    const QString firstPart = line(a.y() - 1).left(a.x() - 1);
    const int indent = isBlank(firstPart) ? a.x() - 1 : GetLineBegin(a.y() - 1) - 1;
    SetSelText(QStringLiteral("\r\n") + Pad(indent));
}

void TfxSyntaxMemo::EnterIndent()
{
    const QString above = LineAt(caret_.y() - 2);
    SetSelText(Pad((isBlank(above) ? caret_.x() : GetLineBegin(caret_.y() - 2)) - caret_.x()));
}

void TfxSyntaxMemo::TabIndent()
{
    if (ReadOnly)
        return;
    const int col = caret_.x();
    for (int i = caret_.y() - 2; i >= 0; --i) {
        const QString s = LineAt(i);
        if (s.size() < col)
            continue;
        int k = col - 1;
        if (s[k] != u' ')
            while (k < s.size() && s[k] != u' ')
                ++k;
        while (k < s.size() && s[k] == u' ')
            ++k;
        SetSelText(Pad(k + 1 - col));
        return;
    }
}

void TfxSyntaxMemo::UnIndent()
{
    const int l = caret_.y();
    int from = caret_.x() - 1;
    for (int i = l - 2; i >= 0 && l > 1; --i)
        if (!isBlank(text_[i]) && GetLineBegin(i) < caret_.x()) {
            from = GetLineBegin(i);
            break;
        }
    AddUndo();
    replaceRange(QPoint(from, l), caret_, QString());
}

bool TfxSyntaxMemo::deleteSelection()
{
    if (ReadOnly)
        return true;
    message_.clear();
    if (!hasSel())
        return false;
    SetSelText(QString());
    return true;
}

void TfxSyntaxMemo::DoBackspace()
{
    if (deleteSelection())
        return;
    const int l = caret_.y();
    const bool blank = isBlank(line(l - 1));
    if (caret_.x() > 1) {
        if (blank || caret_.x() == GetLineBegin(l - 1)) {
            UnIndent();
        } else if (caret_.x() > LineLength(l - 1) + 1) {
            SetPos(caret_.x() - 1, l);
        } else {
            AddUndo();
            replaceRange(QPoint(caret_.x() - 1, l), caret_, QString());
        }
    } else if (l > 1) {
        AddUndo();
        replaceRange(QPoint(LineLength(l - 2) + 1, l - 1), QPoint(1, l), QString());
    }
}

void TfxSyntaxMemo::DoDel()
{
    if (deleteSelection())
        return;
    const int l = caret_.y();
    AddUndo();
    if (caret_.x() <= LineLength(l - 1))
        replaceRange(caret_, QPoint(caret_.x() + 1, l), QString());
    else if (l < lineCount()) {
        const QPoint at = caret_;
        replaceRange(at, QPoint(int(text_[l].size()) + 1, l + 1), LineAt(l));
        SetPos(at.x(), at.y());
    } else
        undo_.pop_back();
}

void TfxSyntaxMemo::DoCtrlY()
{
    if (ReadOnly)
        return;
    AddUndo();
    const int l = caret_.y();
    if (l < lineCount()) {
        const int column = caret_.x();
        replaceRange(QPoint(1, l), QPoint(1, l + 1), QString());
        SetPos(column, l);
    } else {
        replaceRange(QPoint(1, l), QPoint(int(text_[l - 1].size()) + 1, l), QString());
    }
}

void TfxSyntaxMemo::ShiftSelected(bool right)
{
    if (ReadOnly || !hasSel())
        return;
    AddUndo();
    const int first = qMin(selStart_.y(), selEnd_.y()) - 1;
    int last = qMax(selStart_.y(), selEnd_.y()) - 1;
    if (selEnd_.x() == 1 && last > first)
        --last;
    int shift = 2;
    if (!right)
        for (int i = first; i <= last; ++i)
            if (!isBlank(text_[i]))
                shift = qMin(shift, GetLineBegin(i) - 1);
    for (int i = first; i <= last; ++i) {
        if (right)
            text_[i].prepend(QStringLiteral("  "));
        else if (!isBlank(text_[i]))
            text_[i].remove(0, shift);
    }
    rescan(first, last);
    update();
    doChange();
}

// ---------------------------------------------------------------------------------------------------------------------
// Clipboard, search, marks

void TfxSyntaxMemo::CopyToClipboard()
{
    if (hasSel())
        QApplication::clipboard()->setText(GetSelText());
}

void TfxSyntaxMemo::CutToClipboard()
{
    if (ReadOnly || !hasSel())
        return;
    CopyToClipboard();
    SetSelText(QString());
}

void TfxSyntaxMemo::PasteFromClipboard()
{
    if (!ReadOnly)
        SetSelText(QApplication::clipboard()->text());
}

bool TfxSyntaxMemo::FMemoFind(const QString& text, QPoint& pos)
{
    if (text.isEmpty())
        return false;
    const QString what = text.toUpper();
    for (int i = caret_.y(); i < lineCount(); ++i) {
        const qsizetype at = text_[i].toUpper().indexOf(what);
        if (at >= 0) {
            pos = QPoint(int(at) + 1, i + 1);
            return true;
        }
    }
    return false;
}

bool TfxSyntaxMemo::Find(const QString& text)
{
    QPoint pos;
    if (FMemoFind(text, pos)) {
        ClearSel();
        SetPos(pos.x(), pos.y());
        return true;
    }
    ShowMessage(QStringLiteral("Text \"%1\" not found.").arg(text));
    return false;
}

void TfxSyntaxMemo::runSearchForm()
{
    QPointer<TfxSyntaxMemo> self(this);
    auto* form = new TfxSynMemoSearch(nullptr);
    const int result = form->ShowModal();
    const QString text = form->Edit1->text();
    delete form;
    if (!self)
        return;
    lastSearch_ = text;
    if (result == mrOk)
        Find(text);
}

void TfxSyntaxMemo::AddBreakpoint(int line)
{
    if (!IsBreakPoint(line))
        breakpoints_.push_back(line);
    update();
}

void TfxSyntaxMemo::DeleteBreakpoint(int line)
{
    std::erase(breakpoints_, line);
    update();
}

bool TfxSyntaxMemo::IsBreakPoint(int line) const
{
    return std::find(breakpoints_.begin(), breakpoints_.end(), line) != breakpoints_.end();
}

void TfxSyntaxMemo::toggleBreakpoint(int index)
{
    if (!OnBreakPointToggle.Assigned() || index < 0 || index >= lineCount())
        return;
    bool allow = true;
    const bool isBreak = IsBreakPoint(index);
    OnBreakPointToggle(this, index + 1, isBreak, allow);
    if (!allow)
        return;
    if (isBreak)
        DeleteBreakpoint(index);
    else
        AddBreakpoint(index);
}

void TfxSyntaxMemo::AddBookmark(int line, int slot)
{
    if (slot >= 0 && slot < 10)
        bookmarks_[slot] = line;
    update();
}

void TfxSyntaxMemo::DeleteBookmark(int slot)
{
    if (slot >= 0 && slot < 10)
        bookmarks_[slot] = -1;
    update();
}

void TfxSyntaxMemo::GotoBookmark(int slot)
{
    if (slot >= 0 && slot < 10 && bookmarks_[slot] >= 0) {
        ClearSel();
        SetPos(1, bookmarks_[slot] + 1);
    }
}

int TfxSyntaxMemo::IsBookmark(int line) const
{
    for (int i = 0; i < 10; ++i)
        if (bookmarks_[i] == line)
            return i;
    return -1;
}

void TfxSyntaxMemo::bookmarkKey(int slot, bool set)
{
    if (!set) {
        GotoBookmark(slot);
        return;
    }
    const int index = caret_.y() - 1;
    const int held = IsBookmark(index);
    if (held < 0)
        AddBookmark(index, slot);
    else if (held == slot)
        DeleteBookmark(slot);
}

void TfxSyntaxMemo::SetActiveLine(int line)
{
    activeLine_ = line;
    update();
}

void TfxSyntaxMemo::selectWordAtCaret()
{
    DoCtrlL();
    const QPoint start = caret_;
    const QString s = LineAt(caret_.y() - 1);
    int k = caret_.x() - 1;
    while (k < s.size() && isWordChar(s[k]))
        ++k;
    selStart_ = start;
    SetPos(k + 1, caret_.y());
    selEnd_ = caret_;
}

// ---------------------------------------------------------------------------------------------------------------------
// Keyboard and mouse

namespace {
// The digit of a digit key, also when Shift turned it into the symbol above it.
int digitOfKey(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    static const int shifted[] = {Qt::Key_ParenRight, Qt::Key_Exclam,     Qt::Key_At,       Qt::Key_NumberSign,
                                  Qt::Key_Dollar,     Qt::Key_Percent,    Qt::Key_AsciiCircum, Qt::Key_Ampersand,
                                  Qt::Key_Asterisk,   Qt::Key_ParenLeft};
    for (int d = 0; d < 10; ++d)
        if (shifted[d] == key)
            return d;
    return -1;
}
}  // namespace

void TfxSyntaxMemo::keyPressEvent(QKeyEvent* e)
{
    int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    OnKeyDown(this, key, ShiftStateOf(mods));
    if (key == 0)
        return;
    const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;
    bool handled = true;
    SafeHandle([&] {
        const int digit = digitOfKey(key);
        if (ctrl && !alt && digit >= 0) {
            bookmarkKey(digit, shift);
            return;
        }
        switch (key) {
        case Qt::Key_Backspace: DoBackspace(); return;
        case Qt::Key_Tab:
            if (hasSel())
                ShiftSelected(true);
            else
                TabIndent();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!shift && !ctrl && !alt)
                DoReturn();
            return;
        default: break;
        }
        const QPoint before = caret_;
        auto navigate = [&](auto step) {
            if (!shift)
                ClearSel();
            step();
            if (shift) {
                if (!hasSel())
                    selStart_ = before;
                selEnd_ = caret_;
            }
            prevCaret_ = before;
            update();
        };
        switch (key) {
        case Qt::Key_PageUp: navigate([&] { DoPgUp(); }); return;
        case Qt::Key_PageDown: navigate([&] { DoPgDn(); }); return;
        case Qt::Key_Home: navigate([&] { DoHome(ctrl); }); return;
        case Qt::Key_End: navigate([&] { DoEnd(ctrl); }); return;
        case Qt::Key_Left: navigate([&] { ctrl ? DoCtrlL() : DoLeft(); }); return;
        case Qt::Key_Right: navigate([&] { ctrl ? DoCtrlR() : DoRight(); }); return;
        case Qt::Key_Up: navigate([&] { DoUp(); }); return;
        case Qt::Key_Down: navigate([&] { DoDown(); }); return;
        case Qt::Key_Insert:
            if (ctrl)
                CopyToClipboard();
            else if (shift)
                PasteFromClipboard();
            return;
        case Qt::Key_Delete:
            if (shift)
                CutToClipboard();
            else
                DoDel();
            return;
        case Qt::Key_F3: Find(lastSearch_); return;
        case Qt::Key_F5:
            if (!shift && !ctrl && !alt)
                toggleBreakpoint(caret_.y() - 1);
            return;
        default: break;
        }
        if (ctrl && !alt) {
            switch (key) {
            case Qt::Key_A: SelectAll(); return;
            case Qt::Key_F: runSearchForm(); return;
            case Qt::Key_Y: DoCtrlY(); return;
            case Qt::Key_C: CopyToClipboard(); return;
            case Qt::Key_I: ShiftSelected(true); return;
            case Qt::Key_U: ShiftSelected(false); return;
            case Qt::Key_V: PasteFromClipboard(); return;
            case Qt::Key_X: CutToClipboard(); return;
            case Qt::Key_Z: Undo(); return;
            default: handled = false; return;
            }
        }
        const QString text = e->text();
        if (ctrl || alt || text.isEmpty() || text[0].unicode() < 32 || text[0].unicode() == 127) {
            handled = false;
            return;
        }
        for (QChar c : text) {
            QChar ch = c;
            OnKeyPress(this, ch);
            if (!ch.isNull() && ch.unicode() >= 32)
                DoChar(ch);
        }
    });
    if (!handled)
        TCustomControl::keyPressEvent(e);
}

void TfxSyntaxMemo::focusInEvent(QFocusEvent* e)
{
    TCustomControl::focusInEvent(e);
    hasCaret_ = true;
    update();
}

void TfxSyntaxMemo::focusOutEvent(QFocusEvent* e)
{
    TCustomControl::focusOutEvent(e);
    hasCaret_ = false;
    update();
}

void TfxSyntaxMemo::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (y >= height() - footerHeight_)
        return;
    if (button == mbLeft && x < gutterWidth_ - 4) {
        toggleBreakpoint(y / lineHeight_ + topLine_);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    selecting_ = button == mbLeft;
    const QPoint p = PosFromMousePos(x, y);
    prevCaret_ = caret_;
    SetPos(p.x(), p.y());
    ClearSel();
}

void TfxSyntaxMemo::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    const bool margin = x < gutterWidth_ || y >= height() - footerHeight_;
    setCursor(margin ? Qt::ArrowCursor : Qt::IBeamCursor);
    if (!selecting_ || !shift.Contains(ssLeft))
        return;
    const QPoint before = caret_;
    const QPoint p = PosFromMousePos(x, y);
    SetPos(p.x(), p.y());
    if (!hasSel())
        selStart_ = before;
    selEnd_ = caret_;
    update();
}

void TfxSyntaxMemo::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    selecting_ = false;
}

void TfxSyntaxMemo::mouseDoubleClickEvent(QMouseEvent* e)
{
    TCustomControl::mouseDoubleClickEvent(e);
    const QPoint p = e->position().toPoint();
    if (p.x() < gutterWidth_ || p.y() >= height() - footerHeight_)
        return;
    selecting_ = false;
    SafeHandle([this] { selectWordAtCaret(); });
}

namespace {
// The text of the first item in an item view's drag data; empty when the data holds no item.
QString draggedItemText(const QMimeData* data)
{
    static const QString format = QStringLiteral("application/x-qabstractitemmodeldatalist");
    if (!data || !data->hasFormat(format))
        return QString();
    QByteArray bytes = data->data(format);
    QDataStream in(&bytes, QIODevice::ReadOnly);
    int row = 0, column = 0;
    QMap<int, QVariant> roles;
    in >> row >> column >> roles;
    return in.status() == QDataStream::Ok ? roles.value(Qt::DisplayRole).toString() : QString();
}
}  // namespace

void TfxSyntaxMemo::dragEnterEvent(QDragEnterEvent* e)
{
    if (!ReadOnly && !draggedItemText(e->mimeData()).isEmpty())
        e->acceptProposedAction();
}

void TfxSyntaxMemo::dragMoveEvent(QDragMoveEvent* e)
{
    if (!ReadOnly && !draggedItemText(e->mimeData()).isEmpty())
        e->acceptProposedAction();
}

void TfxSyntaxMemo::dropEvent(QDropEvent* e)
{
    const QString text = draggedItemText(e->mimeData());
    if (ReadOnly || text.isEmpty())
        return;
    const QPoint p = e->position().toPoint();
    SafeHandle([&] {
        const QPoint at = PosFromMousePos(p.x(), p.y());
        ClearSel();
        SetPos(at.x(), at.y());
        SetSelText(text);
    });
    e->acceptProposedAction();
}

void TfxSyntaxMemo::contextMenuEvent(QContextMenuEvent* e)
{
    if (PopupMenu()) {
        TCustomControl::contextMenuEvent(e);
        return;
    }
    menu_->popup(e->globalPos());
}

// ---------------------------------------------------------------------------------------------------------------------
// Painting

void TfxSyntaxMemo::Paint()
{
    TCanvas* c = Canvas();
    QPainter* p = c->Painter();
    const int h = height(), w = width();
    const QColor face = ToQColor(clBtnFace);
    p->fillRect(QRect(0, 0, w, h - footerHeight_), ToQColor(Color()));
    if (gutterWidth_ > 0) {
        p->fillRect(QRect(0, 0, gutterWidth_ - 2, h - footerHeight_), face);
        p->setPen(ToQColor(clBtnHighlight));
        p->drawLine(gutterWidth_ - 4, 0, gutterWidth_ - 4, h - footerHeight_ + 1);
    }
    if (!buildingMap_) {
        const int lastCol = leftCol_ + visCols_ + 1;
        for (int li = topLine_; li < lineCount() && li < topLine_ + visLines_ + 1; ++li) {
            const int y = (li - topLine_) * lineHeight_;
            const QString& s = text_[li];
            const bool brk = IsBreakPoint(li), marked = brk || li == activeLine_;
            const QColor lineColor = ToQColor(brk ? clRed : clHighlight);
            if (marked)
                p->fillRect(QRect(gutterWidth_, y, w - gutterWidth_, lineHeight_), lineColor);
            const QByteArray& attrs = map_[size_t(li)].Attrs;
            auto attrAt = [&](int col) {  // the attribute code and the selection flag of a column
                const TCharAttr a = col - 1 < attrs.size() ? TCharAttr(attrs[col - 1]) : caText;
                return std::pair<TCharAttr, bool>(a, inSel(QPoint(col, li + 1)));
            };
            auto drawRun = [&](int from, int to, std::pair<TCharAttr, bool> at) {
                int fi = 3;
                TColor fc = TextColor;
                if (at.first == caComment) fi = 0, fc = CommentColor;
                else if (at.first == caKeyword) fi = 1, fc = KeywordColor;
                else if (at.first == caString) fi = 2, fc = StringColor;
                QColor bg = ToQColor(Color()), fg = ToQColor(fc);
                if (marked) {
                    bg = lineColor;
                    fg = ToQColor(brk ? clWhite : clHighlightText);
                }
                if (at.second) {
                    bg = ToQColor(marked ? BlockFontColor : BlockColor);
                    fg = ToQColor(marked ? BlockColor : BlockFontColor);
                }
                const int x0 = gutterWidth_ + (from - leftCol_ - 1) * charWidth_;
                p->fillRect(QRect(x0, y, (to - from) * charWidth_, lineHeight_), bg);
                QString run = s.mid(from - 1, to - from);
                for (QChar& ch : run)
                    if (ch.unicode() < 32)
                        ch = u' ';
                if (run.trimmed().isEmpty())
                    return;
                p->setFont(attrFonts_[fi]);
                p->setPen(fg);
                const int base = y + QFontMetrics(attrFonts_[fi]).ascent();
                if (fixedPitch_)
                    p->drawText(x0, base, run);
                else
                    for (int i = 0; i < run.size(); ++i)
                        if (run[i] != u' ')
                            p->drawText(x0 + i * charWidth_, base, QString(run[i]));
            };
            const int len = int(s.size());
            int col = leftCol_ + 1;
            while (col <= len && col < lastCol) {
                const auto at = attrAt(col);
                int end = col + 1;
                while (end <= len && end < lastCol && attrAt(end) == at)
                    ++end;
                drawRun(col, end, at);
                col = end;
            }
            if (inSel(QPoint(1, li + 1)) && inSel(QPoint(len + 1, li + 1)) && col < lastCol)
                drawRun(col, lastCol, {caText, true});
            paintGutterMarks(c, li, y);
        }
    }
    if (hasCaret_ && showCaret_ && caret_.x() > leftCol_ && caret_.y() > topLine_) {
        const int x = (caret_.x() - leftCol_ - 1) * charWidth_ + gutterWidth_;
        const int y = (caret_.y() - topLine_ - 1) * lineHeight_;
        if (y < h - footerHeight_)
            p->fillRect(QRect(x, y, 2, lineHeight_), ToQColor(clWindowText));
    }
    paintFooter(c);
}

void TfxSyntaxMemo::paintGutterMarks(TCanvas* c, int index, int y)
{
    if (gutterWidth_ <= 0)
        return;
    QPainter* p = c->Painter();
    p->fillRect(QRect(0, y, gutterWidth_ - 4, lineHeight_), ToQColor(clBtnFace));
    const int slot = IsBookmark(index);
    if (slot >= 0) {
        p->fillRect(QRect(3, y + 1, 10, 11), Qt::black);
        p->fillRect(QRect(2, y + 2, 10, 11), ToQColor(clGreen));
        QFont f(QStringLiteral("Tahoma"), 7);
        f.setBold(true);
        p->setFont(f);
        p->setPen(Qt::white);
        p->drawText(QRect(4, y + 2, 8, 11), Qt::AlignLeft | Qt::AlignVCenter, QString::number(slot));
    }
    if (IsBreakPoint(index)) {
        const int d = (lineHeight_ - 7) / 2;
        p->setPen(Qt::black);
        p->setBrush(ToQColor(clRed));
        p->drawEllipse(QRect(14, y + d, 7, 7));
        p->setBrush(Qt::NoBrush);
    }
    if (index == activeLine_) {
        const int g = gutterWidth_, a = y + (lineHeight_ - 9) / 2;
        const QPoint pts[] = {{g - 13, a + 3}, {g - 10, a + 3}, {g - 10, a},    {g - 6, a + 5},
                              {g - 10, a + 9}, {g - 10, a + 7}, {g - 13, a + 7}};
        p->setPen(Qt::black);
        p->setBrush(ToQColor(clLime));
        p->drawPolygon(pts, 7);
        p->setBrush(Qt::NoBrush);
    }
}

void TfxSyntaxMemo::paintFooter(TCanvas* c)
{
    if (footerHeight_ <= 0)
        return;
    QPainter* p = c->Painter();
    const int h = height(), w = width();
    p->fillRect(QRect(0, h - footerHeight_, w, footerHeight_), ToQColor(clBtnFace));
    p->setPen(ToQColor(clBtnHighlight));
    p->drawLine(0, h - footerHeight_, w, h - footerHeight_);
    QFont f(QStringLiteral("Tahoma"), 8);
    f.setBold(!message_.isEmpty());
    p->setFont(f);
    const QFontMetrics fm(f);
    const int band = fm.height() + 6;
    const int base = h - 5 - fm.descent();
    if (!message_.isEmpty()) {
        p->fillRect(QRect(0, h - band, w, band), ToQColor(clMaroon));
        p->setPen(Qt::white);
        p->drawText(6, base, message_);
    } else {
        p->fillRect(QRect(0, h - band, qMax(0, w - 20), band), ToQColor(clBtnFace));
        p->setPen(Qt::black);
        p->drawText(gutterWidth_ + 4, base,
                    QStringLiteral("%1 : %2    %3").arg(caret_.y()).arg(caret_.x()).arg(statusMessage_));
    }
}

// ---------------------------------------------------------------------------------------------------------------------

TfxSynMemoSearch::TfxSynMemoSearch(QObject* AOwner) : TForm(AOwner)
{
    SetCaption(QStringLiteral("Search"));
    SetBorderStyle(bsToolWindow);
    SetPosition(poScreenCenter);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    KeyPreview = true;
    auto* label = new TLabel(this);
    label->setText(QStringLiteral("Text to find"));
    label->setGeometry(8, 8, 200, 14);
    Edit1 = new TEdit(this);
    Edit1->setGeometry(8, 24, 240, 21);
    Button1 = new TButton(this);
    Button1->setText(QStringLiteral("Search"));
    Button1->ModalResult = mrOk;
    Button1->SetDefault(true);
    Button1->setGeometry(92, 54, 75, 25);
    Button2 = new TButton(this);
    Button2->setText(QStringLiteral("Cancel"));
    Button2->ModalResult = mrCancel;
    Button2->Cancel = true;
    Button2->setGeometry(173, 54, 75, 25);
    SetClientWidth(256);
    SetClientHeight(88);
    SetActiveControl(Edit1);
}

void TfxSynMemoSearch::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        SetModalResult(mrOk);
        return;
    }
    TForm::keyPressEvent(e);
}

namespace {
const bool registered = [] {
    RegisterClasses<TfxSyntaxMemo>();
    return true;
}();
}  // namespace
