#pragma once
// The Pascal-syntax script engine. A TfsScript holds source text and the things a host registered with it (classes,
// functions, constants, enumerations, variables); its Parent chain ends in the process-wide global unit. Compile turns
// the text into a TfsProgram, a tree of nodes whose names are already resolved to slots, which Execute runs as often as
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

class TfsScript;
class TfsClass;
struct TfsProgram;
struct IObjectRTTI;

// A compile error or a run-time error with the place in the text where it happened.
class SCRIPT_EXPORT EfsError : public Exception {
public:
    EfsError(const QString& message, const QString& unitName, int line, int column);
    ~EfsError() override;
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
using TfsCallMethod = std::function<Variant(TfsScript* caller, const QString& name, Variant& params)>;
// Member handlers of a class; instance is the object (nullptr for a constructor call).
using TfsClassCallMethod = std::function<Variant(IUnknown* instance, TfsClass* cls, const QString& name, Variant& params)>;
using TfsClassGetProp = std::function<Variant(IUnknown* instance, TfsClass* cls, const QString& name)>;
using TfsClassSetProp = std::function<void(IUnknown* instance, TfsClass* cls, const QString& name, const Variant& value)>;

enum class TfsItemKind { Variable, Constant, Function, Class, EnumType, TypeAlias, EnumConstant };

struct SCRIPT_EXPORT TfsParam {
    QString Name;
    QString TypeName;
    enum Mode { Value, Var, Const, Out } PassMode = Value;
    bool HasDefault = false;
    Variant Default;
};

// One declaration of a function or method parsed from its Pascal heading.
struct SCRIPT_EXPORT TfsSignature {
    QString Name;
    bool IsFunction = false;
    bool IsConstructor = false;
    std::vector<TfsParam> Params;
    QString ResultType;
    QString Syntax;  // the heading as given
    int RequiredCount() const;
    // Parses "function Name(const A: T; B, C: Integer = 1): R" and the procedure/constructor forms; raises EfsError.
    static TfsSignature Parse(const QString& syntax);
};

// Something registered with a script: the declaration list shows these and the compiler resolves names to them.
struct SCRIPT_EXPORT TfsItem : std::enable_shared_from_this<TfsItem> {
    virtual ~TfsItem();
    TfsItemKind Kind = TfsItemKind::Variable;
    QString Name;
    QString TypeName;
    QString Category;
    QString Description;
    TfsSignature Signature;     // functions
    TfsCallMethod Handler;      // functions
    Variant Value;              // variables, constants, enumeration constants (their ordinal)
    bool ReadOnly = false;      // constants
    QStringList EnumValues;     // enumeration types, in ordinal order
    TfsClass* Class = nullptr;  // classes
};

struct SCRIPT_EXPORT TfsClassMember {
    enum Kind { Property, IndexedProperty, Method, Constructor } MemberKind = Property;
    QString Name;       // as declared
    QString UpperName;  // what the object is asked for
    QString TypeName;   // properties, function results
    bool ReadOnly = false;
    TfsSignature Signature;                // methods, constructors; index parameters of indexed properties
    TfsClassCallMethod Handler;            // optional own handler of a method
    QString Syntax() const;
};

// A class that scripts can use: its ancestor, members and the handlers that reach the objects.
class SCRIPT_EXPORT TfsClass : public std::enable_shared_from_this<TfsClass> {
public:
    TfsClass(TfsScript* owner, const QString& name, const QString& ancestorName);
    virtual ~TfsClass();

    const QString& Name() const { return name_; }
    const QString& AncestorName() const { return ancestorName_; }
    TfsClass* Ancestor() const;
    TfsScript* Owner() const { return owner_; }

    TfsClassMember* AddProperty(const QString& name, const QString& typeName, bool readOnly = false);
    // An indexed property: read through CallMethod("NAME.GET", index...), written through ("NAME.SET", index..., value).
    TfsClassMember* AddIndexProperty(const QString& name, const QString& indexParams, const QString& typeName,
                                     bool readOnly = false);
    void AddDefaultProperty(const QString& name, const QString& indexParams, const QString& typeName,
                            bool readOnly = false);
    TfsClassMember* AddMethod(const QString& syntax, TfsClassCallMethod handler = {});
    TfsClassMember* AddConstructor(const QString& syntax, TfsClassCallMethod handler = {});

    // Finds a member here or in an ancestor (names compared without case).
    TfsClassMember* FindMember(const QString& name) const;
    TfsClassMember* DefaultProperty() const;
    void SetDefaultProperty(TfsClassMember* member) { default_ = member; }
    const std::vector<std::unique_ptr<TfsClassMember>>& Members() const { return members_; }

    // Handlers; unset ones go to the object's IObjectRTTI. Constructors without a handler ask the binding object.
    TfsClassGetProp OnGetProp;
    TfsClassSetProp OnSetProp;
    TfsClassCallMethod OnCallMethod;
    std::function<IObjectRTTI*()> Binding;  // a class-level object for constructors (not owned; kept by the host)
    std::shared_ptr<void> UserData;         // what the host keeps with the class (its description)

