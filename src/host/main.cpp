// designer-ega and designer-cga: the machine's command line around the
// program.  Built twice; VORTEL_CGA_PROGRAM selects the CGA machine.
#include "host/options.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
#if defined(VORTEL_CGA_PROGRAM) && VORTEL_CGA_PROGRAM
    return host::machine_main(argc, argv, pc::Adapter::Cga, "designer-cga", program_main);
#else
    return host::machine_main(argc, argv, pc::Adapter::Ega, "designer-ega", program_main);
#endif
}
