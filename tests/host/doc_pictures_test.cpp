// The pictures of docs/pictures/ are what the programs make now: the
// sessions of docs/pictures/sessions/ are run again by the script that made
// the pictures, into a directory of the test's own, and every picture is
// compared pixel for pixel with the one in the repository. So the user's
// guide cannot drift from the programs.
#include <algorithm>
#include <set>

#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;
using e2e::Picture;

const fs::path SOURCE_DIR = VORTEL_SOURCE_DIR;
const fs::path PICTURES = SOURCE_DIR / "docs" / "pictures";
const char* const REMAKE = "run scripts/make-doc-pictures.sh (after a build) and commit docs/pictures/";

// The picture names of docs/pictures/sessions/pictures.list, in its order.
std::vector<std::string> listed_pictures() {
    std::vector<std::string> names;
    for (const std::string& line : e2e::lines_of(e2e::read_text(PICTURES / "sessions" / "pictures.list"))) {
        std::istringstream words(line);
        std::string name;
        if (words >> name && name[0] != '#') names.push_back(name);
    }
    return names;
}

bool read_picture(const fs::path& p, Picture* picture) {
    return host::read_png(p.c_str(), &picture->w, &picture->h, &picture->rgb);
}

using DocPictures = e2e::ProgramRun;

TEST_F(DocPictures, EveryPictureInTheRepositoryIsListedWithItsSessions) {
    const std::vector<std::string> names = listed_pictures();
    ASSERT_FALSE(names.empty());
    const std::set<std::string> listed(names.begin(), names.end());
    EXPECT_EQ(listed.size(), names.size()) << "a picture is listed twice";
    for (const fs::directory_entry& e : fs::directory_iterator(PICTURES)) {
        if (e.path().extension() != ".png") continue;
        EXPECT_TRUE(listed.count(e.path().stem().string()))
            << e.path() << " is made by no session of docs/pictures/sessions/pictures.list";
    }
    for (const std::string& line : e2e::lines_of(e2e::read_text(PICTURES / "sessions" / "pictures.list"))) {
        std::istringstream words(line);
        std::string name, program, kind, part;
        if (!(words >> name) || name[0] == '#') continue;
        ASSERT_TRUE(words >> program >> kind) << line;
        EXPECT_TRUE(program == "designer-ega" || program == "designer-cga") << line;
        EXPECT_TRUE(kind == "screen" || kind == "print") << line;
        int parts = 0;
        while (words >> part) {
            EXPECT_TRUE(fs::is_regular_file(PICTURES / "sessions" / (part + ".script"))) << line;
            ++parts;
        }
        EXPECT_GT(parts, 0) << line;
    }
}

TEST_F(DocPictures, ThePicturesAreWhatTheProgramsMakeNow) {
    const std::string command = "sh '" + (SOURCE_DIR / "scripts" / "make-doc-pictures.sh").string() + "' '" +
                                VORTEL_BINARY_DIR + "' out > made.txt";
    ASSERT_EQ(run_command(command), 0) << errors();
    const std::vector<std::string> names = listed_pictures();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name + ".png");
        Picture made, kept;
        ASSERT_TRUE(read_picture(dir / "out" / (name + ".png"), &made)) << "the session made no picture";
        ASSERT_TRUE(read_picture(PICTURES / (name + ".png"), &kept))
            << "docs/pictures/" << name << ".png is missing: " << REMAKE;
        ASSERT_EQ(made.w, kept.w) << "the picture has another size now: " << REMAKE;
        ASSERT_EQ(made.h, kept.h) << "the picture has another size now: " << REMAKE;
        size_t differ = 0;
        int first_x = -1, first_y = -1;
        for (int y = 0; y < made.h; ++y) {
            for (int x = 0; x < made.w; ++x) {
                if (made.at(x, y) == kept.at(x, y)) continue;
                if (differ++ == 0) first_x = x, first_y = y;
            }
        }
        EXPECT_EQ(differ, 0u) << "docs/pictures/" << name << ".png differs from what the program makes now in "
                              << differ << " pixels (the first at " << first_x << ", " << first_y
                              << "): " << REMAKE;
    }
}

