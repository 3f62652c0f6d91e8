#pragma once
// The translations of one connection, keyed by the statement text with the names and dialect
// types of its bound parameters (all a translation depends on), the kept most recently used
// first. Both backends use it alike. When the catalog's schema version changes, every entry is
// dropped and `onSchemaChange` runs (a connection drops its prepared statements there).
// Not thread-safe: its connection owns it.
//
//   TranslationCache cache(catalog, sqliteDialect(), 256);
//   std::shared_ptr<const Translation> t = cache.get(sql, params);

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/oracle/lru_cache.h"
#include "platform/db/oracle/translate.h"

namespace platform::db::oracle {

class TranslationCache {
  public:
    // `catalog` and `dialect` must outlive the cache.
    TranslationCache(Catalog& catalog, const Dialect& dialect, std::size_t capacity,
                     std::function<void()> onSchemaChange = {});

    // The translation of `sql` with these parameters, translated on first use. Throws DbError as
    // translate() does; a refused statement is not kept.
    std::shared_ptr<const Translation> get(const std::string& sql,
                                           const std::vector<ParamValue>& params);

    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }

  private:
    Catalog& catalog_;
    const Dialect& dialect_;
    std::function<void()> onSchemaChange_;
    long long schemaVersion_ = -1;
    LruCache<std::shared_ptr<const Translation>> entries_;
};

}  // namespace platform::db::oracle
