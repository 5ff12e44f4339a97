// Feeds arbitrary text to the script compiler and to the declaration parser. Nothing is
// executed: a compiled program could legitimately loop for ever.
#include "ScriptEngine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    static TScript* unit = [] {
        auto* u = new TScript(TScript::GlobalUnit());
        u->ExtendedCharset = true;
        TScriptClass* c = u->AddClass(QStringLiteral("TFuzzObj"), QStringLiteral("TObject"));
        c->AddProperty(QStringLiteral("Value"), QStringLiteral("Integer"));
        c->AddMethod(QStringLiteral("function Add(A, B: Integer): Integer"));
        c->AddDefaultProperty(QStringLiteral("Items"), QStringLiteral("Index: Integer"), QStringLiteral("Variant"));
        u->AddEnum(QStringLiteral("TKind"), QStringLiteral("kOne, kTwo"));
        u->AddMethod(QStringLiteral("procedure JoinStr(var S: string; const Sub, Delim: string)"),
                     [](TScript*, const QString&, Variant&) { return Variant(); });
        u->AddVariable(QStringLiteral("Obj"), QStringLiteral("TFuzzObj"), Variant());
        u->OnGetUnit = [](TScript*, const QString& name, QString& out) {
            out = name.size() < 3 ? QStringLiteral("function U: Integer; begin Result := 1; end;") : QString();
            return !out.isEmpty();
        };
        return u;
    }();
    TScript script(unit);
    script.SetText(text);
    script.Compile();
    try {
        TScriptSignature::Parse(text);
    } catch (const EScriptError&) {
    }
    return 0;
}