// The sessions draw what the guide says they draw: the layout session's
// design, counted on the STATUS INFORMATION screen. A session whose keys went
// astray (a prompt that took a key meant for the next command) shows other
// counts.
TEST_F(DocPictures, TheLayoutSessionDrawsItsDesign) {
    const fs::path sessions = PICTURES / "sessions";
    const std::string script = e2e::read_text(sessions / "layout-mode.script") +
                               e2e::read_text(sessions / "status.script");
    ASSERT_EQ(run("designer-ega", script, "--text-dump status.txt"), 0) << errors();
    const std::vector<std::string> rows = dump("status.txt");
    ASSERT_EQ(rows.size(), 25u);
    auto row_of = [&](const std::string& label) {
        for (const std::string& r : rows)
            if (r.find(label) != std::string::npos) return r;
        return std::string("(no row " + label + ")");
    };
    auto total_of = [&](const std::string& label) {
        std::istringstream words(row_of(label).substr(row_of(label).find(label) + label.size()));
        int total = -1;
        words >> total;
        return total;
    };
    EXPECT_NE(row_of("Mode : Layout"), "(no row Mode : Layout)");
    EXPECT_EQ(total_of("Tracks"), 2);
    EXPECT_EQ(total_of("Pads"), 5);
    EXPECT_EQ(total_of("Text"), 1);
    EXPECT_EQ(total_of("Symbols"), 1);
    EXPECT_EQ(total_of("Definitions"), 1);
    // The library that the session made holds the footprint.
    const std::vector<uint8_t> library = bytes("SYMB.LLB");
    ASSERT_GT(library.size(), 4008u);
    EXPECT_EQ(std::string(library.begin() + 8, library.begin() + 20), "RES         ");
}

// The worked example of docs/machine-options.md does what the page says:
// it saves the design, and its early screenshot is not the last one.
TEST_F(DocPictures, TheWorkedScriptExampleOfTheMachineOptionsPageRuns) {
    const std::string page = e2e::read_text(SOURCE_DIR / "docs" / "machine-options.md");
    const size_t section = page.find("\n## A worked example\n");
    ASSERT_NE(section, std::string::npos) << "no section \"A worked example\" in docs/machine-options.md";
    const size_t begin = page.find("\n```\n", section);
    ASSERT_NE(begin, std::string::npos);
    const size_t end = page.find("\n```\n", begin + 5);
    ASSERT_NE(end, std::string::npos);
    const std::string script = page.substr(begin + 5, end + 1 - (begin + 5));
    ASSERT_EQ(run("designer-ega", script, "--text-dump end.txt"), 0) << errors();
    EXPECT_EQ(errors(), "");
    // The design file under the name offered: one track of 4 points (the
    // bend point added) and nothing else.
    const std::vector<uint8_t> design = bytes("NEWBOARD.PCB");
    ASSERT_EQ(design.size(), 16u + 1 + 5 * 4 + 40);
    EXPECT_EQ(std::string(design.begin(), design.begin() + 4), "VRTD");
    EXPECT_EQ(design[4] | design[5] << 8, 1);
    EXPECT_EQ(design[16], 4);
    // The last screen: the layout at zoom 2 in the angle mode 90FIX, with the
    // track drawn; the early one still at zoom 7.
    const std::string status = message_row("end.txt");
    EXPECT_NE(status.find("90FIX"), std::string::npos) << status;
    EXPECT_NE(status.find("Zm2"), std::string::npos) << status;
    Picture early, last;
    ASSERT_TRUE(screenshot("early.png", &early));
    ASSERT_TRUE(screenshot("demo.png", &last));
    EXPECT_NE(early.rgb, last.rgb);
}

}  // namespace
