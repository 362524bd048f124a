// kelvara-cli: batch runs of the simulation engine from the command line.
#include "Commands.h"

#include <cstdio>
#include <exception>
#include <iterator>
#include <string>
#include <vector>

namespace {

#ifdef KELVARA_WITH_MPI
#define MPI_OPTION " [--mpi]"
#define MPI_NOTES                                                                                         \
    "    --mpi, under mpirun: every rank steps its share of the bodies with T threads (0 counts as 1),\n" \
    "    bit for bit the run on one machine with --threads 1. Rank 0 reads, writes and reports.\n"
#else
#define MPI_OPTION ""
#define MPI_NOTES ""
#endif

const TCliCommand Commands[] = {
    {"run",
     "[FILE.xgs | --cube N | --spiral N] [--steps K] [--threads T] [--dt SECONDS] [--save OUT.xgs] "
     "[--dump-exact OUT.txt] [--spacing M] [--impulse M/S] [--mass MIN MAX] [--diameter MIN MAX] "
     "[--checkpoint FILE [--every SECONDS] [--every-steps K]] [--resume FILE] [--progress | --quiet]" MPI_OPTION,
     "    --dump-exact writes one line per body: the name, then mass, diameter, x, y, speed x and speed y\n"
     "    as hexadecimal floating-point literals, separated by tabs. In the name, a tab, line feed,\n"
     "    carriage return and backslash are written as \\t, \\n, \\r and \\\\.\n"
     "    --checkpoint keeps the whole state in FILE, replaced atomically: at the start, every SECONDS\n"
     "    of wall clock or every K steps, at the end, and at the next step after SIGINT or SIGTERM.\n"
     "    --resume FILE continues from a checkpoint to step K of --steps, bit for bit as if never\n"
     "    stopped; a start scenario given as well is not read. The progress line on standard error\n"
     "    shows on a terminal, elsewhere with --progress, never with --quiet.\n" MPI_NOTES,
     RunCommand},
    {"bench", "[--bodies LIST] [--threads LIST] [--seconds S] [--json] [--reference]", "", BenchCommand},
};

void PrintUsage(std::FILE* To)
{
    std::fprintf(To, "usage:\n");
    for (const TCliCommand& Command : Commands)
        std::fprintf(To, "  kelvara-cli %s %s\n%s", Command.Name, Command.Usage, Command.Notes);
}

} // namespace

int main(int Argc, char** Argv)
{
    if (Argc < 2) {
        std::fprintf(stderr, "kelvara-cli: no command given (try 'kelvara-cli --help')\n");
        return 2;
    }
    const std::string Name = Argv[1];
    if (Name == "--help" || Name == "-h" || Name == "help") {
        PrintUsage(stdout);
        return 0;
    }
    for (const TCliCommand& Command : Commands) {
        if (Name != Command.Name)
            continue;
        TCliArgs Args(std::vector<std::string>(Argv + 2, Argv + Argc));
        try {
            return Command.Main(Args);
        } catch (const TUsageError& E) {
            std::fprintf(stderr, "kelvara-cli %s: %s\n", Command.Name, E.what());
            return 2;
        } catch (const std::exception& E) {
            std::fprintf(stderr, "kelvara-cli %s: %s\n", Command.Name, E.what());
            return 1;
        }
    }
    std::fprintf(stderr, "kelvara-cli: unknown command '%s' (try 'kelvara-cli --help')\n", Name.c_str());
    return 2;
}
