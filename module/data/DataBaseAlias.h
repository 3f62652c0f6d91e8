#pragma once
// The alias of the module's database: the data module's Database1, on the host's adopted
// connection. Every query of the module names it.
//
//   platform::db::Query q{module::kDataBaseAlias};

namespace module {

inline constexpr char kDataBaseAlias[] = "Data_Base";

}  // namespace module
