// A scratch folder per test and whole-file helpers for the scenario tests.
#pragma once

#include "engine/GSystem.h"
#include "tests/common/MakeBody.h"
#include "tests/common/ReadText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

class TScratchDir {
public:
    TScratchDir()
    {
        std::string Pattern = (std::filesystem::temp_directory_path() / "kelvara-scenario-XXXXXX").string();
        if (::mkdtemp(Pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        Path = Pattern;
    }
    ~TScratchDir()
    {
        std::error_code Ignored;
        std::filesystem::permissions(Path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     Ignored);
        std::filesystem::remove_all(Path, Ignored);
    }
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;

    std::string File(const std::string& Name) const { return (Path / Name).string(); }
    const std::filesystem::path& Root() const { return Path; }

private:
    std::filesystem::path Path;
};

inline void WriteText(const std::string& FileName, const std::string& Text)
{
    std::ofstream Out(FileName, std::ios::binary);
    Out << Text;
    if (!Out.flush())
        throw std::runtime_error("cannot write " + FileName);
}

// The message of the runtime_error that Action throws; fails the test if it throws none.
template <typename F>
inline std::string ErrorOf(F Action)
{
    try {
        Action();
    } catch (const std::runtime_error& Error) {
        return Error.what();
    }
    ADD_FAILURE() << "no error";
    return "";
}

// A system whose backup holds "Sicherung" and whose live list holds "Alt",
// so that a test can tell "unchanged" from "restored from the backup".
inline void FillLiveAndBackup(TGSystem& System)
{
    System.Objects.Add(MakeBody("Sicherung", 1.0, 1.0));
    System.SaveBackup();
    System.Objects.FreeAll();
    System.Objects.Add(MakeBody("Alt", 2.0, 2.0));
}

inline std::string LiveNames(const TGSystem& System)
{
    std::string Names;
    for (std::int32_t I = 0; I < System.GetCount(); ++I)
        Names += (I > 0 ? "," : "") + System.GetObject(I)->Name;
    return Names;
}
