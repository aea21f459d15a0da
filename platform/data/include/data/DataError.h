#pragma once
// Broken content: thrown at the load boundary and reported as file + JSON pointer + reason.

#include <stdexcept>
#include <string>

namespace sky {

class DataError : public std::runtime_error {
public:
    DataError(std::string file, std::string pointer, std::string reason)
        : std::runtime_error(Compose(file, pointer, reason)),
          file_(std::move(file)),
          pointer_(std::move(pointer)),
          reason_(std::move(reason)) {}
    /// A reason only; the reader adds the file and the position.
    explicit DataError(std::string reason) : DataError("", "", std::move(reason)) {}

    const std::string& File() const { return file_; }
    const std::string& Pointer() const { return pointer_; }
    const std::string& Reason() const { return reason_; }

private:
    static std::string Compose(const std::string& file, const std::string& pointer,
                               const std::string& reason) {
        std::string s = file.empty() ? std::string("<data>") : file;
        s += ":";
        s += pointer.empty() ? std::string("/") : pointer;
        s += ": ";
        s += reason;
        return s;
    }
    std::string file_, pointer_, reason_;
};

}  // namespace sky
