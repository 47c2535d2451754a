// The print-stream decoder on hand-built streams: needle geometry, paper
// feeds, print qualities, 24-pin columns and strikes, PCL raster rows,
// several prints in one file, and streams it refuses.
#include <gtest/gtest.h>

#include <string>

#include "printing/decoder_stream.h"

using print_decoder::DecodeOptions;
using print_decoder::FeedUnit9Pin;
using print_decoder::PrintKind;
using print_decoder::PrintPage;

namespace {

// The tests build a stream, decode it and compare the page's size, dots and strike counts, or the
// error, with values worked out from needle positions and paper feeds. By default a 9-pin feed
// unit is one row of 1/216 inch; with these options it is two rows of 1/360 inch. Later tests join
// prints into one stream, pin the offset and text of refusals, resample pages, and at the end
// decode damaged copies of good prints.
DecodeOptions lf180() {
    DecodeOptions o;
    o.feed_9pin = FeedUnit9Pin::Inch180;
    return o;
}

// --- 9-pin ---------------------------------------------------------------

struct NeedleCase {
    uint8_t column;
    std::set<int> rows_lf216; // needles 3 units of 1/216 inch apart
    std::set<int> rows_lf180; // 5 rows of 1/360 inch apart
};

// Bit 7 is the top needle, so needle n strikes 3n rows down at 216 rows an inch and 5n rows down
// at 360. 0x02 is needle 6: row 18 or row 30.
TEST(Decoder9Pin, ColumnByteStrikesItsNeedlesTopBitFirst) {
    const NeedleCase cases[] = {
        {0x80, {0}, {0}},
        {0x40, {3}, {5}},
        {0x01, {21}, {35}},
        {0x02, {18}, {30}},
        {0xFC, {0, 3, 6, 9, 12, 15}, {0, 5, 10, 15, 20, 25}},
        {0x81, {0, 21}, {0, 35}},
        {0x00, {}, {}},
    };
    for (const NeedleCase& c : cases) {
        const std::vector<uint8_t> stream = PrintStream().line_9pin({0x00, c.column}).data;
        const Decoded a = decode(stream);
        ASSERT_TRUE(a.ok) << a.error.message;
        ASSERT_EQ(a.pages.size(), 1u);
        const PrintPage& p = a.pages[0];
        EXPECT_EQ(p.kind, PrintKind::Dot9Pin);
        EXPECT_EQ(p.dpi_x, 120);
        EXPECT_EQ(p.dpi_y, 216);
        EXPECT_EQ(p.width, 2);
        // The eighth needle lies 7 x 3 = 21 rows below the first. The head's reach counts, not the
        // dots struck, so 0x00 gives 22 rows too.
        EXPECT_EQ(p.height, 22) << "the head's eight needles span 22 rows";
        EXPECT_EQ(rows_in_column(p, 1), c.rows_lf216) << int(c.column);
        EXPECT_TRUE(rows_in_column(p, 0).empty());

        const Decoded b = decode(stream, lf180());
        ASSERT_TRUE(b.ok) << b.error.message;
        EXPECT_EQ(b.pages[0].dpi_y, 360);
        EXPECT_EQ(rows_in_column(b.pages[0], 1), c.rows_lf180) << int(c.column);
    }
}

TEST(Decoder9Pin, HeadMovesAlongALineAndBackOnlyAtCarriageReturn) {
    // Two lines without CR continue side by side; ESC J alone feeds the
    // paper and leaves the head where it is; CR sends it back.
    const std::vector<uint8_t> stream = PrintStream()
                                            .line_9pin({0x80, 0x80})
                                            .line_9pin({0x40})
                                            .bytes({0x1B, 0x4A, 0x02})
                                            .line_9pin({0x80})
                                            .cr()
                                            .feed(5)
                                            .line_9pin({0x80})
                                            .data;
    const Decoded d = decode(stream);
    ASSERT_TRUE(d.ok) << d.error.message;
    // The second line's 0x40 is needle 1, three rows down in column 2. The bare feed of 2 puts
    // column 3 on row 2, and after the CR the feed of 5 brings column 0 to row 7.
    const std::set<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {2, 3}, {3, 2}, {0, 7}};
    EXPECT_EQ(dots_of(d.pages[0]), expected);
    EXPECT_EQ(d.pages[0].width, 4);

