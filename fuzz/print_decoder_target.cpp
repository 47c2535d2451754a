// The print-stream decoder's fuzz target: any bytes decode or are refused,
// every page it returns is whole, and its round dots are drawn on a page of
// the same size.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "print_decoder/print_decoder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (print_decoder::FeedUnit9Pin unit : {print_decoder::FeedUnit9Pin::Inch216, print_decoder::FeedUnit9Pin::Inch180}) {
        print_decoder::DecodeOptions options;
        options.feed_9pin = unit;
        std::vector<print_decoder::PrintPage> pages;
        print_decoder::DecodeError error;
        const bool ok = print_decoder::decode_print_stream(data, size, options, &pages, &error);
        if (!ok && (error.offset > size || error.message.empty())) std::abort();
        for (const print_decoder::PrintPage& p : pages) {
            if (p.strikes.size() != size_t(p.width) * size_t(p.height)) std::abort();
            if (p.width > print_decoder::MAX_PAGE_WIDTH || p.height > print_decoder::MAX_PAGE_HEIGHT) std::abort();
            // Small pages only: a large one costs time, not coverage.
            if (p.strikes.size() > (size_t(1) << 22)) continue;
            print_decoder::PrintPage round;
            std::string draw_error;
            if (!print_decoder::draw_round_dots(p, 0, &round, &draw_error)) std::abort();
            if (round.width != p.width || round.height != p.height || round.strikes.size() != p.strikes.size()) {
                std::abort();
            }
        }
    }
    return 0;
}
