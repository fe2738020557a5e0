#include "app/StartPaths.h"

#include <QCoreApplication>
#include <QStringList>

#include "app/FormTools.h"
#include "platform/Path.h"

namespace sonikor {

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
#ifdef Q_OS_WIN
    // argv is in the ANSI code page there; Qt has the arguments as the system gave them.
    (void)argc;
    (void)argv;
    const QStringList given = QCoreApplication::arguments();
    for (qsizetype i = 1; i < given.size(); ++i)
        arguments.push_back(PathFromQt(given[i]));
#else
    // A name that isn't UTF-8 keeps its bytes.
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
#endif
    return arguments;
}

std::vector<std::string> StartPaths(const std::vector<std::string>& arguments, const std::string& currentFolder)
{
    std::vector<std::string> paths;
    for (const std::string& argument : arguments) {
        if (argument.empty())
            continue;
        paths.push_back(platform::RootLength(argument) > 0 ? argument
                                                            : platform::WithSeparator(currentFolder) + argument);
    }
    return paths;
}

}  // namespace sonikor
