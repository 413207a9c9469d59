// Leaks of the libraries the server links that the leak checker of the sanitizer builds is to
// pass over: libpqxx 6.4 does not free libpq's result of a statement that finds its connection
// broken (about 2 KB each time the database ends a connection).  The server uses libpq only
// through libpqxx, so every block libpq allocated and nobody freed is that one.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libpq.so\n";
}
