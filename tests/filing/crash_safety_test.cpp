// A save that ends at any instant, as a kill or a crash ends the program:
// after every host step of a save the design name holds a whole file that
// loads, the old version or the new, and the next save leaves the drive as
// a save always does.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "filing/filing_fixture.h"
#include "support/crash_points.h"

namespace {

using crash_points::Files;

} // namespace

class SaveCrash : public FilingTest {
protected:
    void SetUp() override {
        FilingTest::SetUp();
        set_design_file_name("BOARD.PCB");
    }

    // A design large enough for several buffers of writes.
    static void build_large_design(uint16_t seed) {
        for (uint16_t t = 0; t < 40; ++t) {
            ASSERT_TRUE(append_track(200));
            TrackIndexEntry e = current_track();
            for (unsigned i = 0; i < 200; ++i) {
                uint8_t* p = track_point(e, i).bytes();
                store_le16(p, uint16_t(10 * i + seed));
                store_le16(p + 2, uint16_t(100 * t + seed));
                p[4] = uint8_t(0x10 | (i & 7));
            }
            e.set_count(200);
        }
        for (uint16_t i = 0; i < 2000; ++i) add_pad(uint16_t(i * 3 + seed), uint16_t(i % 500), uint8_t(i % PAD_VARIANT_COUNT));
        add_text(500, 600, 0x12, "VERSION " + std::to_string(seed));
    }

    // Saves the design in memory in the parent, as earlier versions.
    void save_now() {
        ASSERT_EQ(store_design_file(), FILE_OK);
        pc::dos.program_waits();
    }

    // Two versions saved (the design and its backup on the drive), and a
    // third in memory.
    Files design_and_backup_then_a_third_version() {
        for (uint16_t version : {1, 2}) {
            reset_design_database();
            build_large_design(version);
            save_now();
        }
        reset_design_database();
        build_large_design(3);
        return crash_points::read_directory(dir);
    }

    static bool save() { return store_design_file() == FILE_OK; }
    static bool design_loads() {
        reset_design_database();
        return read_design_file("BOARD.PCB") == FILE_OK;
    }

    // Every end of a save from `before`: the design name holds one of
    // `versions` (an empty version: no file) and loads; the next save
    // leaves the new version and no other names than a save does: the
    // design and its backup (none after a first save that did not get
    // through).
    void check_every_step(const Files& before, const std::vector<std::vector<uint8_t>>& versions,
                          const std::vector<uint8_t>& saved) {
        const std::vector<std::vector<std::string>> after_names = {{"BOARD.PCB"}, {"BOARD.BK1", "BOARD.PCB"}};
        const uint32_t steps = crash_points::every_step(
            dir, before, save,
            {[&](const Files& files, uint32_t) {
                 const auto design = files.find("BOARD.PCB");
                 const std::vector<uint8_t> held = design == files.end() ? std::vector<uint8_t>{} : design->second;
                 EXPECT_NE(std::find(versions.begin(), versions.end(), held), versions.end())
                     << "the design name holds " << held.size() << " bytes";
                 if (!held.empty()) {
                     EXPECT_EQ(crash_points::run(0, design_loads).outcome, crash_points::Outcome::Succeeded);
                 }
                 EXPECT_LE(files.size(), before.size() + 4) << "left over: " << testing::PrintToString(crash_points::names_of(files));
             },
             [&](const Files& files) {
                 EXPECT_NE(std::find(after_names.begin(), after_names.end(), crash_points::names_of(files)),
                           after_names.end())
                     << testing::PrintToString(crash_points::names_of(files));
                 if (before.count("BOARD.PCB") > 0) {
                     EXPECT_EQ(files.count("BOARD.BK1"), 1u);
                 }
                 const auto design = files.find("BOARD.PCB");
                 ASSERT_NE(design, files.end());
                 EXPECT_EQ(design->second, saved);
             }});
        EXPECT_GT(steps, 5u);
    }

    // The new version as a save without any end writes it.
    std::vector<uint8_t> new_version(const Files& before) {
        crash_points::write_directory(dir, before);
        EXPECT_EQ(crash_points::run(0, save).outcome, crash_points::Outcome::Succeeded);
        return crash_points::read_directory(dir)["BOARD.PCB"];
    }
};

TEST_F(SaveCrash, FirstSave) {
    build_large_design(1);
    const std::vector<uint8_t> saved = new_version({});
    ASSERT_GT(saved.size(), 3 * 16384u);
    check_every_step({}, {{}, saved}, saved);
}

TEST_F(SaveCrash, SaveOverADesignWithoutBackup) {
    build_large_design(1);
    save_now();
    const Files before = crash_points::read_directory(dir);
    ASSERT_EQ(crash_points::names_of(before), (std::vector<std::string>{"BOARD.PCB"}));
    add_pad(4000, 4000, 3);
    const std::vector<uint8_t> saved = new_version(before);
    check_every_step(before, {before.at("BOARD.PCB"), saved}, saved);
}

