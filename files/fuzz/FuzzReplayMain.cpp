// Runs the fuzz target once over each file named on the command line, so the
// seed corpus and past findings are checked by the ordinary (gcc, sanitizer)
// builds as well.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size);

int main(int Argc, char** Argv)
{
    for (int I = 1; I < Argc; ++I) {
        std::ifstream In(Argv[I], std::ios::binary);
        if (!In) {
            std::fprintf(stderr, "cannot read %s\n", Argv[I]);
            return 1;
        }
        const std::string Data(std::istreambuf_iterator<char>(In), {});
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(Data.data()), Data.size());
        std::printf("ok %s\n", Argv[I]);
    }
    return 0;
}
