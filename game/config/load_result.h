// load_result: what every loader of the game's files returns (settings, content, garage,
// tutorial): the content read, or an error naming the source and the key at fault.
#pragma once

#include <string>

namespace game {

template <class T>
struct LoadResult {
    bool ok = false;
    T content;
    std::string error;  // "<source>: <key>: <what is wrong>", or "<source>:<line>: <what>"
};

}  // namespace game
