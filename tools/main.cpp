// kelvara-cli: batch runs of the simulation engine from the command line.
#include "tools/Commands.h"

#include <cstdio>
#include <exception>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#ifndef KELVARA_VERSION
#error "the build defines KELVARA_VERSION"
#endif

namespace {

#ifdef KELVARA_WITH_MPI
// Both macros must expand to plain string literals, because the command table joins them to its
// neighbouring literals at compile time.
#define MPI_OPTION " [--mpi]"
#define MPI_NOTES                                                                                                      \
    "    --mpi, under mpirun: every rank steps its share of the bodies with T threads (0 counts as 1),\n"              \
    "    bit for bit the run on one machine with --threads 1, with every method. Rank 0 reads,\n"                      \
    "    writes and reports. --until is not available with it. SIGINT or SIGTERM to any rank stops\n"                  \
    "    every rank with 128 plus its number; mpirun itself signalled ends with 1.\n"
#else
// Empty literals rather than nothing at all, so that the table reads the same in both builds.
#define MPI_OPTION ""
#define MPI_NOTES ""
#endif

// Each entry gives the command's name, its argument summary, its notes and the function that runs
// it. main looks commands up here and PrintUsage lists them in this order, so a new command needs
// only an entry and its function. The numbers in the notes are typed by hand and must follow the
// code: the 131072 bodies for the energy error are MaxEnergyBodies in tools/SeriesFile.cpp, and
// the 1000 lines a run come from DefaultSeriesSteps.
const TCliCommand Commands[] = {
    {"run",
     "[FILE.xgs | --cube N | --spiral N | --disc N] [--steps K | --until SECONDS] [--threads T] [--dt SECONDS] "
     "[--integrator NAME] [--tolerance X] [--max-step SECONDS] [--forces exact|tree] [--theta X] [--softening M] "
     "[--save OUT.xgs] [--dump-exact OUT.txt] [--spacing M] [--impulse M/S] [--mass MIN MAX] [--diameter MIN MAX] "
     "[--checkpoint FILE [--every SECONDS] [--every-steps K]] [--resume FILE] "
     "[--series FILE.csv [--every-steps K | --every-time SECONDS]] [--progress | --quiet]" MPI_OPTION,
     "    --dump-exact writes one line per body: the name, then mass, diameter, x, y, speed x and speed y\n"
     "    as hexadecimal floating-point literals, separated by tabs. In the name, a tab, line feed,\n"
     "    carriage return and backslash are written as \\t, \\n, \\r and \\\\.\n"
     "    --integrator: euler (the default, first order), leapfrog (second order), yoshida4 (fourth\n"
     "    order), ias15 (adaptive, 15th order: --dt is its first and largest step, --tolerance its\n"
     "    accuracy, 1e-9 by default; --max-step sets a largest step apart from the first, such as\n"
     "    1e30 for none; with no step from --dt or the file it chooses its first step from the\n"
     "    bodies, and only --max-step bounds its steps); leapfrog and yoshida4 drift-kick-drift,\n"
     "    leapfrog-kdk and yoshida4-kdk the same methods kick-drift-kick (less accurate on eccentric\n"
     "    orbits); wisdom-holman for planets about one dominant mass (refuses unbound bodies and close\n"
     "    encounters: use ias15 there). --until runs up to\n"
     "    that simulated time, the last step shortened to land on it. A scenario file's method,\n"
     "    time step, tolerance and largest step apply unless given here.\n"
     "    --dt is above 0 and at most 1e150; a generated start beyond 1e150 is refused (its squares\n"
     "    overflow), and a run whose bodies overflow on the way ends with status 1, writing nothing.\n"
     "    --forces tree approximates the forces by a quadtree (cost N log N instead of N squared),\n"
     "    --theta its opening angle (0 < X <= 1, 0.5 by default: smaller is more accurate); touching\n"
     "    bodies merge exactly as with exact forces. --cube, --spiral and --disc (a disc galaxy: a\n"
     "    core and N - 1 stars) make up to 2097152 bodies. A file's forces and theta apply as well.\n"
     "    --softening softens every pull to that of bodies sqrt(r^2 + M^2) apart (Plummer softening,\n"
     "    for star systems; 0 m, none, by default; a file's applies unless given); bodies then touch\n"
     "    at that distance too, so bodies much smaller than M do not merge.\n"
     "    After the summary: the relative energy error since the start (up to 131072 bodies) and the\n"
     "    force evaluations.\n"
     "    Every output file is checked before the first step and replaced atomically; a symbolic link\n"
     "    or what is not a regular file is refused, never written through. A result that cannot be\n"
     "    written at the end is kept in a checkpoint, which the message names.\n"
     "    --checkpoint keeps the whole state in FILE, replaced atomically: at the start, every SECONDS\n"
     "    of wall clock or every K steps, at the end, and at the next step after SIGINT or SIGTERM.\n"
     "    One run at a time writes FILE; a second one is refused.\n"
     "    --resume FILE continues from a checkpoint to step K of --steps, bit for bit as if never\n"
     "    stopped, with the method, tolerance, forces, theta and time step it was written with, and\n"
     "    with its kind of step: a checkpoint of --threads 0 goes on only with --threads 0, one of\n"
     "    --threads 1 or more (or --mpi) only with 1 or more; anything else is refused, as are\n"
     "    numbers the command line refuses. A start scenario given as well is not read.\n"
     "    --series writes a line of step,time,bodies,energy,relative_energy_error,momentum_x,momentum_y\n"
     "    at step 0, every K steps or at the first step at or after every SECONDS of simulated time\n"
     "    (without either about 1000 lines a run), and at the end; each line is on the disk as soon\n"
     "    as it is written. A resumed run keeps the lines before its checkpoint and appends. An\n"
     "    --every-steps belongs to the --series or --checkpoint before it.\n"
     "    The progress line on standard error shows on a terminal, elsewhere with --progress, never\n"
     "    with --quiet; with --until it shows the simulated time against the target.\n" MPI_NOTES,
     RunCommand},
    {"bench",
     "[--bodies LIST] [--threads LIST] [--seconds S] [--json] [--reference] [--integrator NAME] "
     "[--forces exact|tree] [--theta X] [--disc]",
     "    --integrator steps with that method; the JSON lines then add the force evaluations and the\n"
     "    pairs per second of them (N (N - 1) / 2 pairs an evaluation).\n"
     "    --forces tree steps with the quadtree's forces and first prints, for each body count, their\n"
     "    relative error against the exact forces (median and 99th percentile); --disc measures on a\n"
     "    disc galaxy of as many bodies instead of the lattice.\n",
     BenchCommand},
    {"render",
     "SCENARIO --out FILE.mp4|FILE.webm|FILE.png [--width W] [--height H] [--fps F] [--seconds S] "
     "[--pace SIMULATED_SECONDS_PER_SECOND] [--trails] [--names] [the options of run for the scenario, "
     "method, forces and threads]",
     "    Draws the run as the window does, without a display: S seconds (4) of video at F frames a\n"
     "    second (30), W x H pixels (640 x 480, even for a video), each frame the scenario advanced by\n"
     "    pace / F simulated seconds (the file's time per second, else a time step a frame). .mp4 is\n"
     "    H.264, .webm VP9; a .png is the last frame. The view is fitted to the bodies.\n",
     RenderCommand},
};

void PrintCommandUsage(std::FILE* To, const TCliCommand& Command)
{
    // Adds a line break after the argument summary but none after the notes, so each notes text
    // has to end with its own.
    std::fprintf(To, "  kelvara-cli %s %s\n%s", Command.Name, Command.Usage, Command.Notes);
}

void PrintUsage(std::FILE* To)
{
    std::fprintf(To, "usage:\n");
    for (const TCliCommand& Command : Commands)
        PrintCommandUsage(To, Command);
    // Not a command of the table, so its line is printed by hand.
    std::fprintf(To, "  kelvara-cli --version\n");
}

// "--help" or "-h" among a command's arguments, before a "--" that ends the options.
bool AsksForHelp(const std::vector<std::string>& Args)
{
    for (const std::string& Arg : Args) {
        // In "run -- --help" the last word is an operand and not a request for help.
        if (Arg == "--")
            return false;
        if (Arg == "--help" || Arg == "-h")
            return true;
    }
    return false;
}

#ifndef KELVARA_WITH_RENDER
} // namespace

