// Design files: the bytes the writer produces, reading them back, damaged
// files, Merge, and saving on full and write-protected disks.
#include <cstdio>

#include "editors/item_defaults.h"
#include "filing/filing_fixture.h"

namespace {

// Words are stored low byte first: 0x1234 becomes 0x34, 0x12.
std::vector<uint8_t> le16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }

void append(std::vector<uint8_t>& v, const std::vector<uint8_t>& more) { v.insert(v.end(), more.begin(), more.end()); }

// A hand-made file: header counts, then the sections as given.
struct FileBuilder {
    // Open to the tests, so that a file can be taken at any stage, for instance as a bare header
    // without the sections it promises.
    std::vector<uint8_t> bytes;
    // The header is 16 bytes: four of signature, then six words for tracks, pads, texts, symbols,
    // definitions and the reserved word.
    explicit FileBuilder(uint16_t t, uint16_t p, uint16_t x, uint16_t s, uint16_t d, uint16_t reserved = 0) {
        bytes.assign(DESIGN_FILE_SIGNATURE, DESIGN_FILE_SIGNATURE + 4);
        for (uint16_t w : {t, p, x, s, d, reserved}) append(bytes, le16(w));
    }
    // Nothing is checked against the header counts. The caller keeps them in step or breaks them
    // on purpose.
    FileBuilder& raw(const std::vector<uint8_t>& b) {
        append(bytes, b);
        return *this;
    }
    // An entry is a name of 12 bytes padded with spaces, the body length as a word, then the body,
    // so 14 bytes come before each body. The name has no end mark and must not be longer than 12
    // characters.
    FileBuilder& definition(const char* name, const std::vector<uint8_t>& body) {
        uint8_t n[12];
        std::memset(n, ' ', 12);
        std::memcpy(n, name, std::strlen(name));
        bytes.insert(bytes.end(), n, n + 12);
        append(bytes, le16(uint16_t(body.size())));
        append(bytes, body);
        return *this;
    }
    // The file ends with 40 bytes of drawing defaults. The usual 9 lies within the accepted range,
    // whose upper end is 127.
    FileBuilder& defaults(uint8_t v = 9) {
        bytes.insert(bytes.end(), 40, v);
        return *this;
    }
};

} // namespace

class DesignFileTest : public FilingTest {
protected:
    // Save under name with the prompt answered by Return.
    bool save_as(const char* name) {
        set_design_file_name(name);
        // The key must be waiting before the call, because save_design_file asks for the name
        // itself and returns when the save is over.
        press("Return");
        return save_design_file();
    }
};

// Without items the file is 16 + 40 = 56 bytes. The reserved header word is written from memory,
// so a value set beforehand has to turn up in the file.
TEST_F(DesignFileTest, EmptyDesignWritesHeaderAndDefaults) {
    filing.design_header_word5 = 0x1234;
    ASSERT_EQ(write_design_file("EMPTY.PCB"), FILE_OK);
    std::vector<uint8_t> expect = FileBuilder(0, 0, 0, 0, 0, 0x1234).bytes;
    const auto* dd = reinterpret_cast<const uint8_t*>(&settings.user_defaults.drawing_defaults);
    expect.insert(expect.end(), dd, dd + 40);
    EXPECT_EQ(read_file("EMPTY.PCB"), expect);
}

TEST_F(DesignFileTest, WriterLaysOutEverySection) {
    build_sample_design();
    purge_orphan_definitions();
    compact_design_areas();
    ASSERT_EQ(write_design_file("S.PCB"), FILE_OK);
    const std::vector<uint8_t> f = read_file("S.PCB");
    // Two definitions add 2 * 14 = 28 bytes of heads to their bodies. In the sum below, the 1 in 2
    // + 1 + 6 belongs to the second symbol, whose empty text still takes one byte.
    const size_t bodies = make_body(2, 2).size() + make_body(1, 3).size();
    // 16 + T + 5P + 6X + 8S + 5 points + chars + symbol texts + defs + 40.
    EXPECT_EQ(f.size(), 16 + 2 + 15 + 12 + 24 + 5 * 4 + 5 + (2 + 1 + 6) + (28 + bodies) + 40);
    EXPECT_EQ(load_le16(f.data() + 4), 2);
    EXPECT_EQ(load_le16(f.data() + 14), 0xBEEF);
    EXPECT_EQ(f[16], 3);  // point counts
    EXPECT_EQ(f[17], 1);
    // The first text record: x and y words, count, attribute.
    const uint8_t* text = f.data() + 18 + 15;
    // The pads end at 16 + 2 + 3 * 5 = 33, where the texts start. The high bits of both words
    // carry the layer: 3 from the x word and 1 from the y word make 3 * 2 + 1 = 7.
    EXPECT_EQ(load_le16(text), 0x6000 | 50);
    EXPECT_EQ(load_le16(text + 2), 0x8000 | 60);
    EXPECT_EQ(text[4], 5);
    EXPECT_EQ(text[5], 0x5A);
    // The second symbol: definition 2, empty text, orientation.
    const uint8_t* sym = f.data() + 18 + 15 + 12 + 8;
    // The symbols follow the two text records of 6 bytes, and 8 more bytes skip the first symbol.
    EXPECT_EQ(load_le16(sym + 4), 2);
    EXPECT_EQ(sym[6], 0);
    EXPECT_EQ(sym[7], 0x02);
}

