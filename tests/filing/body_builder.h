// Symbol definition bodies made byte by byte, as the library and design
// files hold them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void put_word(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void set_word(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// A definition body in the order the format lays it out: tracks, texts,
// pins; the header is made by build().
class BodyBuilder {
public:
    struct Point {
        int16_t x, y;
        uint8_t half_width;
    };
    BodyBuilder& track(std::vector<Point> points, uint8_t layer_flag = 0) {
        parts_.push_back(uint8_t(points.size() - 1));
        parts_.push_back(layer_flag);
        for (const Point& p : points) {
            put_word(parts_, uint16_t(p.x));
            put_word(parts_, uint16_t(p.y));
            parts_.push_back(p.half_width);
        }
        ++tracks_;
        return *this;
    }
    BodyBuilder& text(int16_t x, int16_t y, uint8_t attribute, const std::string& chars,
                      uint8_t layer_flag = 0) {
        parts_.push_back(uint8_t(chars.size()));
        put_word(parts_, uint16_t(x));
        put_word(parts_, uint16_t(y));
        parts_.push_back(attribute);
        parts_.push_back(layer_flag);
        parts_.insert(parts_.end(), chars.begin(), chars.end());
        ++texts_;
        return *this;
    }
    BodyBuilder& pin(int16_t x, int16_t y, uint8_t flags = 0, uint8_t outside = 20, uint8_t hole = 8) {
        put_word(pins_, uint16_t(x));
        put_word(pins_, uint16_t(y));
        pins_.push_back(flags);
        pins_.push_back(outside);
        pins_.push_back(hole);
        ++pads_;
        return *this;
    }
    Bytes build() const {
        Bytes b;
        put_word(b, tracks_);
        put_word(b, texts_);
        put_word(b, pads_);
        put_word(b, uint16_t(8 + parts_.size()));
        b.insert(b.end(), parts_.begin(), parts_.end());
        b.insert(b.end(), pins_.begin(), pins_.end());
        return b;
    }

private:
    Bytes parts_, pins_;
    uint16_t tracks_ = 0, texts_ = 0, pads_ = 0;
};

// The simplest sound body: one track of one segment and one pin.
inline Bytes small_body(int16_t size = 40) {
    return BodyBuilder().track({{0, 0, 2}, {size, 0, 2}}).pin(0, 0).build();
}