// Stands in for the real command in builds without KELVARA_WITH_RENDER, so that the table can name
// it either way. The unnamed namespace is closed before it and opened again after it, because a
// definition inside would be a different function from the one the table refers to. The exception
// reaches main, which prints the message and returns 2; "render --help" still works, since main
// answers that before calling the command.
int RenderCommand(TCliArgs&)
{
#ifdef KELVARA_WITH_MPI
    throw TUsageError("render is not available in kelvara-cli-mpi: use kelvara-cli render");
#else
    throw TUsageError("render is not available in this kelvara-cli: it was built without the windows (Qt)");
#endif
}

namespace {
#endif

} // namespace

// Answers help and version requests itself and hands everything else to the command named by the
// first argument. The exit status is 0 for help and version, 2 for a mistake on the command line,
// 1 for any other standard exception, and otherwise what the command returns.
int main(int Argc, char** Argv)
{
    // Has to come first, as Argv[1] is no argument when the program is called alone.
    if (Argc < 2) {
        std::fprintf(stderr, "kelvara-cli: no command given (try 'kelvara-cli --help')\n");
        return 2;
    }
    const std::string Name = Argv[1];
    if (Name == "--help" || Name == "-h" || Name == "help") {
        PrintUsage(stdout);
        return 0;
    }
    if (Name == "--version") {
        std::printf("kelvara-cli %s\n", KELVARA_VERSION);
        return 0;
    }
    for (const TCliCommand& Command : Commands) {
        // Names must match in full; there are no abbreviations.
        if (Name != Command.Name)
            continue;
        // Leaves out the program and command names: "kelvara-cli run --steps 10" passes on
        // "--steps" and "10". With no further arguments the list is empty.
        std::vector<std::string> Arguments(Argv + 2, Argv + Argc);
        // Checked before the command parses anything, so "run --steps --help" prints the help with
        // status 0 instead of failing on the missing count. It must also stay ahead of the move
        // below, which gives the arguments away.
        if (AsksForHelp(Arguments)) {
            std::printf("usage:\n");
            PrintCommandUsage(stdout, Command);
            return 0;
        }
        TCliArgs Args(std::move(Arguments));
        try {
            // Both handlers return as well, so once a name has matched the loop never goes on to
            // another entry.
            return Command.Main(Args);
        } catch (const TUsageError& E) {
            // Caught ahead of the general handler so that a usage mistake ends with 2, which lets
            // a calling script tell it from a run that failed.
            std::fprintf(stderr, "kelvara-cli %s: %s\n", Command.Name, E.what());
            return 2;
        } catch (const std::exception& E) {
            // Failures while working end here, such as the std::runtime_error of a series file
            // that cannot be written.
            std::fprintf(stderr, "kelvara-cli %s: %s\n", Command.Name, E.what());
            return 1;
        }
    }
    // Reached only when no entry has the name. The message goes to standard error, while help that
    // was asked for goes to standard output and can be piped.
    std::fprintf(stderr, "kelvara-cli: unknown command '%s' (try 'kelvara-cli --help')\n", Name.c_str());
    return 2;
}
