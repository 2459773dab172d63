/*
 * Keeps counts of inputs done and not read, and draws them as one line on the terminal,
 * overwritten in place with a carriage return. update limits how often it redraws; clear blanks
 * the line so that a message can be written, and the next update draws it again.
 */
#include "tools/scan/Progress.h"

#include <ostream>

namespace quorvell::tools {

namespace {

// 4096 as "4,096".
std::string withThousands(std::size_t n) {
    std::string digits = std::to_string(n);
    // Commas go in from the right every three digits: for 4096 the loop starts at 1, giving
    // "4,096"; for 1234567 it inserts at 4 then 1, giving "1,234,567"; for 999 it starts at 0 and
    // inserts none.
    for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    }
    return digits;
}

} // namespace

ProgressLine::ProgressLine(std::ostream& terminal, bool enabled, std::size_t total)
    : terminal_(terminal), enabled_(enabled), total_(total) {}

std::string ProgressLine::text(std::size_t done, std::size_t total, std::size_t notRead) {
    return withThousands(done) + "/" + withThousands(total) + " maps, " + withThousands(notRead) +
           " not read";
}

void ProgressLine::count(bool read) {
    ++done_;
    if (!read) {
        ++notRead_;
    }
}

void ProgressLine::update() {
    if (!enabled_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // lastDrawn_ means nothing before the first draw, so drawnOnce_ lets the first update through
    // at once.
    if (drawnOnce_ && now - lastDrawn_ < std::chrono::milliseconds(100)) {
        return; // at most ten times a second, whatever cleared it meanwhile
    }
    const std::string line = text(done_, total_, notRead_);
    // Spaces over what a longer line left behind.
    const std::size_t pad = drawnWidth_ > line.size() ? drawnWidth_ - line.size() : 0;
    terminal_ << '\r' << line << std::string(pad, ' ') << std::flush;
    drawnWidth_ = line.size();
    lastDrawn_ = now;
    drawnOnce_ = true;
}

void ProgressLine::clear() {
    // With nothing drawn there is nothing to blank, so a second clear in a row writes nothing.
    if (!enabled_ || drawnWidth_ == 0) {
        return;
    }
    // Blanks the old width and returns the cursor to the start, so the next text begins at the
    // first column.
    terminal_ << '\r' << std::string(drawnWidth_, ' ') << '\r' << std::flush;
    drawnWidth_ = 0;
}

} // namespace quorvell::tools