    const Decoded f = decode(stream, lf180());
    ASSERT_TRUE(f.ok) << f.error.message;
    // One feed unit is 1/180 inch, two of these rows: 2 units give row 4 and 7 units row 14.
    // Needle 1 sits 5 rows down.
    const std::set<std::pair<int, int>> expected180 = {{0, 0}, {1, 0}, {2, 5}, {3, 4}, {0, 14}};
    EXPECT_EQ(dots_of(f.pages[0]), expected180);
}

// The design row a 9-pin feed unit below the band's top shows: units are
// the needle codes with code 9 left out, and a code's row is code >> 1.
int band_row_of_unit(int unit) {
    // Unit 8 is code 8 in row 4, unit 9 is code 10 in row 5. Row 4 therefore has a single unit,
    // and so has row 9, since the band ends at unit 17, code 18.
    const int code = unit < 9 ? unit : unit + 1;
    return code >> 1;
}

struct QualityCase {
    const char* name;
    std::vector<uint8_t> pass_columns; // one column byte a pass
    std::set<int> units;               // struck feed units below the band's top
    std::vector<int> strikes_per_row;  // band rows 0 to 9
};

TEST(Decoder9Pin, QualitiesStrikeTheBandRowsOnceTwiceOrDraftGaps) {
    // A band whose every pixel prints, as each quality sends it: draft one
    // pass of all six needles; normal three passes with the odd codes left
    // blank; bold three passes of all six needles.
    const QualityCase cases[] = {
        {"draft", {0xFC}, {0, 3, 6, 9, 12, 15}, {1, 1, 0, 1, 0, 1, 1, 0, 1, 0}},
        {"normal", {0xB4, 0x48, 0xB4}, {0, 2, 4, 6, 8, 9, 11, 13, 15, 17}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"bold", {0xFC, 0xFC, 0xFC},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
         {2, 2, 2, 2, 1, 2, 2, 2, 2, 1}},
    };
    const int t = 18; // PRINTER_9PIN_LF216: a band takes 18 feed units
    for (const QualityCase& c : cases) {
        PrintStream s;
        s.reset();
        // Paper moved before the first line counts for the page too, so the first band's top is on
        // row 20.
        for (int i = 0; i < 20; ++i) s.feed(1);
        for (int band = 0; band < 2; ++band) {
            // Pass p lies p units lower, so needle n strikes unit 3n + p. In normal quality 0xB4
            // is needles 0, 2, 3 and 5: units 0, 6, 9 and 15 in the first pass, 2, 8, 11 and 17 in
            // the third. 0x48 is needles 1 and 4: units 4 and 13 in the second.
            for (size_t pass = 0; pass < c.pass_columns.size(); ++pass) {
                s.line_9pin({c.pass_columns[pass]});
                const bool last = pass + 1 == c.pass_columns.size();
                // A band's feeds must add up to t whatever the number of passes, 18 for one or 1 +
                // 1 + 16 for three, or the second band would start on the wrong row.
                s.feed(uint8_t(!last ? 1 : c.pass_columns.size() == 1 ? t : t - 2));
            }
        }
        s.form_feed().reset();
        const Decoded d = decode(s.data);
        ASSERT_TRUE(d.ok) << c.name << ": " << d.error.message;
        ASSERT_EQ(d.pages.size(), 1u) << c.name;
        EXPECT_TRUE(d.pages[0].ejected);
        std::set<int> expected;
        for (int u : c.units) {
            expected.insert(20 + u);
            expected.insert(20 + t + u);
        }
        EXPECT_EQ(rows_in_column(d.pages[0], 0), expected) << c.name;
        std::vector<int> per_row(10, 0);
        // This checks the table itself against the band's layout, not the decoded page: bold
        // strikes rows 4 and 9 once and the others twice.
        for (int u : c.units) ++per_row[size_t(band_row_of_unit(u))];
        EXPECT_EQ(per_row, c.strikes_per_row) << c.name;
    }
}

