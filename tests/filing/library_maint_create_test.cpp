// An empty library made by create_library_file, and its failures.
#include "filing/library_maint_fixture.h"

// Adds nothing to the fixture: create_library_file takes the name from set_library and asks no
// question, so keys are needed only for the scan.
class LibraryCreate : public LibraryMaintTest {};

TEST_F(LibraryCreate, EmptyLibraryIs4008BytesAndScansAsEmpty) {
    set_library("EMPTY.LLB");
    ASSERT_TRUE(create_library_file());
    const Bytes lib = read_file("EMPTY.LLB");
    EXPECT_EQ(lib, LibraryBuilder().build());
    ASSERT_EQ(lib.size(), 4008u);
    // The 8 byte header and 250 rows of 16 bytes make 4008, which is also the offset where the
    // first body will go.
    EXPECT_EQ(load_le16(&lib[4]), 0);
    EXPECT_EQ(load_le16(&lib[6]), 4008);

    // An existing file of the name is replaced.
    write_file("EMPTY.LLB", Bytes(9000, 0xEE));
    ASSERT_TRUE(create_library_file());
    EXPECT_EQ(read_file("EMPTY.LLB"), lib);

    press("Return");
    scan_library();
    EXPECT_EQ(ui.last_error_number, 81);
}

TEST_F(LibraryCreate, FailuresLeaveNoFile) {
    set_library("NEW.LLB");
    // The header, 16 pieces of the directory and the closing empty write.
    const uint32_t start = pc::dos.write_calls;
    ASSERT_TRUE(create_library_file());
    const uint32_t writes = pc::dos.write_calls - start;
    EXPECT_EQ(writes, 18u);
    for (uint32_t n = 1; n <= writes; ++n) {
        // Removes the file of the counting run, so that an empty drive afterwards shows the failed
        // call left nothing.
        std::filesystem::remove(file("NEW.LLB"));
        reset_ui_state();
        pc::dos.fail_write_call = pc::dos.write_calls + n;
        EXPECT_FALSE(create_library_file()) << n;
        EXPECT_EQ(ui.last_error_number, 43) << n;
        EXPECT_TRUE(files().empty()) << n;
    }
    pc::dos.fail_write_call = 0;

    // 8 bytes hold just the header, 1000 end inside the directory, and 4007 are one short of the
    // whole file. Lack of space gives 28, where a failed write gives 43.
    for (int64_t free_bytes : {0, 8, 1000, 4007}) {
        reset_ui_state();
        pc::dos.disk_free_bytes = free_bytes;
        EXPECT_FALSE(create_library_file()) << free_bytes;
        pc::dos.disk_free_bytes = -1;
        EXPECT_EQ(ui.last_error_number, 28) << free_bytes;
        EXPECT_TRUE(files().empty()) << free_bytes;
    }

    reset_ui_state();
    pc::dos.fault[2] = pc::DiskFault::WriteProtected;
    EXPECT_FALSE(create_library_file());
    pc::dos.fault[2] = pc::DiskFault::None;
    EXPECT_EQ(ui.last_error_number, 43);
    EXPECT_TRUE(files().empty());
}