TEST_F(DesignFileTest, RoundTripIsByteForByte) {
    build_sample_design();
    // A load clears the pad marks; a design without them reads back whole.
    unmark_all_pads();
    ASSERT_TRUE(save_as("ROUND.PCB"));
    const std::vector<uint8_t> first = read_file("ROUND.PCB");
    const DesignSnapshot saved = DesignSnapshot::take();

    reset_design_database();
    // The reserved word and the drawing defaults are put to other values first, so that the checks
    // below can succeed only with what the file brings.
    filing.design_header_word5 = 0;
    settings.user_defaults.drawing_defaults = DRAWING_DEFAULTS_START;
    ASSERT_EQ(read_design_file("ROUND.PCB"), FILE_OK);
    EXPECT_EQ(design_invariant_failure(), "");
    unmark_all_pads();
    EXPECT_TRUE(DesignSnapshot::take() == saved);
    EXPECT_EQ(filing.design_header_word5, 0xBEEF);
    EXPECT_EQ(settings.user_defaults.drawing_defaults.pad_sizes[3], 127);

    // Writing the loaded design again also catches losses that the snapshot might not cover.
    ASSERT_EQ(write_design_file("AGAIN.PCB"), FILE_OK);
    EXPECT_EQ(read_file("AGAIN.PCB"), first);
}

// The mark is bit 0x10: 0xFB loses it and becomes 0xEB, with the other bits as they were.
TEST_F(DesignFileTest, LoadClearsPadMarksAndKeepsOtherFlags) {
    add_pad(10, 10, 0xFB);
    ASSERT_EQ(write_design_file("M.PCB"), FILE_OK);
    reset_design_database();
    ASSERT_EQ(read_design_file("M.PCB"), FILE_OK);
    EXPECT_EQ(pad_record(1).flags(), 0xEB);
}

// With no pads the call leaves the default at 0x13. One pad is enough for the mark to be taken
// from the default too, giving 0x03.
TEST_F(DesignFileTest, UnmarkingClearsThePadDefaultOnlyWhenThereArePads) {
    item_defaults.pad_default_flags = 0x13;
    unmark_all_pads();
    EXPECT_EQ(item_defaults.pad_default_flags, 0x13);
    add_pad(1, 1, 0x11);
    unmark_all_pads();
    EXPECT_EQ(item_defaults.pad_default_flags, 0x03);
    EXPECT_EQ(pad_record(1).flags(), 0x01);
}

// Reading into a design that is not empty adds to it. The file's definition 1 is RES, which is row
// 2 in memory, so its symbol has to be renumbered from 1 to 2.
TEST_F(DesignFileTest, MergeAppendsItemsAndMatchesDefinitionsByName) {
    const uint16_t res = add_definition("RES", make_body(2, 2));
    add_symbol(100, 100, res, 0, "A");
    add_track({{1, 2, 0x10}, {3, 4, 0x10}});
    ASSERT_EQ(write_design_file("ONE.PCB"), FILE_OK);

    // The design in memory holds a different RES body and another symbol.
    reset_design_database();
    // This body differs from the one in the file, so the last check can tell which of the two was
    // kept.
    const std::vector<uint8_t> memory_res = make_body(5, 1, 3);
    add_definition("XYZ", make_body(1, 1));
    add_definition("RES", memory_res);
    add_symbol(1, 1, 1, 0, "X");
    add_symbol(2, 2, 2, 0, "Y");
    add_pad(7, 7, 0x01);
    ASSERT_EQ(read_design_file("ONE.PCB"), FILE_OK);
    EXPECT_EQ(design_invariant_failure(), "");
    // Two symbols were in memory and one came from the file. The track is the file's and the pad
    // is the one from memory.
    EXPECT_EQ(db.symbol_count, 3);
    EXPECT_EQ(db.track_count, 1);
    EXPECT_EQ(db.pad_count, 1);
    EXPECT_EQ(db.definition_count, 2);
    // The file's symbol follows the existing ones and uses the copy in memory.
    EXPECT_EQ(symbol_record(3).definition(), 2);
    EXPECT_EQ(symbol_text_chars(symbol_record(3))[0], 'A');
    EXPECT_EQ(std::vector<uint8_t>(definition_body(2), definition_body(2) + definition_body_length(2)),
              memory_res);
}

