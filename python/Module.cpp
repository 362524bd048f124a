// The Python module kelvara: TPythonRun with numpy arrays. The interpreter's
// lock is released while the driver steps and taken again between chunks of
// about 50 ms to let Python handle signals, so Ctrl+C stops a run at a step
// boundary and other Python threads run on meanwhile.
#include "files/FileError.h"
#include "python/PythonRun.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace py = pybind11;

namespace {

// Asked at every chunk boundary, with the driver parked: runs Python's signal
// handlers and stops the run when one raised (KeyboardInterrupt for Ctrl+C).
class TInterpreterCheck final : public TChunkAgreement {
public:
    // Called from inside the stepping code, where Step has released the interpreter's lock, so the
    // lock is taken for the length of this call. The driver's own decision is passed on unchanged
    // except that Stop may be set; a Stop it already asked for is never withdrawn. Python runs
    // signal handlers on its main thread alone, so for a simulation stepped from another thread
    // the check finds nothing and the run goes on.
    TChunkDecision Agree(const TChunkDecision& Mine) override
    {
        TChunkDecision Agreed = Mine;
        py::gil_scoped_acquire Lock;
        if (PyErr_CheckSignals() != 0) {
            // Constructing the exception object takes the pending error out of the interpreter,
            // which must happen while the lock is held. It is stored instead of thrown so that the
            // driver can stop in its regular way; Step throws it once the driver has returned.
            Raised = std::make_unique<py::error_already_set>();
            Agreed.Stop = true;
        }
        return Agreed;
    }
    // Null unless a signal handler raised during the run. Step reads it after stepping, with the
    // lock held again.
    std::unique_ptr<py::error_already_set> Raised;
};

// The Python object: the run, and whether a call on it is stepping with the
// interpreter's lock released, so that no other thread reads or changes its
// bodies meanwhile.
struct TModuleSimulation {
    // Owned by this object for its whole life and set in the constructor, so it is never null for
    // a simulation that Python can see.
    std::unique_ptr<TPythonRun> Run;
    // A plain bool is enough because it is read and written with the interpreter's lock held: Step
    // sets it before letting the lock go and clears it after getting the lock back.
    bool Busy = false;

    explicit TModuleSimulation(const TRunOptions& Options) : Run(std::make_unique<TPythonRun>(Options)) { }

    // The gate to the run for the bound methods and properties. While another thread steps, the
    // bodies change without the interpreter's lock, so a caller gets an exception, RuntimeError in
    // Python, instead of half-stepped values. A caller must not keep the reference past a release
    // of the lock, since the answer holds only for the moment of the check.
    TPythonRun& Idle() const
    {
        if (Busy)
            throw std::runtime_error("the simulation is stepping in another thread; wait until it returns");
        return *Run;
    }

