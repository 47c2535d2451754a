// DOS services on the host file system: name rules, results, searches,
// directories, critical errors and the time of day.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pc/machine.h"

namespace fs = std::filesystem;
using pc::dos;
using pc::DosResult;

namespace {

// A temporary directory mapped to C: on a freshly reset machine.
class DosTest : public ::testing::Test {
protected:
    // The host directory must exist before the machine is reset, because the configuration hands
    // over a pointer to its path. That pointer refers to root_, a member that outlives the local
    // config. Drive 2 is C: (0 is A:); if it is not mapped, the fatal assertion keeps the test
    // body from running.
    void SetUp() override {
        char templ[] = "/tmp/vortel-dos-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        // Symbolic links in the temporary path are resolved here because mapped() compares host
        // paths with root_ as plain text. Without this, a host whose /tmp is a link could make
        // paths inside the drive look as if they were outside.
        root_ = fs::canonical(templ).string();
        pc::MachineConfig config;
        config.drive_c = root_.c_str();
        pc::reset_machine(config);
        ASSERT_NE(dos.host_root(2), nullptr);
    }
    // Resetting DOS comes first: it writes out and lets go of files a test left open, so nothing
    // touches the tree while it is being deleted. The error_code overloads keep a cleanup problem
    // from throwing out of TearDown.
    void TearDown() override {
        dos.reset();
        std::error_code ec;
        // Tests take write permission away from files and directories. On POSIX an entry cannot be
        // deleted from a directory its owner may not write, so the owner's rights are added back
        // before remove_all runs.
        for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
        for (const std::string& d : extra_) fs::remove_all(d, ec);
    }

