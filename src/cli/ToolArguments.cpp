/*
 * Splits one command's arguments into paths and options by the command's Syntax, and answers
 * lookups on the result. read walks the list once: each non-option is a path, and each option is
 * checked against the syntax and takes the values it needs. The number of paths is checked last.
 * has, value and values search the options in the order they were given.
 */
#include "cli/ToolArguments.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// A lone "-" does not begin with "--", so it is a path.
bool isOption(const QString& argument)
{
    return argument.startsWith(u"--"_s);
}

} // namespace

QString ToolArguments::wrongArguments(const Syntax& syntax)
{
    return u"「%1」の引数が正しくありません。使い方: miltona-ledger %1 %2"_s.arg(syntax.command,
                                                                                 syntax.synopsis);
}

Result<ToolArguments> ToolArguments::read(const Syntax& syntax, const QStringList& arguments)
{
    ToolArguments given;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!isOption(argument)) {
            given.m_paths << argument;
            continue;
        }
        // A command without options answers any option with its whole synopsis instead of naming
        // the option.
        if (syntax.options.isEmpty())
            return Result<ToolArguments>::failure(wrongArguments(syntax));
        const auto option =
            std::find_if(syntax.options.cbegin(), syntax.options.cend(),
                         [&argument](const Option& known) { return known.name == argument; });
        const bool repeated = given.has(argument);
        // A command of one switch has always refused a second one as an option it does not
        // take; offices' scripts may look for that message.
        if (option == syntax.options.cend() || (repeated && syntax.options.size() == 1))
            return Result<ToolArguments>::failure(
                u"「%1」のオプション「%2」は使えません。"_s.arg(syntax.command, argument));
        // For a command of several options, a second copy of one gets its own message.
        if (repeated)
            return Result<ToolArguments>::failure(
                u"「%1」のオプション「%2」が二度指定されています。"_s.arg(syntax.command,
                                                                          argument));
        QStringList values;
        if (!option->valueName.isEmpty()) {
            // A value is missing when the list ends or the next argument is an option, so
            // "--office --by-client" fails here.
            if (i + 1 >= arguments.size() || isOption(arguments[i + 1]))
                return Result<ToolArguments>::failure(
                    u"「%1」の後に%2を指定してください。"_s.arg(argument, option->valueName));
            values << arguments[++i];
            // A many-valued option keeps taking values up to the next option or the end; "--year a
            // b c" gives three.
            while (option->many && i + 1 < arguments.size() && !isOption(arguments[i + 1]))
                values << arguments[++i];
        }
        given.m_options.append({argument, values});
    }
    // Paths are counted only after every argument, so a wrong count is reported only when all
    // options were accepted.
    if (given.m_paths.size() != syntax.paths)
        return Result<ToolArguments>::failure(wrongArguments(syntax));
    return Result<ToolArguments>::success(std::move(given));
}

bool ToolArguments::has(const QString& option) const
{
    return std::any_of(m_options.cbegin(), m_options.cend(),
                       [&option](const auto& given) { return given.first == option; });
}

QString ToolArguments::value(const QString& option) const
{
    return values(option).value(0);
}

QStringList ToolArguments::values(const QString& option) const
{
    for (const auto& [name, values] : m_options) {
        if (name == option)
            return values;
    }
    return {};
}