    // Runs Stepping(run, check) without the interpreter's lock, then raises
    // what a signal handler raised between two chunks.
    template <typename F>
    void Step(F Stepping)
    {
        // Comes before Busy is set: a second thread that calls Step on a busy simulation fails
        // here and leaves the first thread's flag alone.
        TPythonRun& Sim = Idle();
        TInterpreterCheck Check;
        Busy = true;
        try {
            // Lives only inside the try block, so its destructor takes the lock back before either
            // assignment that clears Busy, on the normal path and, through unwinding, before the
            // catch body runs. Stepping itself must therefore touch no Python object.
            py::gil_scoped_release Free;
            Stepping(Sim, &Check);
        } catch (...) {
            // Without this reset one failed step would leave the simulation refusing every later
            // call through Idle.
            Busy = false;
            throw;
        }
        Busy = false;
        // Thrown only after Busy is cleared, so a script that catches KeyboardInterrupt can go on
        // reading, saving or stepping the simulation.
        if (Check.Raised)
            throw *Check.Raised;
    }
};

using TArray = py::array_t<double, py::array::c_style | py::array::forcecast>;
using TIntArray = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>;

// Gives a view, not a copy: the span is valid only while Array lives, which for a bound function's
// argument is the length of the call. By the time an array gets here pybind11 has converted it to
// contiguous elements of type T, so a list or an array of another number type works as well. A
// single number (0 dimensions) or a matrix (2) is refused, with What naming the argument in the
// message. The length is not compared with anything here.
template <typename T>
std::span<const T> Values(const py::array_t<T, py::array::c_style | py::array::forcecast>& Array, const char* What)
{
    if (Array.ndim() != 1)
        throw std::invalid_argument(std::string(What) + ": expected a one-dimensional array, got " +
                                    std::to_string(Array.ndim()) + " dimensions");
    return {Array.data(), static_cast<std::size_t>(Array.shape(0))};
}

// A copy of one value of every body, read-only: changing it would change
// nothing in the run, so numpy refuses rather than let that pass unnoticed.
py::array_t<double> ReadField(const TModuleSimulation& Self, TBodyField Field)
{
    // Idle is asked once and the lock stays held through the copy, so the count and the values
    // belong to the same state.
    const TPythonRun& Sim = Self.Idle();
    py::array_t<double> Array(Sim.Count());
    Sim.Read(Field, Array.mutable_data());
    // Has to follow the filling, because mutable_data throws on an array that is not writeable.
    Array.attr("flags").attr("writeable") = false;
    return Array;
}

// The setter behind the array properties: it replaces one value of the bodies from a whole array.
// The view made by Values is used within this one statement, while the caller still holds Array.
void WriteField(TModuleSimulation& Self, TBodyField Field, const TArray& Array, const char* What)
{
    Self.Idle().Write(Field, Values(Array, What));
}

// Starts the options of a generated system; the caller adds the generator's own numbers. Least is
// 0 for cube and spiral and 1 for disc, so disc(0) raises ValueError where cube(0) passes.
TRunOptions Generated(TSource Source, std::int64_t Count, std::int64_t Least, const char* What)
{
    // Checked on the 64-bit number, before the cast below: cast unchecked, 4294967297 would turn
    // into 1.
    if (Count < Least || Count > MaxGeneratedBodies)
        throw std::invalid_argument(std::string(What) + ": expected a whole number from " + std::to_string(Least) +
                                    " to " + std::to_string(MaxGeneratedBodies) + ", got " + std::to_string(Count));
    TRunOptions Options;
    Options.Source = Source;
    Options.Count = static_cast<std::int32_t>(Count);
    return Options;
}

// Both ends are checked before either is stored, so a refused range leaves Min and Max as they
// were. Only finiteness is judged here: NaN or an infinity at either end raises ValueError, with
// What naming the argument.
void TakeRange(const std::pair<double, double>& Range, double& Min, double& Max, const char* What)
{
    if (!std::isfinite(Range.first) || !std::isfinite(Range.second))
        throw std::invalid_argument(std::string(What) + ": not a finite number");
    Min = Range.first;
    Max = Range.second;
}

// The same check for a single number; a refused value leaves Into unchanged.
void TakeNumber(double Value, double& Into, const char* What)
{
    if (!std::isfinite(Value))
        throw std::invalid_argument(std::string(What) + ": not a finite number");
    Into = Value;
}

// Above this many bodies the energy's pair sum takes long enough (tens of
// milliseconds and more) to run on a thread of its own, without the
// interpreter's lock, while this one looks for Ctrl+C.
constexpr std::size_t LongEnergyBodies = 8192;

// Must be called with the interpreter's lock held, and returns with it held. Below the limit the
// sum runs directly on the calling thread, as starting a thread would gain little; at 8192 bodies
// there are already 33,550,336 pairs, and the sum moves to a thread that uses no Python object and
// so needs no lock.
double TotalEnergy(const TConservationInput& Input)
{
    if (Input.Mass.size() < LongEnergyBodies)
        return ComputeConservation(Input).Energy();
    std::atomic<bool> Cancel{false};
    // The launch policy matters: with the default one the library may defer the sum until get is
    // called, wait_for would then never report ready, and the loop below would not end.
    std::future<double> Sum = std::async(std::launch::async,
                                         [&] { return ComputeConservation(Input, &Cancel).Energy(); });
    for (;;) {
        {
            // The lock is free only during the wait, so other Python threads run for up to 50 ms
            // at a time. The inner block ends before the signal check, which needs the lock;
            // leaving through break also runs the destructor and takes it back.
            py::gil_scoped_release Free;
            if (Sum.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready)
                break;
        }
        if (PyErr_CheckSignals() != 0) {
            // The sum is told to stop and then waited for, because its thread uses Input and
            // Cancel by reference and both must outlive it. Only then does the pending Python
            // error leave as an exception.
            Cancel.store(true);
            Sum.wait();
            throw py::error_already_set();
        }
    }
    // Returns the energy or rethrows what the sum threw in its thread, now with the lock held, so
    // pybind11 can turn it into a Python error.
    return Sum.get();
}

std::string PathText(const std::filesystem::path& Path)
{
    return Path.string();
}

constexpr const char* ModuleDoc = R"(Two-dimensional Newtonian gravity with Kelvara's engine.

Bodies are discs in a plane that attract each other by Newton's law; bodies
that touch merge into one that keeps the mass, the momentum and the volume.
Units are SI: metres, kilograms, seconds. A run here gives the same bits as
the same run of kelvara-cli.