    // The relative name is a host spelling, used exactly as given: forward slashes and exact case.
    // On a case-sensitive host, exists(host("OLD.PCB")) is therefore false while only old.pcb is
    // there, which lets tests tell which directory entry DOS used.
    std::string host(const std::string& rel) const { return root_ + "/" + rel; }
    // Missing parent directories are made first, as a stream does not create them. The stream is a
    // temporary, so it is closed at the end of its statement and the bytes are on the host before
    // the next DOS call looks at the file.
    void make_file(const std::string& rel, const std::string& content = "") {
        fs::create_directories(fs::path(host(rel)).parent_path());
        std::ofstream(host(rel), std::ios::binary) << content;
    }
    void make_dir(const std::string& rel) { fs::create_directories(host(rel)); }
    // Reads through the host and not through DOS, so it shows just what has reached the file, not
    // what a handle may still hold in its buffer. A missing file reads as an empty string, so
    // tests that care about existence ask fs::exists as well.
    std::string content(const std::string& rel) const {
        std::ifstream in(host(rel), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void read_only(const std::string& rel) {
        fs::permissions(host(rel), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    // Makes a second directory outside root_, for use as another drive or as the target of an
    // escaping link. It is recorded in extra_ because removing root_ would not delete it.
    std::string temp_dir() {
        char templ[] = "/tmp/vortel-dos-XXXXXX";
        EXPECT_NE(mkdtemp(templ), nullptr);
        extra_.push_back(fs::canonical(templ).string());
        return extra_.back();
    }
    // The host path a DOS name maps to, relative to C:'s directory, or
    // "!" when it cannot be mapped.
    std::string mapped(const char* dos_name) {
        // Three outcomes are told apart: the root itself gives "", a path below it gives the rest
        // after the slash, and anything else gets the "outside:" prefix so that an escape shows in
        // the failure message. The slash in the compared prefix matters: with root /tmp/a, the
        // path /tmp/ab/X must not count as inside.
        char out[pc::DOS_HOST_PATH_MAX];
        if (!dos.host_path(dos_name, out, sizeof out)) return "!";
        const std::string s = out;
        if (s == root_) return "";
        if (s.rfind(root_ + "/", 0) == 0) return s.substr(root_.size() + 1);
        return "outside:" + s;
    }
    // On success ax holds the handle, on failure the error code. The check is not fatal, so after
    // a failed open the caller goes on with the error code in place of a handle, and its later
    // checks may fail too.
    uint16_t open_ok(const char* name, uint8_t mode) {
        const DosResult r = dos.open(name, mode);
        EXPECT_TRUE(r.ok) << name << " error " << r.ax;
        return r.ax;
    }

    std::string root_;
    std::vector<std::string> extra_;
};

// -- name rules ------------------------------------------------------

TEST_F(DosTest, NamesMapCaseInsensitivelyWithin83Rules) {
    // The host names are deliberately in mixed case and partly outside the 8.3 form. A name that
    // matches an existing entry must come back in the host's own spelling, so both forms are
    // needed to tell a match from a new name.
    make_file("board.pcb");
    make_file("work/Mixed.Sch");
    make_file("longfilename.pcb");
    make_file("has space.pcb");
    fs::create_symlink(host("work"), host("LINK"));

    // The host field is the expected path relative to the root. In the last row the base
    // "!#$%&()-" is exactly 8 characters and stays whole, while the extension "@^_{}~" is cut to
    // its first three, "@^_".
    struct Case { const char* dos_name; const char* host; };
    const Case cases[] = {
        {"C:\\BOARD.PCB", "board.pcb"},
        {"board.pcb", "board.pcb"},
        {"c:Board.Pcb", "board.pcb"},
        {"\\WORK\\MIXED.SCH", "work/Mixed.Sch"},
        {"C:/work/mixed.sch", "work/Mixed.Sch"},
        {"WORK\\.\\MIXED.SCH", "work/Mixed.Sch"},
        {"WORK\\..\\BOARD.PCB", "board.pcb"},
        // '..' at the root stays at the root.
        {"..\\..\\BOARD.PCB", "board.pcb"},
        {"C:\\..\\WORK\\..\\..\\BOARD.PCB", "board.pcb"},
        // Over-long parts are truncated; new names are upper case.
        {"ABCDEFGHIJ.PCBX", "ABCDEFGH.PCB"},
        {"new.txt", "NEW.TXT"},
        {"WORK\\noext", "work/NOEXT"},
        {"trail.", "TRAIL"},
        // A host name that is not 8.3 is invisible: its truncation is new.
        {"LONGFILENAME.PCB", "LONGFILE.PCB"},
        // A link inside the drive is followed.
        {"LINK\\MIXED.SCH", "work/Mixed.Sch"},
        {"C:\\", ""},
        {"!#$%&()-.@^_{}~", "!#$%&()-.@^_"},
    };
    for (const Case& c : cases) EXPECT_EQ(mapped(c.dos_name), c.host) << c.dos_name;

    // The control character row is written as two adjacent literals because B is a hex digit: in
    // one literal, "\x01B" would be read as a single escape. The rows ".PCB" and "..." have no
    // base name, and "A.B.C" has a dot too many.
    const char* refused[] = {
        "A\"B.PCB", "A*B.PCB", "A?.PCB", "A<B", "A>B", "A|B", "A+B", "A=B", "A;B", "A,B",
        "A[B", "A]B", "A\x01" "B", "A B", "AB:C", "A.B.C", ".PCB", "...", "",
        "D:\\X.PCB",          // drive not mapped
        "1:X",                // no such drive letter
        "WORK\\\\MIXED.SCH",  // empty component
        "MISSING\\X.PCB",     // directory does not exist
        "BOARD.PCB\\X",       // a file is no directory
    };
    for (const char* name : refused) EXPECT_EQ(mapped(name), "!") << name;
}

// Four links cover the cases: a directory outside, a file outside, a target that does not exist,
// and a file inside. The expected error depends on where the name fails: an escaping directory in
// the middle is a path error, an escaping last part is a missing file, and creating over such a
// link is access denied.
TEST_F(DosTest, NoPathLeavesTheDrive) {
    const std::string outside = temp_dir();
    std::ofstream(outside + "/SECRET.TXT") << "secret";
    fs::create_symlink(outside, host("OUT"));
    fs::create_symlink(outside + "/SECRET.TXT", host("ESC.TXT"));
    // This target would lie inside the drive but does not exist. A plain host open with creation
    // follows the link and makes the target, which is why the test later checks that "nowhere" has
    // not appeared.
    fs::create_symlink(host("nowhere"), host("DANGLE.TXT"));
    make_file("inside.txt", "in");
    fs::create_symlink(host("inside.txt"), host("LINK.TXT"));

    EXPECT_EQ(mapped("OUT\\SECRET.TXT"), "!");
    EXPECT_EQ(mapped("ESC.TXT"), "!");
    EXPECT_EQ(dos.open("OUT\\SECRET.TXT", 0).ax, pc::DOS_PATH_NOT_FOUND);
    EXPECT_EQ(dos.open("ESC.TXT", 0).ax, pc::DOS_FILE_NOT_FOUND);
    EXPECT_EQ(dos.change_directory("\\OUT").ax, pc::DOS_PATH_NOT_FOUND);
    // Neither the escaping link nor a dangling one is written through.
    EXPECT_EQ(dos.create("ESC.TXT", 0).ax, pc::DOS_ACCESS_DENIED);
    EXPECT_EQ(dos.create("DANGLE.TXT", 0).ax, pc::DOS_ACCESS_DENIED);
    EXPECT_FALSE(fs::exists(host("nowhere")));
    EXPECT_EQ(dos.remove("ESC.TXT").ax, pc::DOS_FILE_NOT_FOUND);
    // The outside file is read back directly, because an error code alone would not show whether
    // the refused create had already emptied it or the refused delete had removed it.
    std::ifstream in(outside + "/SECRET.TXT");
    std::string s;
    in >> s;
    EXPECT_EQ(s, "secret");

    // A link inside the drive works, and deleting it removes the link only.
    const uint16_t h = open_ok("LINK.TXT", 0);
    char buf[4] = {};
    // Four bytes are asked for and the file has two, so the count is 2. The remaining bytes of buf
    // are still zero from its initialiser and end the string for the comparison below.
    EXPECT_EQ(dos.read(h, buf, 4).ax, 2);
    EXPECT_STREQ(buf, "in");
    dos.close(h);
    EXPECT_TRUE(dos.remove("LINK.TXT").ok);
    EXPECT_FALSE(fs::is_symlink(host("LINK.TXT")));
    EXPECT_EQ(content("inside.txt"), "in");
}

// No fixture is needed, since both functions work on strings alone. A star fills the rest of its
// part with question marks, so what follows it is dropped: "B*X.PCB" matches BIG.PCB. A question
// mark also matches the blank after a short name, so "AB?" finds AB, but in "*.P?B" the B must
// stand third, so X.PB fails. A mask without a dot has a blank extension.
TEST(DosNames, SearchTemplatesMatchAsDos) {
    struct Case { const char* mask; const char* name; bool match; };
    const Case cases[] = {
        {"*.PCB", "BOARD.PCB", true},   {"*.PCB", "BOARD.SCH", false},
        {"*.PCB", "BOARD", false},      {"*", "BOARD", true},
        {"*", "BOARD.PCB", false},      {"*.*", "BOARD", true},
        {"*.*", "A.B", true},           {"A?C.*", "ABC.X", true},
        {"A?C.*", "AC.X", false},       {"A?C.*", "ABBC.X", false},
        {"AB?", "AB", true},            {"AB?", "ABCD", false},
        {"B*X.PCB", "BIG.PCB", true},   {"*.P?B", "X.PCB", true},
        {"*.P?B", "X.PB", false},       {"????????.???", "ABCDEFGH.XYZ", true},
        {"BOARD.PCB", "BOARD.PCB", true}, {"BOARD.PCB", "BOARDS.PCB", false},
    };
    for (const Case& c : cases) {
        // Eight name positions and three extension positions, without the dot and without a
        // terminating zero, so the template must not be treated as a C string.
        char templ[11];
        pc::dos_search_template(c.mask, templ);
        EXPECT_EQ(pc::dos_template_matches(templ, c.name), c.match) << c.mask << " ~ " << c.name;
    }
}

// -- files -----------------------------------------------------------

TEST_F(DosTest, OpenResults) {
    make_file("DATA.BIN", "x");
    make_file("RO.BIN", "r");
    read_only("RO.BIN");
    make_dir("SUB");
    // A host file system may refuse to make a pipe; then just the pipe check at the end is left
    // out and the table still runs.
    const bool fifo_ok = mkfifo(host("PIPE").c_str(), 0666) == 0;

    // The error field is compared when the open fails; in the successful rows its zero is a
    // filler. The mode is the DOS access code: 0 reads, 1 writes, 2 does both, and 3 is not a
    // valid access.
    struct Case { const char* name; uint8_t mode; bool ok; uint16_t error; };
    const Case cases[] = {
        {"DATA.BIN", 0, true, 0},
        {"data.bin", 2, true, 0},
        {"MISSING.BIN", 0, false, pc::DOS_FILE_NOT_FOUND},
        {"NODIR\\DATA.BIN", 0, false, pc::DOS_PATH_NOT_FOUND},
        {"E:\\DATA.BIN", 0, false, pc::DOS_PATH_NOT_FOUND},
        {"SUB", 0, false, pc::DOS_ACCESS_DENIED},
        {"RO.BIN", 0, true, 0},
        {"RO.BIN", 1, false, pc::DOS_ACCESS_DENIED},
        {"RO.BIN", 2, false, pc::DOS_ACCESS_DENIED},
        {"DATA.BIN", 3, false, pc::DOS_INVALID_ACCESS},
        {"DA*A.BIN", 0, false, pc::DOS_PATH_NOT_FOUND},
    };
    // A successful open is closed again at once, so the rows do not depend on one another or use
    // up the handle table. File handles begin at DOS_FIRST_FILE_HANDLE, as DOS keeps the lower
    // numbers for the standard devices.
    for (const Case& c : cases) {
        const DosResult r = dos.open(c.name, c.mode);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        if (r.ok) {
            EXPECT_GE(r.ax, pc::DOS_FIRST_FILE_HANDLE);
            EXPECT_TRUE(dos.close(r.ax).ok);
        } else {
            EXPECT_EQ(r.ax, c.error) << c.name;
        }
    }
    if (fifo_ok) {
        // Opening a pipe must neither block nor succeed.
        EXPECT_EQ(dos.open("PIPE", 0).ax, pc::DOS_ACCESS_DENIED);
    }
}

TEST_F(DosTest, CreateReplacesAndRefuses) {
    make_file("old.pcb", "old contents");
    make_file("RO.PCB", "keep");
    read_only("RO.PCB");
    make_dir("SUB.PCB");
    make_dir("LOCKED");
    // The directory is locked while still empty. A new entry needs write permission on the
    // directory itself, so this tests a refusal that does not come from the file's own attributes.
    read_only("LOCKED");

    DosResult r = dos.create("OLD.PCB", 0);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(dos.write(r.ax, "new", 3).ax, 3);
    dos.close(r.ax);
    // The old file held 12 bytes and 3 were written, so finding exactly "new" proves that create
    // emptied the file and did not just overwrite its start.
    EXPECT_EQ(content("old.pcb"), "new");
    EXPECT_FALSE(fs::exists(host("OLD.PCB")));  // the existing entry was reused

    r = dos.create("fresh.pcb", 0);
    ASSERT_TRUE(r.ok);
    dos.close(r.ax);
    EXPECT_TRUE(fs::exists(host("FRESH.PCB")));

    EXPECT_EQ(dos.create("RO.PCB", 0).ax, pc::DOS_ACCESS_DENIED);
    // The contents are checked after the refusal because create truncates when it succeeds: the
    // permission must be tested before the file is touched.
    EXPECT_EQ(content("RO.PCB"), "keep");
    EXPECT_EQ(dos.create("SUB.PCB", 0).ax, pc::DOS_ACCESS_DENIED);
    EXPECT_EQ(dos.create("LOCKED\\NEW.PCB", 0).ax, pc::DOS_ACCESS_DENIED);
    EXPECT_FALSE(fs::exists(host("LOCKED/NEW.PCB")));
    EXPECT_EQ(dos.create("NODIR\\NEW.PCB", 0).ax, pc::DOS_PATH_NOT_FOUND);
    EXPECT_EQ(dos.create("BAD|NAME", 0).ax, pc::DOS_PATH_NOT_FOUND);
}

TEST_F(DosTest, ReadWriteSeekAndZeroLengthWrite) {
    const uint16_t h = dos.create("FILE.DAT", 0).ax;
    ASSERT_GE(h, pc::DOS_FIRST_FILE_HANDLE);
    EXPECT_EQ(dos.write(h, "0123456789", 10).ax, 10);

    // The position starts at a value that none of the seeks below should give, so a call that
    // reports success without storing its result is caught. The walk in a 10-byte file is: end 10,
    // absolute 2, 2 + 3 = 5, then 10 - 1 = 9. Origin 3 does not exist and is refused.
    uint32_t pos = 99;
    EXPECT_TRUE(dos.seek(h, pc::DOS_SEEK_END, 0, &pos).ok);
    EXPECT_EQ(pos, 10u);
    EXPECT_TRUE(dos.seek(h, pc::DOS_SEEK_SET, 2, &pos).ok);
    EXPECT_EQ(pos, 2u);
    EXPECT_TRUE(dos.seek(h, pc::DOS_SEEK_CUR, 3, &pos).ok);
    EXPECT_EQ(pos, 5u);
    EXPECT_TRUE(dos.seek(h, pc::DOS_SEEK_END, -1, &pos).ok);
    EXPECT_EQ(pos, 9u);
    EXPECT_FALSE(dos.seek(h, 3, 0, &pos).ok);

    // At the end of the file a read is short, without error.
    char buf[16] = {};
    EXPECT_TRUE(dos.seek(h, pc::DOS_SEEK_SET, 6, &pos).ok);
    // From position 6 of 10 bytes, four are left. The next read starts at the end and gives a
    // count of zero with success, so a program must recognise the end of a file by the count and
    // not by an error.
    DosResult r = dos.read(h, buf, 16);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.ax, 4);
    EXPECT_EQ(std::string(buf, 4), "6789");
    r = dos.read(h, buf, 16);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.ax, 0);

    // A write of zero bytes ends the file at the position...
    EXPECT_TRUE(dos.seek(h, pc::DOS_SEEK_SET, 4, &pos).ok);
    r = dos.write(h, "", 0);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.ax, 0);
    // The host file is read while the handle is still open, so the new length must reach the host
    // with the call itself and not wait for the close.
    EXPECT_EQ(content("FILE.DAT"), "0123");
    // ...or extends it to the position.
    EXPECT_TRUE(dos.seek(h, pc::DOS_SEEK_SET, 6, &pos).ok);
    EXPECT_TRUE(dos.write(h, "", 0).ok);
    // The length is passed to the string constructor because the expected contents include two
    // zero bytes, at which a plain literal would be cut off. The gap between the old end at 4 and
    // the position 6 must read as zeros.
    EXPECT_EQ(content("FILE.DAT"), std::string("0123\0\0", 6));
    dos.close(h);

    // Access modes are kept by the handle.
    const uint16_t rd = open_ok("FILE.DAT", pc::DOS_OPEN_READ);
    EXPECT_EQ(dos.write(rd, "x", 1).ax, pc::DOS_ACCESS_DENIED);
    dos.close(rd);
    const uint16_t wr = open_ok("FILE.DAT", pc::DOS_OPEN_WRITE);
    EXPECT_EQ(dos.read(wr, buf, 1).ax, pc::DOS_ACCESS_DENIED);
    dos.close(wr);
}

TEST_F(DosTest, FullDiskGivesShortWrites) {
    const uint16_t h = dos.create("FULL.DAT", 0).ax;
    // This sets a budget of bytes that writes may still store. Of 16 bytes, 10 fit and the count
    // says so; the next write stores none. Both calls still succeed, so a full disk shows in ax
    // alone and a caller must compare it with the count it asked for.
    dos.disk_free_bytes = 10;
    DosResult r = dos.write(h, "0123456789ABCDEF", 16);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.ax, 10);
    r = dos.write(h, "more", 4);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.ax, 0);
    dos.close(h);
    EXPECT_EQ(content("FULL.DAT"), "0123456789");
}

