/*
 * Gives each store test an empty folder and a path for its database, and lets it read or replace
 * the file's raw bytes behind the store's back. SetUp only chooses the path; opening the store is
 * left to the test.
 */
#pragma once
// A fresh temporary folder for one store test, and the file helpers the
// store's tests share.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/persist/PreferenceStore.h"

namespace store_test {

namespace fs = std::filesystem;
using engine::PreferenceStore;

inline std::string ReadBytes(const fs::path& file)
{
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Files next to the store whose name starts with "prefs.db.corrupt-".
inline std::vector<fs::path> MovedAside(const fs::path& folder)
{
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        // "prefs.db.corrupt-1" is listed, but "prefs.db.corrupt-1-wal" and
        // "prefs.db.corrupt-1-shm" are not, so one moved store counts once.
        if (name.rfind("prefs.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            out.push_back(e.path());
    }
    // Directory iteration has no fixed order.
    std::sort(out.begin(), out.end());
    return out;
}

class PreferenceStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
        char pattern[] = "/tmp/prefs-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        file = folder / "prefs.db";
    }
    void TearDown() override
    {
        // Closed first, so the folder is not removed under an open database.
        store.Close();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    fs::path folder;
    fs::path file;
    PreferenceStore store;
    engine::MemoryLogSink log;
};

} // namespace store_test

using store_test::MovedAside;
using store_test::PreferenceStoreTest;
using store_test::ReadBytes;
using store_test::WriteBytes;
