// The store is read on every layout pass of the review screen, so load, the text rule and the
// URL check are measured here, each beside the bare work it cannot avoid.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <boost/url/parse.hpp>

#include "packet_policy.h"
#include "packet_store.h"
#include "pending_packet.h"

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

void loadBenchmark(benchmark::State& state, const std::string& text) {
    const StateHome home;
    tarven::PacketStore::save(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarven::PacketStore::load());
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(fs::file_size(home.pendingFile())));
}

void readBenchmark(benchmark::State& state, const std::string& text, bool parse) {
    const StateHome home;
    tarven::PacketStore::save(text);
    const std::string path = home.pendingFile().string();
    std::string buffer(tarven::PacketStore::readLimit + simdjson::SIMDJSON_PADDING, '\0');
    simdjson::dom::parser parser;
    for (auto _ : state) {
        const std::size_t length = rawRead(path.c_str(), buffer);
        if (parse) {
            benchmark::DoNotOptimize(parser.parse(buffer.data(), length, false));
        }
        benchmark::DoNotOptimize(length);
    }
}

void BM_LoadTypical(benchmark::State& s) {
    loadBenchmark(s, typicalText());
}
void BM_RawReadTypical(benchmark::State& s) {
    readBenchmark(s, typicalText(), false);
}
void BM_LoadWorstCase(benchmark::State& s) {
    loadBenchmark(s, worstCaseText());
}
void BM_RawReadAndParseWorstCase(benchmark::State& s) {
    readBenchmark(s, worstCaseText(), true);
}

void BM_TextRule64KiB(benchmark::State& state) {
    const std::string text(tarven::PacketPolicy::maxBytes, 'a');
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarven::PacketPolicy::text(text));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_Memchr64KiB(benchmark::State& state) {
    const std::string text(tarven::PacketPolicy::maxBytes, 'a');
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::memchr(text.data(), '\0', text.size()));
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

BENCHMARK(BM_LoadTypical);
BENCHMARK(BM_RawReadTypical);
BENCHMARK(BM_LoadWorstCase);
BENCHMARK(BM_RawReadAndParseWorstCase);
BENCHMARK(BM_TextRule64KiB);
BENCHMARK(BM_Memchr64KiB);
BENCHMARK(BM_OfficialURLTable);
BENCHMARK(BM_BoostParseTable);
BENCHMARK(BM_EncodeTypical);
BENCHMARK(BM_DecodeTypical);
BENCHMARK(BM_EncodeWorstCase);
BENCHMARK(BM_DecodeWorstCase);

BENCHMARK_MAIN();
