/*
 * Locates and loads the default scenario: the executable's path yields the candidate places, the
 * first that exists is picked, and the reader fills a new system from it.
 */
#include "files/DefaultScenario.h"

#include "files/FileError.h"
#include "files/ScenarioReader.h"

#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

fs::path RunningExecutable()
{
    std::error_code Error;
    fs::path Executable = fs::read_symlink("/proc/self/exe", Error);
    // An unreadable link gives an empty path, which leaves the current folder as the only
    // candidate.
    return Error ? fs::path() : Executable;
}

fs::path InstalledDataFolder(const fs::path& Executable)
{
    if (!Executable.has_parent_path())
        return {};
    // The first parent drops the program's name, the second its folder: /usr/bin/NAME gives
    // /usr/share/kelvara.
    return Executable.parent_path().parent_path() / "share" / "kelvara";
}

std::vector<std::string> DefaultScenarioCandidates(const fs::path& Executable)
{
    std::vector<std::string> Places{DefaultScenarioName};
    if (const fs::path Installed = InstalledDataFolder(Executable); !Installed.empty())
        Places.push_back((Installed / DefaultScenarioName).string());
    return Places;
}

std::string FirstExistingScenario(const std::vector<std::string>& Places)
{
    for (const std::string& Place : Places) {
        // With an error code, a place that cannot be examined is passed over instead of throwing.
        std::error_code Error;
        if (fs::exists(Place, Error))
            return Place;
    }
    std::string LookedAt;
    for (std::size_t i = 0; i < Places.size(); ++i)
        LookedAt += (i == 0 ? "" : ", ") + Places[i];
    throw TFileError(TFileProblem::DefaultMissing, DefaultScenarioName, LookedAt);
}

std::string DefaultScenarioPath()
{
    return FirstExistingScenario(DefaultScenarioCandidates(RunningExecutable()));
}

std::unique_ptr<TGSystem> LoadDefaultScenario()
{
    auto System = std::make_unique<TGSystem>();
    LoadFromXML(*System, DefaultScenarioPath());
    return System;
}