TEST_F(DesignFileTest, NameTwiceInAFileMapsToOneRow) {
    const std::vector<uint8_t> body = make_body(1, 1);
    FileBuilder b(0, 0, 0, 2, 2);
    // The symbols name definitions 1 and 2 of the file. Each has an empty text, which still takes
    // one byte, hence the two zeros after the records.
    b.raw({10, 0, 10, 0, 1, 0, 0, 0}).raw({20, 0, 20, 0, 2, 0, 0, 0}).raw({0, 0});
    b.definition("DUP", body).definition("DUP", make_body(3, 3)).defaults();
    write_file("DUP.PCB", b.bytes);
    ASSERT_EQ(read_design_file("DUP.PCB"), FILE_OK);
    EXPECT_EQ(db.definition_count, 1);
    // Both file numbers lead to row 1, because the second DUP finds the name already there. Its
    // different body is not stored.
    EXPECT_EQ(symbol_record(1).definition(), 1);
    EXPECT_EQ(symbol_record(2).definition(), 1);
    EXPECT_EQ(symbol_record(1).capacity(), 1);
    EXPECT_EQ(design_invariant_failure(), "");
}

// -- damaged files -----------------------------------------------------------

namespace {

// One broken file with the result the reader has to give for it.
struct Damage {
    const char* what;
    std::vector<uint8_t> bytes;
    FileResult message;
};

// The cut positions fit the sample design's layout. Its sections end at 16, 18, 33, 45, 69, 89, 94
// and 103, so 20 falls among the pads and 97 among the symbol texts. If the sample changes, the
// positions have to follow.
std::vector<Damage> damaged_files(const std::vector<uint8_t>& good) {
    std::vector<Damage> v;
    // Short at each section: inside the signature, header, counts, pads,
    // texts, symbols, points, characters, symbol texts, definitions.
    const size_t cuts[] = {2, 10, 17, 20, 40, 60, 75, 90, 97, 110, good.size() - 41};
    for (size_t cut : cuts)
        v.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.begin() + long(cut)), 27});
    // The last 40 bytes are the defaults. A file short by 5 bytes ends inside them and gives 43,
    // while one short by 41 also lacks the last byte of the definitions and gives 27.
    v.push_back({"cut inside the drawing defaults", std::vector<uint8_t>(good.begin(), good.end() - 5), 43});
    std::vector<uint8_t> b = good;
    b[0] = 'X';
    v.push_back({"wrong signature", b, 27});

    // These files stop after the header. Message 8 and not 27 shows that the counts are refused
    // before any section is read.
    auto header = [](uint16_t t, uint16_t p, uint16_t x, uint16_t s, uint16_t d) {
        return FileBuilder(t, p, x, s, d);
    };
    // Each of these counts is one above its limit, so the limits themselves are 5000, 4000, 1000
    // and 1500.
    v.push_back({"too many tracks", header(5001, 0, 0, 0, 0).bytes, 8});
    v.push_back({"too many pads", header(0, 4001, 0, 0, 0).bytes, 8});
    v.push_back({"too many texts", header(0, 0, 1001, 0, 0).bytes, 8});
    v.push_back({"too many symbols", header(0, 0, 0, 1501, 0).bytes, 8});
    v.push_back({"more than 100 definitions", header(0, 0, 0, 0, 101).bytes, 27});
    {
        // 300 tracks of 255 points are 76500 points, and the file ends right after the counts. The
        // total has to be refused before the points are looked for.
        std::vector<uint8_t> counts(300, 255);
        v.push_back({"track points beyond the area",
                     FileBuilder(300, 0, 0, 0, 0).raw(counts).bytes, 8});
    }
    {
        // The refusal of a complete record comes before the end of the file.
        FileBuilder texts(0, 0, 30, 0, 0);
        // The header promises 30 texts and 26 are there, but 26 * 250 = 6500 characters are
        // already too many.
        for (int i = 0; i < 26; ++i) texts.raw({1, 0, 1, 0, 250, 0});
        v.push_back({"characters beyond the area, then cut short", texts.bytes, 8});
    }
    const std::vector<uint8_t> body = make_body(1, 1);
    // Symbols number the definitions from 1, so 0 is invalid, and so is 2 in a file with a single
    // definition.
    v.push_back({"definition number 0",
                 FileBuilder(0, 0, 0, 1, 1).raw({1, 0, 1, 0, 0, 0, 0, 0, 0}).definition("A", body).defaults().bytes,
                 27});
    v.push_back({"definition number above D",
                 FileBuilder(0, 0, 0, 1, 1).raw({1, 0, 1, 0, 2, 0, 0, 0, 0}).definition("A", body).defaults().bytes,
                 27});
    v.push_back({"symbols but no definitions",
                 FileBuilder(0, 0, 0, 1, 0).raw({1, 0, 1, 0, 1, 0, 0, 0, 0}).defaults().bytes, 27});
    // All 251 characters are present, so the length is the one thing wrong with the file.
    v.push_back({"text longer than 250",
                 FileBuilder(0, 0, 1, 0, 0).raw({1, 0, 1, 0, 251, 0}).raw(std::vector<uint8_t>(251, 'a')).defaults().bytes,
                 27});
    v.push_back({"symbol text longer than 250",
                 FileBuilder(0, 0, 0, 1, 1).raw({1, 0, 1, 0, 1, 0, 251, 0}).raw(std::vector<uint8_t>(251, 'a'))
                     .definition("A", body).defaults().bytes,
                 27});
    std::vector<uint8_t> broken = body;
    // The fourth word of a body tells where its pins begin. One more than the true value no longer
    // agrees with the tracks and texts in front of them.
    store_le16(broken.data() + 6, uint16_t(load_le16(broken.data() + 6) + 1));
    v.push_back({"body that fails its check",
                 FileBuilder(0, 0, 0, 1, 1).raw({1, 0, 1, 0, 1, 0, 0, 0, 0}).definition("A", broken).defaults().bytes,
                 27});
    std::vector<uint8_t> big_pin = body;
    // A body ends with its pins, and the last two bytes of a pin are its outside and hole sizes.
    // This sets the outside size one above the limit.
    big_pin[big_pin.size() - 2] = 132;
    v.push_back({"pin size above 131",
                 FileBuilder(0, 0, 0, 1, 1).raw({1, 0, 1, 0, 1, 0, 0, 0, 0}).definition("A", big_pin).defaults().bytes,
                 27});
    // The fifth byte of a pad record carries the shape, counted from 0 for A, so L is 0x0B and
    // 0x0C is the first value beyond it.
    v.push_back({"pad shape beyond L", FileBuilder(0, 1, 0, 0, 0).raw({1, 0, 1, 0, 0x0C}).defaults().bytes, 27});
    v.push_back({"drawing default above 127", FileBuilder(0, 0, 0, 0, 0).defaults(128).bytes, 27});
    // The body is all zeros, so its fourth word is not even the 8 of an empty body. The answer 47
    // shows that the room is checked before the contents.
    v.push_back({"body larger than the free area",
                 FileBuilder(0, 0, 0, 1, 1).raw({1, 0, 1, 0, 1, 0, 0, 0, 0}).definition("A", std::vector<uint8_t>(48001, 0))
                     .defaults().bytes,
                 47});
    return v;
}

} // namespace

