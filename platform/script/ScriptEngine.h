#pragma once
// The Pascal-syntax script engine. A TScript holds source text and the things a host registered with it (classes,
// functions, constants, enumerations, variables); its Parent chain ends in the process-wide global unit. Compile turns
// the text into a TScriptProgram, a tree of nodes whose names are already resolved to slots, which Execute runs as often as
// asked. A script reaches nothing outside itself but what the host registered: there is no file, process, network or
// database access in the language or its built-in routines.
#include "Exceptions.h"
#include "Variant.h"
#include "platform_script_global.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TScript;
class TScriptClass;
struct TScriptProgram;
struct IObjectRTTI;

// A compile error or a run-time error with the place in the text where it happened.
class SCRIPT_EXPORT EScriptError : public Exception {
public:
    EScriptError(const QString& message, const QString& unitName, int line, int column);
    ~EScriptError() override;
    const QString& UnitName() const { return unit_; }
    int Line() const { return line_; }
    int Column() const { return column_; }
    QString Pos() const;  // "line:column"

private:
    QString unit_;
    int line_;
    int column_;
};

// Host handlers. A function handler receives the upper-case name and the arguments as a variant array (element 0 is
// the first argument); what it writes into elements of `var` parameters goes back into the script's variables.
using TScriptCallMethod = std::function<Variant(TScript* caller, const QString& name, Variant& params)>;
// Member handlers of a class; instance is the object (nullptr for a constructor call).
using TScriptClassCallMethod = std::function<Variant(IUnknown* instance, TScriptClass* cls, const QString& name, Variant& params)>;
using TScriptGetProp = std::function<Variant(IUnknown* instance, TScriptClass* cls, const QString& name)>;
using TScriptSetProp = std::function<void(IUnknown* instance, TScriptClass* cls, const QString& name, const Variant& value)>;

enum class TScriptItemKind { Variable, Constant, Function, Class, EnumType, TypeAlias, EnumConstant };

struct SCRIPT_EXPORT TScriptParam {
    QString Name;
    QString TypeName;
    enum Mode { Value, Var, Const, Out } PassMode = Value;
    bool HasDefault = false;
    Variant Default;
};

// One declaration of a function or method parsed from its Pascal heading.
struct SCRIPT_EXPORT TScriptSignature {
    QString Name;
    bool IsFunction = false;
    bool IsConstructor = false;
    std::vector<TScriptParam> Params;
    QString ResultType;
    QString Syntax;  // the heading as given
    int RequiredCount() const;
    // Parses "function Name(const A: T; B, C: Integer = 1): R" and the procedure/constructor forms; raises EScriptError.
    static TScriptSignature Parse(const QString& syntax);
};

// Something registered with a script: the declaration list shows these and the compiler resolves names to them.
struct SCRIPT_EXPORT TScriptItem : std::enable_shared_from_this<TScriptItem> {
    virtual ~TScriptItem();
    TScriptItemKind Kind = TScriptItemKind::Variable;
    QString Name;
    QString TypeName;
    QString Category;
    QString Description;
    TScriptSignature Signature;     // functions
    TScriptCallMethod Handler;      // functions
    Variant Value;              // variables, constants, enumeration constants (their ordinal)
    bool ReadOnly = false;      // constants
    QStringList EnumValues;     // enumeration types, in ordinal order
    TScriptClass* Class = nullptr;  // classes
};

struct SCRIPT_EXPORT TScriptMember {
    enum Kind { Property, IndexedProperty, Method, Constructor } MemberKind = Property;
    QString Name;       // as declared
    QString UpperName;  // what the object is asked for
    QString TypeName;   // properties, function results
    bool ReadOnly = false;
    TScriptSignature Signature;                // methods, constructors; index parameters of indexed properties
    TScriptClassCallMethod Handler;            // optional own handler of a method
    QString Syntax() const;
};

// A class that scripts can use: its ancestor, members and the handlers that reach the objects.
class SCRIPT_EXPORT TScriptClass : public std::enable_shared_from_this<TScriptClass> {
public:
    TScriptClass(TScript* owner, const QString& name, const QString& ancestorName);
    virtual ~TScriptClass();