TEST_F(DosTest, InjectedWriteFailureHitsOneCallOnly) {
    const uint16_t h = dos.create("ONE.DAT", 0).ax;
    const uint32_t before = dos.write_calls;
    // The failing call is named by its number in the running count, so it is set relative to the
    // present value: the second of the next three writes. The refused call is counted too, hence
    // before + 3 at the end. It stores nothing and leaves the position alone, so "ef" follows "ab"
    // directly.
    dos.fail_write_call = before + 2;
    EXPECT_TRUE(dos.write(h, "ab", 2).ok);
    const DosResult failed = dos.write(h, "cd", 2);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.ax, pc::DOS_ACCESS_DENIED);
    EXPECT_TRUE(dos.write(h, "ef", 2).ok);
    EXPECT_EQ(dos.write_calls, before + 3);
    dos.close(h);
    EXPECT_EQ(content("ONE.DAT"), "abef");
}

// Runs in the child process of an EXPECT_EXIT, because the limit and the signal setting apply to
// the whole process and would spoil later tests. The verdict goes back as the exit status. A
// handle of 0 selects the large-write case, in which the function opens the file itself.
[[noreturn]] void write_under_file_size_limit(uint16_t h) {
    // By default this signal kills a process that writes past its file size limit. When it is
    // ignored, the host write returns an error instead, and that error is what DOS has to turn
    // into a result.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = 100;
    setrlimit(RLIMIT_FSIZE, &limit);
    // Static storage keeps the 40000 bytes off the stack. The size has to stay above that of the
    // handle's buffer, or the large-write case below would be buffered and no longer test the
    // direct path.
    static char block[40000];
    std::memset(block, 'x', sizeof block);
    if (h == 0) {
        // A write larger than the handle's buffer goes to the host at once:
        // it stores what fits and reports the short count, with no error.
        const DosResult c = dos.create("HOST.DAT", 0);
        const DosResult first = dos.write(c.ax, block, sizeof block);
        const DosResult second = dos.write(c.ax, block, 10);
        const DosResult closed = dos.close(c.ax);
        // The second write may end in two acceptable ways: it stores nothing and the close
        // succeeds, or the refusal comes out as a failed close. What is excluded is a write
        // reported as stored whose bytes vanish behind a successful close.
        const bool later_ok = (second.ok && second.ax == 0 && closed.ok) || !closed.ok;
        std::exit(c.ok && first.ok && first.ax == 100 && later_ok ? 0 : 1);
    }
    // Small writes are taken into the buffer: the refusal shows when the
    // buffer is written, at the latest as a failed close.
    const DosResult first = dos.write(h, block, 200);
    const DosResult second = dos.write(h, block, 10);
    const DosResult closed = dos.close(h);
    // Both small writes, 210 bytes together, are accepted in full although the file can take just
    // 100. That makes the close the last place where the loss can be reported, so it must fail
    // with access denied.
    const bool taken = first.ok && first.ax == 200 && second.ok && second.ax == 10;
    std::exit(taken && !closed.ok && closed.ax == pc::DOS_ACCESS_DENIED ? 0 : 1);
}

