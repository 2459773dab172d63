// Emscripten 3.1.6 ships libc++ 13, which has C++17's searchers only under
// std::experimental. The web build includes this header before every source, so the
// portable core uses std::boyer_moore_horspool_searcher as it does with newer runtimes.
#pragma once

#include <functional>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <experimental/functional>

namespace std {
using experimental::boyer_moore_horspool_searcher;
} // namespace std
#endif
