/*
 * Picks the first candidate that is a folder and lists its scenario files by name, with file
 * system errors passed over instead of thrown.
 */
#include "files/ExampleScenarios.h"

#include "files/DefaultScenario.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

std::vector<fs::path> ExampleFolderCandidates(const fs::path& Executable)
{
    std::vector<fs::path> Places{"scenarios"};
    if (const fs::path Installed = InstalledDataFolder(Executable); !Installed.empty()) {
        Places.push_back(Installed / "scenarios");
        Places.push_back(Executable.parent_path().parent_path() / "data" / "scenarios");
    }
    return Places;
}

fs::path ExampleFolder()
{
    std::error_code Error;
    for (const fs::path& Place : ExampleFolderCandidates(RunningExecutable())) {
        if (fs::is_directory(Place, Error))
            return fs::absolute(Place, Error);
    }
    return {};
}

std::vector<TExampleScenario> ExampleScenarios(const fs::path& Folder)
{
    std::vector<TExampleScenario> Found;
    if (Folder.empty())
        return Found;
    std::error_code Error;
    // A failed open or step ends the loop with what was found so far; an error from
    // is_regular_file skips that entry and is cleared by the next successful increment.
    for (fs::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error)) {
        const fs::path& Path = It->path();
        if (Path.extension() == ".xgs" && It->is_regular_file(Error))
            Found.push_back({Path.stem().string(), Path});
    }
    // The iterator's order is unspecified; names compare by bytes, so "Zeta" comes before "alpha".
    std::sort(Found.begin(), Found.end(),
              [](const TExampleScenario& A, const TExampleScenario& B) { return A.Name < B.Name; });
    return Found;
}
