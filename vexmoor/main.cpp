// The game's entry point: initialises the libraries and runs the program;
// an escaping exception is reported on standard output with exit status 1.

#include "vexmoor/Vexmoor.hpp"
#include "zq/core/Exception.hpp"

int main() {
    return zq::core::runReportingExceptions([] {
        vexmoor::initVexmoor();
        vexmoor::Program program;
        program.run();
    });
}
