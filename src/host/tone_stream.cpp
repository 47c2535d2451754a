// The speaker's changes as a square wave, one buffer behind the clock.
#include "host/tone_stream.h"

namespace host {

namespace {

constexpr uint64_t NS_PER_S = 1000000000;

} // namespace

void ToneStream::start(int rate) {
    rate_ = rate > 0 ? rate : 44100;
    first_ = 0;
    waiting_ = 0;
    started_ = false;
    on_ = false;
    frequency_hz_ = 0;
    phase_ = 0;
    origin_ns_ = 0;
    index_ = 0;
    last_sounding_ = false;
}

void ToneStream::change(uint64_t at_ns, bool on, double frequency_hz) {
    if (waiting_ == CAPACITY) {
        waiting_changes_[(first_ + waiting_ - 1) % CAPACITY] = Change{at_ns, on, frequency_hz};
        return;
    }
    waiting_changes_[(first_ + waiting_) % CAPACITY] = Change{at_ns, on, frequency_hz};
    ++waiting_;
}

void ToneStream::skip(uint64_t ns) {
    origin_ns_ += ns;
    for (int i = 0; i < waiting_; ++i) waiting_changes_[(first_ + i) % CAPACITY].at_ns += ns;
}

// The first sample at or after at_ns (at_ns not before origin_ns_).
int64_t ToneStream::position(uint64_t at_ns) const {
    const unsigned __int128 scaled = static_cast<unsigned __int128>(at_ns - origin_ns_) * static_cast<unsigned>(rate_);
    return static_cast<int64_t>((scaled + NS_PER_S - 1) / NS_PER_S);
}

void ToneStream::play(int16_t* out, int count) {
    if (count <= 0) return;
    const bool sounding = on_ && frequency_hz_ > 0 && frequency_hz_ < rate_ / 2.0;
    if (!sounding) {
        for (int i = 0; i < count; ++i) out[i] = 0;
        last_sounding_ = false;
        return;
    }
    if (!last_sounding_) ++tones_;
    last_sounding_ = true;
    const double step = frequency_hz_ / rate_;
    for (int i = 0; i < count; ++i) {
        out[i] = phase_ < 0.5 ? AMPLITUDE : static_cast<int16_t>(-AMPLITUDE);
        phase_ += step;
        if (phase_ >= 1.0) phase_ -= 1.0;
    }
    tone_samples_ += static_cast<uint64_t>(count);
}

void ToneStream::render(int16_t* out, int count, uint64_t now_ns) {
    const uint64_t length_ns = static_cast<uint64_t>(count) * NS_PER_S / static_cast<unsigned>(rate_);
    const uint64_t buffer_before = now_ns > length_ns ? now_ns - length_ns : 0;
    // The first buffer, and every buffer while silent with nothing to
    // come, is the one before the call.
    if (!started_ || drained()) {
        started_ = true;
        origin_ns_ = buffer_before;
        index_ = 0;
    }
    for (int i = 0; i < count;) {
        // The changes due at this sample; one whose place was played
        // already is due now, and the stream's time goes on from it.
        while (waiting_) {
            const Change& c = waiting_changes_[first_];
            if (c.at_ns < origin_ns_ || position(c.at_ns) < index_) {
                origin_ns_ = c.at_ns;
                index_ = 0;
            }
            if (position(c.at_ns) > index_) break;
            on_ = c.on;
            frequency_hz_ = c.frequency_hz;
            first_ = (first_ + 1) % CAPACITY;
            --waiting_;
        }
        int run = count - i;
        if (waiting_) {
            const int64_t until = position(waiting_changes_[first_].at_ns) - index_;
            if (until < run) run = static_cast<int>(until);
        }
        play(out + i, run);
        i += run;
        index_ += run;
    }
}

} // namespace host