    import kelvara, numpy as np
    sim = kelvara.Simulation("solsys.xgs")       # kelvara.Simulation() is empty
    sim.add(name="Komet", mass=1e14, diameter=1e4, x=5e11, y=0, vx=0, vy=1.2e4)
    sim.integrator = "ias15"; sim.tolerance = 1e-10; sim.dt = 3600; sim.threads = 2
    sim.integrate(100 * 3.15576e7)               # up to a simulated time, in seconds
    sim.step(1000)                               # or a number of steps
    sim.x, sim.y, sim.vx, sim.vy, sim.m, sim.d   # numpy arrays, one entry a body
    sim.names, sim.time, sim.energy(), sim.momentum(), sim.merges
    sim.save("out.xgs"); sim.dump_exact("out.txt"); sim.checkpoint("run.ckpt")
    sim = kelvara.Simulation.resume("run.ckpt")

integrate and step release the interpreter's lock while the engine steps:
other Python threads run on, and Ctrl+C raises KeyboardInterrupt within a
fraction of a second, the simulation left at the step boundary it reached.
Bad values raise ValueError with the words of kelvara-cli; files that cannot
be read or written raise OSError.

integrators  the names of the methods (Simulation.integrator)
forces       the names of the force choices (Simulation.forces))";

constexpr const char* SimulationDoc = R"(A system of bodies, the way it is stepped, and where the run stands.

Simulation(path=None): the scenario file at path (.xgs), with the method,
time step and forces it asks for, or an empty system. See also
Simulation.resume, Simulation.cube, Simulation.spiral and Simulation.disc.

The settings (integrator, tolerance, forces, theta, dt, max_step, threads) take effect
from the next step. The arrays (x, y, vx, vy, m, d) are copies, read-only;
assign a whole array of one value a body to change them all at once. Calls
that read or change a simulation raise RuntimeError while it is stepping in
another thread.)";

