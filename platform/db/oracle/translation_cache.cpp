/*
 * Answers from the kept translations and calls translate() on a miss. Before the lookup, get()
 * compares the catalog's schema version with the last one seen and empties the cache if it
 * differs, so a lookup does not meet entries made under another version.
 */
#include "platform/db/oracle/translation_cache.h"

#include "platform/db/oracle/bound_params.h"

namespace platform::db::oracle {

TranslationCache::TranslationCache(Catalog& catalog, const Dialect& dialect, std::size_t capacity,
                                   std::function<void()> onSchemaChange)
    : catalog_(catalog),
      dialect_(dialect),
      onSchemaChange_(std::move(onSchemaChange)),
      entries_(capacity) {}

std::shared_ptr<const Translation> TranslationCache::get(const std::string& sql,
                                                         const std::vector<ParamValue>& params) {
    const long long version = catalog_.schemaVersion();
    if (version != schemaVersion_) {
        entries_.clear();
        if (onSchemaChange_) onSchemaChange_();
        // Stored last: if the callback throws, the next get() clears and notifies again.
        schemaVersion_ = version;
    }
    // A parameter `a` of type Number adds "a=1;". Names keep their case and order here, so the
    // same parameters in another order make a separate entry.
    std::string key = sql;
    key += '\x01';
    for (const ParamValue& p : params) {
        key += p.name;
        key += '=';
        key += static_cast<char>('0' + static_cast<int>(sqlTypeOf(p.type)));
        key += ';';
    }
    if (auto* cached = entries_.find(key)) return *cached;
    auto types = [&](const std::string& name) {
        const ParamValue* p = findParam(params, name);
        return p ? sqlTypeOf(p->type) : SqlType::Unknown;
    };
    auto t = std::make_shared<const Translation>(translate(sql, catalog_, types, dialect_));
    return entries_.insert(key, std::move(t));
}

}  // namespace platform::db::oracle
