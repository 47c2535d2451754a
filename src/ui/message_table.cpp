// The numbered messages of the message row.
#include "ui/ui.h"

namespace {

template <unsigned N>
consteval MessageRecord message(const char (&text)[N], char kind) {
    static_assert(N - 1 <= MESSAGE_TEXT_SIZE, "a message holds at most 39 characters");
    MessageRecord r{};
    for (int i = 0; i < MESSAGE_TEXT_SIZE; i++) r.text[i] = ' ';
    for (unsigned i = 0; i + 1 < N; i++) r.text[i] = text[i];
    r.kind = kind;
    return r;
}

}  // namespace

// Unused numbers keep their records so that every number keeps its message.
constexpr MessageRecord message_table[MESSAGE_COUNT] = {
    /*   1 */ message("Please key in layer.", MESSAGE_KIND_PROMPT),
    /*   2 */ message("Valid range is 1 through 8.", MESSAGE_KIND_ERROR),
    /*   3 */ message("Please key in width.", MESSAGE_KIND_PROMPT),
    /*   4 */ message("Layers are fixed during schematic.", MESSAGE_KIND_ERROR),
    /*   5 */ message("This track has no more space.", MESSAGE_KIND_ERROR),
    /*   6 */ message("No point can be found within range.", MESSAGE_KIND_ERROR),
    /*   7 */ message("Memory is full. Check STATUS screen.", MESSAGE_KIND_ERROR),
    /*   8 */ message("Memory is full. Check STATUS screen.", MESSAGE_KIND_ERROR),
    /*   9 */ message("Please confirm. Type (Y)es or (N)o.", MESSAGE_KIND_PROMPT),
    /*  10 */ message("No track can be found within range.", MESSAGE_KIND_ERROR),
    /*  11 */ message("Cannot repeat at the same position.", MESSAGE_KIND_ERROR),
    /*  12 */ message("Resulting track would be out of range.", MESSAGE_KIND_ERROR),
    /*  13 */ message("Copied item is now the current item.", MESSAGE_KIND_WARNING),
    /*  14 */ message("Please key in width for the whole track", MESSAGE_KIND_PROMPT),
    /*  15 */ message("Not enough points to repeat yet.", MESSAGE_KIND_ERROR),
    /*  16 */ message("Symbol not found. Press any key.", MESSAGE_KIND_ERROR),
    /*  17 */ message("Save new version? Please confirm (Y/N).", MESSAGE_KIND_PROMPT),
    /*  18 */ message("The current point is the nearest point.", MESSAGE_KIND_ERROR),
    /*  19 */ message("No pad can be found within range.", MESSAGE_KIND_ERROR),
    /*  20 */ message("Please key in width (1-16) :", MESSAGE_KIND_PROMPT),
    /*  21 */ message("Please key in pad variant required.", MESSAGE_KIND_PROMPT),
    /*  22 */ message("Valid range is A through L.", MESSAGE_KIND_WARNING),
    /*  23 */ message("Range is 1 through 8, or A for all.", MESSAGE_KIND_WARNING),
    /*  24 */ message("File could not be found.", MESSAGE_KIND_ERROR),
    /*  25 */ message("File could not be opened.", MESSAGE_KIND_ERROR),
    /*  26 */ message("Program fault.", MESSAGE_KIND_ERROR),
    /*  27 */ message("The file was not a valid VORTEL file.", MESSAGE_KIND_ERROR),
    /*  28 */ message("Disk is full.", MESSAGE_KIND_ERROR),
    /*  29 */ message("Put cursor at corner and press return.", MESSAGE_KIND_WARNING),
    /*  30 */ message("Please key in layer for the whole track", MESSAGE_KIND_PROMPT),
    /*  31 */ message("Function gives items out of range.", MESSAGE_KIND_ERROR),
    /*  32 */ message("Select Block function.", MESSAGE_KIND_WARNING),
    /*  33 */ message("Selecting items for block - please wait", MESSAGE_KIND_PROMPT),
    /*  34 */ message("Warning, only print functions available", MESSAGE_KIND_WARNING),
    /*  35 */ message("", MESSAGE_KIND_PROMPT),  // reserved
    /*  36 */ message("", MESSAGE_KIND_PROMPT),  // reserved
    /*  37 */ message("No text can be found within range.", MESSAGE_KIND_ERROR),
    /*  38 */ message("Valid range is 0 thru 3.", MESSAGE_KIND_WARNING),
    /*  39 */ message("Valid range is 1 thru 4.", MESSAGE_KIND_WARNING),
    /*  40 */ message("Please key in angle.", MESSAGE_KIND_PROMPT),
    /*  41 */ message("Editing text :", MESSAGE_KIND_PROMPT),
    /*  42 */ message("Please key in size.", MESSAGE_KIND_PROMPT),
    /*  43 */ message("Drive and/or disk problem. Abandoned.", MESSAGE_KIND_ERROR),
    /*  44 */ message("Select function or leave menu manager.", MESSAGE_KIND_WARNING),
    /*  45 */ message("No symbol can be found within range.", MESSAGE_KIND_ERROR),
    /*  46 */ message("Enter symbol text :", MESSAGE_KIND_PROMPT),
    /*  47 */ message("Symbol table is full. Refer to manual.", MESSAGE_KIND_ERROR),
    /*  48 */ message("Create new library? Confirm (Y/N).", MESSAGE_KIND_PROMPT),
    /*  49 */ message("", MESSAGE_KIND_PROMPT),  // reserved
    /*  50 */ message("Only available while creating symbol.", MESSAGE_KIND_ERROR),
    /*  51 */ message("Enter file name :", MESSAGE_KIND_PROMPT),
    /*  52 */ message("Enter library file name :", MESSAGE_KIND_PROMPT),
    /*  53 */ message("Duplicate symbol name. Refer to manual.", MESSAGE_KIND_ERROR),
    /*  54 */ message("Library is full. Cannot extend.", MESSAGE_KIND_ERROR),
    /*  55 */ message("Symbols may not be nested.", MESSAGE_KIND_ERROR),
    /*  56 */ message("Symbol creation mode has not been set.", MESSAGE_KIND_ERROR),
    /*  57 */ message("Load new file? Please confirm (Y/N).", MESSAGE_KIND_PROMPT),
    /*  58 */ message("Selected layer is not displayed.", MESSAGE_KIND_ERROR),
    /*  59 */ message("For this, select \"L\" on User Defs Scrn.", MESSAGE_KIND_ERROR),
    /*  60 */ message("Via hole? Press RETURN to accept.", MESSAGE_KIND_PROMPT),
    /*  61 */ message("Problem with printer. Print abandoned.", MESSAGE_KIND_ERROR),
    /*  62 */ message("Valid options are 1 or A for all.", MESSAGE_KIND_WARNING),
    /*  63 */ message("Block selected exceeds paper width.", MESSAGE_KIND_ERROR),
    /*  64 */ message("Enter symbol name :", MESSAGE_KIND_PROMPT),
    /*  65 */ message("", MESSAGE_KIND_PROMPT),  // reserved
    /*  66 */ message("All symbols are present.", MESSAGE_KIND_PROMPT),
    /*  67 */ message("Valid layers are 0 and 9.", MESSAGE_KIND_WARNING),
    /*  68 */ message("Symbol table incomplete. Cannot add.", MESSAGE_KIND_ERROR),
    /*  69 */ message("No library given. New symbol abandoned.", MESSAGE_KIND_ERROR),
    /*  70 */ message("Move cursor and key return or use mouse", MESSAGE_KIND_WARNING),
    /*  71 */ message("Point selected is out of range.", MESSAGE_KIND_ERROR),
    /*  72 */ message("Quit? Please confirm (Y/N).", MESSAGE_KIND_PROMPT),
    /*  73 */ message("Artwork not saved! Confirm (Y/N).", MESSAGE_KIND_PROMPT),
    /*  74 */ message("File name is too long.", MESSAGE_KIND_ERROR),
    /*  75 */ message("Select filing system function.", MESSAGE_KIND_PROMPT),
    /*  76 */ message("Select library filing function.", MESSAGE_KIND_PROMPT),
    /*  77 */ message("Initialize artwork? Confirm (Y/N).", MESSAGE_KIND_PROMPT),
    /*  78 */ message("Valid range is 0 thru 9.", MESSAGE_KIND_WARNING),
    /*  79 */ message("Enter path :", MESSAGE_KIND_PROMPT),
    /*  80 */ message("Not a valid directory name.", MESSAGE_KIND_WARNING),
    /*  81 */ message("Library has no entries.", MESSAGE_KIND_ERROR),
    /*  82 */ message("Delete library entry? Confirm (Y/N).", MESSAGE_KIND_PROMPT),
    /*  83 */ message("Cannot find symbol. Press any key.", MESSAGE_KIND_ERROR),
    /*  84 */ message("Have you set the origin? Confirm (Y/N).", MESSAGE_KIND_PROMPT),
    /*  85 */ message("", MESSAGE_KIND_PROMPT),  // reserved
    /*  86 */ message("Attempting conversion - please wait.", MESSAGE_KIND_PROMPT),
    /*  87 */ message("Conversion failed. Refer to manual.", MESSAGE_KIND_ERROR),
    /*  88 */ message("Specify centre and one point for circle", MESSAGE_KIND_ERROR),
    /*  89 */ message("Tolerance (Low/Med/High/<RET>=auto) ?", MESSAGE_KIND_PROMPT),
    /*  90 */ message("Symbol has been updated from library.", MESSAGE_KIND_WARNING),
    /*  91 */ message("", MESSAGE_KIND_PROMPT),  // reserved
    /*  92 */ message("", MESSAGE_KIND_PROMPT),  // reserved
    /*  93 */ message("Warning! Artwork could not be saved.", MESSAGE_KIND_ERROR),
    /*  94 */ message("", MESSAGE_KIND_PROMPT),  // reserved
    /*  95 */ message("", MESSAGE_KIND_PROMPT),  // reserved
    /*  96 */ message("", MESSAGE_KIND_PROMPT),  // reserved
    /*  97 */ message("The points specified must be distinct.", MESSAGE_KIND_ERROR),
    /*  98 */ message("", MESSAGE_KIND_PROMPT),  // reserved
    /*  99 */ message("", MESSAGE_KIND_PROMPT),  // reserved
    /* 100 */ message("", MESSAGE_KIND_PROMPT),  // reserved
    /* 101 */ message("", MESSAGE_KIND_PROMPT),  // reserved
    /* 102 */ message("", MESSAGE_KIND_PROMPT),  // reserved
};
