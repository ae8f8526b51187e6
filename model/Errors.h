// The register's own errors, and the table of error codes with their messages (Errors.cpp).
#pragma once

#include <exception>
#include <string>
#include <utility>

// The message is a byte string in code page 1251, as the user is to see it.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}

    const std::string& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

// An input/output failure of the text file, with its error code.
class EInOutError : public Exception {
public:
    explicit EInOutError(int errorCode) : Exception(MessageFor(errorCode)), FErrorCode(errorCode) {}

    int ErrorCode() const noexcept { return FErrorCode; }

    static std::string MessageFor(int errorCode);

private:
    int FErrorCode;
};

// The codes that the text file records besides those of the system.
inline constexpr int kCodeFileNotOpen = 103;
inline constexpr int kCodeNotOpenForInput = 104;
inline constexpr int kCodeNotOpenForOutput = 105;
inline constexpr int kCodeInvalidNumber = 106;
inline constexpr int kCodeBeingRewritten = 107;

// Errors of our own beside errno's: every copy's name is taken; a reader that may not write finds a rewrite in place.
inline constexpr int kErrorTooManyCopies = 1 << 16;
inline constexpr int kErrorBeingRewritten = 1 << 17;

// A missing file means one thing to a reader and another to a writer.
enum class TOpening { ForReading, ForWriting };

// The error code of a failed call's errno.
int ErrorCodeOf(int error, TOpening opening) noexcept;