// By value: the interpreter's translator table holds functions of this type.
void OnFileError(std::exception_ptr Error) // NOLINT(performance-unnecessary-value-param)
{
    // Rethrowing is the way to learn the type behind the pointer. Only TFileError is caught; any
    // other exception leaves this function, which tells pybind11 to ask the next translator. A
    // null pointer sets no error.
    try {
        if (Error)
            std::rethrow_exception(Error);
    } catch (const TFileError& File) {
        // Trouble with the file itself becomes OSError, trouble with what is written in it becomes
        // ValueError. There is no default, so a new TFileProblem needs a case: without one this
        // function would return as if it had translated the error, with no Python error set.
        switch (File.Problem) {
        case TFileProblem::CannotOpen:
        case TFileProblem::CannotRead:
        case TFileProblem::CannotWrite:
        case TFileProblem::TooLarge:
        case TFileProblem::DefaultMissing:
            PyErr_SetString(PyExc_OSError, File.what());
            break;
        case TFileProblem::NotWellFormed:
        case TFileProblem::DeclaresEntities:
        case TFileProblem::TooManyAttributes:
            PyErr_SetString(PyExc_ValueError, File.what());
            break;
        }
    }
}

} // namespace

PYBIND11_MODULE(kelvara, Module)
{
    Module.doc() = ModuleDoc;
    Module.attr("__version__") = KELVARA_VERSION;
    // Tuples rather than lists, so a script cannot change the names for other users of the module.
    Module.attr("integrators") = py::tuple(py::cast(MethodNames()));
    Module.attr("forces") = py::tuple(py::cast(ForceNames()));
    // pybind11 asks the translator registered last first, so a TFileError reaches OnFileError
    // before the built-in translation of standard exceptions can claim it.
    py::register_exception_translator(OnFileError);

    // Registered before Simulation, so the signatures pybind11 writes for that class can use the
    // Python name of a merge. The fields are read-only: a merge is a record of what happened.
    py::class_<TMergeEvent>(Module, "Merge", "Two bodies that touched and became one.")
        .def_readonly("time", &TMergeEvent::Time, "Simulated time in s at the end of the step they merged in.")
        .def_readonly("heavier", &TMergeEvent::Heavier, "Name of the heavier body (its name comes first).")
        .def_readonly("lighter", &TMergeEvent::Lighter, "Name of the other body.")
        .def_readonly("name", &TMergeEvent::Name, "Name of the merged body.")
        .def_readonly("mass", &TMergeEvent::Mass, "Mass of the merged body in kg.")
        .def_readonly("x", &TMergeEvent::PosX, "Position of the merged body in m, x.")
        .def_readonly("y", &TMergeEvent::PosY, "Position of the merged body in m, y.")
        .def("__repr__", [](const TMergeEvent& Event) {
            // std::to_string writes six decimals, so a merge of A and B into A at 3600 s reads
            // "<kelvara.Merge t=3600.000000 s: A + B -> A>".
            return "<kelvara.Merge t=" + std::to_string(Event.Time) + " s: " + Event.Heavier + " + " + Event.Lighter +
                   " -> " + Event.Name + ">";
        });

    using TSelf = TModuleSimulation;
    // Makes the getter and setter of one array property. Both lambdas capture by value because
    // they are called long after this function has returned; What is kept as a pointer, so it must
    // be a string literal. The name given here is the one a refused assignment shows, as in "vx:
    // expected a one-dimensional array".
    const auto Field = [](TBodyField Which, const char* What) {
        return std::make_pair(
            [Which](const TSelf& Self) { return ReadField(Self, Which); },
            [Which, What](TSelf& Self, const TArray& Array) { WriteField(Self, Which, Array, What); });
    };
    const auto X = Field(TBodyField::PosX, "x");
    const auto Y = Field(TBodyField::PosY, "y");
    const auto Vx = Field(TBodyField::SpeedX, "vx");
    const auto Vy = Field(TBodyField::SpeedY, "vy");
    const auto M = Field(TBodyField::Mass, "m");
    const auto D = Field(TBodyField::Diameter, "d");

    // The factories return a unique_ptr, which is also how pybind11 holds the object, so ownership
    // passes to Python without a copy. If construction throws, no Python object comes into being.
    py::class_<TSelf>(Module, "Simulation", SimulationDoc)
        .def(py::init([](std::optional<std::filesystem::path> Path) {
                 // Without a path the options keep their defaults, which stand for the empty
                 // system. A path changes both the source and the file name; setting just one
                 // would leave the two at odds.
                 TRunOptions Options;
                 if (Path) {
                     Options.Source = TSource::File;
                     Options.File = PathText(*Path);
                 }
                 return std::make_unique<TSelf>(Options);
             }),
             py::arg("path") = py::none(),
             "The scenario file at path (.xgs) with the settings it asks for, or an empty system.")
        .def_static(
            "resume",
            [](const std::filesystem::path& Path) {
                // Only the resume path is set. The method, forces and time step are not given
                // here, since they come from the checkpoint.
                TRunOptions Options;
                Options.Control.ResumePath = PathText(Path);
                return std::make_unique<TSelf>(Options);
            },
            py::arg("path"),
            "The run a checkpoint holds (Simulation.checkpoint or kelvara-cli run --checkpoint), going on "
            "with its method, forces, time step and step count to the last bit.")
        .def_static(
            "cube",
            [](std::int64_t Count, double Spacing, std::pair<double, double> Mass, std::pair<double, double> Diameter) {
                // The count is checked first, then each number as it is stored, so the first bad
                // argument in this order is the one reported. Nothing is generated until all of
                // them have passed, when the simulation is constructed from the finished options.
                TRunOptions Options = Generated(TSource::Cube, Count, 0, "cube");
                TakeNumber(Spacing, Options.Generator.Spacing, "spacing");
                TakeRange(Mass, Options.Generator.MassMin, Options.Generator.MassMax, "mass");
                TakeRange(Diameter, Options.Generator.DiameterMin, Options.Generator.DiameterMax, "diameter");
                return std::make_unique<TSelf>(Options);
            },
            py::arg("count"), py::arg("spacing") = WindowDefaults::Spacing,
            py::arg("mass") = std::make_pair(WindowDefaults::MassMin, WindowDefaults::MassMax),
            py::arg("diameter") = std::make_pair(WindowDefaults::DiameterMin, WindowDefaults::DiameterMax),
            "A square lattice of count bodies at rest, spacing m apart, with masses (kg) and diameters (m) "
            "drawn from the (min, max) ranges: kelvara-cli run --cube count --spacing --mass --diameter.")
        .def_static(
            "spiral",
            [](std::int64_t Count, double Impulse, double Spacing, std::pair<double, double> Mass,
               std::pair<double, double> Diameter) {
                // Works as cube does, with the turning speed as one more number. The defaults in
                // the argument list come from WindowDefaults, as do those of cube.
                TRunOptions Options = Generated(TSource::Spiral, Count, 0, "spiral");
                TakeNumber(Impulse, Options.Generator.Impulse, "impulse");
                TakeNumber(Spacing, Options.Generator.Spacing, "spacing");
                TakeRange(Mass, Options.Generator.MassMin, Options.Generator.MassMax, "mass");
                TakeRange(Diameter, Options.Generator.DiameterMin, Options.Generator.DiameterMax, "diameter");
                return std::make_unique<TSelf>(Options);
            },
            py::arg("count"), py::arg("impulse") = WindowDefaults::Impulse,
            py::arg("spacing") = WindowDefaults::Spacing,
            py::arg("mass") = std::make_pair(WindowDefaults::MassMin, WindowDefaults::MassMax),
            py::arg("diameter") = std::make_pair(WindowDefaults::DiameterMin, WindowDefaults::DiameterMax),
            "A spiral of count bodies turning with speed impulse (m/s), spacing m apart, masses (kg) and "
            "diameters (m) from the (min, max) ranges: kelvara-cli run --spiral count --impulse --spacing "
            "--mass --diameter.")
        .def_static(
            "disc",
            [](std::int64_t Count) { return std::make_unique<TSelf>(Generated(TSource::Disc, Count, 1, "disc")); },
            py::arg("count"),
            "A disc galaxy of count bodies, a core and stars on circular orbits: kelvara-cli run --disc count.")

        .def_property(
            "integrator", [](const TSelf& Self) { return Self.Idle().Integrator(); },
            [](TSelf& Self, const std::string& Name) { Self.Idle().SetIntegrator(Name); },
            "The method of the steps, one of kelvara.integrators; 'euler' is the default step.")
        .def_property(
            "tolerance", [](const TSelf& Self) { return Self.Idle().Tolerance(); },
            [](TSelf& Self, double Value) { Self.Idle().SetTolerance(Value); },
            "The accuracy of the adaptive method 'ias15', above 0.")
        .def_property(
            "forces", [](const TSelf& Self) { return Self.Idle().Forces(); },
            [](TSelf& Self, const std::string& Name) { Self.Idle().SetForces(Name); },
            "How forces are evaluated, one of kelvara.forces: 'exact' sums every pair, 'tree' approximates "
            "far groups (opening angle theta).")
        .def_property(
            "theta", [](const TSelf& Self) { return Self.Idle().Theta(); },
            [](TSelf& Self, double Value) { Self.Idle().SetTheta(Value); },
            "The tree's opening angle, above 0 and at most 1.")
        .def_property(
            "softening", [](const TSelf& Self) { return Self.Idle().Softening(); },
            [](TSelf& Self, double Value) { Self.Idle().SetSoftening(Value); },
            "The Plummer softening length of every pull in m, 0 for none.")
        .def_property(
            "dt", [](const TSelf& Self) { return Self.Idle().TimeStep(); },
            [](TSelf& Self, double Value) { Self.Idle().SetTimeStep(Value); },
            "The time step in s; the adaptive method's first and largest step. inf while the adaptive method "
            "has none (neither the file nor dt gave one): it chooses its first step from the bodies and its "
            "steps have no bound.")
        .def_property(
            "max_step", [](const TSelf& Self) { return Self.Idle().MaxStep(); },
            [](TSelf& Self, double Value) { Self.Idle().SetMaxStep(Value); },
            "The adaptive method's largest step in s apart from its first (dt), as kelvara-cli run --max-step; "
            "0 for none: dt is the largest as well.")
        .def_property(
            "threads", [](const TSelf& Self) { return Self.Idle().Threads(); },
            [](TSelf& Self, std::int64_t Count) { Self.Idle().SetThreads(Count); },
            "Threads that share a step, 0 to 256: 0 steps on one thread alone; every count gives the same bits.")
        .def_property(
            "time_per_second", [](const TSelf& Self) { return Self.Idle().TimePerSecond(); },
            [](TSelf& Self, double Value) { Self.Idle().SetTimePerSecond(Value); },
            "The pace a saved scenario asks the window to run at, in simulated seconds per real second; "
            "0 for the window's own. Read from a scenario file, written by save.")
        .def_property_readonly(
            "time", [](const TSelf& Self) { return Self.Idle().Time(); }, "Simulated time in s.")
        .def_property_readonly(
            "steps", [](const TSelf& Self) { return Self.Idle().Steps(); },
            "Steps taken, those of the run a checkpoint was written in included.")
        .def_property_readonly(
            "force_evaluations", [](const TSelf& Self) { return Self.Idle().ForceEvaluations(); },
            "Evaluations of every body's force since this object was made.")
        .def_property_readonly(
            "merges", [](const TSelf& Self) { return Self.Idle().Merges(); },
            "Every merge since this object was made, in order, as kelvara.Merge (a copy of the list).")

        .def_property("x", X.first, X.second, "Positions in m, x (numpy float64, one entry a body).")
        .def_property("y", Y.first, Y.second, "Positions in m, y.")
        .def_property("vx", Vx.first, Vx.second, "Speeds in m/s, x.")
        .def_property("vy", Vy.first, Vy.second, "Speeds in m/s, y.")
        .def_property("m", M.first, M.second, "Masses in kg, none 0.")
        .def_property("d", D.first, D.second, "Diameters in m, all above 0.")
        .def_property(
            "names", [](const TSelf& Self) { return Self.Idle().Names(); },
            [](TSelf& Self, const std::vector<std::string>& Names) { Self.Idle().SetNames(Names); },
            "Names of the bodies (a list of str, none empty).")
        .def_property(
            "colors",
            [](const TSelf& Self) {
                // ReadField's pattern for 32-bit integers: fill a fresh array, then make it
                // read-only. The setter accepts 64-bit integers instead, so a number too large for
                // 32 bits reaches SetColors whole and not already cut.
                const std::vector<std::int32_t> Colors = Self.Idle().Colors();
                py::array_t<std::int32_t> Array(static_cast<py::ssize_t>(Colors.size()));
                std::copy(Colors.begin(), Colors.end(), Array.mutable_data());
                Array.attr("flags").attr("writeable") = false;
                return Array;
            },
            [](TSelf& Self, const TIntArray& Colors) { Self.Idle().SetColors(Values(Colors, "colors")); },
            "Colours of the bodies in the window, 0xBBGGRR (red in the low byte).")
        .def(
            "__len__", [](const TSelf& Self) { return Self.Idle().Count(); }, "The number of bodies.")
        .def("__repr__",
             [](const TSelf& Self) {
                 // Asks Busy itself instead of going through Idle, so printing a simulation that
                 // steps in another thread gives a short text where other calls raise. Its count
                 // and time are left out because they may be changing at that moment.
                 if (Self.Busy)
                     return std::string("<kelvara.Simulation, stepping>");
                 // The run can be used directly here: Busy was false, and it cannot become true
                 // while this call holds the interpreter's lock.
                 const TPythonRun& Sim = *Self.Run;
                 // Three bodies at time 0 with the default step and exact forces read
                 // "<kelvara.Simulation 3 bodies, t=0.000000 s, euler, exact forces>".
                 return "<kelvara.Simulation " + std::to_string(Sim.Count()) +
                        " bodies, t=" + std::to_string(Sim.Time()) + " s, " + Sim.Integrator() + ", " + Sim.Forces() +
                        " forces>";
             })

        .def(
            "add",
            [](TSelf& Self, const std::string& Name, double Mass, double Diameter, double X, double Y, double Vx,
               double Vy, std::int64_t Color) {
                // One body goes through the same Add as whole arrays, as spans of length 1 over
                // this call's own parameters. The name needs a named vector because Add takes a
                // pointer to it, which has to stay valid during the call.
                const std::vector<std::string> Names{Name};
                Self.Idle().Add({&Mass, 1}, {&Diameter, 1}, {&X, 1}, {&Y, 1}, {&Vx, 1}, {&Vy, 1}, &Names, {&Color, 1});
            },
            py::kw_only(), py::arg("name"), py::arg("mass"), py::arg("diameter"), py::arg("x") = 0.0,
            py::arg("y") = 0.0, py::arg("vx") = 0.0, py::arg("vy") = 0.0, py::arg("color") = 0xFFFFFF,
            "Appends one body: a name, a mass in kg (not 0), a diameter in m (above 0), a position in m and a "
            "speed in m/s. ValueError for a value it refuses.")
        .def(
            "add_bodies",
            [](TSelf& Self, const TArray& Mass, const TArray& Diameter, const TArray& X, const TArray& Y,
               const TArray& Vx, const TArray& Vy, std::optional<std::vector<std::string>> Names,
               std::optional<TIntArray> Colors) {
                // Stays an empty span when no colours are given, just as missing names are passed
                // as a null pointer. When colours are given it views the array in Colors, which
                // lives until the call ends.
                std::span<const std::int64_t> ColorValues;
                if (Colors)
                    ColorValues = Values(*Colors, "colors");
                // The arguments are evaluated before Add is entered, so an array with the wrong
                // number of dimensions raises while the simulation is still unchanged. The short
                // names in the messages are the keyword names a script uses.
                Self.Idle().Add(Values(Mass, "m"), Values(Diameter, "d"), Values(X, "x"), Values(Y, "y"),
                                Values(Vx, "vx"), Values(Vy, "vy"), Names ? &*Names : nullptr, ColorValues);
            },
            py::arg("m"), py::arg("d"), py::arg("x"), py::arg("y"), py::arg("vx"), py::arg("vy"),
            py::arg("names") = py::none(), py::arg("colors") = py::none(),
            "Appends one body per entry of the arrays, all of one length; bodies without names are called M "
            "and their index. Nothing is added when a value is refused (ValueError).")
        .def(
            "remove", [](TSelf& Self, std::int64_t Index) { Self.Idle().Remove(Index); }, py::arg("index"),
            "Takes out the body at index (negative: counted from the end).")

        .def(
            "step",
            [](TSelf& Self, std::int64_t Count) {
                // Must come before the cast to an unsigned number: -1 would otherwise ask for
                // 18446744073709551615 steps.
                if (Count < 0)
                    throw std::invalid_argument("step: expected a number of steps of 0 or more, got " +
                                                std::to_string(Count));
                // Self.Step refuses a busy simulation, releases the lock and passes in the signal
                // check; the lambda only says which of the run's functions to call. It must hand
                // Check on, or Ctrl+C would go unnoticed until the last step.
                Self.Step([Count](TPythonRun& Sim, TChunkAgreement* Check) {
                    Sim.Step(static_cast<std::uint64_t>(Count), Check);
                });
            },
            py::arg("count") = 1,
            "Takes count steps with the current settings. KeyboardInterrupt on Ctrl+C, between two steps.")
        .def(
            "integrate",
            [](TSelf& Self, double Time) {
                // Takes the same way through Self.Step as step does, so the busy flag, the lock
                // and Ctrl+C behave alike. After an interruption the simulation's time shows how
                // far it came, and calling integrate again with the same time continues from
                // there.
                Self.Step([Time](TPythonRun& Sim, TChunkAgreement* Check) { Sim.Integrate(Time, Check); });
            },
            py::arg("time"),
            "Steps up to the simulated time (s), the last step shortened to land on it; nothing when the "
            "simulation is there already. Needs dt above 0. KeyboardInterrupt on Ctrl+C, between two steps.")

        .def(
            "energy", [](const TSelf& Self) { return TotalEnergy(Self.Idle().ConservationInput()); },
            "Total energy in J, kinetic and potential (a sum over every pair, summed without the "
            "interpreter's lock for large systems; Ctrl+C stops it with KeyboardInterrupt).")
        .def(
            "momentum",
            [](const TSelf& Self) {
                // Momentum hands its two sums back through references; they are packed into a
                // tuple because Python has no such parameters.
                double X = 0.0, Y = 0.0;
                Self.Idle().Momentum(X, Y);
                return py::make_tuple(X, Y);
            },
            "Total momentum in kg m/s as (x, y).")
        .def(
            "save", [](TSelf& Self, const std::filesystem::path& Path) { Self.Idle().Save(PathText(Path)); },
            py::arg("path"),
            "Writes the bodies as a scenario file (.xgs) with this run's method, time step and forces, for the "
            "window and kelvara-cli.")
        .def(
            "dump_exact",
            [](const TSelf& Self, const std::filesystem::path& Path) { Self.Idle().DumpExact(PathText(Path)); },
            py::arg("path"),
            "Writes one line a body, every number as a hexadecimal floating-point literal, as kelvara-cli run "
            "--dump-exact does: two runs compare bit for bit with a plain diff.")
        .def(
            "checkpoint",
            [](const TSelf& Self, const std::filesystem::path& Path) { Self.Idle().Checkpoint(PathText(Path)); },
            py::arg("path"),
            "Writes the whole run to a checkpoint, which Simulation.resume and kelvara-cli run --resume go "
            "on from to the last bit.");
}
