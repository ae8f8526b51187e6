// Standard input, output and error kept open, so that no file a program
// opens later gets descriptor 0, 1 or 2 and, with it, what is written to
// standard output or error.
#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Called
// first thing in main. False when one stays closed.
bool OpenClosedStandardDescriptors() noexcept;
