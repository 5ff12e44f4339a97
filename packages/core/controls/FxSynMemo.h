#pragma once
// A painted code editor on a fixed character grid: text as a list of lines, keywords, comments and strings of six
// syntax types in their own fonts, a gutter with bookmarks, breakpoints and the executing line, a footer with the
// caret position and messages, a vertical scroll bar, 32 undo snapshots, clipboard, word and line commands, and a
// small search form.
#include "Classes.h"
#include "Controls.h"
#include "Menus.h"
#include "pkg_core_global.h"

#include <QPointer>
#include <vector>

class QScrollBar;
class QMenu;

FX_ENUM(TSyntaxType, stPascal, stCpp, stJs, stVB, stSQL, stText)
FX_ENUM(TCharAttr, caNo, caText, caBlock, caComment, caKeyword, caString)
FX_SET(TCharAttributes, TCharAttr)
FX_EVENT(TBreakpointToggleEvent, QObject*, int, bool, bool&)

class PKG_CORE_EXPORT TfxSyntaxMemo : public TCustomControl {
    Q_OBJECT
    Q_PROPERTY(TColor BlockColor MEMBER BlockColor)
    Q_PROPERTY(TColor BlockFontColor MEMBER BlockFontColor)
    Q_PROPERTY(QStringList Lines READ LinesList WRITE SetLinesList)
    Q_PROPERTY(bool ReadOnly MEMBER ReadOnly)
    Q_PROPERTY(TSyntaxType SyntaxType READ SyntaxType WRITE SetSyntaxType)
    Q_PROPERTY(bool ShowFooter READ ShowFooter WRITE SetShowFooter)
    Q_PROPERTY(bool ShowGutter READ ShowGutter WRITE SetShowGutter)
    Q_PROPERTY(bool ShowCursorCaret READ ShowCursorCaret WRITE set_ShowCaret)
    Q_PROPERTY(QString StatusMessage READ StatusMessage WRITE ShowStatusMessage)
    Q_PROPERTY(TNotifyEvent OnChange MEMBER OnChange)
    Q_PROPERTY(TBreakpointToggleEvent OnBreakPointToggle MEMBER OnBreakPointToggle)
    Q_PROPERTY(TKeyEvent OnKeyDown MEMBER OnKeyDown)
    Q_PROPERTY(TKeyPressEvent OnKeyPress MEMBER OnKeyPress)
public:
    // The widest line the caret reaches.
    static constexpr int MaxLineLength = 1024;
    static constexpr int MaxUndo = 32;

    explicit TfxSyntaxMemo(QObject* AOwner = nullptr);
    ~TfxSyntaxMemo() override;

    // The text. Reading removes trailing blanks from every line; a change made to the list from outside (or an
    // assignment) is taken as a new text.
    TStrings* Lines();
    void SetText(TStrings* value);
    QStringList LinesList();
    void SetLinesList(const QStringList& lines);

    TSyntaxType SyntaxType() const { return syntaxType_; }
    void SetSyntaxType(TSyntaxType value);
    // The fonts of the four kinds of text; each setter assigns the font and rebuilds the map.
    QFont CommentAttr() const { return attrFonts_[0]; }
    QFont KeywordAttr() const { return attrFonts_[1]; }
    QFont StringAttr() const { return attrFonts_[2]; }
    QFont TextAttr() const { return attrFonts_[3]; }
    void SetCommentAttr(const QFont& f) { setAttrFont(0, f); }
    void SetKeywordAttr(const QFont& f) { setAttrFont(1, f); }
    void SetStringAttr(const QFont& f) { setAttrFont(2, f); }
    void SetTextAttr(const QFont& f) { setAttrFont(3, f); }
    TColor CommentColor = clNavy, KeywordColor = clWindowText, StringColor = clNavy, TextColor = clWindowText;

    bool ShowGutter() const { return gutterWidth_ > 0; }
    void SetShowGutter(bool value);
    bool ShowFooter() const { return footerHeight_ > 0; }
    void SetShowFooter(bool value);
    bool ShowCursorCaret() const { return showCaret_; }
    void set_ShowCaret(bool value);
    QString StatusMessage() const { return statusMessage_; }
    void ShowStatusMessage(const QString& text);
    // A one-off message in the footer; moving the caret clears it.
    void ShowMessage(const QString& text);
    QString Message() const { return message_; }
    bool Modified() const { return modified_; }

    void SetPos(int column, int line);
    QPoint GetPos() const { return caret_; }
    // The selection's anchor (column 0: no selection) and end.
    QPoint SelAnchor() const { return selStart_; }
    QPoint SelEnd() const { return selEnd_; }
    int TopLine() const { return topLine_; }
    int LeftCol() const { return leftCol_; }
    int VisibleLines() const { return visLines_; }

    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void Undo();
    int UndoCount() const { return int(undo_.size()); }
    QString GetSelText();
    void SetSelText(const QString& text);
    void ClearSel();
    // Extends the selection to the caret, anchored at the caret's previous position.
    void AddSel();

