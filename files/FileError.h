// A file that could not be read or written, with what went wrong kept apart
// from the words: what() is the English sentence that kelvara-cli prints,
// and the windows word the same facts in their own language.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

enum class TFileProblem {
    CannotOpen,        // Detail: the system's reason
    CannotRead,        // Detail: the system's reason
    TooLarge,          // Detail: the limit in MiB
    NotWellFormed,     // Detail: the XML library's message (may be empty); Line, Column where it stopped
    DeclaresEntities,  // no detail
    TooManyAttributes, // Detail: the most an element may have; Line: the element's
    CannotWrite,       // Detail: the system's reason
    DefaultMissing,    // FileName: the default scenario's name; Detail: the places looked at, comma-separated
};

class TFileError : public std::runtime_error {
public:
    TFileError(TFileProblem Problem, std::string FileName, std::string Detail = {}, std::int64_t Line = 0,
               std::int64_t Column = 0);

    TFileProblem Problem;
    std::string FileName;
    std::string Detail;
    std::int64_t Line;
    std::int64_t Column;
};