TEST_F(DosTest, HostRefusingBytesGivesShortWritesOrAFailedClose) {
    // The host stops the file at 100 bytes.
    const uint16_t h = dos.create("HOST.DAT", 0).ax;
    // Besides proving that the create worked, this guarantees that h is not 0, which the helper
    // takes as its signal for the other case.
    ASSERT_GE(h, pc::DOS_FIRST_FILE_HANDLE);
    // The child inherits the open handle and does all the writing. The parent has nothing buffered
    // for the file, so its own close afterwards adds no bytes and the file stays at 100.
    EXPECT_EXIT(write_under_file_size_limit(h), ::testing::ExitedWithCode(0), "");
    dos.close(h);
    EXPECT_EQ(content("HOST.DAT"), std::string(100, 'x'));
    EXPECT_EXIT(write_under_file_size_limit(0), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(content("HOST.DAT"), std::string(100, 'x'));
}

// In a child with its own mount namespace: a 64 KB file system as D:,
// filled through DOS writes.  Exit 0 when the full disk showed as a short
// count and the file holds exactly the bytes reported, 77 when the host
// does not allow the mount.
[[noreturn]] void fill_small_disk(const std::string& dir) {
    // The mount is made in a private namespace: unshare gives the child its own mounts, and the
    // recursive MS_PRIVATE stops the new one from spreading back to the parent's. It goes away
    // with the child, so TearDown meets an ordinary empty directory.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
        _exit(77);
    // Failures are reported as a different exit status for each step, since test assertions made
    // in a forked child would not reach the parent. _exit is used so that the copied process does
    // not run the parent's exit handlers or flush its output a second time.
    if (!dos.map_drive(3, dir.c_str())) _exit(2);
    const DosResult c = dos.create("D:\\BIG.DAT", 0);
    if (!c.ok) _exit(3);
    static char block[32768];
    std::memset(block, 'x', sizeof block);
    uint32_t total = 0;
    bool short_seen = false;
    // Two blocks of 32768 bytes are 65536, the size of the disk, so a short count is due by the
    // third write at the latest. The bound of 8 ends the loop if the counts were wrongly reported
    // as complete.
    for (int i = 0; i < 8 && !short_seen; ++i) {
        const DosResult w = dos.write(c.ax, block, sizeof block);
        if (!w.ok) _exit(4);
        total += w.ax;
        short_seen = w.ax < sizeof block;
    }
    if (!short_seen) _exit(5);
    uint32_t end = 0;
    // The end of the file must equal the sum of the reported counts. A larger total would mean
    // that DOS claimed bytes it did not store.
    if (!dos.seek(c.ax, pc::DOS_SEEK_END, 0, &end).ok || end != total) _exit(7);
    // A small write after it is taken into the buffer or refused at once;
    // when taken, the close reports that it could not be written.
    const DosResult again = dos.write(c.ax, block, 100);
    const bool taken = again.ok && again.ax > 0;
    if (!again.ok && again.ax != pc::DOS_ACCESS_DENIED) _exit(6);
    const DosResult closed = dos.close(c.ax);
    // The two flags must differ. If the 100 bytes were taken, the close has to fail, as there is
    // no room for them; if they were not taken, nothing is pending and the close has to succeed.
    if (taken == closed.ok) _exit(8);
    struct stat st;
    // The size is read from the host after the close, inside the namespace where the mount is
    // visible. The extra 100 bytes must not be in it, even if they were taken into the buffer.
    if (::stat((dir + "/BIG.DAT").c_str(), &st) != 0 || uint32_t(st.st_size) != total) _exit(9);
    _exit(0);
}

TEST_F(DosTest, RealFullDiskGivesShortWrites) {
    make_dir("SMALL");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The function does not return, so the child cannot carry on with the rest of the test or with
    // the tests after it.
    if (child == 0) fill_small_disk(host("SMALL"));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // This rules out a child that was killed by a signal, for which WEXITSTATUS would have no
    // meaning.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no rights to mount a small file system";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(DosTest, HandlesAreAFixedTable) {
    make_file("A.TXT");
    std::vector<uint16_t> open;
    DosResult r;
    // The same file is opened again and again, so the table of handles runs out rather than the
    // files. When the loop ends, r holds the refused open with its error code. The size check
    // inside stops the loop if the table never filled.
    while ((r = dos.open("A.TXT", 0)).ok) {
        EXPECT_GE(r.ax, pc::DOS_FIRST_FILE_HANDLE);
        EXPECT_LT(r.ax, pc::DOS_MAX_HANDLES);
        open.push_back(r.ax);
        ASSERT_LE(open.size(), size_t(pc::DOS_MAX_HANDLES));
    }
    EXPECT_EQ(r.ax, pc::DOS_TOO_MANY_FILES);
    // The usable handles run from DOS_FIRST_FILE_HANDLE up to but not including DOS_MAX_HANDLES,
    // so their number is the difference. This also means that DOS_MAX_HANDLES itself is the first
    // number out of range, as the close further down checks.
    EXPECT_EQ(open.size(), size_t(pc::DOS_MAX_HANDLES - pc::DOS_FIRST_FILE_HANDLE));
    EXPECT_TRUE(dos.close(open.back()).ok);
    EXPECT_EQ(dos.close(open.back()).ax, pc::DOS_INVALID_HANDLE);
    EXPECT_EQ(dos.open("A.TXT", 0).ax, open.back());  // the freed handle again
    EXPECT_EQ(dos.close(pc::DOS_MAX_HANDLES).ax, pc::DOS_INVALID_HANDLE);
    char c;
    EXPECT_EQ(dos.read(pc::DOS_MAX_HANDLES + 3, &c, 1).ax, pc::DOS_INVALID_HANDLE);
}

TEST_F(DosTest, DeleteAndRename) {
    make_file("A.PCB", "a");
    make_file("b.pcb", "b");
    make_file("RO.PCB", "r");
    read_only("RO.PCB");
    make_dir("SUB");

    // Rename refuses an existing target, whatever its case on the host.
    EXPECT_EQ(dos.rename("A.PCB", "B.PCB").ax, pc::DOS_ACCESS_DENIED);
    EXPECT_EQ(dos.rename("A.PCB", "SUB").ax, pc::DOS_ACCESS_DENIED);
    EXPECT_EQ(content("A.PCB"), "a");
    EXPECT_EQ(content("b.pcb"), "b");
    EXPECT_EQ(dos.rename("MISSING.PCB", "C.PCB").ax, pc::DOS_FILE_NOT_FOUND);
    EXPECT_EQ(dos.rename("A.PCB", "NODIR\\C.PCB").ax, pc::DOS_PATH_NOT_FOUND);

    EXPECT_TRUE(dos.rename("a.pcb", "sub\\moved.bk1").ok);
    EXPECT_EQ(content("SUB/MOVED.BK1"), "a");
    EXPECT_EQ(dos.open("A.PCB", pc::DOS_OPEN_READ).ax, pc::DOS_FILE_NOT_FOUND);
    dos.program_waits();  // the operation is over: the old name goes from the host
    EXPECT_FALSE(fs::exists(host("A.PCB")));

    const std::string other = temp_dir();
    ASSERT_TRUE(dos.map_drive(3, other.c_str()));
    EXPECT_EQ(dos.rename("B.PCB", "D:\\B.PCB").ax, pc::DOS_NOT_SAME_DEVICE);

    EXPECT_EQ(dos.remove("MISSING.PCB").ax, pc::DOS_FILE_NOT_FOUND);
    EXPECT_EQ(dos.remove("NODIR\\B.PCB").ax, pc::DOS_PATH_NOT_FOUND);
    EXPECT_EQ(dos.remove("RO.PCB").ax, pc::DOS_ACCESS_DENIED);
    EXPECT_EQ(dos.remove("SUB").ax, pc::DOS_ACCESS_DENIED);
    EXPECT_TRUE(fs::exists(host("RO.PCB")));
    EXPECT_TRUE(dos.remove("B.PCB").ok);
    EXPECT_FALSE(fs::exists(host("b.pcb")));
}

// -- searches --------------------------------------------------------

std::vector<std::string> list(const char* mask, uint16_t attributes = 0, uint16_t* end = nullptr) {
    // Collects the names of a whole search. The results come through the current transfer area,
    // which find_first fills and find_next reads again to go on, so it must not be changed during
    // the loop. The end parameter receives the code of the call that stopped it; for an empty list
    // that is the error of find_first itself.
    std::vector<std::string> names;
    DosResult r = dos.find_first(mask, attributes);
    while (r.ok) {
        names.push_back(reinterpret_cast<const char*>(dos.get_dta() + pc::DOS_DTA_NAME));
        r = dos.find_next();
    }
    if (end) *end = r.ax;
    return names;
}

TEST_F(DosTest, FindListsNormalFilesInNameOrder) {
    // The files are made out of order so that a sorted listing is not an accident of creation. The
    // dot name, the long name and the directory match the mask by their ending but must stay out
    // of a normal search.
    make_file("zeta.pcb", "zz");
    make_file("board.pcb", "12345");
    make_file("ALPHA.PCB");
    make_file("RO.PCB");
    read_only("RO.PCB");
    make_file("NOTE.SCH");
    make_file("README");
    make_file(".hidden.pcb");
    make_file("verylongname.pcb");
    make_dir("SUB.PCB");
    // DOS keeps the address it is given here, so the array has to live as long as the searches
    // that use it.
    uint8_t dta[pc::DOS_DTA_SIZE];
    dos.set_dta(dta);

    using V = std::vector<std::string>;
    uint16_t end = 0;
    EXPECT_EQ(list("*.PCB", 0, &end), (V{"ALPHA.PCB", "BOARD.PCB", "RO.PCB", "ZETA.PCB"}));
    EXPECT_EQ(end, pc::DOS_NO_MORE_FILES);
    EXPECT_EQ(list("*.pcb"), (V{"ALPHA.PCB", "BOARD.PCB", "RO.PCB", "ZETA.PCB"}));
    EXPECT_EQ(list("*"), (V{"README"}));
    EXPECT_EQ(list("*.*"), (V{"ALPHA.PCB", "BOARD.PCB", "NOTE.SCH", "README", "RO.PCB", "ZETA.PCB"}));
    EXPECT_EQ(list("A?PHA.*"), (V{"ALPHA.PCB"}));
    EXPECT_EQ(list("C:\\B*.P?B"), (V{"BOARD.PCB"}));
    // The directory attribute widens the search: SUB.PCB is added to the normal files and does not
    // replace them.
    EXPECT_EQ(list("*.PCB", pc::DOS_ATTR_DIRECTORY),
              (V{"ALPHA.PCB", "BOARD.PCB", "RO.PCB", "SUB.PCB", "ZETA.PCB"}));

    // The code for an empty result depends on the mask. With wildcards it is "no more files", for
    // a plain name "file not found", and for a bad directory or drive "path not found".
    EXPECT_EQ(list("*.XYZ", 0, &end), V{});
    EXPECT_EQ(end, pc::DOS_NO_MORE_FILES);
    EXPECT_EQ(list("NONE.PCB", 0, &end), V{});
    EXPECT_EQ(end, pc::DOS_FILE_NOT_FOUND);
    EXPECT_EQ(list("NODIR\\*.PCB", 0, &end), V{});
    EXPECT_EQ(end, pc::DOS_PATH_NOT_FOUND);
    EXPECT_EQ(list("F:*.PCB", 0, &end), V{});
    EXPECT_EQ(end, pc::DOS_PATH_NOT_FOUND);
    // After the end, find next goes on reporting the end.
    EXPECT_EQ(dos.find_next().ax, pc::DOS_NO_MORE_FILES);
}

TEST_F(DosTest, TwoHostSpellingsAreOneDosName) {
    // Needs a case-sensitive host, where the two names are separate files. The upper-case spelling
    // has to win both in the listing and in the open, or a program could list one file and read
    // the other.
    make_file("dup.pcb", "lower");
    make_file("DUP.PCB", "upper");
    EXPECT_EQ(list("D*.*"), std::vector<std::string>{"DUP.PCB"});
    const uint16_t h = open_ok("Dup.Pcb", 0);
    char buf[8] = {};
    EXPECT_EQ(dos.read(h, buf, sizeof buf - 1).ax, 5);
    EXPECT_STREQ(buf, "upper");
    dos.close(h);
}

TEST_F(DosTest, FindFillsTheTransferArea) {
    make_dir("WORK");
    make_file("WORK/board.pcb", "12345");
    make_file("WORK/RO.PCB", "1");
    read_only("WORK/RO.PCB");
    struct tm tm = {};
    // The tm fields count years from 1900 and months from 0, so 2 is March. A negative tm_isdst
    // lets mktime work out daylight saving, so that the local time shown by DOS is again 13:45.
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 15;
    tm.tm_hour = 13;
    tm.tm_min = 45;
    tm.tm_sec = 31;
    tm.tm_isdst = -1;
    const time_t t = mktime(&tm);
    struct timeval times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimes(host("WORK/board.pcb").c_str(), times), 0);

    // Two spare bytes follow the area, and the fill value marks what has not been written. The
    // byte just past the area must still hold it after the search.
    uint8_t dta[pc::DOS_DTA_SIZE + 2];
    std::memset(dta, 0xEE, sizeof dta);
    dos.set_dta(dta);
    ASSERT_TRUE(dos.find_first("WORK\\*.PCB", 0).ok);
    EXPECT_STREQ(reinterpret_cast<const char*>(dta + pc::DOS_DTA_NAME), "BOARD.PCB");
    EXPECT_EQ(dta[pc::DOS_DTA_ATTRIBUTE], pc::DOS_ATTR_ARCHIVE);
    // The time word holds the hour from bit 11, the minute from bit 5 and the seconds halved, low
    // byte first. Second 31 becomes 15, so odd seconds are lost: 26624 + 1440 + 15 = 28079.
    EXPECT_EQ(dta[pc::DOS_DTA_TIME] | dta[pc::DOS_DTA_TIME + 1] << 8, (13 << 11) | (45 << 5) | 15);
    // The year is counted from 1980, so 2024 is stored as 44, and unlike in tm the month starts at
    // 1: 22528 + 96 + 15 = 22639.
    EXPECT_EQ(dta[pc::DOS_DTA_DATE] | dta[pc::DOS_DTA_DATE + 1] << 8, (44 << 9) | (3 << 5) | 15);
    EXPECT_EQ(dta[pc::DOS_DTA_FILE_SIZE], 5);
    EXPECT_EQ(dta[pc::DOS_DTA_FILE_SIZE + 1] | dta[pc::DOS_DTA_FILE_SIZE + 2] | dta[pc::DOS_DTA_FILE_SIZE + 3], 0);
    EXPECT_EQ(dta[pc::DOS_DTA_SIZE], 0xEE);  // nothing past the 43 bytes
    ASSERT_TRUE(dos.find_next().ok);
    EXPECT_STREQ(reinterpret_cast<const char*>(dta + pc::DOS_DTA_NAME), "RO.PCB");
    EXPECT_EQ(dta[pc::DOS_DTA_ATTRIBUTE], pc::DOS_ATTR_ARCHIVE | pc::DOS_ATTR_READ_ONLY);
    // Bytes of the earlier, longer name do not trail the shorter one.
    EXPECT_EQ(dta[pc::DOS_DTA_NAME + 7], 0);
    EXPECT_EQ(dos.find_next().ax, pc::DOS_NO_MORE_FILES);
}