// A read that fails at any stage must undo what it has already added. The same design serves every
// case, so damage left by one would also show in the next.
TEST_F(DesignFileTest, DamagedFilesLeaveTheDesignAsItWas) {
    build_sample_design();
    ASSERT_EQ(write_design_file("GOOD.PCB"), FILE_OK);
    const std::vector<uint8_t> good = read_file("GOOD.PCB");
    purge_orphan_definitions();
    compact_design_areas();
    const DesignSnapshot before = DesignSnapshot::take();
    for (const Damage& d : damaged_files(good)) {
        SCOPED_TRACE(std::string(d.what) + " (" + std::to_string(d.bytes.size()) + " bytes)");
        write_file("BAD.PCB", d.bytes);
        // Kept apart from the snapshot, because the defaults come last in the file and must not be
        // taken over from one that is refused.
        const DrawingDefaults dd = settings.user_defaults.drawing_defaults;
        EXPECT_EQ(read_design_file("BAD.PCB"), d.message);
        EXPECT_TRUE(DesignSnapshot::take() == before);
        EXPECT_EQ(std::memcmp(&dd, &settings.user_defaults.drawing_defaults, sizeof dd), 0);
        EXPECT_EQ(design_invariant_failure(false), "");
    }
}

TEST_F(DesignFileTest, DefinitionTableFullGivesMessage47) {
    for (int i = 0; i < 100; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "D%d", i);
        // Each definition is used by a symbol, so none of the 100 rows can be freed as an orphan.
        add_symbol(10, 10, add_definition(name, make_body(1, 0)), 0, "");
    }
    const DesignSnapshot before = DesignSnapshot::take();
    write_file("NEW.PCB", FileBuilder(0, 0, 0, 1, 1).raw({1, 0, 1, 0, 1, 0, 0, 0, 0})
                              .definition("OTHER", make_body(1, 0)).defaults().bytes);
    // OTHER matches no name in memory and would need row 101.
    EXPECT_EQ(read_design_file("NEW.PCB"), 47);
    EXPECT_TRUE(DesignSnapshot::take() == before);
}

