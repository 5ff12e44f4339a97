#pragma once
// Interface identities as the automation model writes them: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
#include "platform_com_global.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

struct COM_EXPORT GUID {
    uint32_t d1 = 0;
    uint16_t d2 = 0;
    uint16_t d3 = 0;
    uint8_t d4[8] = {};

    // Parses the braced text at compile time for the identities written in headers; a malformed literal fails to compile.
    static consteval GUID fromLiteral(const char (&text)[39])
    {
        auto parsed = parse(text, 38);
        if (!parsed)
            throw "malformed GUID literal";
        return *parsed;
    }
    // Text from outside (catalogues, the registry): braces optional, case-insensitive; nullopt when malformed.
    static std::optional<GUID> fromString(const QString& text);
    static GUID create();

    QString toString() const;  // upper-case, braced
    bool isNull() const { return *this == GUID{}; }

    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        if (a.d1 != b.d1 || a.d2 != b.d2 || a.d3 != b.d3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.d4[i] != b.d4[i])
                return false;
        return true;
    }

    static constexpr std::optional<GUID> parse(const char* s, int len)
    {
        int pos = 0;
        if (len == 38) {
            if (s[0] != '{' || s[37] != '}')
                return std::nullopt;
            pos = 1;
        } else if (len != 36) {
            return std::nullopt;
        }
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        bool ok = true;
        auto read = [&](int digits) -> uint64_t {
            uint64_t v = 0;
            for (int i = 0; i < digits; ++i) {
                int h = hex(s[pos++]);
                if (h < 0) ok = false;
                v = v * 16 + uint64_t(h < 0 ? 0 : h);
            }
            return v;
        };
        auto dash = [&] { if (s[pos++] != '-') ok = false; };
        GUID g;
        g.d1 = uint32_t(read(8)); dash();
        g.d2 = uint16_t(read(4)); dash();
        g.d3 = uint16_t(read(4)); dash();
        g.d4[0] = uint8_t(read(2)); g.d4[1] = uint8_t(read(2)); dash();
        for (int i = 2; i < 8; ++i)
            g.d4[i] = uint8_t(read(2));
        if (!ok)
            return std::nullopt;
        return g;
    }
};

using TGUID = GUID;

template <>
struct std::hash<GUID> {
    size_t operator()(const GUID& g) const noexcept
    {
        uint64_t tail = 0;
        for (int i = 0; i < 8; ++i)
            tail = (tail << 8) | g.d4[i];
        return std::hash<uint64_t>()((uint64_t(g.d1) << 32 | uint64_t(g.d2) << 16 | g.d3) ^ tail * 0x9E3779B97F4A7C15ull);
    }
};

COM_EXPORT size_t qHash(const GUID& g, size_t seed = 0) noexcept;
