// Add to Lib and Erase Item ended at any instant, as a kill or a crash
// ends the program: after every host step the library's name holds a whole
// library, the old or the new, whose symbols can be fetched; the next
// write of the library (an Add to Lib of another symbol) leaves no other
// files than the library.
#include "filing/library_maint_fixture.h"
#include "support/crash_points.h"

using crash_points::Files;

class LibraryCrash : public LibraryMaintTest {
protected:
    // Every end of op from `before`: PARTS.LLB is `before`'s or `after`;
    // a symbol of each can be fetched from it.
    void check_every_step(const Files& before, const std::function<bool()>& op, const Bytes& after) {
        const Bytes& old_library = before.at("PARTS.LLB");
        const uint32_t steps = crash_points::every_step(
            dir, before, op,
            {[&](const Files& files, uint32_t) {
                 const auto held = files.find("PARTS.LLB");
                 ASSERT_NE(held, files.end());
                 EXPECT_TRUE(held->second == old_library || held->second == after)
                     << "the library holds " << held->second.size() << " bytes";
                 EXPECT_EQ(crash_points::run(0, [this] { return !lookup("PARTS.LLB", "ONE").empty(); }).outcome,
                           crash_points::Outcome::Succeeded);
             },
             [&](const Files& files) {
                 EXPECT_EQ(crash_points::names_of(files), std::vector<std::string>{"PARTS.LLB"});
             },
             [this] {
                 answer_names("PARTS.LLB", "another");
                 return add_symbol_to_library();
             }});
        EXPECT_GT(steps, 4u);
    }

    // The library a run of op without any end leaves.
    Bytes result_of(const Files& before, const std::function<bool()>& op) {
        crash_points::write_directory(dir, before);
        EXPECT_EQ(crash_points::run(0, op).outcome, crash_points::Outcome::Succeeded);
        return crash_points::read_directory(dir).at("PARTS.LLB");
    }

    static Files library_of_two() {
        return {{"PARTS.LLB", LibraryBuilder().entry("ONE", small_body(10)).entry("TWO", small_body(2000)).build()}};
    }
};

TEST_F(LibraryCrash, AddToLib) {
    const Files before = library_of_two();
    for (uint16_t i = 0; i < 300; ++i) design::add_pad(uint16_t(i * 5), 0, 0x02);
    const auto add = [this] {
        answer_names("PARTS.LLB", "three");
        return add_symbol_to_library();
    };
    const Bytes after = result_of(before, add);
    ASSERT_NE(after, before.at("PARTS.LLB"));
    check_every_step(before, add, after);
}

TEST_F(LibraryCrash, EraseItem) {
    const Files before = library_of_two();
    const auto erase = [this] {
        answer_names("PARTS.LLB", "TWO");
        type("y");
        erase_library_entry();
        return true;
    };
    const Bytes after = result_of(before, erase);
    ASSERT_LT(after.size(), before.at("PARTS.LLB").size());
    check_every_step(before, erase, after);
}

// A library made new by Add to Lib, then written anew by the next Add to
// Lib of the same run: from the moment the library is first whole on the
// drive (made empty, then with its first symbol), its name holds a whole
// version at every step.
TEST_F(LibraryCrash, AddToANewLibraryThenAgain) {
    design::add_pad(0, 0, 0x02);
    const auto add_new = [this] {
        answer_names("PARTS.LLB", "ONE");
        type("y");
        return add_symbol_to_library();
    };
    const auto add_twice = [&] {
        if (!add_new()) return false;
        pc::dos.program_waits();  // as the program waits between the two
        answer_names("PARTS.LLB", "TWO");
        return add_symbol_to_library();
    };
    const Bytes made = result_of({}, add_new);
    const Bytes written_again = result_of({}, add_twice);
    const std::vector<Bytes> whole = {LibraryBuilder().build(), made, written_again};
    const auto is_whole = [&](const Files& files) {
        const auto held = files.find("PARTS.LLB");
        return held != files.end() && std::find(whole.begin(), whole.end(), held->second) != whole.end();
    };
    bool was_whole = false;
    const uint32_t steps = crash_points::every_step(
        dir, {}, add_twice,
        {[&](const Files& files, uint32_t) {
             // Until the library is first whole it is written in place, as
             // DOS writes a file: a run that ends then leaves it part-written.
             if (was_whole) {
                 EXPECT_TRUE(is_whole(files)) << "no whole library under its name";
             }
             was_whole = was_whole || is_whole(files);
         },
         [&](const Files& files) { EXPECT_EQ(crash_points::names_of(files), std::vector<std::string>{"PARTS.LLB"}); },
         [this] {
             answer_names("PARTS.LLB", "another");
             return add_symbol_to_library();
         },
         is_whole});
    EXPECT_TRUE(was_whole);
    EXPECT_GT(steps, 12u);
}
