#pragma once
// A check for code that runs in a death test's child or a forked process, where a failed
// GoogleTest assertion would not reach the parent: it names the line and ends the child with 3.
#include <cstdio>
#include <cstdlib>

#define CHILD_CHECK(cond)                                                           \
    do {                                                                            \
        if (!(cond)) {                                                              \
            std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #cond); \
            std::_Exit(3);                                                          \
        }                                                                           \
    } while (0)
