/*
 * Passes the command line to RunBroker; its result is the exit code.
 */
#include "Broker.h"

int main(int argc, char** argv) { return leafviewsv::RunBroker(argc, argv); }
