#pragma once
// Small routines that the host programs and modules share for chores around forms: the parameter text of a bag,
// sections of text lists, registry values and window positions, whole-file texts, the clipboard, module handles and
// the start-up checks.
#include "AppIntf.h"
#include "Classes.h"
#include "Format.h"
#include "Graphics.h"

#include <QIODevice>
#include <functional>
#include <QMetaEnum>

class QWidget;

// ---- parameter text: "#Name" lines, each followed by the value text and, with types, a TAB and the type code

// Appends one entry (a carriage return first when the text is not empty); with skipEmpty a Null or Empty value is not
// written. Numbers are written with "." and dates as "MM/DD/YYYY" with "hh:nn:ss" when there is a time part. A name
// holding a line break, or a value text that holds a TAB or a line beginning with "#", would read back as other
// entries and raises EConvertError.
PKG_CORE_EXPORT void Text_AddParam(QString& text, const QString& name, const Variant& value, bool skipEmpty,
                                   bool withType);
PKG_CORE_EXPORT QString Dump_AsText(IDump* dump, bool skipEmpty, bool withType);
// A new bag. A value that does not convert to its type code stays Empty; text before the first "#" line or a type
// code that is not a number raises EConvertError naming the line.
PKG_CORE_EXPORT IPtr<IDump> Text_AsDump(const QString& text);
// The content of the section headed by "#" and the name, each line followed by CR LF.
PKG_CORE_EXPORT bool Text_Get(const TStrings& strings, const QString& name, QString& value);
PKG_CORE_EXPORT QString Text_Get(const TStrings& strings, const QString& name);
PKG_CORE_EXPORT QString Text_Get(const QString& text, const QString& name);

// ---- sections of text lists

// The section headed by the name in square brackets, each line followed by CR LF.
PKG_CORE_EXPORT bool Strings_GetSection(const TStrings& strings, const QString& name, QString& text);
// The same with other bracket characters; a null character means none on that side.
PKG_CORE_EXPORT QString Strings_GetSection(const TStrings& strings, const QString& name, QChar openChar,
                                           QChar closeChar);
// The name=value lines of the [name] section into the target (cleared first).
PKG_CORE_EXPORT void Strings_ReadSectionValues(const TStrings& strings, const QString& name, TStrings* target);
// The names of all section heads in order (target cleared first); with afterBlankOnly a head counts only as the first
// non-blank line of the text or after a blank line. True when any was found.
PKG_CORE_EXPORT bool Strings_GetSection_List(const TStrings& strings, TStrings* target, QChar openChar, QChar closeChar,
                                             bool afterBlankOnly);
// The first line that begins with the text, shortening the text from its end down to one character until one is
// found; index is that line (the count when none). True only when the found line is exactly the (shortened) text.
PKG_CORE_EXPORT bool Strings_Locate(const TStrings& strings, const QString& text, bool ignoreCase, int& index);

// ---- registry values and window positions

// Access rights of SetRegValues: without the right to set values the key is opened for reading only.
inline constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr uint32_t KEY_READ = 0x20019;
inline constexpr uint32_t KEY_WRITE = 0x20006;
inline constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

PKG_CORE_EXPORT IPtr<IRegistry> GetRegistryIntf(HKEY rootKey);
// names: ";"-separated. One name gives its value, several a variant array; strings, integers and 8-byte binary data
// (a float) are read, anything else and anything missing is Empty.
PKG_CORE_EXPORT Variant GetRegValues(HKEY rootKey, const QString& key, const QString& names);
// Creates the key when absent; with several names (or an array value) each name takes the element at its position.
PKG_CORE_EXPORT void SetRegValues(HKEY rootKey, const QString& key, const QString& names, const Variant& value,
                                  uint32_t access = KEY_ALL_ACCESS);
// "left,top,right,bottom,state" (state 0 normal, 1 minimised, 2 maximised). Any missing or unreadable number gives
// false and leaves the form. A dialog window takes only left and top.
PKG_CORE_EXPORT bool RegLoadFormPosition(IRegistry* reg, const QString& name, QWidget* form);
// False for a form that has a parent; otherwise writes the normal rectangle and the window state.
PKG_CORE_EXPORT bool RegSaveFormPosition(IRegistry* reg, const QString& name, QWidget* form);

// ---- enumerations

// The identifier of the value in the enumeration type; "Error" when the type has no such value.
PKG_CORE_EXPORT QString EnumName(const QMetaEnum& type, int value);

// ---- published properties of components

// The component of that name owned by the owner (name compared without regard to case).
PKG_CORE_EXPORT bool Compt_ByName(QObject* owner, const QString& name, QObject*& component);
// The first component owned by the parent, then by each of its child controls in turn (a child's own components and
// children searched before the next child), that is of the class, has the published property and whose value compares
// equal (ComparePropValue == 0); nullptr when none.
PKG_CORE_EXPORT QObject* Compt_ByPropValue(QWidget* parent, const QMetaObject* cls, const QString& propName,
                                           const Variant& value);