    Variant GetProp(IUnknown* instance, const QString& upperName);
    void SetProp(IUnknown* instance, const QString& upperName, const Variant& value);
    Variant CallMethod(IUnknown* instance, const QString& upperName, Variant& params, TfsClassMember* member);
    bool InheritsFrom(const QString& className) const;
    // Settles the ancestor chain for good, so a compiled program no longer asks the scripts that registered it.
    void ResolveAncestors();

private:
    TfsScript* owner_;
    QString name_;
    QString ancestorName_;
    std::vector<std::unique_ptr<TfsClassMember>> members_;
    QHash<QString, TfsClassMember*> byName_;
    TfsClassMember* default_ = nullptr;
    mutable TfsClass* ancestor_ = nullptr;
    bool ancestorSettled_ = false;
};

// A debugger's view of execution.
struct TfsBreakpoint {
    QString Unit;
    int Line;
};

class SCRIPT_EXPORT TfsScript {
public:
    explicit TfsScript(TfsScript* parent = nullptr);
    virtual ~TfsScript();
    TfsScript(const TfsScript&) = delete;
    TfsScript& operator=(const TfsScript&) = delete;

    // The process-wide unit that holds what every script sees (built-in classes, host registrations).
    static TfsScript* GlobalUnit();

    TfsScript* Parent() const { return parent_; }
    void SetParent(TfsScript* parent) { parent_ = parent; }

    QString Name;
    QStringList Lines;
    QString Text() const { return Lines.join(QLatin1Char('\n')); }
    void SetText(const QString& text);
    // Cyrillic and other non-Latin letters in identifiers.
    bool ExtendedCharset = false;

    // ---- Registration
    // nullptr when the script already holds something of that name.
    TfsClass* AddClass(const QString& name, const QString& ancestorName);
    // Registers a class object made by the host (a descendant of TfsClass whose owner is this script).
    TfsClass* AddClass(std::shared_ptr<TfsClass> cls);
    TfsItem* AddMethod(const QString& syntax, TfsCallMethod handler, const QString& category = {},
                       const QString& description = {});
    TfsItem* AddConst(const QString& name, const QString& typeName, const Variant& value);
    TfsItem* AddVariable(const QString& name, const QString& typeName, const Variant& value);
    // A variable holding an interface, typed by the class that implements it.
    TfsItem* AddObject(const QString& name, const Variant& intf, const QString& className);
    // "type TColor = (clRed, clGreen)": the type and its constants (ordinals 0, 1, ...).
    TfsItem* AddEnum(const QString& typeName, const QString& names);
    TfsItem* AddType(const QString& typeName, const QString& baseTypeName);
    // Finds a registration here (not in parents) by name, without case.
    TfsItem* FindLocal(const QString& name) const;
    // Here, then up the parent chain.
    TfsItem* Find(const QString& name) const;
    TfsClass* FindClass(const QString& name) const;
    const std::vector<std::shared_ptr<TfsItem>>& Items() const { return items_; }
    void RemoveItem(const QString& name);
    void ClearItems();

    // Units named in "uses": the host supplies their text; false when it has none.
    std::function<bool(TfsScript* script, const QString& unitName, QString& text)> OnGetUnit;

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
    std::shared_ptr<TfsProgram> Program() const { return program_; }
    void SetProgram(std::shared_ptr<TfsProgram> program);
    void ClearProgram();

    QString RunErrorMsg;
    QString RunErrorPos;
    QString RunErrorUnit;
    std::function<void(TfsScript* script, const QString& pos)> OnRunError;

    // ---- Cancellation and debugging
    // Stops the running script at the next statement or loop step (may be called from another thread).
    void Terminate() { terminated_.store(true, std::memory_order_relaxed); }
    bool Terminated() const { return terminated_.load(std::memory_order_relaxed); }
    // Asked every few thousand loop steps; returning true stops the script.
    std::function<bool(TfsScript* script)> OnCancelCheck;
    // Called before every statement while set (stepping, current line).
    std::function<void(TfsScript* script, const QString& unitName, int line, int column)> OnRunLine;
    // Called before a statement on a line with a breakpoint.
    std::function<void(TfsScript* script, const QString& unitName, int line)> OnBreakpoint;
    void AddBreakpoint(const QString& unitName, int line);
    void ClearBreakpoints();
    bool IsRunning() const { return running_ > 0; }
    int CurrentLine() const;
    int CurrentColumn() const;
    QString CurrentUnit() const;

    // Script-level declarations of the compiled program (functions as their headings, global variables, types).
    struct Declaration {
        TfsItemKind Kind;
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

    TfsScript* parent_;
    std::vector<std::shared_ptr<TfsItem>> items_;  // shared: compiled programs keep what they call
    QHash<QString, TfsItem*> byName_;
    std::vector<std::shared_ptr<TfsClass>> classes_;  // kept while compiled programs may point at them
    std::shared_ptr<TfsProgram> program_;
    std::unique_ptr<Impl> impl_;
    std::atomic<bool> terminated_{false};
    int running_ = 0;
};

// The modules that fill the global unit: each is created once, when the global unit is first made (or when added
// later), and lives for the process.
class SCRIPT_EXPORT TfsRTTIModule {
public:
    explicit TfsRTTIModule(TfsScript* script) : Script(script) {}
    virtual ~TfsRTTIModule();
    TfsScript* Script;
};
using TfsRTTIModuleFactory = std::function<std::unique_ptr<TfsRTTIModule>(TfsScript* globalUnit)>;
SCRIPT_EXPORT void fsRegisterRTTIModule(const QString& name, TfsRTTIModuleFactory factory);
SCRIPT_EXPORT void fsUnregisterRTTIModule(const QString& name);
SCRIPT_EXPORT QStringList fsRTTIModuleNames();
