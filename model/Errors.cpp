/*
 * Builds the register's exceptions: the general one keeps its message, and the input/output one
 * first turns its code into text through MessageFor, where an unlisted code such as 112 becomes
 * "I/O error 112".
 */
#include "Errors.h"

#include <utility>

Exception::Exception(std::string message) : FMessage(std::move(message)) {}

EInOutError::EInOutError(int errorCode) : Exception(MessageFor(errorCode)), FErrorCode(errorCode) {}

std::string EInOutError::MessageFor(int errorCode) {
    switch (errorCode) {
        case 2: return "File not found";
        case 3: return "Invalid filename";
        case 4: return "Too many open files";
        case 5: return "File access denied";
        case 106: return "Invalid numeric input";
        default: return "I/O error " + std::to_string(errorCode);
    }
}