TEST(Decoder9Pin, FrameLineAndSidesFrameTheBand) {
    // Frame top line of w + 2 bytes 0x80, then a draft band with the sides
    // 0xFC around w columns.
    const int w = 4;
    PrintStream s;
    s.reset().line_9pin(std::vector<uint8_t>(w + 2, 0x80)).feed(1);
    // The feed of 1 puts the band's top on row 1, so the sides strike rows 1, 4, 7, 10, 13 and 16.
    // Of the columns between, only column 2 has a dot in the band.
    s.line_9pin({0xFC, 0x00, 0x80, 0x00, 0x00, 0xFC}).feed(18).form_feed().reset();
    const Decoded d = decode(s.data);
    ASSERT_TRUE(d.ok) << d.error.message;
    const PrintPage& p = d.pages[0];
    EXPECT_EQ(p.width, w + 2);
    for (int x = 0; x < w + 2; ++x) EXPECT_TRUE(p.dot(x, 0)) << x;
    EXPECT_EQ(rows_in_column(p, 0), (std::set<int>{0, 1, 4, 7, 10, 13, 16}));
    EXPECT_EQ(rows_in_column(p, w + 1), rows_in_column(p, 0));
    EXPECT_EQ(rows_in_column(p, 2), (std::set<int>{0, 1}));
    EXPECT_EQ(rows_in_column(p, 1), (std::set<int>{0}));
    // In the band the head reaches row 1 + 21 = 22, lower than the 19 units of paper fed, and so
    // sets the height.
    EXPECT_EQ(p.height, 1 + 22) << "the page reaches as far as the head's lowest needle went";
}

// --- 24-pin --------------------------------------------------------------

struct ColumnCase24 {
    uint8_t b0, b1, b2;
    std::set<int> rows;
};

