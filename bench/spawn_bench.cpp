// Starts each program in turn, round after round, and prints for each the median wall time of one
// spawn-and-wait and its largest resident set.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>  // IWYU pragma: keep (rusage, complete)
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <vector>

namespace {

std::int64_t now_ns() {
    timespec t{};
    (void)clock_gettime(CLOCK_MONOTONIC, &t);
    return (std::int64_t{t.tv_sec} * 1'000'000'000) + t.tv_nsec;
}

struct Sample {
    std::vector<std::int64_t> ns;
    long max_rss_kb = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        (void)std::fputs("usage: spawn_bench ROUNDS PROGRAM...\n", stderr);
        return 2;
    }
    const long rounds = std::strtol(argv[1], nullptr, 10);
    if (rounds < 1) {
        (void)std::fputs("spawn_bench: ROUNDS must be at least 1\n", stderr);
        return 2;
    }
    const std::vector<char*> programs(argv + 2, argv + argc);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    char path[] = "PATH=/usr/bin:/bin";
    char* const envp[] = {path, nullptr};

    std::vector<Sample> samples(programs.size());
    // The program that follows a heavy one pays for it, so each round runs
    // them in a new order, the same orders every time the bench is run.
    std::vector<std::size_t> order(programs.size());
    std::iota(order.begin(), order.end(), 0);
    // Seeded with a constant, so that it is repeatable.
    // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp,bugprone-random-generator-seed)
    std::mt19937 rng(20261220);
    // Round 0 warms the page cache and is not counted.
    for (long round = 0; round <= rounds; ++round) {
        std::shuffle(order.begin(), order.end(), rng);
        for (const std::size_t i : order) {
            char* const args[] = {programs[i], nullptr};
            const std::int64_t start = now_ns();
            pid_t pid = -1;
            if (posix_spawn(&pid, programs[i], &fa, nullptr, args, envp) != 0) {
                std::perror(programs[i]);
                return 1;
            }
            int status = 0;
            rusage ru{};
            const bool waited = wait4(pid, &status, 0, &ru) == pid;
            const std::int64_t took = now_ns() - start;
            if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                (void)std::fprintf(stderr, "%s: did not exit with status 0\n", programs[i]);
                return 1;
            }
            if (round > 0) {
                samples[i].ns.push_back(took);
                samples[i].max_rss_kb = std::max(samples[i].max_rss_kb, ru.ru_maxrss);
            }
        }
    }
    for (std::size_t i = 0; i < programs.size(); ++i) {
        auto& ns = samples[i].ns;
        std::nth_element(ns.begin(), ns.begin() + static_cast<std::ptrdiff_t>(ns.size() / 2),
                         ns.end());
        std::printf("%s %lld %ld\n", programs[i], static_cast<long long>(ns[ns.size() / 2]),
                    samples[i].max_rss_kb);
    }
    return 0;
}