TEST_F(DosTest, InterleavedSearchesKeepTheirOwnState) {
    make_file("A.PCB");
    make_file("B.PCB");
    make_file("X.SCH");
    make_file("Y.SCH");
    make_file("Z.SCH");
    // A search belongs to the transfer area that was current when it began. Switching the area
    // back before find_next must resume that search: after one step each, the first stands at
    // B.PCB and the second at Y.SCH.
    uint8_t one[pc::DOS_DTA_SIZE], two[pc::DOS_DTA_SIZE];
    auto name = [](const uint8_t* d) { return std::string(reinterpret_cast<const char*>(d + pc::DOS_DTA_NAME)); };
    dos.set_dta(one);
    ASSERT_TRUE(dos.find_first("*.PCB", 0).ok);
    dos.set_dta(two);
    ASSERT_TRUE(dos.find_first("*.SCH", 0).ok);
    dos.set_dta(one);
    ASSERT_TRUE(dos.find_next().ok);
    dos.set_dta(two);
    ASSERT_TRUE(dos.find_next().ok);
    EXPECT_EQ(name(one), "B.PCB");
    EXPECT_EQ(name(two), "Y.SCH");
    // Repeated listings on one area do not use up the search table.
    dos.set_dta(one);
    // A new search on the same area has to take over the place of the old one. If it used a fresh
    // table entry, three times the table's size would run out or push aside the search in the
    // other area, which must still go on to Z.SCH.
    for (int i = 0; i < 3 * pc::DOS_MAX_SEARCHES; ++i) ASSERT_TRUE(dos.find_first("*.PCB", 0).ok);
    dos.set_dta(two);
    ASSERT_TRUE(dos.find_next().ok);
    EXPECT_EQ(name(two), "Z.SCH");
    EXPECT_EQ(dos.find_next().ax, pc::DOS_NO_MORE_FILES);
}

// -- drives and directories -------------------------------------------

TEST_F(DosTest, DrivesAndCurrentDirectories) {
    make_dir("work/pcb");
    make_file("work/pcb/board.pcb", "b");
    make_file("top.pcb", "t");
    char cwd[pc::DOS_MAX_DIRECTORY];

    // Two drive numberings are in use. current_drive and select_drive count from 0, so C: is 2.
    // current_directory takes 0 for the current drive and counts from 1 otherwise, so C: is 3. The
    // directory comes without drive or leading backslash, and the root is an empty string.
    EXPECT_EQ(dos.current_drive(), 2);
    ASSERT_TRUE(dos.current_directory(0, cwd).ok);
    EXPECT_STREQ(cwd, "");

    EXPECT_TRUE(dos.change_directory("\\WORK").ok);
    EXPECT_TRUE(dos.change_directory("pcb").ok);
    ASSERT_TRUE(dos.current_directory(3, cwd).ok);
    // The host directories are in lower case, but DOS reports its own upper-case names.
    EXPECT_STREQ(cwd, "WORK\\PCB");
    // Relative names start in the current directory.
    const uint16_t h = open_ok("BOARD.PCB", 0);
    dos.close(h);
    EXPECT_EQ(dos.open("TOP.PCB", 0).ax, pc::DOS_FILE_NOT_FOUND);
    EXPECT_EQ(mapped("..\\..\\TOP.PCB"), "top.pcb");

    // A refused change must leave the old directory in force, which the query after it confirms. A
    // file is refused in the same way as a missing directory.
    EXPECT_EQ(dos.change_directory("\\MISSING").ax, pc::DOS_PATH_NOT_FOUND);
    EXPECT_EQ(dos.change_directory("\\TOP.PCB").ax, pc::DOS_PATH_NOT_FOUND);
    ASSERT_TRUE(dos.current_directory(0, cwd).ok);
    EXPECT_STREQ(cwd, "WORK\\PCB");
    EXPECT_TRUE(dos.change_directory("..\\..\\..\\..").ok);
    ASSERT_TRUE(dos.current_directory(0, cwd).ok);
    EXPECT_STREQ(cwd, "");
    // One backslash at the end is accepted here, although an empty component in the middle of a
    // name is refused.
    EXPECT_TRUE(dos.change_directory("C:\\work\\pcb\\").ok);
    EXPECT_TRUE(dos.change_directory("\\").ok);
    ASSERT_TRUE(dos.current_directory(0, cwd).ok);
    EXPECT_STREQ(cwd, "");

    // A drive that does not exist: selected in vain, invalid elsewhere.
    EXPECT_EQ(dos.select_drive(3), pc::DOS_MAX_DRIVES);
    EXPECT_EQ(dos.current_drive(), 2);
    EXPECT_EQ(dos.select_drive(200), pc::DOS_MAX_DRIVES);
    EXPECT_EQ(dos.current_drive(), 2);
    // Here 4 means D:, the drive called 3 in the selection above. Changing to an unmapped drive
    // gives "invalid drive", whereas opening a file on one gives "path not found".
    EXPECT_EQ(dos.current_directory(4, cwd).ax, pc::DOS_INVALID_DRIVE);
    EXPECT_EQ(dos.change_directory("D:\\").ax, pc::DOS_INVALID_DRIVE);

    // Each drive keeps its own current directory.
    const std::string d = temp_dir();
    fs::create_directories(d + "/LIB");
    ASSERT_TRUE(dos.map_drive(3, d.c_str()));
    EXPECT_TRUE(dos.change_directory("\\WORK").ok);
    EXPECT_TRUE(dos.change_directory("D:\\LIB").ok);
    dos.select_drive(3);
    EXPECT_EQ(dos.current_drive(), 3);
    ASSERT_TRUE(dos.current_directory(0, cwd).ok);
    EXPECT_STREQ(cwd, "LIB");
    ASSERT_TRUE(dos.current_directory(3, cwd).ok);
    EXPECT_STREQ(cwd, "WORK");
    // The name has no drive and no path, so it must land in D:'s LIB now that D: is selected, and
    // not in C:'s WORK.
    EXPECT_TRUE(dos.create("NEW.LLB", 0).ok);
    EXPECT_TRUE(fs::exists(d + "/LIB/NEW.LLB"));
}

