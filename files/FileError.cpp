/*
 * Turns a file problem and its facts into one exception. The constructor passes its arguments to
 * EnglishText for the sentence that what() returns, then keeps the same facts in fields, so a
 * caller can word the message anew without parsing it. What Detail holds depends on the problem: a
 * reason, a limit or a list of places.
 */
#include "files/FileError.h"

#include <utility>

namespace {

std::string EnglishText(TFileProblem Problem, const std::string& FileName, const std::string& Detail, std::int64_t Line,
                        std::int64_t Column)
{
    const std::string File = "\"" + FileName + "\"";
    switch (Problem) {
    case TFileProblem::CannotOpen:
        return "Cannot open file " + File + ": " + Detail;
    case TFileProblem::CannotRead:
        return "Cannot read file " + File + ": " + Detail;
    case TFileProblem::TooLarge:
        return "Cannot read file " + File + ": larger than " + Detail + " MiB";
    case TFileProblem::NotWellFormed:
        // Without a message the position is dropped too, since Line and Column may just be their
        // default 0.
        if (Detail.empty())
            return "Cannot read file " + File + ": not a well-formed XML document";
        return "Cannot read file " + File + ": not a well-formed XML document (line " + std::to_string(Line) +
               ", column " + std::to_string(Column) + "): " + Detail;
    case TFileProblem::DeclaresEntities:
        return "Cannot read file " + File + ": the document declares entities, which scenario files do not use";
    case TFileProblem::TooManyAttributes:
        return "Cannot read file " + File + ": an element has more than " + Detail + " attributes (line " +
               std::to_string(Line) + ")";
    case TFileProblem::CannotWrite:
        return "Cannot write file " + File + ": " + Detail;
    case TFileProblem::DefaultMissing:
        return FileName + ": the default scenario was not found; looked for " + Detail;
    }
    return "Cannot use file " + File;
}

} // namespace

// The base class is built before the members, so EnglishText reads both strings while they still
// hold their text; the moves come after.
TFileError::TFileError(TFileProblem Problem, std::string FileName, std::string Detail, std::int64_t Line,
                       std::int64_t Column)
    : std::runtime_error(EnglishText(Problem, FileName, Detail, Line, Column))
    , Problem(Problem)
    , FileName(std::move(FileName))
    , Detail(std::move(Detail))
    , Line(Line)
    , Column(Column)
{
}
