// The progress line a long run shows on a terminal: "312/4,096 maps, 2 not read",
// redrawn at most ten times a second and cleared at the end.
#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <string>

namespace quorvell::tools {

class ProgressLine {
  public:
    // Draws nothing at all when `enabled` is false.
    ProgressLine(std::ostream& terminal, bool enabled, std::size_t total);

    // Counts one input done; `read` is false for one that was not read as a map.
    void count(bool read);
    // Redraws the line if a tenth of a second has passed since the last time.
    void update();
    // Takes the line away, so that other text can be written; the next update draws it
    // again.
    void clear();

    // "312/4,096 maps, 2 not read".
    static std::string text(std::size_t done, std::size_t total, std::size_t notRead);

  private:
    std::ostream& terminal_;
    bool enabled_;
    std::size_t total_;
    std::size_t done_ = 0;
    std::size_t notRead_ = 0;
    std::size_t drawnWidth_ = 0; // what is on the terminal now; 0 when nothing
    bool drawnOnce_ = false;
    std::chrono::steady_clock::time_point lastDrawn_{};
};

} // namespace quorvell::tools
