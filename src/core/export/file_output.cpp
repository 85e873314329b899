// Whole-file output and the extension rule shared by the exporters.
#include "core/export/file_output.hpp"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/common/platform.hpp"

namespace corvalith::exporting {

namespace {

Failure io_failure(std::error_code error, const std::string& path) {
    return operating_failure(error.message() + ": '" + path + "'");
}

}  // namespace

Status write_file(const std::string& path, std::string_view bytes, Parents parents) {
    if (parents == Parents::Create) {
        const std::filesystem::path parent = platform::path_from_utf8(path).parent_path();
        std::error_code error;
        if (!parent.empty()) std::filesystem::create_directories(parent, error);
        if (error) return io_failure(error, platform::path_to_utf8(parent));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return io_failure(std::error_code(errno, std::generic_category()), path);
    const std::size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
    const int write_errno = written == bytes.size() ? 0 : errno;
    const bool closed = std::fclose(file) == 0;
    if (write_errno != 0 || !closed) {
        const int code = write_errno != 0 ? write_errno : errno;
        return io_failure(std::error_code(code != 0 ? code : EIO, std::generic_category()), path);
    }
    return Done{};
}

std::string replace_extension(std::string_view path, std::string_view extension) {
    const auto slash = platform::last_separator(path);
    const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
    const auto dot = path.find_last_of('.');
    std::string result;
    if (dot != std::string_view::npos && dot > name_start) {
        result.assign(path.substr(0, dot + 1));
    } else {
        result.assign(path);
        result += '.';
    }
    result += extension;
    return result;
}

}  // namespace corvalith::exporting
