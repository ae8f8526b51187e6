// The register's own errors: one general class with a message, and the
// input/output error of the goods file that also carries an error code.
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

    // The fixed message of an error code, from the table in FileSys.cpp.
    static std::string MessageFor(int errorCode);

private:
    int FErrorCode;
};
