// stb_image compiled into the image fuzz target with the fuzzer's instrumentation, so that
// the fuzzer sees the branches inside the decoders. Its definitions take the place of those
// in Debian's libstb for this program only; the client itself links libstb.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
