// A save of the user defaults ended at any instant, as a kill or a crash
// ends the program: after every host step USER.DEF holds the old block or
// the new one whole, and the next save leaves USER.DEF alone on the drive.
#include <filesystem>

#include "settings/settings.h"
#include "support/crash_points.h"
#include "support/temp_directory.h"
#include "ui/ui_fixture.h"

using crash_points::Files;

class UserDefaultsCrash : public UiTest {
protected:
    void SetUp() override {
        dir = make_temp_directory("userdef-crash");
        ASSERT_FALSE(dir.empty());
        start(drive_c_on(dir));
    }
    void TearDown() override { EXPECT_TRUE(remove_temp_directory(dir)); }
    std::string dir;
};

TEST_F(UserDefaultsCrash, EveryStepOfASaveOverTheOldFile) {
    const auto save = [] { return save_user_defaults(); };
    settings.user_defaults.pickup_distance = 3;
    ASSERT_TRUE(save_user_defaults());
    pc::dos.program_waits();
    const Files before = crash_points::read_directory(dir);
    ASSERT_EQ(crash_points::names_of(before), std::vector<std::string>{"USER.DEF"});
    settings.user_defaults.pickup_distance = 7;
    settings.user_defaults.backup_minutes = 20;
    ASSERT_EQ(crash_points::run(0, save).outcome, crash_points::Outcome::Succeeded);
    const std::vector<uint8_t> after = crash_points::read_directory(dir).at("USER.DEF");
    ASSERT_NE(after, before.at("USER.DEF"));
    const uint32_t steps = crash_points::every_step(
        dir, before, save,
        {[&](const Files& files, uint32_t) {
             const auto held = files.find("USER.DEF");
             ASSERT_NE(held, files.end());
             EXPECT_TRUE(held->second == before.at("USER.DEF") || held->second == after);
         },
         [&](const Files& files) {
             EXPECT_EQ(crash_points::names_of(files), std::vector<std::string>{"USER.DEF"});
             EXPECT_EQ(files.at("USER.DEF"), after);
         }});
    EXPECT_GT(steps, 4u);
}