    const QString& Name() const { return name_; }
    const QString& AncestorName() const { return ancestorName_; }
    TScriptClass* Ancestor() const { return ancestor_ || ancestorSettled_ ? ancestor_ : lookUpAncestor(); }
    TScript* Owner() const { return owner_; }

    TScriptMember* AddProperty(const QString& name, const QString& typeName, bool readOnly = false);
    // An indexed property: read through CallMethod("NAME.GET", index...), written through ("NAME.SET", index..., value).
    TScriptMember* AddIndexProperty(const QString& name, const QString& indexParams, const QString& typeName,
                                     bool readOnly = false);
    void AddDefaultProperty(const QString& name, const QString& indexParams, const QString& typeName,
                            bool readOnly = false);
    TScriptMember* AddMethod(const QString& syntax, TScriptClassCallMethod handler = {});
    TScriptMember* AddConstructor(const QString& syntax, TScriptClassCallMethod handler = {});

    // Finds a member here or in an ancestor (names compared without case).
    TScriptMember* FindMember(const QString& name) const;
    TScriptMember* DefaultProperty() const;
    void SetDefaultProperty(TScriptMember* member) { default_ = member; }
    const std::vector<std::unique_ptr<TScriptMember>>& Members() const { return members_; }

    // Handlers; unset ones go to the object's IObjectRTTI. Constructors without a handler ask the binding object.
    TScriptGetProp OnGetProp;
    TScriptSetProp OnSetProp;
    TScriptClassCallMethod OnCallMethod;
    std::function<IObjectRTTI*()> Binding;  // a class-level object for constructors (not owned; kept by the host)
    std::shared_ptr<void> UserData;         // what the host keeps with the class (its description)

    Variant GetProp(IUnknown* instance, const QString& upperName);
    void SetProp(IUnknown* instance, const QString& upperName, const Variant& value);
    Variant CallMethod(IUnknown* instance, const QString& upperName, Variant& params, TScriptMember* member);
    bool InheritsFrom(const QString& className) const;
    // Settles the ancestor chain for good, so a compiled program no longer asks the scripts that registered it.
    void ResolveAncestors();

private:
    TScriptClass* lookUpAncestor() const;

    TScript* owner_;
    QString name_;
    QString ancestorName_;
    std::vector<std::unique_ptr<TScriptMember>> members_;
    QHash<QString, TScriptMember*> byName_;
    TScriptMember* default_ = nullptr;
    mutable TScriptClass* ancestor_ = nullptr;
    bool ancestorSettled_ = false;
};

// A debugger's view of execution.
struct TScriptBreakpoint {
    QString Unit;
    int Line;
};

class SCRIPT_EXPORT TScript {
public:
    explicit TScript(TScript* parent = nullptr);
    virtual ~TScript();
    TScript(const TScript&) = delete;
    TScript& operator=(const TScript&) = delete;

    // The process-wide unit that holds what every script sees (built-in classes, host registrations).
    static TScript* GlobalUnit();

    TScript* Parent() const { return parent_; }
    void SetParent(TScript* parent) { parent_ = parent; }

    QString Name;
    QStringList Lines;
    QString Text() const { return Lines.join(QLatin1Char('\n')); }
    void SetText(const QString& text);
    // Cyrillic and other non-Latin letters in identifiers.
    bool ExtendedCharset = false;

    // ---- Registration
    // nullptr when the script already holds something of that name.
    TScriptClass* AddClass(const QString& name, const QString& ancestorName);
    // Registers a class object made by the host (a descendant of TScriptClass whose owner is this script).
    TScriptClass* AddClass(std::shared_ptr<TScriptClass> cls);
    TScriptItem* AddMethod(const QString& syntax, TScriptCallMethod handler, const QString& category = {},
                       const QString& description = {});
    TScriptItem* AddConst(const QString& name, const QString& typeName, const Variant& value);
    TScriptItem* AddVariable(const QString& name, const QString& typeName, const Variant& value);
    // A variable holding an interface, typed by the class that implements it.
    TScriptItem* AddObject(const QString& name, const Variant& intf, const QString& className);
    // "type TColor = (clRed, clGreen)": the type and its constants (ordinals 0, 1, ...).
    TScriptItem* AddEnum(const QString& typeName, const QString& names);
    TScriptItem* AddType(const QString& typeName, const QString& baseTypeName);
    // Finds a registration here (not in parents) by name, without case.
    TScriptItem* FindLocal(const QString& name) const;
    // Here, then up the parent chain.
    TScriptItem* Find(const QString& name) const;
    TScriptClass* FindClass(const QString& name) const;
    const std::vector<std::shared_ptr<TScriptItem>>& Items() const { return items_; }
    void RemoveItem(const QString& name);
    void ClearItems();