    bool Find(const QString& text);
    bool FMemoFind(const QString& text, QPoint& pos);
    QString LastSearch() const { return lastSearch_; }

    void AddBreakpoint(int line);
    void DeleteBreakpoint(int line);
    bool IsBreakPoint(int line) const;
    void AddBookmark(int line, int slot);
    void DeleteBookmark(int slot);
    void GotoBookmark(int slot);
    int IsBookmark(int line) const;
    void SetActiveLine(int line);
    int GetActiveLine() const { return activeLine_; }

    void UpdateSyntax();
    void UpdateView();
    void UpdateScrollBar();
    QScrollBar* ScrollBar() const { return bar_; }

    QString LineAt(int index);
    int LineLength(int index);
    static QString Pad(int n) { return QString(qMax(0, n), u' '); }
    int GetLineBegin(int index);
    int GetPlainTextPos(QPoint p);
    QPoint GetPosPlainText(int index);
    TCharAttributes GetCharAttr(QPoint p);
    QPoint PosFromMousePos(int x, int y) const;
    int CharWidth() const { return charWidth_; }
    int LineHeight() const { return lineHeight_; }
    int GutterWidth() const { return gutterWidth_; }

    void DoLeft();
    void DoRight();
    void DoUp();
    void DoDown();
    void DoHome(bool ctrl);
    void DoEnd(bool ctrl);
    void DoPgUp();
    void DoPgDn();
    void DoReturn();
    void DoDel();
    void DoBackspace();
    void DoCtrlI() { ShiftSelected(true); }
    void DoCtrlU() { ShiftSelected(false); }
    void DoCtrlL();
    void DoCtrlR();
    void DoCtrlY();
    void DoChar(QChar c) { SetSelText(QString(c)); }
    void TabIndent();
    void EnterIndent();
    void UnIndent();
    void ShiftSelected(bool right);
    void AddUndo();
    void SelectAll();

    TColor BlockColor = clHighlight;
    TColor BlockFontColor = clHighlightText;
    bool ReadOnly = false;
    TNotifyEvent OnChange;
    TBreakpointToggleEvent OnBreakPointToggle;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void changeEvent(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool focusNextPrevChild(bool) override { return false; }
    // Tree nodes dragged from a tree view are accepted; a drop inserts the node's text there.
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    struct LineMap {
        QByteArray Attrs;  // one TCharAttr code per character
        quint8 EndState = 0;  // the comment still open at the line's end
    };
    struct Snapshot {
        int Column, Line;
        QStringList Text;
    };
    void setAttrFont(int index, const QFont& f);
    void fontChanged();
    void recalcGeometry();
    void takeExternalChange();
    // Scans the lines from the first, and on past the last changed one until a line ends as it did before.
    void rescan(int from, int changedTo);
    void doChange();
    bool hasSel() const { return selStart_.x() != 0; }
    // The selection ordered and cut as the editing commands take it: start inclusive, end exclusive.
    void selRange(QPoint& start, QPoint& end);
    bool inSel(QPoint p) const;
    // Read-only, or a selection deleted: the delete command has nothing more to do.
    bool deleteSelection();
    void replaceRange(QPoint start, QPoint end, const QString& text);
    void shiftBookmarks(int afterLine, int delta);
    void toggleBreakpoint(int index);
    void bookmarkKey(int slot, bool set);
    void paintGutterMarks(TCanvas* c, int index, int y);
    void paintFooter(TCanvas* c);
    void onBar(int value);
    void runSearchForm();
    void selectWordAtCaret();
    const QString& line(int index) const;
    int lineCount() const { return int(text_.size()); }

    TStringList* lines_;  // the list handed to the program
    QStringList text_;  // the lines as the editor keeps them
    std::vector<LineMap> map_;
    std::vector<Snapshot> undo_;
    std::vector<int> breakpoints_;
    int bookmarks_[10];
    QFont attrFonts_[4];
    TSyntaxType syntaxType_ = stPascal;
    QScrollBar* bar_ = nullptr;
    QMenu* menu_ = nullptr;
    QString statusMessage_, message_, lastSearch_;
    QPoint caret_{1, 1}, prevCaret_{1, 1}, selStart_{0, 1}, selEnd_{0, 1};
    int lineHeight_ = 16, charWidth_ = 8, gutterWidth_ = 35, footerHeight_ = 20;
    int leftCol_ = 0, topLine_ = 0, visCols_ = 0, visLines_ = 0;
    int activeLine_ = -1;
    bool fixedPitch_ = false, modified_ = false, showCaret_ = true, hasCaret_ = false;
    bool dblClicked_ = false, selecting_ = false, updatingBar_ = false, buildingMap_ = false;
    bool syncing_ = false;
};

// The search form: a text to find, Search and Cancel; Enter closes it with OK.
class PKG_CORE_EXPORT TfxSynMemoSearch : public TForm {
    Q_OBJECT
public:
    explicit TfxSynMemoSearch(QObject* AOwner = nullptr);
    TEdit* Edit1 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