TEST_F(DosTest, CurrentDirectoryFitsTheDosBuffer) {
    // 7 levels of 8 characters plus separators: 62 characters fit, a
    // further level would pass 63.
    std::string path;
    // Seven names of 8 characters and six separators give 56 + 6 = 62. The digit at the end keeps
    // the levels distinct. Adding "\MORE" would make 67, over the limit of 63 that fits the buffer
    // with its terminating zero.
    for (int i = 0; i < 7; ++i) path += std::string(i ? "/" : "") + "ABCDEFG" + char('0' + i);
    make_dir(path);
    make_dir(path + "/MORE");
    std::string dos_path = "\\" + path;
    for (char& c : dos_path) if (c == '/') c = '\\';
    ASSERT_TRUE(dos.change_directory(dos_path.c_str()).ok);
    char cwd[pc::DOS_MAX_DIRECTORY];
    ASSERT_TRUE(dos.current_directory(0, cwd).ok);
    EXPECT_EQ(std::strlen(cwd), 62u);
    // The directory exists, so the length is the reason for this refusal. It has to happen in the
    // change itself, since a later query could not return the path in the buffer.
    EXPECT_EQ(dos.change_directory("MORE").ax, pc::DOS_PATH_NOT_FOUND);
    ASSERT_TRUE(dos.current_directory(0, cwd).ok);
    EXPECT_EQ(std::strlen(cwd), 62u);
}

// -- critical errors ---------------------------------------------------

int handler_calls = 0;
// These variables are global because the handler is a plain function without arguments. The value
// 0xFF means that no error code has been recorded yet.
uint8_t handler_code = 0xFF;
bool handler_fails_to_caller = true;

// Stands in for a program's own critical error handler. It records the call and the code before it
// decides how to answer, so both are there whichever way control leaves. Without the last call it
// simply returns, which DOS has to treat as an answer of its own.
void test_critical_handler() {
    ++handler_calls;
    handler_code = dos.critical_code_;
    if (handler_fails_to_caller) dos.critical_error_fail_to_caller();
}

// Adds a recording error handler and two files to the mapped drive. The handler is not put in
// place by SetUp, because one test needs DOS's own handler on the vector first; a test calls
// install() when it wants this one.
class DosCriticalTest : public DosTest {
protected:
    // The base part runs first, as make_file needs the directory it creates. The globals outlast a
    // test object and would otherwise carry counts from one test into the next.
    void SetUp() override {
        DosTest::SetUp();
        handler_calls = 0;
        handler_code = 0xFF;
        handler_fails_to_caller = true;
        make_file("DATA.BIN", "0123456789");
        make_file("OTHER.BIN");
    }
    // Interrupt 24h is the DOS critical error vector. The handler must be installed after the
    // machine reset, which puts DOS's own handler there.
    void install() { pc::cpu.set_vector(0x24, pc::cpu.register_handler(&test_critical_handler)); }
};

TEST_F(DosCriticalTest, HandlerEndsTheCallWithTheCallersAx) {
    // Opened before a fault is set, since with the drive not ready the open itself would fail and
    // there would be no handle to test with.
    const uint16_t h = open_ok("DATA.BIN", pc::DOS_OPEN_READ_WRITE);
    install();

    // Write-protected: writing services fail to the caller, reads go on.
    dos.fault[2] = pc::DiskFault::WriteProtected;
    struct Case { const char* what; DosResult r; uint16_t ax; };
    char buf[4];
    // The calls run while the array is being built, so the fault must be set before it, and the
    // loop just compares stored results. The expected ax is the caller's register unchanged: the
    // service number in the high byte, such as 3Ch for create, and the caller's al in the low
    // byte.
    const Case protect[] = {
        {"create", dos.create("NEW.BIN", 0), 0x3C00},
        {"write", dos.write(h, "ab", 2), 0x4000},
        {"zero write", dos.write(h, "", 0), 0x4000},
        {"delete", dos.remove("OTHER.BIN"), 0x4100},
        {"rename", dos.rename("OTHER.BIN", "THIRD.BIN"), 0x5600},
    };
    for (const Case& c : protect) {
        EXPECT_FALSE(c.r.ok) << c.what;
        EXPECT_EQ(c.r.ax, c.ax) << c.what;
    }
    // One handler call for each of the five refused services, so an error is reported once and not
    // retried. The same count after the reads below shows that reading does not raise this error.
    EXPECT_EQ(handler_calls, 5);
    EXPECT_EQ(handler_code, pc::DOS_CRITICAL_WRITE_PROTECT);
    EXPECT_TRUE(dos.read(h, buf, 2).ok);
    const DosResult reopened = dos.open("DATA.BIN", pc::DOS_OPEN_READ);
    EXPECT_TRUE(reopened.ok);
    dos.close(reopened.ax);
    EXPECT_EQ(handler_calls, 5);
    EXPECT_FALSE(fs::exists(host("NEW.BIN")));
    EXPECT_TRUE(fs::exists(host("OTHER.BIN")));
    EXPECT_EQ(content("DATA.BIN"), "0123456789");

    // Not ready: every access.
    dos.fault[2] = pc::DiskFault::NotReady;
    // The low byte now varies with the caller's al: open with mode 2 gives 3D02h, and a seek from
    // the end gives 4202h. The missing file gives 3D00h and not "file not found", because the
    // drive fails before the name can be looked up.
    const Case not_ready[] = {
        {"open read", dos.open("DATA.BIN", 0), 0x3D00},
        {"open read/write", dos.open("DATA.BIN", 2), 0x3D02},
        {"open missing", dos.open("MISSING.BIN", 0), 0x3D00},
        {"read", dos.read(h, buf, 2), 0x3F00},
        {"seek end", dos.seek(h, pc::DOS_SEEK_END, 0, nullptr), 0x4202},
        {"find first", dos.find_first("*.*", 0), 0x4E00},
        {"chdir", dos.change_directory("\\"), 0x3B00},
    };
    for (const Case& c : not_ready) {
        EXPECT_FALSE(c.r.ok) << c.what;
        EXPECT_EQ(c.r.ax, c.ax) << c.what;
    }
    EXPECT_EQ(handler_code, pc::DOS_CRITICAL_NOT_READY);

    dos.fault[2] = pc::DiskFault::GeneralFailure;
    EXPECT_EQ(dos.seek(h, pc::DOS_SEEK_SET, 0, nullptr).ax, 0x4200);
    EXPECT_EQ(handler_code, pc::DOS_CRITICAL_GENERAL_FAILURE);

    // A fault on another drive leaves C: alone.
    dos.fault[2] = pc::DiskFault::None;
    dos.fault[3] = pc::DiskFault::NotReady;
    // The handler count is kept so that the next check can show that the call not only succeeded
    // but raised no error on the way. The null position pointer is allowed: a caller may leave out
    // the result of a seek.
    const int calls = handler_calls;
    EXPECT_TRUE(dos.seek(h, pc::DOS_SEEK_SET, 0, nullptr).ok);
    EXPECT_EQ(handler_calls, calls);
    dos.close(h);
}

TEST_F(DosCriticalTest, FindNextFailsToTheCaller) {
    install();
    ASSERT_TRUE(dos.find_first("*.BIN", 0).ok);
    dos.fault[2] = pc::DiskFault::NotReady;
    // Two files match and one has been returned. The failed call must not use up the second, so
    // the same search finds it once the fault is gone.
    const DosResult r = dos.find_next();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.ax, 0x4F00);
    dos.fault[2] = pc::DiskFault::None;
    EXPECT_TRUE(dos.find_next().ok);  // the search goes on afterwards
}

TEST_F(DosCriticalTest, DefaultHandlerAndAPlainReturnFail) {
    // DOS's own handler is on the vector after power-on: "Fail", error 83.
    DosResult r;
    dos.fault[2] = pc::DiskFault::WriteProtected;
    r = dos.create("NEW.BIN", 0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.ax, pc::DOS_FAIL_ON_INT24);
    // The recording handler is not installed yet, so a zero count confirms that DOS's own handler
    // gave this answer.
    EXPECT_EQ(handler_calls, 0);

    // A handler that returns without failing to the caller answers "Fail".
    install();
    handler_fails_to_caller = false;
    r = dos.remove("OTHER.BIN");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.ax, pc::DOS_FAIL_ON_INT24);
    EXPECT_EQ(handler_calls, 1);
    EXPECT_TRUE(fs::exists(host("OTHER.BIN")));
    // The answer of one error is not carried into the next.
    handler_fails_to_caller = true;
    // The answers alternate between the two kinds on the same file. It can be reused because a
    // delete that fails leaves it in place.
    EXPECT_EQ(dos.remove("OTHER.BIN").ax, 0x4100);
    handler_fails_to_caller = false;
    EXPECT_EQ(dos.remove("OTHER.BIN").ax, pc::DOS_FAIL_ON_INT24);
}

// -- time, vectors -------------------------------------------------------

