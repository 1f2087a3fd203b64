#pragma once

#include <exception>
#include <string>
#include <utility>

namespace hollisk {

// The one error a user is meant to read: a finished sentence, shown exactly as it stands.
class Failure : public std::exception {
  public:
    explicit Failure(std::string description) : description_(std::move(description)) {}

    const std::string& description() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

  private:
    std::string description_;
};

// A program run to completion ended with a status it was not allowed; the sentence names the
// program, the status and the tail of its output. The status is kept for the callers that know
// what one of their program's statuses means.
class ProgramFailed : public Failure {
  public:
    ProgramFailed(std::string description, int status)
        : Failure(std::move(description)), status_(status) {}

    int status() const noexcept { return status_; }

  private:
    int status_;
};

// A child process outlived its time limit. It has no text of its own: the command entry words it.
class TimedOut : public std::exception {
  public:
    const char* what() const noexcept override {
        return "The program took too long and was stopped.";
    }
};

} // namespace hollisk
