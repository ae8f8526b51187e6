/*
 * Cuts a run of items into consecutive slices and runs them on short-lived threads. SliceCount
 * picks a number, which the caller passes on to ForEachSlice. Exceptions are parked until every
 * thread is joined, and only then does one go on to the caller.
 */
#include "Slices.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kMostSlices = 8;

// The remainder goes one item each to the first slices: 10 items in 4 slices begin at 0, 3, 6 and
// 8, and slice 4 gives the end, 10.
std::size_t SliceBegin(std::size_t items, std::size_t slices, std::size_t slice) {
    return items / slices * slice + std::min(slice, items % slices);
}

}  // namespace

std::size_t SliceCount(std::size_t items, std::size_t leastPerSlice) {
    // hardware_concurrency may return 0 when the number is unknown.
    const std::size_t processors = std::max(1U, std::thread::hardware_concurrency());
    const std::size_t bySize = items / std::max<std::size_t>(1, leastPerSlice);
    return std::clamp<std::size_t>(std::min(bySize, processors), 1, kMostSlices);
}

void ForEachSlice(std::size_t items, std::size_t slices,
                  const std::function<void(std::size_t slice, std::size_t begin, std::size_t end)>& work,
                  const std::function<void()>& alongside) {
    slices = std::max<std::size_t>(1, slices);
    // One place per slice, so threads store their errors without a lock.
    std::vector<std::exception_ptr> errors(slices);
    auto run = [&](std::size_t slice) {
        // An exception that left a thread's function would terminate the program.
        try {
            work(slice, SliceBegin(items, slices, slice), SliceBegin(items, slices, slice + 1));
        } catch (...) {
            errors[slice] = std::current_exception();
        }
    };
    const std::size_t firstThreaded = alongside ? 0 : 1;
    std::vector<std::thread> threads;
    std::vector<std::size_t> leftOver;  // slices no thread could be started for
    // Reserved ahead, so that neither list has to allocate while threads are running: unwinding
    // past a joinable thread would terminate the program.
    threads.reserve(slices);
    leftOver.reserve(slices);
    for (std::size_t slice = firstThreaded; slice < slices; ++slice) {
        try {
            threads.emplace_back(run, slice);
        } catch (const std::system_error&) {
            leftOver.push_back(slice);
        }
    }
    std::exception_ptr alongsideError;
    if (alongside) {
        try {
            alongside();
        } catch (...) {
            alongsideError = std::current_exception();
        }
    } else {
        run(0);
    }
    for (const std::size_t slice : leftOver) run(slice);
    // The threads use this call's locals by reference, so nothing may be rethrown before the
    // joins.
    for (std::thread& thread : threads) thread.join();
    if (alongsideError) std::rethrow_exception(alongsideError);
    for (const std::exception_ptr& error : errors) {
        if (error) std::rethrow_exception(error);
    }
}