// A missing file in an existing directory gives 24. A missing directory and a name with a
// forbidden character both give 43.
TEST_F(DesignFileTest, OpenFailuresByCause) {
    EXPECT_EQ(read_design_file("MISSING.PCB"), 24);
    EXPECT_EQ(read_design_file("NODIR\\X.PCB"), 43);
    EXPECT_EQ(read_design_file("BAD|NAME.PCB"), 43);
}

TEST_F(DesignFileTest, LoadShowsTheMessageAndKeepsTheTypedName) {
    shell.active_editor = 6;
    build_sample_design();
    // Two bytes are too short even for the signature, so the load fails at its first step.
    write_file("SHORT.PCB", {'V', 'R'});
    const DesignSnapshot before = (purge_orphan_definitions(), compact_design_areas(), DesignSnapshot::take());
    clear_name_for_prompt();
    type("short");
    press("Return");
    EXPECT_FALSE(load_design_file());
    EXPECT_EQ(ui.last_error_number, 27);
    // The extension is added to the typed name, whose case is kept, and the name stays after the
    // failure.
    EXPECT_STREQ(filing.design_file_name, "short.PCB");
    EXPECT_TRUE(DesignSnapshot::take() == before);
}

// -- saving ------------------------------------------------------------------

TEST_F(DesignFileTest, SaveKeepsThePreviousVersionAsBackup) {
    add_pad(1, 1, 0);
    shell.design_modified = 1;
    ASSERT_TRUE(save_as("B.PCB"));
    const std::vector<uint8_t> v1 = read_file("B.PCB");
    EXPECT_EQ(shell.design_modified, 0);
    add_pad(2, 2, 0);
    ASSERT_TRUE(save_as("B.PCB"));
    // One older version is kept: the second save moves v1 to the backup name, the third replaces
    // it with v2.
    EXPECT_EQ(read_file("B.BK1"), v1);
    const std::vector<uint8_t> v2 = read_file("B.PCB");
    add_pad(3, 3, 0);
    ASSERT_TRUE(save_as("B.PCB"));
    EXPECT_EQ(read_file("B.BK1"), v2);
    // Neither of the working names used during a save may be left over.
    EXPECT_FALSE(exists("B.$$$"));
    EXPECT_FALSE(exists("B.###"));
}