    // Units named in "uses": the host supplies their text; false when it has none.
    std::function<bool(TScript* script, const QString& unitName, QString& text)> OnGetUnit;

    // ---- Compile and run
    bool Compile();
    bool IsCompiled() const { return bool(program_); }
    QString ErrorMsg;   // of the last compilation; empty when it succeeded
    QString ErrorPos;   // "line:column"
    QString ErrorUnit;  // "" for the script's own text
    // Runs the main block. Errors propagate as the exception raised; the place is in RunErrorPos/RunErrorUnit.
    void Execute();
    bool Run();  // Compile, then Execute when it compiled
    Variant Evaluate(const QString& expression);
    // Calls a function or procedure of the compiled script by name with arguments as a variant array (or Empty).
    Variant CallFunction(const QString& name, const Variant& args);
    // The compiled form; a program may be handed to another script with the same kind of registrations.
    std::shared_ptr<TScriptProgram> Program() const { return program_; }
    void SetProgram(std::shared_ptr<TScriptProgram> program);
    void ClearProgram();

    QString RunErrorMsg;
    QString RunErrorPos;
    QString RunErrorUnit;
    std::function<void(TScript* script, const QString& pos)> OnRunError;

    // ---- Cancellation and debugging
    // Stops the running script at the next statement or loop step (may be called from another thread).
    void Terminate() { terminated_.store(true, std::memory_order_relaxed); }
    bool Terminated() const { return terminated_.load(std::memory_order_relaxed); }
    // Asked every few thousand loop steps; returning true stops the script.
    std::function<bool(TScript* script)> OnCancelCheck;
    // Called before every statement while set (stepping, current line).
    std::function<void(TScript* script, const QString& unitName, int line, int column)> OnRunLine;
    // Called before a statement on a line with a breakpoint.
    std::function<void(TScript* script, const QString& unitName, int line)> OnBreakpoint;
    void AddBreakpoint(const QString& unitName, int line);
    void ClearBreakpoints();
    bool IsRunning() const { return running_ > 0; }
    int CurrentLine() const;
    int CurrentColumn() const;
    QString CurrentUnit() const;

    // Script-level declarations of the compiled program (functions as their headings, global variables, types).
    struct Declaration {
        TScriptItemKind Kind;
        QString Name;
        QString TypeName;
        QString Syntax;
    };
    std::vector<Declaration> ProgramDeclarations() const;

    // Internal state the interpreter works on.
    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    void bindProgram();
    friend struct RunScope;

    TScript* parent_;
    std::vector<std::shared_ptr<TScriptItem>> items_;  // shared: compiled programs keep what they call
    QHash<QString, TScriptItem*> byName_;
    std::vector<std::shared_ptr<TScriptClass>> classes_;  // kept while compiled programs may point at them
    std::shared_ptr<TScriptProgram> program_;
    std::unique_ptr<Impl> impl_;
    std::atomic<bool> terminated_{false};
    int running_ = 0;
};

// The modules that fill the global unit: each is created once, when the global unit is first made (or when added
// later), and lives for the process.
class SCRIPT_EXPORT TScriptModule {
public:
    explicit TScriptModule(TScript* script) : Script(script) {}
    virtual ~TScriptModule();
    TScript* Script;
};
using TScriptModuleFactory = std::function<std::unique_ptr<TScriptModule>(TScript* globalUnit)>;
SCRIPT_EXPORT void RegisterScriptModule(const QString& name, TScriptModuleFactory factory);
SCRIPT_EXPORT void UnregisterScriptModule(const QString& name);
SCRIPT_EXPORT QStringList ScriptModuleNames();
