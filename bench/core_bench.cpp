// The store is read on every layout pass of the review screen, so load, the text rule and the
// URL check are measured here, each beside the bare work it cannot avoid, over every shape of
// input that could make one of them slow. Pairs are named X/shape and X_floor/shape; run
// bench/ratios.py on this program's JSON output for the ratios of one run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <boost/url/parse.hpp>

#include "core/packet_error.h"
#include "core/packet_policy.h"
#include "core/packet_store.h"
#include "core/pending_packet.h"

namespace {

namespace fs = std::filesystem;

std::string typicalText() {
    const std::string sentence =
        "Please review the quarterly figures below and summarise the three main risks. ";
    std::string text;
    while (text.size() + sentence.size() <= 2000) {
        text += sentence;
    }
    return text;
}

std::string worstCaseText() {
    return std::string(tarven::PacketPolicy::maxBytes, '\x01');
}

class StateHome {
public:
    StateHome() {
        std::string pattern = (fs::temp_directory_path() / "tarven-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
        ::setenv("XDG_STATE_HOME", path_.c_str(), 1);
    }
    StateHome(const StateHome&) = delete;
    StateHome& operator=(const StateHome&) = delete;
    ~StateHome() { fs::remove_all(path_); }
    [[nodiscard]] fs::path pendingFile() const {
        return path_ / tarven::PacketStore::appGroup() / "pending-share.json";
    }

private:
    fs::path path_;
};

// Opens, reads to the end and closes, into a buffer the caller keeps: the least any load does.
std::size_t rawRead(const char* path, std::string& buffer) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    std::size_t length = 0;
    for (ssize_t got = 0; (got = ::read(fd, buffer.data() + length, buffer.size() - length)) > 0;) {
        length += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return length;
}

// Texts of the shapes a pending file can take, each a document of about the named size.
std::vector<std::pair<std::string, std::string>> loadShapes() {
    const auto lines = [](std::size_t bytes, std::size_t lineLength) {
        std::string text;
        const std::string line = std::string(lineLength - 1, 'w') + '\n';
        while (text.size() + line.size() <= bytes) {
            text += line;
        }
        return text;
    };
    return {
        {"1KiB", lines(1000, 80)},
        {"8KiB", lines(8000, 80)},
        {"64KiB", lines(65000, 80)},
        {"64KiB_one_line", std::string(65000, 'w')},
        {"2000_short_lines", lines(2000 * 6, 6)},
        {"worst_case", worstCaseText()},
    };
}

void load(benchmark::State& state, const std::string& text) {
    const StateHome home;
    tarven::PacketStore::save(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarven::PacketStore::load());
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(fs::file_size(home.pendingFile())));
}

// The floor of a load: open, read and close the same file, and a bare parse of it.
void readAndParse(benchmark::State& state, const std::string& text) {
    const StateHome home;
    tarven::PacketStore::save(text);
    const std::string path = home.pendingFile().string();
    std::string buffer(tarven::PacketStore::readLimit + simdjson::SIMDJSON_PADDING, '\0');
    simdjson::dom::parser parser;
    for (auto _ : state) {
        const std::size_t length = rawRead(path.c_str(), buffer);
        benchmark::DoNotOptimize(parser.parse(buffer.data(), length, false));
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(fs::file_size(home.pendingFile())));
}

// The first three loads (or floors) of a fresh small process, nothing warmed up before them:
// what this program does when started as `core_bench --first-loads load|floor STATE_HOME`.
int firstLoads(bool floor, const char* stateHome) {
    ::setenv("XDG_STATE_HOME", stateHome, 1);
    const std::string path =
        std::string(stateHome) + "/" + tarven::PacketStore::appGroup() + "/pending-share.json";
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        if (floor) {
            simdjson::dom::parser parser;  // a bare parser reading the file at its size
            benchmark::DoNotOptimize(parser.load(path));
        } else {
            benchmark::DoNotOptimize(tarven::PacketStore::load());
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.9f\n", seconds);
    return 0;
}

// Each iteration starts this program afresh for its first loads and takes the time it reports.
void firstInFreshProcess(benchmark::State& state, const std::string& text, bool floor) {
    const StateHome home;
    tarven::PacketStore::save(text);
    const std::string stateHome = home.pendingFile().parent_path().parent_path().string();
    const std::string command = "/proc/" + std::to_string(::getpid()) + "/exe --first-loads " +
                                (floor ? "floor " : "load ") + stateHome;
    for (auto _ : state) {
        FILE* child = ::popen(command.c_str(), "r");
        double seconds = 0;
        if (child == nullptr || std::fscanf(child, "%lf", &seconds) != 1) {
            std::abort();
        }
        ::pclose(child);
        state.SetIterationTime(seconds);
    }
}

// Texts of every shape the text rule meets, 64 KiB each.
std::vector<std::pair<std::string, std::string>> ruleShapes() {
    const auto fill = [](std::string_view unit, std::string_view last) {
        std::string text;
        while (text.size() + unit.size() + last.size() <= tarven::PacketPolicy::maxBytes) {
            text += unit;
        }
        return text + std::string(last);
    };
    return {
        {"ascii_letters", fill("a", "")},
        {"ascii_white_space_then_a_letter", fill(" ", "x")},
        {"no_break_spaces_then_a_letter", fill("\u00a0", "x")},
        {"ideographic_spaces_then_a_letter", fill("\u3000", "x")},
        {"line_separators_then_a_letter", fill("\u2028", "x")},
        {"multi_byte_text", fill("\u00e9t\u00e9 \u4e2d\u6587 ", "")},
        {"nul_at_the_end", fill("a", std::string_view("\0", 1))},
    };
}

void textRule(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(tarven::PacketPolicy::text(text));
        } catch (const tarven::PacketError&) {
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// The floor of the text rule: one memchr and one UTF-8 validation pass over the same bytes.
void memchrAndValidate(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::memchr(text.data(), '\0', text.size()));
        benchmark::DoNotOptimize(simdjson::validate_utf8(text.data(), text.size()));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_OfficialURLTable(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& d : tarven::PacketPolicy::destinations()) {
            benchmark::DoNotOptimize(tarven::PacketPolicy::officialURL(d.url));
        }
    }
}

void BM_BoostParseTable(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& d : tarven::PacketPolicy::destinations()) {
            benchmark::DoNotOptimize(
                boost::urls::url(boost::urls::parse_uri_reference(d.url).value()));
        }
    }
}