TEST_F(SaveCrash, SaveOverADesignWithABackup) {
    const Files before = design_and_backup_then_a_third_version();
    ASSERT_EQ(crash_points::names_of(before), (std::vector<std::string>{"BOARD.BK1", "BOARD.PCB"}));
    const std::vector<uint8_t> saved = new_version(before);
    check_every_step(before, {before.at("BOARD.PCB"), saved}, saved);
}

// A save that fails (the disk is full, or a rename is refused) keeps both
// names at every step, and says so.
TEST_F(SaveCrash, FailedSaves) {
    const Files before = design_and_backup_then_a_third_version();
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "a full disk" : "a refused rename");
        Files start = before;
        if (full) {
            pc::dos.disk_free_bytes = 20000;
        } else {
            // The staging name is taken by a file the program cannot see
            // as a file: the rename of the backup to it is refused.
            fs::create_directory(file("BOARD.###"));
        }
        const uint32_t steps = crash_points::every_step(
            dir, start, [] { return store_design_file() == FILE_OK; },
            {[&](const Files& files, uint32_t) {
                 EXPECT_EQ(files.at("BOARD.PCB"), before.at("BOARD.PCB"));
                 EXPECT_EQ(files.at("BOARD.BK1"), before.at("BOARD.BK1"));
             },
             [&](const Files& files) { EXPECT_EQ(files, before); }});
        EXPECT_GT(steps, 2u);
        pc::dos.disk_free_bytes = -1;
        fs::remove(file("BOARD.###"));
    }
}

// designer-ega itself, saving a large design again and again, stopped by
// a signal the moment the new file appears under its temporary name, or
// a little later: a stop signal or a kill at any instant of a save leaves
// BOARD.PCB whole.
class ProgramStop : public SaveCrash {
protected:
    static std::string script() {
        std::string s =
            "wait 3s\ntap 1\nwait 2s\n"
            "tap F9\nwait 300ms\ntap l\nwait 300ms\ntype \"board\"\ntap Return\nwait 2s\n";
        for (int i = 0; i < 30; ++i) s += "tap s\nwait 300ms\ntap Return\nwait 1s\n";
        return s + "tap Esc\nwait 1s\n";
    }

    // Starts the program in dir; stops it with sig once BOARD.$$$ shows,
    // after delay_us more.  Returns the wait status, or -1 when the program
    // ended before any save showed.
    int run_and_stop(int sig, int delay_us) {
        std::ofstream(file("script.txt")) << script();
        const pid_t child = fork();
        if (child < 0) return -2;
        if (child == 0) {
            if (chdir(dir.c_str()) != 0) _exit(120);
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 2);
            execl(VORTEL_BINARY_DIR "/designer-ega", "designer-ega", "--headless", "--script", "script.txt",
                  static_cast<char*>(nullptr));
            _exit(121);
        }
        int status = 0;
        for (;;) {
            if (waitpid(child, &status, WNOHANG) == child) return -1;
            if (exists("BOARD.$$$")) break;
            usleep(50);
        }
        if (delay_us > 0) usleep(useconds_t(delay_us));
        kill(child, sig);
        waitpid(child, &status, 0);
        return status;
    }
};

TEST_F(ProgramStop, AStopOrAKillInASaveLeavesTheDesignWhole) {
    build_large_design(5);
    save_now();
    reset_design_database();
    const std::vector<uint8_t> original = read_file("BOARD.PCB");
    // What the program writes for it (its loaded design saved again).
    std::ofstream(file("script.txt")) << script();
    const std::string run_whole = "cd '" + dir + "' && '" VORTEL_BINARY_DIR "/designer-ega' --headless --script script.txt";
    ASSERT_EQ(std::system(run_whole.c_str()), 0);
    const std::vector<uint8_t> resaved = read_file("BOARD.PCB");
    ASSERT_GT(resaved.size(), 3 * 16384u);
    struct Case {
        int sig;
        int delay_us;
    };
    std::vector<Case> cases = {{SIGTERM, 0}, {SIGTERM, 0}, {SIGTERM, 200}, {SIGINT, 0}, {SIGHUP, 100}};
    for (int us = 0; us < 2000; us += 50) cases.push_back({SIGKILL, us});
    int stopped = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("signal " + std::to_string(c.sig) + " after " + std::to_string(c.delay_us) + " us");
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename() != "script.txt") fs::remove(e.path());
        write_file("BOARD.PCB", original);
        const int status = run_and_stop(c.sig, c.delay_us);
        if (status == -1) continue;  // ended before the stop came
        ++stopped;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status;
        const std::vector<uint8_t> held = read_file("BOARD.PCB");
        EXPECT_TRUE(held == original || held == resaved) << "BOARD.PCB holds " << held.size() << " bytes";
        reset_design_database();
        EXPECT_EQ(read_design_file("BOARD.PCB"), FILE_OK);
    }
    EXPECT_GT(stopped, 0);
}
