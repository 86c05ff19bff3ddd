/* volk's loader code, compiled once into this library. */
#include <volk.c>