// Sets the published property when the object has it (a missing one is ignored): an enumeration takes a Boolean as 0
// or 1, an object property takes an object (or 0 for none), anything else converts to the property's type.
PKG_CORE_EXPORT void SetPropValueEx(QObject* obj, const QString& propName, const Variant& value);
PKG_CORE_EXPORT void SetPropValueEx(const QList<QObject*>& objects, const QString& propName, const Variant& value);
// SetPropValueEx on every component owned by the root that is of the class and whose Tag has a bit of the mask (any
// Tag when the mask is 0); for a widget root also on its child controls that pass the same test, and below them.
PKG_CORE_EXPORT void SetCompsPropValue(QObject* root, const QMetaObject* cls, int tagMask, const QString& propName,
                                       const Variant& value);
PKG_CORE_EXPORT void SetCompsPropValue(QObject* root, const QMetaObject* cls, const QString& propName,
                                       const Variant& value);
// The property minus the value (as an integer) for numeric, ordinal and Boolean properties, the case-sensitive
// comparison for texts; any other kind, or a missing property, raises "ComparePropValue: property compare error".
PKG_CORE_EXPORT int ComparePropValue(QObject* component, const QString& propName, const Variant& value);

// ---- files, clipboard, modules

// Texts of files are Windows-1251 bytes; a character that code page lacks is written as "?".
class PKG_CORE_EXPORT TfxTextPr {
public:
    static QString LoadFromFile(const QString& fileName);
    // Replaces the file through a temporary beside it, or appends to an existing file.
    static void SaveToFile(const QString& fileName, const QString& text, bool append);
    // The whole stream from position 0.
    static QString LoadFromStream(QIODevice* stream);
    // Without append writes from position 0 and cuts a file after the text; with append writes at the end.
    static void SaveToStream(QIODevice* stream, const QString& text, bool append);
};

class PKG_CORE_EXPORT TfxClipboardPr {
public:
    static void PutText(const QString& text);
    // format: the MIME type of the data.
    static void SetBuffer(const QString& format, const char* buffer, int size);
};

// A module already loaded under that name, else loaded now and kept until the package unloads; a bare name is a
// module of the modules folder. An empty name gives the program itself; a failed load gives nullptr.
PKG_CORE_EXPORT HMODULE GetHModule(const QString& name);
// The module from which pictures are loaded by name: pkg_core itself until a host sets its picture library.
PKG_CORE_EXPORT extern HMODULE HResInstance;
// Pictures are resources of a module: a shared object has no resource section here, so each module registers its
// pictures under its own handle when it loads (GetHModule(ModuleFileNameOf(FX_HINSTANCE))). Names ignore case.
PKG_CORE_EXPORT void RegisterBitmapResource(HMODULE module, const QString& name, const QImage& image);
// A picture painted on its first request: painting text needs the GUI application, which a program without windows
// never makes, so a module registers such pictures without painting them when it loads.
PKG_CORE_EXPORT void RegisterBitmapResource(HMODULE module, const QString& name, std::function<QImage()> paint);
// The module's picture of that name (HResInstance when no module is given); a null image when the module has none.
PKG_CORE_EXPORT QImage LoadBitmapResource(const QString& name, HMODULE module = nullptr);
// Called for every action that a form prepares; the command-catalogue initialiser until a host replaces it.
class TContainedAction;
class TActionList;
class TMenuItem;
using TInitActionProc = void (*)(TContainedAction* action);
PKG_CORE_EXPORT extern TInitActionProc InitActionProc;
// The default initialiser: a named custom action whose caption is not "-" takes from the command entry whose "code"
// is its name without a leading "act" and cut at its first "_" the translated caption (when its own is empty or its
// name) and the entry's "shortcut" texts (the first as its shortcut, the others as secondary ones). Nothing happens
// without the application-data service or such an entry.
PKG_CORE_EXPORT void InitActionByCommand(TContainedAction* action);
// Loads the picture library once and makes it HResInstance; when HResInstance was already changed that module is
// returned without loading. nullptr when the library does not load.
PKG_CORE_EXPORT HMODULE InitResLibrary(const QString& fileName);
// Asked by the desk window when it closes whether it may close; empty until the host sets it.
using TLogoutProc = bool (*)();
PKG_CORE_EXPORT extern TLogoutProc LogoutProc;

// Fills the rectangle with the canvas brush and draws the picture centred or at the top left.
PKG_CORE_EXPORT void DrawImage(TCanvas* canvas, const TRect& rect, TCustomImageList* images, bool centered, int index);
// Fills the rectangle, draws the picture 2 pixels from the left and vertically centred (when a list is given) and the
// text 4 pixels after it on one line, vertically centred, with an ellipsis when it does not fit.
PKG_CORE_EXPORT void DrawImageText(TCanvas* canvas, const TRect& rect, TCustomImageList* images, int index,
                                   const QString& text);