TEST_F(DesignFileTest, FullDiskKeepsDesignAndBackup) {
    add_pad(1, 1, 0);
    ASSERT_TRUE(save_as("F.PCB"));
    add_pad(2, 2, 0);
    ASSERT_TRUE(save_as("F.PCB"));
    const std::vector<uint8_t> design = read_file("F.PCB");
    const std::vector<uint8_t> backup = read_file("F.BK1");
    // 52 pads make a file of 16 + 52 * 5 + 40 = 316 bytes, more than any of the free sizes below.
    // The design of two pads is 66 bytes and would still fit into 100.
    for (int i = 0; i < 50; ++i) add_pad(uint16_t(10 + i), 10, 0);
    shell.design_modified = 1;
    for (int64_t room : {0, 30, 100}) {
        SCOPED_TRACE(room);
        pc::dos.disk_free_bytes = room;
        // The log is emptied in each round, so the tones counted below belong to one save.
        pc::speaker.clear_log();
        EXPECT_FALSE(save_as("F.PCB"));
        EXPECT_EQ(read_file("F.PCB"), design);
        EXPECT_EQ(read_file("F.BK1"), backup);
        EXPECT_FALSE(exists("F.$$$"));
        // The design still counts as modified after the failure, so a later Load asks before it
        // clears the design.
        EXPECT_EQ(shell.design_modified, 1);
        EXPECT_EQ(ui.last_error_number, 93);
        EXPECT_EQ(tones(0x0C00, 5), 10);
        EXPECT_EQ(tones(0x0700, 5), 10);
    }
}

// The disk refuses writing at all here, which gives message 43 instead of the 93 of a full disk.
TEST_F(DesignFileTest, WriteProtectedDiskKeepsDesignAndBackup) {
    add_pad(1, 1, 0);
    ASSERT_TRUE(save_as("W.PCB"));
    add_pad(2, 2, 0);
    ASSERT_TRUE(save_as("W.PCB"));
    const std::vector<uint8_t> design = read_file("W.PCB");
    const std::vector<uint8_t> backup = read_file("W.BK1");
    add_pad(3, 3, 0);
    shell.design_modified = 1;
    pc::dos.fault[2] = pc::DiskFault::WriteProtected;
    EXPECT_FALSE(save_as("W.PCB"));
    // The fault is lifted directly after the save, so that it affects nothing else.
    pc::dos.fault[2] = pc::DiskFault::None;
    EXPECT_EQ(ui.last_error_number, 43);
    EXPECT_EQ(read_file("W.PCB"), design);
    EXPECT_EQ(read_file("W.BK1"), backup);
    EXPECT_EQ(shell.design_modified, 1);
}

TEST_F(DesignFileTest, FailedRenameRestoresTheNames) {
    add_pad(1, 1, 0);
    ASSERT_TRUE(save_as("R.PCB"));
    add_pad(2, 2, 0);
    ASSERT_TRUE(save_as("R.PCB"));
    const std::vector<uint8_t> design = read_file("R.PCB");
    const std::vector<uint8_t> backup = read_file("R.BK1");
    // A directory under the staging name makes the staging rename fail.
    fs::create_directory(file("R.###"));
    add_pad(3, 3, 0);
    // The failure comes while the names are being exchanged. The design and its backup must both
    // be back under their own names, and the newly written file must be gone.
    EXPECT_FALSE(save_as("R.PCB"));
    EXPECT_EQ(ui.last_error_number, 43);
    EXPECT_EQ(read_file("R.PCB"), design);
    EXPECT_EQ(read_file("R.BK1"), backup);
    EXPECT_FALSE(exists("R.$$$"));
}

TEST_F(DesignFileTest, NamesStayOnTheirDrive) {
    add_pad(1, 1, 0);
    for (const char* name : {"..\\OUT.PCB", "\\..\\OUT.PCB", "C:..\\OUT.PCB"}) {
        SCOPED_TRACE(name);
        // Refused, or kept at the root of the drive as DOS does.
        const bool saved = save_as(name);
        // The result has to agree with the disk: true with the file in the root of the drive, or
        // false with no file there.
        EXPECT_EQ(saved, exists("OUT.PCB"));
        EXPECT_FALSE(fs::exists(fs::path(dir).parent_path() / "OUT.PCB"));
        EXPECT_FALSE(fs::exists(fs::path(dir).parent_path() / "OUT.$$$"));
        // Removed so that the next name is not judged by the file of the previous one.
        fs::remove(file("OUT.PCB"));
    }
}