TEST_F(DosTest, TimeFollowsTheTickCountAndKeepsTheMidnightFlag) {
    // The expected second is ticks x 65536 / 1193182, rounded down. 18 ticks are 0.99 seconds and
    // still second 0, while 19 are 1.04 and second 1. The last row makes sure that the final tick
    // of the day does not round up to 24:00:00.
    struct Case { uint32_t ticks; uint8_t hour, minute, second; };
    // 1193182 / 65536 ticks a second: one hour is 65543.4 ticks, noon
    // 786520.4.
    const Case cases[] = {
        {0, 0, 0, 0},
        {18, 0, 0, 0},
        {19, 0, 0, 1},
        {65543, 0, 59, 59},
        {65544, 1, 0, 0},
        {786521, 11, 59, 59},
        {786522, 12, 0, 0},
        {pc::TICKS_PER_DAY - 1, 23, 59, 59},
    };
    for (const Case& c : cases) {
        pc::bios_clock.count = c.ticks;
        // The BIOS clears this flag when its time service is read, and the flag is how a passed
        // midnight is noticed. It is set before the call and checked after it, so that asking DOS
        // for the time cannot lose a day.
        pc::bios_clock.midnight_flag = true;
        const pc::Dos::Time t = dos.get_time();
        EXPECT_EQ(t.hour, c.hour) << c.ticks;
        EXPECT_EQ(t.minute, c.minute) << c.ticks;
        EXPECT_EQ(t.second, c.second) << c.ticks;
        EXPECT_LT(t.hundredths, 100);
        EXPECT_TRUE(pc::bios_clock.midnight_flag) << c.ticks;
    }
}

TEST_F(DosTest, WaitingOnTheTimeOfDayIdles) {
    // Waiting for the next second by asking DOS for the time: a clock-read
    // loop, which must not spin through a second of one-quantum calls.
    const uint8_t second = dos.get_time().second;
    // Counts how often the loop had to ask. The second turns at tick 19, as in the table above, so
    // the wait lasts about a second of machine time; a small count shows that the repeated calls
    // let that time pass idly.
    long calls = 0;
    while (dos.get_time().second == second) ++calls;
    EXPECT_GE(pc::now_ns(), pc::tick_due_ns(18));
    EXPECT_LT(calls, 200 * long(pc::IDLE_POLL_WINDOWS));  // spinning: a million
    EXPECT_EQ(pc::bios_clock.count, 19u);
}

TEST_F(DosTest, VectorsAndTerminate) {
    const pc::FarPtr p{0x1234, 0x2000};
    dos.set_vector(0x43, p);
    // The vector is checked in the interrupt table as well as through DOS, since a program may
    // read the table directly and both views must agree.
    EXPECT_EQ(pc::cpu.ivt[0x43], p);
    EXPECT_EQ(dos.get_vector(0x43), p);
    dos.set_verify(true);
    EXPECT_TRUE(dos.verify_);
    // terminate ends the whole process with its argument as the exit status, so it has to run in a
    // child. A file is left open on purpose, to end the program with a handle in use.
    EXPECT_EXIT(
        {
            dos.create("OPEN.DAT", 0);
            dos.terminate(3);
        },
        ::testing::ExitedWithCode(3), "");
}

} // namespace