// Byte k covers rows 8k to 8k + 7, its bit 7 uppermost. The 0x24 in b1 sets the third and sixth
// bits from the top: rows 8 + 2 = 10 and 8 + 5 = 13.
TEST(Decoder24Pin, ThreeBytesAColumnTopByteFirst) {
    const ColumnCase24 cases[] = {
        {0x80, 0x00, 0x00, {0}},
        {0x00, 0x00, 0x01, {23}},
        {0x01, 0x80, 0x00, {7, 8}},
        {0x00, 0x24, 0x00, {10, 13}},
        {0x00, 0x00, 0x80, {16}},
        {0xFF, 0xFF, 0xFF, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
    };
    for (const ColumnCase24& c : cases) {
        const Decoded d = decode(PrintStream().line_24pin({0, 0, 0, c.b0, c.b1, c.b2}).data);
        ASSERT_TRUE(d.ok) << d.error.message;
        const PrintPage& p = d.pages[0];
        EXPECT_EQ(p.kind, PrintKind::Dot24Pin);
        EXPECT_EQ(p.dpi_x, 180);
        EXPECT_EQ(p.dpi_y, 180);
        EXPECT_EQ(p.width, 2);
        EXPECT_EQ(p.height, 24);
        EXPECT_TRUE(rows_in_column(p, 0).empty());
        EXPECT_EQ(rows_in_column(p, 1), c.rows) << int(c.b0) << " " << int(c.b1) << " " << int(c.b2);
    }
}

TEST(Decoder24Pin, BandsOf24UnitsMeetWithoutGapOrOverlap) {
    // The 24-pin paper feed is in 1/180 inch whatever the 9-pin setting.
    for (const DecodeOptions& o : {DecodeOptions{}, lf180()}) {
        PrintStream s;
        s.reset();
        // These feeds arrive before any graphics show which kind of page this is. They must still
        // come out as one row each once a 24-pin line follows, also with the 9-pin unit set to
        // 1/180 inch.
        for (int i = 0; i < 20; ++i) s.feed(1);
        s.line_24pin({0xFF, 0xFF, 0xFF}).feed(24).line_24pin({0xFF, 0xFF, 0xFF}).feed(24).form_feed().reset();
        const Decoded d = decode(s.data, o);
        ASSERT_TRUE(d.ok) << d.error.message;
        const PrintPage& p = d.pages[0];
        std::set<int> expected;
        for (int y = 20; y < 68; ++y) expected.insert(y);
        EXPECT_EQ(rows_in_column(p, 0), expected);
        // The bands fill rows 20 to 43 and 44 to 67; an overlap would show as 2 strikes, a gap as
        // 0.
        for (int y = 20; y < 68; ++y) EXPECT_EQ(p.strikes_at(0, y), 1) << y;
        EXPECT_EQ(p.height, 68);
    }
}

TEST(Decoder24Pin, BoldStrikesAddUpOnTheSameDots) {
    // Four strikes of a band with CR between them, the picture moved
    // between strikes as the bold print does (here by a column and a row).
    PrintStream s;
    s.line_24pin({0x80, 0x00, 0x00, 0x00, 0x00, 0x00}).cr();
    s.line_24pin({0x80, 0x00, 0x00, 0x00, 0x00, 0x00}).cr();
    s.line_24pin({0x40, 0x00, 0x00, 0x80, 0x00, 0x00}).cr();
    s.line_24pin({0x80, 0x00, 0x00, 0x40, 0x00, 0x00});
    s.feed(24).form_feed();
    const Decoded d = decode(s.data);
    ASSERT_TRUE(d.ok) << d.error.message;
    const PrintPage& p = d.pages[0];
    EXPECT_EQ(p.width, 2) << "every strike starts again at the left margin";
    // Dot (0, 0) is struck by the first, second and fourth pass. The third strikes (0, 1) and (1,
    // 0), and the fourth also (1, 1).
    EXPECT_EQ(p.strikes_at(0, 0), 3);
    EXPECT_EQ(p.strikes_at(0, 1), 1);
    EXPECT_EQ(p.strikes_at(1, 0), 1);
    EXPECT_EQ(p.strikes_at(1, 1), 1);
    EXPECT_EQ(dots_of(p).size(), 4u);
}

// --- page printer --------------------------------------------------------

TEST(DecoderRaster, RowsGoDownOneDotEachMostSignificantBitLeftmost) {
    // print_width 100: 13 bytes a row, the last keeping its four leftmost
    // dots; print_height 30: 30 rows.
    PrintStream s;
    s.raster_start();
    std::vector<uint8_t> row(13, 0x00);
    row[0] = 0x80;
    row[12] = 0xF0;
    for (int y = 0; y < 30; ++y) {
        std::vector<uint8_t> r = row;
        if (y == 29) r[1] = 0x01; // dot 15 of the last row
        s.raster_row(r);
    }
    s.raster_end();
    const Decoded d = decode(s.data);
    ASSERT_TRUE(d.ok) << d.error.message;
    ASSERT_EQ(d.pages.size(), 1u);
    const PrintPage& p = d.pages[0];
    EXPECT_EQ(p.kind, PrintKind::PageRaster);
    EXPECT_EQ(p.dpi_x, 300);
    EXPECT_EQ(p.dpi_y, 300);
    // The width is whole bytes, 13 x 8 = 104 dots; the four padding dots stay blank.
    EXPECT_EQ(p.width, 104);
    EXPECT_EQ(p.height, 30);
    EXPECT_TRUE(p.ejected);
    for (int y = 0; y < 30; ++y) {
        EXPECT_TRUE(p.dot(0, y));
        EXPECT_FALSE(p.dot(1, y));
        for (int x = 96; x < 100; ++x) EXPECT_TRUE(p.dot(x, y)) << x;
        for (int x = 100; x < 104; ++x) EXPECT_FALSE(p.dot(x, y)) << x;
        EXPECT_EQ(p.dot(15, y), y == 29);
    }
    EXPECT_EQ(dots_of(p).size(), 30u * 5 + 1);
}

// A row without digits carries no data but still moves down one dot. Without that step the 0x01 of
// the third row would strike row 1 instead of row 2.
TEST(DecoderRaster, CountOfNoDigitsIsAnEmptyRow) {
    PrintStream s;
    s.raster_start().raster_row({0xFF}).raster_row({}).raster_row({0x01}).raster_end();
    const Decoded d = decode(s.data);
    ASSERT_TRUE(d.ok) << d.error.message;
    const PrintPage& p = d.pages[0];
    EXPECT_EQ(p.height, 3);
    EXPECT_EQ(rows_in_column(p, 0), (std::set<int>{0}));
    EXPECT_EQ(rows_in_column(p, 7), (std::set<int>{0, 2}));
}

TEST(DecoderRaster, StreamEndingWithoutEndStringKeepsItsRows) {
    // The print abandoned after a failed row: no ESC *rB, no form feed.
    PrintStream s;
    s.raster_start().raster_row({0x80}).raster_row({0x40});
    const Decoded d = decode(s.data);
    ASSERT_TRUE(d.ok) << d.error.message;
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_FALSE(d.pages[0].ejected);
    const std::set<std::pair<int, int>> expected = {{0, 0}, {1, 1}};
    EXPECT_EQ(dots_of(d.pages[0]), expected);
}

// --- whole files ---------------------------------------------------------

TEST(DecoderFile, PrintsAppendedToOneFileArePagesOfTheirOwnKind) {
    // Each form feed closes a page, and the paper position starts afresh: the single feed puts the
    // 9-pin dot on row 1, and the 20 feeds after the raster page put the 24-pin dot on row 20.
    PrintStream s;
    s.reset().feed(1).line_9pin({0x80}).feed(18).form_feed().reset();
    s.raster_start().raster_row({0x80}).raster_end();
    s.reset();
    for (int i = 0; i < 20; ++i) s.feed(1);
    s.line_24pin({0x80, 0, 0}).feed(24).form_feed().reset();
    const Decoded d = decode(s.data);
    ASSERT_TRUE(d.ok) << d.error.message;
    ASSERT_EQ(d.pages.size(), 3u) << "the resets after the form feeds make no pages";
    EXPECT_EQ(d.pages[0].kind, PrintKind::Dot9Pin);
    EXPECT_EQ(dots_of(d.pages[0]), (std::set<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(d.pages[1].kind, PrintKind::PageRaster);
    EXPECT_EQ(dots_of(d.pages[1]), (std::set<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(d.pages[2].kind, PrintKind::Dot24Pin);
    EXPECT_EQ(dots_of(d.pages[2]), (std::set<std::pair<int, int>>{{0, 20}}));
    for (const PrintPage& p : d.pages) EXPECT_TRUE(p.ejected);
}

// One faulty stream with the refusal it must give. The offset is where the refused sequence
// begins, not where the missing or wrong byte lies; a stream without a printed page is refused at
// its length.
struct RefusedCase {
    const char* name;
    std::vector<uint8_t> stream;
    size_t offset;
    const char* message_part;
};

// A string made from a literal ends at the literal's first zero byte, so cases that hold a zero
// are written as byte lists instead.
std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(DecoderFile, RefusesWhatThesePrintsNeverSend) {
    const std::vector<uint8_t> ok9 = PrintStream().reset().line_9pin({0x80}).data; // 7 bytes
    // The tail starts at offset 7 and finds a 9-pin page already open, which the cases that mix
    // kinds of graphics depend on.
    auto after9 = [&](std::initializer_list<uint8_t> tail) {
        std::vector<uint8_t> s = ok9;
        s.insert(s.end(), tail);
        return s;
    };
    // Lines without a CR continue side by side. Two of 0x3FFF = 16383 columns reach 32766 dots,
    // still within 32768, and the third goes beyond, so the refusal points to the third header, 2
    // x (4 + 16383) = 32774 bytes in.
    std::vector<uint8_t> wide;
    for (int i = 0; i < 3; ++i) {
        wide.insert(wide.end(), {0x1B, 0x4C, 0xFF, 0x3F});
        wide.insert(wide.end(), 0x3FFF, 0x00);
    }
    const RefusedCase cases[] = {
        {"empty stream", {}, 0, "no printed page"},
        {"only resets and feeds", PrintStream().reset().feed(20).form_feed().reset().data, 9, "no printed page"},
        {"stray letter", bytes_of("A"), 0, "'A' (0x41) outside any printer sequence"},
        {"stray byte after a line", after9({0x0A}), 7, "0x0A outside"},
        {"unknown escape", after9({0x1B, 0x4B, 0x01, 0x00, 0x80}), 7, "ESC 'K' (0x4B) is not a sequence"},
        {"other bit-image mode", {0x1B, 0x2A, 0x21, 0x01, 0x00, 0, 0, 0}, 0, "ESC * '!' (0x21)"},
        {"escape at the end", after9({0x1B}), 7, "ends inside an escape sequence"},
        {"feed without its count", after9({0x1B, 0x4A}), 7, "ends inside ESC J"},
        {"9-pin header cut", {0x1B, 0x4C, 0x05}, 0, "ends inside the ESC L header"},
        {"9-pin columns cut", {0x1B, 0x4C, 0x05, 0x00, 1, 2, 3}, 0, "announces 5 columns, the stream ends after 3"},
        {"24-pin columns cut", {0x1B, 0x2A, 0x27, 0x02, 0x00, 1, 2, 3, 4, 5}, 0,
         "announces 2 columns of 3 bytes, the stream ends after 5 bytes"},
        {"24-pin line on a 9-pin page", after9({0x1B, 0x2A, 0x27, 0x01, 0x00, 0, 0, 0}), 7,
         "24-pin graphics (ESC * 39) on a page of 9-pin graphics (ESC L)"},
        {"raster on a 9-pin page", after9({0x1B, 0x2A, 0x74, 0x33, 0x30, 0x30, 0x52}), 7,
         "page-printer raster graphics on a page of 9-pin"},
        {"raster after feeds", bytes_of("\x1b" "J\x05\r\x1b*t300R"), 4, "after dot-matrix paper feeds"},
        {"other resolution", bytes_of("\x1b*t150R\x1b*r0A"), 0, "raster resolution 150 dpi"},
        {"start without resolution", bytes_of("\x1b*r0A\x1b*b1W\x80"), 0, "without ESC *t300R"},
        {"start at the cursor", bytes_of("\x1b*t300R\x1b*r1A"), 7, "only ESC *r0A"},
        {"row outside raster graphics", bytes_of("\x1b*t300R\x1b*b1W\x80"), 7, "outside raster graphics"},
        {"row after the end", bytes_of("\x1b*t300R\x1b*r0A\x1b*rB\x1b*b1W\x80"), 16, "outside raster graphics"},
        {"end without start", bytes_of("\x1b*t300R\x1b*rB"), 7, "without ESC *r0A"},
        {"started twice", bytes_of("\x1b*t300R\x1b*r0A\x1b*rB\x1b*r0A"), 16, "started twice"},
        {"row count of five digits", bytes_of("\x1b*t300R\x1b*r0A\x1b*b10000W"), 12, "more than four digits"},
        {"row count wrong terminator", bytes_of("\x1b*t300R\x1b*r0A\x1b*b1V\x80"), 12, "ends in 'V' (0x56), not 'W'"},
        {"row cut", bytes_of("\x1b*t300R\x1b*r0A\x1b*b3W\x80"), 12, "a raster row of 3 bytes, the stream ends after 1"},
        {"form feed inside raster graphics", bytes_of("\x1b*t300R\x1b*r0A\x1b*b1W\x80\x0c"), 18, "form feed inside raster"},
        {"carriage return on a raster page", bytes_of("\x1b*t300R\x0d"), 7, "carriage return on a page-printer page"},
        {"a line too wide", wide, 2 * (4 + 0x3FFF), "wider than 32768 dots"},
    };
    for (const RefusedCase& c : cases) {
        const Decoded d = decode(c.stream);
        EXPECT_FALSE(d.ok) << c.name;
        EXPECT_EQ(d.error.offset, c.offset) << c.name << ": " << d.error.message;
        EXPECT_NE(d.error.message.find(c.message_part), std::string::npos) << c.name << ": " << d.error.message;
        EXPECT_EQ(d.error.message.rfind("byte " + std::to_string(c.offset) + ": ", 0), 0u) << d.error.message;
    }
}

TEST(DecoderFile, FeedsBeyondThePageLimitAreRefused) {
    PrintStream s;
    s.line_24pin({0x80, 0, 0});
    // The division rounds down, so one feed more always passes the limit: a limit of 1000 would
    // take 3 + 1 feeds, 1020 units. On a 24-pin page one unit is one row.
    for (int i = 0; i < print_decoder::MAX_PAGE_HEIGHT / 255 + 1; ++i) s.feed(255);
    const Decoded d = decode(s.data);
    EXPECT_FALSE(d.ok);
    EXPECT_NE(d.error.message.find("longer than"), std::string::npos) << d.error.message;
}

TEST(DecoderFile, PagesBeforeARefusedSequenceAreKept) {
    PrintStream s;
    s.line_9pin({0x80}).form_feed().bytes({0x07});
    const Decoded d = decode(s.data);
    EXPECT_FALSE(d.ok);
    // The line takes 5 bytes and the form feed 1. The page closed by that form feed stays in the
    // result although decoding fails.
    EXPECT_EQ(d.error.offset, 6u);
    EXPECT_EQ(d.pages.size(), 1u);
}

// --- resampling ----------------------------------------------------------

TEST(DecoderResample, SquareGridKeepsEveryDotInItsPlace) {
    // A 9-pin page (120 x 216 dpi) drawn at 360 dpi: a cell is 3 pixels
    // wide and 1 or 2 rows high; drawn at 60 dpi, cells merge but none is lost.
    const Decoded d = decode(PrintStream().line_9pin({0x80, 0x00, 0x00, 0x01}).data);
    ASSERT_TRUE(d.ok) << d.error.message;
    const PrintPage& p = d.pages[0]; // dots (0, 0) and (3, 21)
    PrintPage fine, coarse;
    std::string error;
    // A target pixel is struck if a struck cell covers any part of it. One row is 360/216 = 1.67
    // target rows: row 0 takes rows 0 and 1, and row 21, from 35 to 36.67, takes rows 35 and 36.
    ASSERT_TRUE(print_decoder::resample_page(p, 360, &fine, &error)) << error;
    EXPECT_EQ(fine.dpi_x, 360);
    EXPECT_EQ(fine.dpi_y, 360);
    EXPECT_EQ(fine.width, 12);
    EXPECT_EQ(fine.height, 37); // 22 rows of 1/216 inch = 36.67 rows of 1/360
    const std::set<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {2, 0}, {0, 1},   {1, 1},   {2, 1},
                                                    {9, 35}, {10, 35}, {11, 35}, {9, 36}, {10, 36}, {11, 36}};
    EXPECT_EQ(dots_of(fine), expected);

    // Two columns share each pixel, so column 3 falls on pixel 1. The height 22 x 60/216 = 6.1 is
    // rounded up to 7, which gives the end of the last cell a row.
    ASSERT_TRUE(print_decoder::resample_page(p, 60, &coarse, &error)) << error;
    EXPECT_EQ(coarse.width, 2);
    EXPECT_EQ(coarse.height, 7);
    // The last cell, 21/216 to 22/216 inch down, straddles rows 5 and 6.
    const std::set<std::pair<int, int>> expected_coarse = {{0, 0}, {1, 5}, {1, 6}};
    EXPECT_EQ(dots_of(coarse), expected_coarse);
}

TEST(DecoderResample, RefusesAGridTooLargeToHold) {
    // A 9-pin page of 1000 columns and 4000 rows of 1/216 inch: at 1200 dpi
    // it would be 10000 x 22223 pixels.
    PrintStream s;
    s.line_9pin(std::vector<uint8_t>(1000, 0x80));
    // The paper moves 16 x 250 = 4000 units, far more than the head's 22 rows, so here the feed
    // sets the page height.
    for (int i = 0; i < 16; ++i) s.feed(250);
    const Decoded d = decode(s.data);
    ASSERT_TRUE(d.ok) << d.error.message;
    ASSERT_EQ(d.pages[0].height, 4000);
    PrintPage out;
    std::string error;
    // 1000 x 1200/120 gives 10000 pixels across, and 4000 x 1200/216 = 22222.2, rounded up, gives
    // 22223 down.
    EXPECT_FALSE(print_decoder::resample_page(d.pages[0], 1200, &out, &error));
    EXPECT_NE(error.find("would be 10000 x 22223 pixels"), std::string::npos) << error;
    EXPECT_FALSE(print_decoder::resample_page(d.pages[0], 0, &out, &error));
    ASSERT_TRUE(print_decoder::resample_page(d.pages[0], 30, &out, &error)) << error;
    EXPECT_EQ(out.width, 250);
    EXPECT_EQ(out.height, 556);
    EXPECT_EQ(rows_in_column(out, 249), (std::set<int>{0}));
}

} // namespace

namespace {

// Damaged copies of good prints: every one decodes or is refused at an
// offset inside the stream, and never reads or writes outside it (the
// sanitized build checks).
TEST(DecoderFile, DamagedStreamsDecodeOrAreRefusedCleanly) {
    PrintStream nine, twentyfour, raster;
    nine.reset();
    for (int i = 0; i < 3; ++i) nine.feed(1);
    nine.line_9pin({0xFC, 0x80, 0x24, 0xFC}).feed(1).line_9pin({0xB4, 0x48}).feed(16).form_feed().reset();
    twentyfour.reset().line_24pin({0xFF, 0x00, 0x81, 0x80, 0x00, 0x00}).cr().line_24pin({0x01, 0x02, 0x03});
    twentyfour.feed(24).form_feed().reset();
    raster.raster_start().raster_row({0xAA, 0x55, 0xF0}).raster_row({}).raster_row({0x01}).raster_end();
    // A fixed seed makes the damaged copies the same in each run, so a failing trial can be
    // repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        // The product wraps at 32 bits, which unsigned arithmetic defines. The low bits of such a
        // generator repeat quickly, so the lowest 8 are dropped before a small remainder is taken.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (const std::vector<uint8_t>* good : {&nine.data, &twentyfour.data, &raster.data}) {
        ASSERT_TRUE(decode(*good).ok);
        for (int trial = 0; trial < 3000; ++trial) {
            std::vector<uint8_t> s = *good;
            const int changes = 1 + int(next() % 3);
            for (int c = 0; c < changes; ++c) {
                const size_t at = next() % s.size();
                switch (next() % 3) {
                case 0:
                    s[at] = uint8_t(next());
                    break;
                case 1:
                    s.erase(s.begin() + std::ptrdiff_t(at));
                    break;
                default:
                    s.resize(at);
                    break;
                }
                // Cutting at position 0 or erasing the last remaining byte empties the stream, and
                // a further change would take next() modulo zero.
                if (s.empty()) break;
            }
            const Decoded d = decode(s);
            if (!d.ok) {
                // The offset may equal the length, since a stream that ends without a printed page
                // is refused there.
                EXPECT_LE(d.error.offset, s.size());
                EXPECT_FALSE(d.error.message.empty());
            }
            // Pages are checked after a refusal too, because those finished before it are kept.
            // Each must hold one strike count for every cell.
            for (const PrintPage& p : d.pages) {
                EXPECT_EQ(p.strikes.size(), size_t(p.width) * size_t(p.height));
            }
        }
    }
}

} // namespace
