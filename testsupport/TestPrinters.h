#pragma once
// Readable QString values in failure messages. Included into every test source, so that all of them print a QString
// the same way (gtest's printers are templates shared by the whole test binary).
#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

#include <cctype>
#include <string>
#include <type_traits>

// Names of parameterised cases from one text member of the case: ASCII letters and digits kept, every other run of
// characters one "_", the case's index appended so that names stay unique. Use: INSTANTIATE_TEST_SUITE_P(T, S, values, CaseNames(&Case::m)).
template <typename Case, typename Text>
auto CaseNames(Text Case::*member)
{
    return [member](const auto& info) {
        std::string text;
        if constexpr (std::is_same_v<std::decay_t<Text>, const char16_t*>)
            text = QString::fromUtf16(info.param.*member).toStdString();
        else if constexpr (std::is_same_v<std::decay_t<Text>, QString>)
            text = (info.param.*member).toStdString();
        else
            text = std::string(info.param.*member);
        std::string name;
        for (unsigned char c : text) {
            if (name.size() >= 40)
                break;
            if (c < 128 && std::isalnum(c))
                name += char(c);
            else if (!name.empty() && name.back() != '_')
                name += '_';
        }
        if (!name.empty() && name.back() != '_')
            name += '_';
        return name + std::to_string(info.index);
    };
}
