// zedroad: the desktop game. Parses the command line and runs the game in a window.
#include <iostream>

#include "client/app.h"
#include "client/options.h"

int main(int argc, char** argv) {
    const client::ParsedOptions parsed = client::ParseOptions(argc, argv);
    if (!parsed.options) {
        (parsed.exitCode == 0 ? std::cout : std::cerr) << parsed.message << "\n";
        return parsed.exitCode;
    }
    return client::RunApp(*parsed.options);
}