void codecBenchmark(benchmark::State& state, const std::string& text, bool encodeOnly) {
    const tarven::PendingPacket packet{tarven::Uuid::random(), text, 819231381.0398879};
    const std::string document = tarven::encode(packet);
    for (auto _ : state) {
        if (encodeOnly) {
            benchmark::DoNotOptimize(tarven::encode(packet));
        } else {
            benchmark::DoNotOptimize(tarven::decode(document));
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(document.size()));
}

void BM_EncodeTypical(benchmark::State& s) {
    codecBenchmark(s, typicalText(), true);
}
void BM_DecodeTypical(benchmark::State& s) {
    codecBenchmark(s, typicalText(), false);
}
void BM_EncodeWorstCase(benchmark::State& s) {
    codecBenchmark(s, worstCaseText(), true);
}
void BM_DecodeWorstCase(benchmark::State& s) {
    codecBenchmark(s, worstCaseText(), false);
}

}  // namespace

BENCHMARK(BM_OfficialURLTable);
BENCHMARK(BM_BoostParseTable);
BENCHMARK(BM_EncodeTypical);
BENCHMARK(BM_DecodeTypical);
BENCHMARK(BM_EncodeWorstCase);
BENCHMARK(BM_DecodeWorstCase);

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--first-loads") {
        return firstLoads(std::string_view(argv[2]) == "floor", argv[3]);
    }
    for (const auto& [shape, text] : loadShapes()) {
        benchmark::RegisterBenchmark(("load/" + shape).c_str(), load, text);
        benchmark::RegisterBenchmark(("load_floor/" + shape).c_str(), readAndParse, text);
    }
    for (const auto& [shape, text] : loadShapes()) {
        if (shape == "64KiB" || shape == "1KiB") {
            benchmark::RegisterBenchmark(("first_loads/" + shape).c_str(), firstInFreshProcess,
                                         text, false)
                ->UseManualTime()
                ->Iterations(40);
            benchmark::RegisterBenchmark(("first_loads_floor/" + shape).c_str(),
                                         firstInFreshProcess, text, true)
                ->UseManualTime()
                ->Iterations(40);
        }
    }
    for (const auto& [shape, text] : ruleShapes()) {
        benchmark::RegisterBenchmark(("text_rule/" + shape).c_str(), textRule, text);
        benchmark::RegisterBenchmark(("text_rule_floor/" + shape).c_str(), memchrAndValidate, text);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
