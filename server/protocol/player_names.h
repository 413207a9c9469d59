// Player names as people read them: a name is stored in Unicode NFC with the white space
// around it trimmed, and two names that differ only in case or in a compatibility form
// ("Bobby", "bobby", full-width "Ｂｏｂｂｙ") share one key, which only one player may hold.
// A name with an invisible or bidirectional-control character, or one that mixes scripts the
// way look-alikes do (a Cyrillic "о" among Latin letters), cannot be registered.
#pragma once

#include <string>
#include <string_view>

namespace server::protocol {

// The name every client sends until its player registers one; never registrable.
inline constexpr std::string_view kUnregisteredName = "new_player";

// The form a typed name is stored and compared in: trimmed of white space, in NFC.  Text
// that is not valid UTF-8 is handed back as it is (and is no valid name).
std::string StoredNameForm(std::string_view typed);

// The key of a name: the NFKC case folding of its stored form.  Names with one key are the
// same name.
std::string NameKey(std::string_view name);

// Whether the stored form of a name may be registered: 4 to 29 code points of valid UTF-8,
// no semicolon (it splits every list), no control, invisible or bidirectional-control
// character, no white space but the plain space, not "new_player", and one script (with
// the common digits and signs) as the spoof checker of ICU judges it.
bool IsValidPlayerName(std::string_view name);

}  // namespace server::protocol
