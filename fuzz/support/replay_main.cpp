// Runs every file of the given folders through the fuzz target once, in name
// order, as libFuzzer would run a corpus without fuzzing it. A finding that
// comes back crashes or fails a sanitizer check here.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size);
// Defined by the targets that need it, as libFuzzer allows.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* a_argc, char*** a_argv);

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::set<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        for (auto const& entry : std::filesystem::directory_iterator(argv[i])) {
            if (entry.is_regular_file())
                files.insert(entry.path());
        }
    }
    for (auto const& file : files) {
        std::ifstream stream(file, std::ios::binary);
        std::vector<char> const bytes { std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>() };
        std::printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size());
    }
    std::printf("%zu inputs replayed\n", files.size());
    return files.empty() ? 1 : 0;
}