TEST_F(DesignFileTest, FilingCommandsByKey) {
    shell.active_editor = 6;
    add_pad(1, 1, 0);
    // s saves under the offered name, M merges it back in: two pads.
    set_design_file_name("K.PCB");
    press("Return");
    // The result tells whether the menu goes on: true after a command and also after the unknown
    // key x, false for Esc.
    EXPECT_TRUE(run_filing_command('s'));
    EXPECT_TRUE(exists("K.PCB"));
    type("k");
    press("Return");
    EXPECT_TRUE(run_filing_command('M'));
    // Merge does not look for duplicates, so the same pad at the same place is added a second
    // time.
    EXPECT_EQ(db.pad_count, 2);
    EXPECT_TRUE(run_filing_command('x'));
    EXPECT_EQ(db.pad_count, 2);
    EXPECT_FALSE(run_filing_command(KEY_ESC));
}

TEST_F(DesignFileTest, CancelledSaveTouchesNoFile) {
    add_pad(1, 1, 0);
    shell.design_modified = 1;
    set_design_file_name("C.PCB");
    // Esc waits in the keyboard before the save asks for the name, so the save ends at the prompt
    // and the modified flag stays set.
    press("Esc");
    EXPECT_FALSE(save_design_file());
    EXPECT_FALSE(exists("C.PCB"));
    EXPECT_EQ(shell.design_modified, 1);
}

TEST_F(DesignFileTest, LoadAfterSaveClearsWithoutAsking) {
    shell.active_editor = 6;
    add_pad(1, 1, 0);
    shell.design_modified = 1;
    ASSERT_TRUE(save_as("L.PCB"));
    // Not modified: Load clears at once and reads the file.
    type("L");
    press("Return");
    filing_load_command();
    // One pad and not two shows that the design was cleared before the file was read, since
    // reading alone would have added to it.
    EXPECT_EQ(db.pad_count, 1);
    EXPECT_STREQ(filing.design_file_name, "L.PCB");
}

TEST_F(DesignFileTest, LoadOfAModifiedDesignAsksAndNoKeepsIt) {
    shell.active_editor = 6;
    add_pad(1, 1, 0);
    add_pad(2, 2, 0);
    shell.design_modified = 1;
    // Keys typed before the question are discarded: answer after it.
    at += 500 * MS;
    type("n");
    filing_load_command();
    EXPECT_EQ(db.pad_count, 2);
    // The answer no ends the command before a file name is asked for, so the starting name is
    // still there.
    EXPECT_STREQ(filing.design_file_name, "NEWBOARD.PCB");
}

TEST_F(DesignFileTest, MergeOfAMissingFileKeepsTheDesign) {
    shell.active_editor = 6;
    add_pad(1, 1, 0);
    type("nothere");
    press("Return");
    filing_merge_command();
    // The missing file is reported with 24, and nothing in memory is cleared, because Merge only
    // adds.
    EXPECT_EQ(ui.last_error_number, 24);
    EXPECT_EQ(db.pad_count, 1);
}

TEST_F(DesignFileTest, EveryStoredSeedLoadsAndWritesBackTheSameBytes) {
    const fs::path seeds = fs::path(VORTEL_SOURCE_DIR) / "fuzz/corpus/design_loader";
    int n = 0;
    for (const auto& e : fs::directory_iterator(seeds)) {
        SCOPED_TRACE(e.path().filename().string());
        fs::copy_file(e.path(), file("SEED.PCB"), fs::copy_options::overwrite_existing);
        // Reading adds to the design, so without this the seeds would pile up and the files
        // written back would differ.
        reset_design_database();
        ASSERT_EQ(read_design_file("SEED.PCB"), FILE_OK);
        EXPECT_EQ(design_invariant_failure(), "");
        ASSERT_EQ(write_design_file("BACK.PCB"), FILE_OK);
        EXPECT_EQ(read_file("BACK.PCB"), read_file("SEED.PCB"));
        ++n;
    }
    // With an empty directory the loop would check nothing and the test would still pass.
    EXPECT_GT(n, 0);
}

// Outside symbol creation a and e are refused with their own messages, yet the menu stays open. An
// unknown key keeps it open too, while U and Esc leave it.
TEST_F(DesignFileTest, LibraryCommandsOutsideSymbolCreation) {
    shell.active_editor = 7;
    shell.symbol_creation_mode = 0;
    EXPECT_TRUE(run_library_command('a'));
    EXPECT_EQ(ui.last_error_number, 56);
    EXPECT_TRUE(run_library_command('e'));
    EXPECT_EQ(ui.last_error_number, 50);
    EXPECT_TRUE(run_library_command('z'));
    EXPECT_FALSE(run_library_command('U'));
    EXPECT_FALSE(run_library_command(KEY_ESC));
}
