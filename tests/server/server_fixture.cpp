// Helpers of the in-process server fixture.
#include "server_fixture.h"

#include "server/auth/tokens.h"

namespace server::testing {

std::string ServerTest::RandomTag() {
    return RandomHex(8);
}

}  // namespace server::testing
