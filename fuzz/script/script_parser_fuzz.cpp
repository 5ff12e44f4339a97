// Feeds arbitrary text to the script compiler and to the declaration parser. Nothing is
// executed: a compiled program could legitimately loop for ever.
#include "ScriptEngine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    static TfsScript* unit = [] {
        auto* u = new TfsScript(TfsScript::GlobalUnit());
        u->ExtendedCharset = true;
        TfsClass* c = u->AddClass(QStringLiteral("TFuzzObj"), QStringLiteral("TObject"));
        c->AddProperty(QStringLiteral("Value"), QStringLiteral("Integer"));
        c->AddMethod(QStringLiteral("function Add(A, B: Integer): Integer"));
        c->AddDefaultProperty(QStringLiteral("Items"), QStringLiteral("Index: Integer"), QStringLiteral("Variant"));
        u->AddEnum(QStringLiteral("TKind"), QStringLiteral("kOne, kTwo"));
        u->AddMethod(QStringLiteral("procedure JoinStr(var S: string; const Sub, Delim: string)"),
                     [](TfsScript*, const QString&, Variant&) { return Variant(); });
        u->AddVariable(QStringLiteral("Obj"), QStringLiteral("TFuzzObj"), Variant());
        u->OnGetUnit = [](TfsScript*, const QString& name, QString& out) {
            out = name.size() < 3 ? QStringLiteral("function U: Integer; begin Result := 1; end;") : QString();
            return !out.isEmpty();
        };
        return u;
    }();
    TfsScript script(unit);
    script.SetText(text);
    script.Compile();
    try {
        TfsSignature::Parse(text);
    } catch (const EfsError&) {
    }
    return 0;
}