// Sends (or posts) the message to the active form first, then to every other open form; nothing without an active
// form.
PKG_CORE_EXPORT void SendFormsMessage(int msg, qintptr wParam, qintptr lParam, bool post);

// Processes window messages until the time has passed; returns the milliseconds that passed.
PKG_CORE_EXPORT uint32_t Delay(uint32_t milliseconds);

// ---- start-up checks

// True when another copy of the program runs for this user; that copy's window is restored or raised.
PKG_CORE_EXPORT bool AppLoaded();
// Major and minor of the program file's version; fails when the file has no version information.
PKG_CORE_EXPORT int AppExeVersion();
// The application title becomes the translated product name; failures are ignored.
PKG_CORE_EXPORT void InitAppTitle();
// True when the widget library is recent enough; otherwise tells the user and gives false.
PKG_CORE_EXPORT bool CheckComCtl32();
// True while the program runs under a debugger.
PKG_CORE_EXPORT bool DevEnvRunning();

// ---- messages and questions

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The application's message box with the application title as caption; the code of the pressed button.
PKG_CORE_EXPORT int MsgBox(const QString& text, int flags);
PKG_CORE_EXPORT int MsgBox(const QString& format, const QList<FormatArg>& args, int flags);
// A box with OK and the icon of the type; then the silent abort when asked.
PKG_CORE_EXPORT void ErrDlg(const QString& text, TMsgDlgType dlgType = mtError, bool doAbort = false);
PKG_CORE_EXPORT void ErrDlgFmt(const QString& format, const QList<FormatArg>& args, TMsgDlgType dlgType = mtError,
                               bool doAbort = false);
// A question with OK and Cancel, or Yes and No; true for OK or Yes.
PKG_CORE_EXPORT bool ReqDlg(const QString& text, bool yesNo = false);
PKG_CORE_EXPORT bool ReqDlgFmt(const QString& format, const QList<FormatArg>& args, bool yesNo = false);
// Shows the control and focuses it when it can take the focus, then the error box (when there is a text) and the
// silent abort in any case.
[[noreturn]] PKG_CORE_EXPORT void ShowError(QObject* control, const QString& text);
[[noreturn]] PKG_CORE_EXPORT void ShowErrorFmt(QObject* control, const QString& format,
                                               const QList<FormatArg>& args);

// ---- input checks of edit controls

// ShowError naming the field when the control's text ("Text" property, else the widget's text) is blank.
PKG_CORE_EXPORT void Edit_CheckText(QObject* control, const QString& caption);
// The field name is the label's caption without "&", or the control's name without a label.
PKG_CORE_EXPORT void Edit_CheckText(QObject* control, QObject* label);
PKG_CORE_EXPORT void Edit_SetEnabled(QObject* control, bool enabled, TColor disabledColor, TColor enabledColor);
PKG_CORE_EXPORT void Edit_SetEnabled(QObject* control, bool enabled, TColor disabledColor);
PKG_CORE_EXPORT void Edit_SetEnabled(QObject* control, bool enabled);
PKG_CORE_EXPORT void Edit_SetReadOnly(QObject* control, bool readOnly);

// ---- actions of forms

// Prepares every action list of the component and of what it owns (pictures "B16" + short name, the action
// initialiser, hints from captions) and binds the root's controls to them by short name.
PKG_CORE_EXPORT void Form_InitActions(QObject* root, QObject* component, HMODULE resModule = nullptr);
PKG_CORE_EXPORT void Form_InitActions(QObject* form, HMODULE resModule = nullptr);
// Gives every component of the root with an empty "Action" the action of the same short name, and the menus the
// list's pictures.
PKG_CORE_EXPORT void Form_SetActions(QObject* root, TActionList* list);
// Puts the application into context-help mode: the next click shows the help of the control.
PKG_CORE_EXPORT void Form_HelpContext(QWidget* form);

// ---- menus

PKG_CORE_EXPORT void CopyMenu(TMenuItem* source, TMenuItem* target, int index, int count, int first, bool separator);
PKG_CORE_EXPORT void Menu_AddActions(TMenuItem* item, const QList<TContainedAction*>& actions, bool separator,
                                     int index);
PKG_CORE_EXPORT void Menu_AddActionsAfter(TMenuItem* item, TContainedAction* afterAction,
                                          const QList<TContainedAction*>& actions, bool separator);
PKG_CORE_EXPORT void Menu_AddActionsByList(TMenuItem* item, TActionList* list, const QString& categories,
                                           bool separator, int index);
PKG_CORE_EXPORT TMenuItem* Menu_FindItemByAction(TMenuItem* item, TContainedAction* action);