namespace {

// Buffered handles: what the program sees is what unbuffered writes and
// reads would show, whichever handle or service looks next.
TEST_F(DosTest, BufferedHandlesSeeEveryByte) {
    const DosResult w = dos.create("DATA.BIN", 0);
    ASSERT_TRUE(w.ok);
    std::string written;
    for (int i = 0; i < 3000; ++i) {
        // The letter repeats after 26 records and the digit after 10, so a record recurs only
        // after 130 of them, or 390 bytes. Data that is shifted, lost or doubled by the buffering
        // therefore shows up in the comparison.
        const char rec[3] = {char('a' + i % 26), char('0' + i % 10), '.'};
        ASSERT_EQ(dos.write(w.ax, rec, 3).ax, 3);
        written.append(rec, 3);
    }
    // Another handle, the find services and a seek to the end see it all.
    const DosResult r = dos.open("DATA.BIN", pc::DOS_OPEN_READ);
    ASSERT_TRUE(r.ok);
    char got[9000];
    // The writer is still open and may hold its last records in memory. They have to be brought to
    // the file before another handle reads, or this count would fall short of 3000 x 3 = 9000.
    EXPECT_EQ(dos.read(r.ax, got, sizeof got).ax, 9000);
    EXPECT_EQ(std::string(got, 9000), written);
    uint8_t dta[pc::DOS_DTA_SIZE];
    dos.set_dta(dta);
    ASSERT_TRUE(dos.find_first("DATA.BIN", 0).ok);
    uint32_t size;
    // The size is copied out of the byte array rather than read through a cast pointer, which
    // could break alignment rules.
    std::memcpy(&size, dta + pc::DOS_DTA_FILE_SIZE, 4);
    EXPECT_EQ(size, 9000u);
    uint32_t end = 0;
    ASSERT_TRUE(dos.seek(w.ax, pc::DOS_SEEK_END, 0, &end).ok);
    EXPECT_EQ(end, 9000u);
    // Overwrite in the middle through the writer: the reader's read-ahead
    // does not hide it.
    uint32_t at = 0;
    ASSERT_TRUE(dos.seek(r.ax, pc::DOS_SEEK_SET, 30, &at).ok);
    // Reading bytes 30 to 32 leaves this handle at 33 and lets it read ahead over the bytes that
    // the writer changes next. The following read starts exactly there, so old data in the
    // read-ahead would be seen at once.
    EXPECT_EQ(dos.read(r.ax, got, 3).ax, 3);
    ASSERT_TRUE(dos.seek(w.ax, pc::DOS_SEEK_SET, 33, &at).ok);
    EXPECT_EQ(dos.write(w.ax, "XYZ", 3).ax, 3);
    EXPECT_EQ(dos.read(r.ax, got, 3).ax, 3);
    EXPECT_EQ(std::string(got, 3), "XYZ");
    // Seeks within and around the read-ahead, relative and absolute.
    ASSERT_TRUE(dos.seek(r.ax, pc::DOS_SEEK_CUR, -6, &at).ok);
    // Two reads of 3 bytes from 30 end at 36, and 6 back is 30 again. The position must be the one
    // the program sees, not how far the host file has been read ahead.
    EXPECT_EQ(at, 30u);
    EXPECT_EQ(dos.read(r.ax, got, 6).ax, 6);
    EXPECT_EQ(std::string(got, 6), written.substr(30, 3) + "XYZ");
    // From position 36 this would lead to -64, before the start of the file, and is refused.
    EXPECT_FALSE(dos.seek(r.ax, pc::DOS_SEEK_CUR, -100, &at).ok);
    ASSERT_TRUE(dos.seek(r.ax, pc::DOS_SEEK_SET, 8998, &at).ok);
    EXPECT_EQ(dos.read(r.ax, got, 10).ax, 2);  // a short count at the end
    // Read after write on one handle; a zero-count write truncates there.
    ASSERT_TRUE(dos.seek(w.ax, pc::DOS_SEEK_SET, 100, &at).ok);
    EXPECT_EQ(dos.write(w.ax, "QQ", 2).ax, 2);
    // The write covers bytes 100 and 101, so this read must return byte 102 and leave the position
    // at 103. The write of zero bytes after it cuts the file there, which needs the program's
    // position and not that of the host file.
    EXPECT_EQ(dos.read(w.ax, got, 1).ax, 1);
    EXPECT_EQ(got[0], written[102]);
    EXPECT_EQ(dos.write(w.ax, "", 0).ax, 0);
    EXPECT_TRUE(dos.close(w.ax).ok);
    EXPECT_TRUE(dos.close(r.ax).ok);
    // The expected file is the first 103 bytes of what was written, with both overwrites applied:
    // three bytes at 33 and two at 100.
    std::string expect = written.substr(0, 103);
    expect.replace(33, 3, "XYZ");
    expect.replace(100, 2, "QQ");
    EXPECT_EQ(content("DATA.BIN"), expect);
}

// The injected full disk gives its short count at the write that does not
// fit, buffered or not.
TEST_F(DosTest, InjectedFullDiskAtTheRightWrite) {
    const DosResult w = dos.create("FULL.BIN", 0);
    ASSERT_TRUE(w.ok);
    dos.disk_free_bytes = 1000;
    char rec[64];
    std::memset(rec, 'r', sizeof rec);
    int short_at = -1;
    uint32_t total = 0;
    for (int i = 0; i < 40 && short_at < 0; ++i) {
        const DosResult r = dos.write(w.ax, rec, sizeof rec);
        ASSERT_TRUE(r.ok);
        total += r.ax;
        if (r.ax < sizeof rec) short_at = i;
    }
    EXPECT_EQ(short_at, 15);  // 15 x 64 = 960, the 16th stores 40
    EXPECT_EQ(total, 1000u);
    // Once the space is used up, even one byte is refused with a count of zero. The close still
    // succeeds, because the bytes DOS accepted were within the free space; this differs from a
    // host that refuses bytes already buffered.
    EXPECT_EQ(dos.write(w.ax, rec, 1).ax, 0);
    EXPECT_TRUE(dos.close(w.ax).ok);
    EXPECT_EQ(content("FULL.BIN").size(), 1000u);
}

// A program that ends, or a run that is stopped with its files open, loses
// no byte that DOS took.
TEST_F(DosTest, OpenFilesAreWrittenAtTheEnd) {
    const std::string root = host("");
    // The child writes to the same host directory, so the parent can check the file after the
    // child has ended. The writes are 500 x 10 = 5000 bytes and the file is not closed, so
    // terminate has to write out what is still buffered.
    EXPECT_EXIT(
        {
            const DosResult w = dos.create("END.BIN", 0);
            for (int i = 0; i < 500; ++i) dos.write(w.ax, "0123456789", 10);
            dos.terminate(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(content("END.BIN").size(), 5000u);
    const DosResult w = dos.create("STOP.BIN", 0);
    for (int i = 0; i < 500; ++i) dos.write(w.ax, "0123456789", 10);
    // The file is checked straight after the reset, before TearDown resets DOS once more, so it is
    // this call that must bring the 5000 bytes to the host.
    dos.reset();  // the machine is powered off with the file open
    EXPECT_EQ(content("STOP.BIN").size(), 5000u);
}


// -- renames that never leave a name without its file -----------------

// The names of C:'s host directory, sorted, with "=" and the content of
// each file.
std::vector<std::string> host_listing(const std::string& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(root)) {
        std::ifstream in(e.path(), std::ios::binary);
        out.push_back(e.path().filename().string() + "=" + std::string(std::istreambuf_iterator<char>(in), {}));
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(DosTest, ARenamedNameStaysOnTheHostHiddenUntilTheProgramWaits) {
    make_file("A.PCB", "a");
    make_file("OTHER.PCB", "o");
    ASSERT_TRUE(dos.rename("A.PCB", "X.PCB").ok);
    EXPECT_EQ(host_listing(root_), (std::vector<std::string>{"A.PCB=a", "OTHER.PCB=o", "X.PCB=a"}));
    // Every service sees the old name absent.
    EXPECT_EQ(dos.open("A.PCB", pc::DOS_OPEN_READ).ax, pc::DOS_FILE_NOT_FOUND);
    EXPECT_EQ(list("*.PCB"), (std::vector<std::string>{"OTHER.PCB", "X.PCB"}));
    uint16_t end = 0;
    EXPECT_TRUE(list("A.PCB", 0, &end).empty());
    EXPECT_EQ(end, pc::DOS_FILE_NOT_FOUND);
    EXPECT_EQ(dos.remove("A.PCB").ax, pc::DOS_FILE_NOT_FOUND);
    EXPECT_EQ(dos.rename("A.PCB", "Y.PCB").ax, pc::DOS_FILE_NOT_FOUND);
    EXPECT_EQ(dos.rename("a.pcb", "Y.PCB").ax, pc::DOS_FILE_NOT_FOUND);
    // A rename back gives the name its file again, and hides the other.
    ASSERT_TRUE(dos.rename("X.PCB", "A.PCB").ok);
    EXPECT_EQ(dos.open("X.PCB", pc::DOS_OPEN_READ).ax, pc::DOS_FILE_NOT_FOUND);
    EXPECT_EQ(list("*.PCB"), (std::vector<std::string>{"A.PCB", "OTHER.PCB"}));
    dos.program_waits();
    EXPECT_EQ(host_listing(root_), (std::vector<std::string>{"A.PCB=a", "OTHER.PCB=o"}));
}

// The steps of a save as the program takes them: the new file under a
// temporary name, the old backup aside, the design to the backup, the new
// file to the design, the old backup gone.
void save_in_steps(const char* text) {
    const DosResult c = dos.create("D.$$$", 0);
    ASSERT_TRUE(c.ok);
    ASSERT_TRUE(dos.write(c.ax, text, uint16_t(std::strlen(text))).ok);
    ASSERT_TRUE(dos.close(c.ax).ok);
    dos.remove("D.###");
    DosResult r = dos.open("D.BK1", 0);
    if (r.ok) {
        dos.close(r.ax);
        ASSERT_TRUE(dos.rename("D.BK1", "D.###").ok);
    }
    r = dos.open("D.PCB", 0);
    if (r.ok) {
        dos.close(r.ax);
        ASSERT_TRUE(dos.rename("D.PCB", "D.BK1").ok);
    }
    ASSERT_TRUE(dos.rename("D.$$$", "D.PCB").ok);
    dos.remove("D.###");
}

std::string watched_root;
std::vector<std::string> allowed_designs;
int steps_seen = 0;
int steps_without_design = 0;

void check_design_name(uint32_t) {
    ++steps_seen;
    std::ifstream in(watched_root + "/D.PCB", std::ios::binary);
    const std::string now(std::istreambuf_iterator<char>(in), {});
    if (!in || std::find(allowed_designs.begin(), allowed_designs.end(), now) == allowed_designs.end())
        ++steps_without_design;
}

TEST_F(DosTest, EveryHostStepOfASaveLeavesTheDesignNameWithAWholeFile) {
    watched_root = root_;
    make_file("D.PCB", "first");
    make_file("D.BK1", "zeroth");
    dos.set_verify(true);  // as the program runs: new files are synced before they take a name
    for (const char* version : {"second", "third!"}) {
        SCOPED_TRACE(version);
        const std::vector<std::string> before = host_listing(root_);
        allowed_designs = {before[1].substr(6), version};  // "D.PCB=..."
        steps_seen = steps_without_design = 0;
        dos.after_host_step = check_design_name;
        save_in_steps(version);
        dos.after_host_step = nullptr;
        EXPECT_GT(steps_seen, 6);
        EXPECT_EQ(steps_without_design, 0);
        dos.program_waits();
        EXPECT_EQ(host_listing(root_), (std::vector<std::string>{"D.BK1=" + before[1].substr(6),
                                                                 std::string("D.PCB=") + version}));
    }
}

TEST_F(DosTest, ANewFileUnderANameWithASecondLinkLeavesTheOtherNameAlone) {
    // The old design's file is also the backup's while the rename hides it.
    make_file("D.PCB", "old");
    ASSERT_TRUE(dos.rename("D.PCB", "D.BK1").ok);
    DosResult c = dos.create("D.PCB", 0);
    ASSERT_TRUE(c.ok);
    ASSERT_TRUE(dos.write(c.ax, "new", 3).ok);
    ASSERT_TRUE(dos.close(c.ax).ok);
    EXPECT_EQ(content("D.BK1"), "old");
    EXPECT_EQ(content("D.PCB"), "new");
    // A file with two names on the host, as a run that ended mid-rename
    // leaves them: create gives the name a new file.
    make_file("T.$$$", "kept");
    fs::create_hard_link(host("T.$$$"), host("T.PCB"));
    c = dos.create("T.$$$", 0);
    ASSERT_TRUE(c.ok);
    ASSERT_TRUE(dos.close(c.ax).ok);
    EXPECT_EQ(content("T.PCB"), "kept");
    EXPECT_EQ(content("T.$$$"), "");
    dos.program_waits();
    EXPECT_EQ(host_listing(root_), (std::vector<std::string>{"D.BK1=old", "D.PCB=new", "T.$$$=", "T.PCB=kept"}));
}

// A file this run made, put in the place of a name just renamed away, ends
// a replacement: it moves.  Renamed to a name that is free, it keeps its
// old name hidden, like any other file: a file made by create may be one
// the program goes on to replace (a library made new, then written anew).
TEST_F(DosTest, AFileMadeByThisRunMovesOnlyOntoANameRenamedAway) {
    make_file("N.PCB", "old");
    DosResult c = dos.create("N.$$$", 0);
    ASSERT_TRUE(c.ok);
    ASSERT_TRUE(dos.close(c.ax).ok);
    ASSERT_TRUE(dos.rename("N.PCB", "N.BK1").ok);
    ASSERT_TRUE(dos.rename("N.$$$", "N.PCB").ok);
    EXPECT_EQ(host_listing(root_), (std::vector<std::string>{"N.BK1=old", "N.PCB="}));

    c = dos.create("L.LLB", 0);
    ASSERT_TRUE(c.ok);
    ASSERT_TRUE(dos.write(c.ax, "lib", 3).ok);
    ASSERT_TRUE(dos.close(c.ax).ok);
    ASSERT_TRUE(dos.rename("L.LLB", "L.###").ok);
    EXPECT_EQ(content("L.LLB"), "lib");  // still there for a run that ends now
    dos.program_waits();
    EXPECT_EQ(host_listing(root_), (std::vector<std::string>{"L.###=lib", "N.BK1=old", "N.PCB="}));
}

TEST_F(DosTest, APowerOffInTheMiddleOfRenamesLeavesEveryName) {
    make_file("D.PCB", "old");
    ASSERT_TRUE(dos.rename("D.PCB", "D.BK1").ok);
    dos.reset();
    EXPECT_EQ(host_listing(root_), (std::vector<std::string>{"D.BK1=old", "D.PCB=old"}));
}

TEST_F(DosTest, TheProgramsEndRemovesTheNamesItHid) {
    make_file("A.PCB", "a");
    EXPECT_EXIT(
        {
            if (!dos.rename("A.PCB", "B.PCB").ok) std::_Exit(3);
            dos.terminate(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(host_listing(root_), (std::vector<std::string>{"B.PCB=a"}));
}

}  // namespace
