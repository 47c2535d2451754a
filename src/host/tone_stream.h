// The speaker's changes on their way to a sound device, as a square wave.
//
// The front end hands each change of what the speaker sounds (on or off,
// its frequency) to change() with the time it happened; the device's
// callback asks render() for each buffer with the time it asks.  A buffer
// plays what the speaker did during the buffer's length before it was
// asked for, so that every change of that stretch is already known: each
// tone keeps its length and each pause between two tones its own, to the
// sample, and a tone is heard one buffer after it started (the device's own
// latency aside).
//  - A change that comes after its place was played (the device asked
//    early, asks faster than the clock runs, or took longer than a buffer
//    to open) is played at once, and what follows keeps its distances from
//    it: the tone or the pause before it lasts longer, none is cut short
//    and no pause vanishes.
//  - While the speaker is silent with nothing to come, each buffer is again
//    the one before its call (after a stall of the device, too): a pause
//    may grow there, or shrink to no less than a buffer, and the next tone
//    is heard one buffer after it starts.
// Fixed capacity: when CAPACITY changes wait, a new one takes the place of
// the last (the speaker's last state is always played).
// The stream has no lock of its own: render() is called from the device's
// callback and everything else with the device locked (or closed).
#pragma once
#include <cstdint>

namespace host {

class ToneStream {
  public:
    static constexpr int CAPACITY = 256;
    static constexpr int16_t AMPLITUDE = 2500;

    // A device opened at `rate` samples a second: silent, nothing waiting,
    // its first buffer still to come.  The counts below are kept.
    void start(int rate);
    // The speaker changed at at_ns (the clock render() is given).
    void change(uint64_t at_ns, bool on, double frequency_hz);
    // Fills count samples (16-bit, mono) asked for at now_ns.
    void render(int16_t* out, int count, uint64_t now_ns);
    // The clock's next ns are not the stream's (the device was stopped
    // while the program stood still): what waits moves on by them.
    void skip(uint64_t ns);

    // Silent, and every change was played.
    bool drained() const { return !on_ && waiting_ == 0; }
    int rate() const { return rate_; }
    // What was played since the stream was made: samples of tone, and
    // tones (each start of a tone after silence).
    uint64_t tone_samples() const { return tone_samples_; }
    uint64_t tones() const { return tones_; }

  private:
    struct Change {
        uint64_t at_ns;
        bool on;
        double frequency_hz;
    };
    int64_t position(uint64_t at_ns) const;
    void play(int16_t* out, int count);

    Change waiting_changes_[CAPACITY] = {};
    int first_ = 0;
    int waiting_ = 0;
    int rate_ = 44100;
    bool started_ = false;
    bool on_ = false;
    double frequency_hz_ = 0;
    double phase_ = 0;
    // Sample index_ of the stream (counted from origin_ns_) is the next to
    // be played; sample k is the speaker at origin_ns_ + k / rate_.
    uint64_t origin_ns_ = 0;
    int64_t index_ = 0;
    bool last_sounding_ = false;
    uint64_t tone_samples_ = 0;
    uint64_t tones_ = 0;
};

} // namespace host
