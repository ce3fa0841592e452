#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/packet_store.h"

namespace tarven::test {

// A private state home per test, so the store's container lives in a fresh directory.
class StoreFixture : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarven-test-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        home_ = pattern;
        ::setenv("XDG_STATE_HOME", home_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(home_); }

    [[nodiscard]] std::filesystem::path container() const {
        return home_ / PacketStore::appGroup();
    }
    [[nodiscard]] std::filesystem::path pendingFile() const {
        return container() / "pending-share.json";
    }
    void makeContainer() const { std::filesystem::create_directories(container()); }

    void writePending(const std::string& bytes) const {
        makeContainer();
        std::ofstream(pendingFile(), std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string readAll(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The names in the container, to catch leftover temporaries.
    [[nodiscard]] std::set<std::string> containerEntries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(container())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    static int openDescriptors() {
        return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                              std::filesystem::directory_iterator{}));
    }

    std::filesystem::path home_;
};

}  // namespace tarven::test
