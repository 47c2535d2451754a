// The machine's command line.
#include <gtest/gtest.h>

#include "host/options.h"

namespace {

bool parse(std::vector<const char*> args, host::MachineOptions* o, std::string* error) {
    args.insert(args.begin(), "designer-ega");
    return host::parse_options(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(MachineOptions, EveryOptionIsTaken) {
    host::MachineOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--headless", "--script", "s.txt", "--screenshot=a.png", "--text-dump", "a.txt",
                       "--tone-log", "t.txt", "--printer", "|lp -o raw", "--drive", "C=.", "--drive=D=/",
                       "--scale", "3", "--aspect", "square", "--fullscreen", "--no-mouse", "--time",
                       "23:58:30"},
                      &o, &error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.screenshot, "a.png");
    EXPECT_EQ(o.text_dump, "a.txt");
    EXPECT_EQ(o.tone_log, "t.txt");
    EXPECT_EQ(o.printer, "|lp -o raw");
    ASSERT_EQ(o.drives.size(), 2u);
    EXPECT_EQ(o.drives[0].drive, 2);
    EXPECT_EQ(o.drives[0].directory, ".");
    EXPECT_EQ(o.drives[1].drive, 3);
    EXPECT_EQ(o.scale, 3);
    EXPECT_TRUE(o.square_pixels);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_FALSE(o.mouse);
    EXPECT_TRUE(o.time_given);
    EXPECT_EQ(o.hour * 3600 + o.minute * 60 + o.second, 23 * 3600 + 58 * 60 + 30);

    ASSERT_TRUE(parse({}, &o, &error));
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.scale, 2);
    EXPECT_FALSE(o.square_pixels);
    EXPECT_TRUE(o.mouse);
    EXPECT_FALSE(o.time_given);
}

TEST(MachineOptions, BadCommandLinesAreRefused) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--script", "s.txt"}, "--script needs --headless"},
        {{"--headless", "--script"}, "--script needs a value"},
        {{"--scale", "0"}, "--scale takes 1 to 8"},
        {{"--scale", "2x"}, "--scale takes 1 to 8"},
        {{"--aspect", "16:9"}, "--aspect takes 4:3 or square"},
        {{"--time", "25:00"}, "--time takes HH:MM or HH:MM:SS"},
        {{"--time", "10:30x"}, "--time takes HH:MM or HH:MM:SS"},
        {{"--drive", "C:/tmp"}, "--drive takes X=DIR"},
        {{"--drive", "C=/no/such/dir"}, "--drive: no directory /no/such/dir"},
        {{"--printer", "|"}, "--printer needs a file or '|command'"},
    };
    for (const Case& c : cases) {
        host::MachineOptions o;
        std::string error;
        EXPECT_FALSE(parse(c.args, &o, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
