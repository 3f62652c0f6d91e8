#pragma once
// Which database a SERVER NAME / --db value names: a PostgreSQL server for a
// "postgresql://" or "postgres://" URI or a libpq keyword string ("host=/run/pg dbname=plant"),
// otherwise an embedded database file. The value goes to the connection unchanged either way.

#include <string>
#include <string_view>

namespace plantdb {

bool isServerAddress(std::string_view value);

// The value for messages: a URI's password (user:password@) and any password=... keyword are
// replaced by "***". A file path comes back unchanged.
std::string displayedAddress(std::string_view value);

}  // namespace plantdb
