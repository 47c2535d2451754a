// print-decoder: renders a print file (the bytes the program sent to its
// printer, e.g. from --printer FILE) as a 1-bit PNG of the printed page:
// each needle strike as the round dot it leaves on paper, on a square grid
// of 360 dpi unless told another, or with --exact as the one cell of the
// printer's grid that the stream addresses.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "print_decoder/print_decoder.h"

namespace {

constexpr int EXIT_REFUSED = 1; // the stream or the output file
constexpr int EXIT_USAGE = 2;

void usage(std::FILE* to) {
    std::fputs("usage: print-decoder [--lf180] [--exact] [--page N] [--dpi D] PRINT-FILE OUTPUT.png\n"
               "  --lf180   the 9-pin printer feeds the paper in 1/180 inch (default 1/216)\n"
               "  --exact   draw each needle strike as one cell of the printer's grid (default:\n"
               "            as the round dot the needle leaves on paper)\n"
               "  --page N  write page N of the file (default 1; a file may hold several prints)\n"
               "  --dpi D   draw the page on a square grid of D dots an inch (default: 360 for\n"
               "            round dots; with --exact the printer's own grid, 120 x 216,\n"
               "            120 x 360 or 180 dpi; a page-printer page at its 300 dpi)\n",
               to);
}

bool parse_int(const char* text, int low, int high, int* value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != 0 || v < low || v > high) return false;
    *value = int(v);
    return true;
}

bool read_file(const char* path, std::vector<uint8_t>* bytes) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    print_decoder::DecodeOptions options;
    int page_number = 1;
    int dpi = 0; // 0: none asked for
    print_decoder::DotForm dots = print_decoder::DotForm::Round;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (arg == "--lf180") {
            options.feed_9pin = print_decoder::FeedUnit9Pin::Inch180;
        } else if (arg == "--exact") {
            dots = print_decoder::DotForm::Exact;
        } else if (arg == "--page" || arg == "--dpi") {
            int* target = arg == "--page" ? &page_number : &dpi;
            const int high = arg == "--page" ? 1000000 : print_decoder::MAX_RESAMPLE_DPI;
            if (i + 1 >= argc || !parse_int(argv[i + 1], 1, high, target)) {
                std::fprintf(stderr, "print-decoder: %s needs a number from 1 to %d\n", arg.c_str(), high);
                return EXIT_USAGE;
            }
            ++i;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "print-decoder: unknown option %s\n", arg.c_str());
            usage(stderr);
            return EXIT_USAGE;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.size() != 2) {
        usage(stderr);
        return EXIT_USAGE;
    }

    std::vector<uint8_t> bytes;
    if (!read_file(files[0], &bytes)) {
        std::fprintf(stderr, "print-decoder: cannot read %s: %s\n", files[0], std::strerror(errno));
        return EXIT_REFUSED;
    }
    std::vector<print_decoder::PrintPage> pages;
    print_decoder::DecodeError error;
    if (!print_decoder::decode_print_stream(bytes.data(), bytes.size(), options, &pages, &error)) {
        std::fprintf(stderr, "print-decoder: %s: %s\n", files[0], error.message.c_str());
        return EXIT_REFUSED;
    }
    if (size_t(page_number) > pages.size()) {
        std::fprintf(stderr, "print-decoder: %s holds %zu page%s, not %d\n", files[0], pages.size(),
                     pages.size() == 1 ? "" : "s", page_number);
        return EXIT_REFUSED;
    }
    print_decoder::PrintPage page = std::move(pages[size_t(page_number) - 1]);
    const int grid = dpi != 0 ? dpi : print_decoder::default_grid(page.kind, dots);
    std::string write_error;
    bool drawn = true;
    if (dots == print_decoder::DotForm::Round) {
        drawn = print_decoder::draw_round_dots(print_decoder::PrintPage(page), grid, &page, &write_error);
    } else if (grid != 0) {
        drawn = print_decoder::resample_page(print_decoder::PrintPage(page), grid, &page, &write_error);
    }
    if (!drawn) {
        std::fprintf(stderr, "print-decoder: %s%s\n", write_error.c_str(),
                     dpi == 0 ? " (a smaller --dpi, or --exact for the printer's grid, draws it)" : "");
        return EXIT_REFUSED;
    }
    if (!print_decoder::write_page_png(page, files[1], &write_error)) {
        std::fprintf(stderr, "print-decoder: %s\n", write_error.c_str());
        return EXIT_REFUSED;
    }
    std::printf("page %d of %zu: %s, %d x %d dots at %d x %d dpi%s\n", page_number, pages.size(),
                print_decoder::kind_name(page.kind), page.width, page.height, page.dpi_x, page.dpi_y,
                page.ejected ? "" : " (the stream ends without a form feed)");
    return 0;
}
