// The PC speaker: timer channel 2 and the gate/data bits of port 61h.
#include "pc/speaker.h"

#include "pc/machine.h"

namespace pc {

Speaker speaker;

namespace {

double frequency_of(uint16_t divisor) {
    return 1193182.0 / (divisor ? double(divisor) : 65536.0);
}

void end_tone(Speaker& s, uint64_t now) {
    const uint64_t length = now - s.started_ns_;
    if (length < Speaker::MIN_LOGGED_TONE_NS || s.log_count >= Speaker::LOG_SIZE) return;
    ToneLogEntry& e = s.log[s.log_count++];
    e.start_ns = s.started_ns_;
    e.divisor = s.divisor_;
    e.duration_ns = length;
}

// Report and log the change from what was heard before.
void heard_change(Speaker& s, bool was, uint16_t was_divisor) {
    const bool is = s.audible();
    if (was == is && (!is || was_divisor == s.divisor_)) return;
    const uint64_t now = front_end().now_ns();
    if (was) {
        const uint16_t d = s.divisor_;
        s.divisor_ = was_divisor;
        end_tone(s, now);
        s.divisor_ = d;
    }
    if (is) s.started_ns_ = now;
    front_end().speaker_changed(is, is ? frequency_of(s.divisor_) : 0.0);
}

} // namespace

void Speaker::reset() {
    port61_ = 0;
    divisor_ = 0;
    latch_ = 0;
    low_next_ = true;
    access_ = 3;
    counting_ = false;
    started_ns_ = 0;
    log_count = 0;
}

void Speaker::write_port61(uint8_t v) {
    const bool was = audible();
    port61_ = v;
    heard_change(*this, was, divisor_);
}

void Speaker::write_port43(uint8_t v) {
    // Only channel 2 is the speaker's; channel 0 keeps its tick rate.
    if ((v >> 6) != 2) return;
    const uint8_t access = (v >> 4) & 3;
    if (access == 0) return;  // counter latch command
    const bool was = audible();
    access_ = access;
    low_next_ = true;
    counting_ = false;  // waits for its new count
    heard_change(*this, was, divisor_);
}

void Speaker::write_port42(uint8_t v) {
    bool complete = false;
    switch (access_) {
    case 1:
        latch_ = v;
        complete = true;
        break;
    case 2:
        latch_ = static_cast<uint16_t>(v << 8);
        complete = true;
        break;
    default:
        if (low_next_) {
            latch_ = static_cast<uint16_t>((latch_ & 0xFF00) | v);
            low_next_ = false;
        } else {
            latch_ = static_cast<uint16_t>((v << 8) | (latch_ & 0x00FF));
            low_next_ = true;
            complete = true;
        }
        break;
    }
    if (!complete) return;
    const bool was = audible();
    const uint16_t was_divisor = divisor_;
    divisor_ = latch_;
    counting_ = true;
    heard_change(*this, was, was_divisor);
}

} // namespace pc
