// Small helpers shared by the test programs: UTF-8 literals to UTF-16, temporary folders, files.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "helpers/MyFunc.h"

namespace testutil {

// The lines a store's writer has produced so far (its output buffer), as text.
using Lines = std::vector<UnicodeString>;
template <typename TStore>
Lines LinesOf(const TStore& jg) {
    Lines out;
    for (int i = 0; i < jg.t_MemN; ++i) out.push_back(jg.t_Mem[i]);
    return out;
}

// UTF-8 source text to the core's UTF-16 text.
inline UnicodeString U(std::string_view utf8) { return Utf8ToStr(utf8); }
inline std::string U8(std::u16string_view s) { return StrToUtf8(s); }

// A fresh empty folder, removed again when the object goes.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("t846-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // The folder as the core's text, ending in a separator.
    UnicodeString Dir() const { return AddPathDelim(Str(path_)); }
    UnicodeString File(const std::string& name) const { return Str(path_ / name); }

    static UnicodeString Str(const std::filesystem::path& p) {
        auto s = p.u16string();
        return UnicodeString(s.begin(), s.end());
    }

private:
    std::filesystem::path path_;
};

inline void WriteBytes(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline std::filesystem::path Fixture(const std::string& name) {
    return std::filesystem::path(T846_FIXTURES) / name;
}

}  // namespace testutil
